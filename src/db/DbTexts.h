#pragma once
// Numbers of the texts of the well database (resources/strings/db.*.txt).

namespace kvelt::db::DbMsg {

// Wells.
inline constexpr int WellNotCreated = 16394;       // "Unable to create well \"%s\""
inline constexpr int WellNotRemoved = 16395;       // "Unable to remove a well"
inline constexpr int WellNotRenamed = 16396;       // "Unable to rename well"
inline constexpr int RemoveWellQuestion = 16400;   // "All contents of the well \"%s\" will be removed from DB"
inline constexpr int NewWorkingWell = 16403;       // "You have selected a new Working Well.\n..."
// Researches and Runs.
inline constexpr int RemoveResearchQuestion = 16649; // "All contents of the Research \"%s\" will be removed from DB"
inline constexpr int ResearchNotRemoved = 16650;     // "Unable to remove Research"
inline constexpr int RemoveCurveQuestion = 16909;    // "The curve \"%s\" will be removed from DB"
inline constexpr int RemoveRunQuestion = 16911;      // "All Run contents \"%s\" will be removed from DB"
inline constexpr int RunNotRemoved = 16912;          // "Unable to remove Run"
inline constexpr int OverwriteCurveQuestion = 16913; // "The curve \"%s\" from Run \"%s\" already exists.\nWant to overwrite it?"
inline constexpr int RunInfoNotAvailable = 16905;    // "Run information not available"
inline constexpr int RunNotReadable = 16907;         // "The curves of the Run are not readed"
// Documents.
inline constexpr int RemoveDocumentQuestion = 17154; // "Document \"%s\" will be removed from DB"
inline constexpr int DocumentNotRemoved = 17155;     // "Document could not be deleted"
// Research start-time conversion.
inline constexpr int ToDoQuestion = 56899;           // "To do?"

} // namespace kvelt::db::DbMsg
