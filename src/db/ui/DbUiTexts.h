#pragma once
// Numbers of the texts of the database dialogs (resources/strings/db.*.txt);
// the texts the database core shows itself are named in db/DbTexts.h.

namespace kvelt::db::DbUiMsg {

// Captions shared by the dialogs.
inline constexpr int Field = 16407;
inline constexpr int Well = 16408;
inline constexpr int Pad = 8211;
inline constexpr int Researches = 16686;
inline constexpr int Runs = 16687;
inline constexpr int Curves = 16923;

// Well dialogs.
inline constexpr int SelectWellTitle = 16405;  // "Select a Well for Work"
inline constexpr int WellInformationTitle = 16406;
inline constexpr int Fields = 16409;
inline constexpr int Wells = 16410;

// Curves dialog and its Research / Run selection modes.
inline constexpr int CurvesTitle = 16920;      // "KVELT-Curves"
inline constexpr int SelectRunTitle = 8725;
inline constexpr int SelectResearchTitle = 16684;
inline constexpr int ConvertedRunsNote = 16688; // "In the list are Runs already converted from ..."

// Curve information.
inline constexpr int CurveInformationTitle = 16922;
inline constexpr int CurveName = 16935;
inline constexpr int CurveType = 16936;
inline constexpr int Top = 16928;              // "Top, m"
inline constexpr int Bottom = 16929;           // "Bottom, m"
inline constexpr int Offset = 16937;
inline constexpr int Step = 16938;
inline constexpr int Minimum = 16939;
inline constexpr int Maximum = 16940;

// Run information.
inline constexpr int RunInformationTitle = 16921;
inline constexpr int Conditions = 16924;
inline constexpr int StartTime = 16925;
inline constexpr int RelativeTime = 16926;
inline constexpr int RunNumber = 16927;
inline constexpr int AverageVelocity = 16930;
inline constexpr int TimeOfDay = 16931;
inline constexpr int Duration = 16932;
inline constexpr int Tool = 16933;
inline constexpr int Modules = 16934;

// Research and well information.
inline constexpr int ResearchInformationTitle = 16685;
inline constexpr int WellType = 16690;
inline constexpr int ResearchType = 16691;
inline constexpr int Customer = 16692;
inline constexpr int WellPad = 16689;
inline constexpr int Operative = 16693;
inline constexpr int StartingCollars = 16710;
inline constexpr int PerforationSpacings = 16711;
inline constexpr int Print = 16712;
inline constexpr int TakeFromResearch = 16713;  // "Take the information from other Research..."
inline constexpr int ValueM = 16714;            // "Value, m"
inline constexpr int Interval = 16715;
inline constexpr int UpperBound = 16716;
inline constexpr int LowerBound = 16717;
inline constexpr int EnterNumberFromTo = 16718; // "Enter a number from %s to %s"
inline constexpr int EnterNumber = 16719;       // "\"%s\": enter a number"
inline constexpr int UpperNotBelowLower = 57305; // "The upper bound of the interval must be less than the lower bound"
inline constexpr int ValueZero = 57306;          // "The value must be nonzero"

} // namespace kvelt::db::DbUiMsg
