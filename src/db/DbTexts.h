#pragma once
// Numbers of the texts of the well database (resources/strings/db.*.txt).

namespace kvelt::db::DbMsg {

// Database tree.
inline constexpr int DatabaseNotAvailable = 56841; // "KVELT DB is not available, without this program operation is impossible."
inline constexpr int NoFields = 16387;             // "In DB there is no fields.\nWith empty DB operation is not possible."
inline constexpr int FieldNotAccessible = 16388;   // "To field \"%s\" there is no access"
inline constexpr int WellNotAccessible = 16389;    // "To well \"%s\" there is no access"
inline constexpr int ResearchNotAccessible = 16645; // "There is no access to the Research \"%s\""
inline constexpr int PlaceNotAccessible = 17159;   // "There is no access to this place in DB"
// Wells.
inline constexpr int WellNotCreated = 16394;       // "Unable to create well \"%s\""
inline constexpr int WellNotRemoved = 16395;       // "Unable to remove a well"
inline constexpr int WellNotRenamed = 16396;       // "Unable to rename well"
inline constexpr int RemoveWellQuestion = 16400;   // "All contents of the well \"%s\" will be removed from DB"
inline constexpr int WellInfoNotAvailable = 16397; // "Well information is not available"
inline constexpr int WellInfoNotWritten = 16399;   // "Well information is not written"
inline constexpr int NewWorkingWell = 16403;       // "You have selected a new Working Well.\n..."
// Researches and Runs.
inline constexpr int RemoveResearchQuestion = 16649; // "All contents of the Research \"%s\" will be removed from DB"
inline constexpr int ResearchNotRemoved = 16650;     // "Unable to remove Research"
inline constexpr int RemoveCurveQuestion = 16909;    // "The curve \"%s\" will be removed from DB"
inline constexpr int RemoveRunQuestion = 16911;      // "All Run contents \"%s\" will be removed from DB"
inline constexpr int RunNotRemoved = 16912;          // "Unable to remove Run"
inline constexpr int OverwriteCurveQuestion = 16913; // "The curve \"%s\" from Run \"%s\" already exists.\nWant to overwrite it?"
inline constexpr int RunNotCreated = 16901;          // "Unable to create Run \"%s\""
inline constexpr int RunInfoNotAvailable = 16905;    // "Run information not available"
inline constexpr int RunNotWritten = 16906;          // "The curves of the Run are not written"
inline constexpr int RunNotReadable = 16907;         // "The curves of the Run are not readed"
inline constexpr int CurveInfoNotWritten = 16908;    // "Information on a curve is not written"
inline constexpr int OutputCurveNotSaved = 16914;    // "The output curve \"%s\" from Run \"%s\" was not saved"
inline constexpr int ProcessedCurveNotSaved = 16915; // "The processed curve \"%s\" from Run \"%s\" could not be saved"
inline constexpr int RunNotConverted = 16916;        // "Unconverted Run \"%s\""
inline constexpr int CurveNameTaken = 16917;         // "Another curve of this Run is already named \"%s\""
inline constexpr int RunExists = 16918;              // "The Run \"%s\" already exists; its curves are not replaced"
// Documents.
inline constexpr int RemoveDocumentQuestion = 17154; // "Document \"%s\" will be removed from DB"
inline constexpr int DocumentNotRemoved = 17155;     // "Document could not be deleted"
// Research start-time conversion.
inline constexpr int ToDoQuestion = 56899;           // "To do?"

} // namespace kvelt::db::DbMsg
