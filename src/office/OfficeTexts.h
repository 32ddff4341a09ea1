#pragma once
// Numbers of the texts of the Word and Excel layer (resources/strings/office.*.txt).

namespace kvelt::office::OfficeMsg {

// Word
inline constexpr int WordNotStarted = 56400;      // "Could not start MS Word"
inline constexpr int WordDocumentOpen = 56401;
inline constexpr int WordNoDocument = 56402;
inline constexpr int WordNotSaved = 56403;        // %s: the path
inline constexpr int WordTableOpen = 56404;
inline constexpr int WordNoTable = 56405;
inline constexpr int WordInvalidCell = 56406;
inline constexpr int WordUnreadable = 56410;      // %s: the path
inline constexpr int WordError = 56498;
// Excel
inline constexpr int ExcelNotStarted = 56500;     // "Could not start MS Excel"
inline constexpr int ExcelWorkbookOpen = 56501;
inline constexpr int ExcelNoWorkbook = 56502;
inline constexpr int ExcelNotSaved = 56503;       // %s: the path
inline constexpr int ExcelCellOutput = 56504;
inline constexpr int ExcelChart = 56505;
inline constexpr int ExcelNewSheet = 56506;
inline constexpr int ExcelUnreadable = 56510;     // %s: the path
inline constexpr int ExcelError = 56574;
// Default sheet names of a new workbook ("Sheet%d").
inline constexpr int SheetName = 56511;

} // namespace kvelt::office::OfficeMsg
