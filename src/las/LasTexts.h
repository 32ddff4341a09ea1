#pragma once
// Numbers of the texts of the LAS exchange (resources/strings/las.*.txt).

#include "base/Messages.h"

namespace kvelt::las::LasMsg {

// Export.
inline constexpr int ExportNotCompleted = 18177;   // "Export to LAS format was not completed"
inline constexpr int ExportDone = 18178;           // "Export to LAS format completed successfully"
inline constexpr int FileNotWritten = 56905;       // "The file \"%s\" could not be written" (base texts)
inline constexpr int FileNotAvailable = MsgId::FileNotAvailable; // "The file \"%s\" is not available"

// Reading a LAS file.
inline constexpr int SectionsNotFound = 18179;     // the file ended before the data section
inline constexpr int NotLasLine = 18180;           // %s: the line
inline constexpr int CannotReadValue = 18181;      // %s: the line
inline constexpr int InformationNotFound = 18182;  // %s: the missing item
inline constexpr int MnemonicTooLong = 18183;      // %s: the line
inline constexpr int DataSectionError = 18186;
inline constexpr int DepthUnitUnsupported = 18192; // %s: the line
inline constexpr int VersionUnsupported = 18193;   // %s: the line
inline constexpr int DepthUnitsDisagree = 18194;   // %s: the line
inline constexpr int DataLineMismatch = 18195;     // %s: the line

// Import.
inline constexpr int ImportNotCompleted = 18185;
inline constexpr int ResearchExists = 18187;       // question
inline constexpr int RunExists = 18188;            // question
inline constexpr int ResearchTimeInvalid = 18189;
inline constexpr int RunStartInvalid = 18190;
inline constexpr int ImportDone = 18191;
inline constexpr int ResearchNotCreated = 16643;   // %s: the Research name
inline constexpr int RunNotAvailable = 16905;      // "Run information not available"

// Captions of the import dialogs.
inline constexpr int ImportTitle = 18200;          // "Import of LAS-files to DB"
inline constexpr int ImportFile = 18201;
inline constexpr int ImportBrowsePrompt = 18202;   // "Select a LAS-file to import to DB"
inline constexpr int CreateResearch = 18203;       // "when importing create Research"
inline constexpr int CreateRun = 18204;            // "when importing create Run"
inline constexpr int Researches = 18205;
inline constexpr int Runs = 18206;
inline constexpr int RunStartRelative = 18207;
inline constexpr int LasFilesFilter = 18208;
inline constexpr int MnemonicsTitle = 18210;       // "Mnemonics from LAS-files"
inline constexpr int MnemonicsExplanation = 18211;
inline constexpr int MnemonicsList = 18212;        // "LAS-mnemonics -- Q7-curves"
inline constexpr int CurveType = 18213;            // "Type of Q7-curve"
inline constexpr int NoCorrespondence = 18214;     // "-- нет соответствия --"
inline constexpr int NewRunTitle = 18220;          // "Add. information for new Run"
inline constexpr int Conditions = 18221;
inline constexpr int Absolute = 18222;
inline constexpr int Relative = 18223;
inline constexpr int RunNumber = 18224;            // "Number Run under existing conditions"
inline constexpr int Move = 18225;                 // "Run it was executed at move:"
inline constexpr int Up = 18226;
inline constexpr int Down = 18227;
inline constexpr int Velocity = 18228;             // "Average velocity, m/h"
inline constexpr int StartTime = 18229;

// Captions of the export dialog.
inline constexpr int ExportTitle = 18240;          // "Export Plotting curves to LAS-format"
inline constexpr int ExportFolder = 18241;
inline constexpr int ExportFolderPrompt = 18242;   // "Select the folder where the LAS file will be exported"
inline constexpr int ExportName = 18243;
inline constexpr int ExportBlank = 18244;
inline constexpr int ExportBlankPrompt = 18245;    // "Select a blank form of title of a LAS-file"
inline constexpr int BlankFilesFilter = 18246;

// What the import and export print in kvelt-cli and show in progress.
inline constexpr int ReadingFile = 18250;          // progress: "Reading %s"

} // namespace kvelt::las::LasMsg
