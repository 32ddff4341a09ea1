#pragma once
// The statement tables of the Q7-program language (SOperDesc): the keyword
// statements, the Word statements and the Excel statements, each entry a
// flag word and the keyword. A line is the statement of the first keyword,
// in table order, that is a prefix of the line (exactly the keyword's
// length, no word boundary): so the longer keywords stand before the shorter
// ones they begin with (SHOW_CURVE before SHOW, GET_NUMBER before GET_NUM).
// The keyword table is searched first, then the Word table, then the Excel
// table.
//
// Flag word: bit 0 marks a statement that acts in the check pass and is
// skipped when run; the top four bits hold the number of parameters the
// editor inserts as commas. THEN is an entry of the keyword table for the
// editor (colouring, insertion, help) and a word of the IF statement only:
// the line dispatch never takes it.

#include <QStringView>
#include <cstdint>
#include <span>

namespace kvelt::q7lang {

enum class Stmt : std::uint8_t {
    Dialog, ActivDialog, PutString, GetNumber, GetStr, Check, List, Combo, Trace, GetNum,
    GetName, SaveShowCurve, SaveCurve, ShowCurve, LasCurve, Planshet, ShowInt, Show, LasFile,
    InputCurve, BeginGroup, EndGroup, SetWw, SetRes, PlnPrimitive, PutBufw, PutBuf, PutCrv,
    GetInfoLog, GetRegime, GetTool, GetModule, GetSize, WriteStr, WriteText, ReadStr, ReadText,
    If, Then, Else, Endif, For, Endfor, Goto, Gosub, Return, Curve, String, Float, Sound,
    SetGraphics, BeginProgram, EndProgram, EndCheck,
    Count
};

enum class WordStmt : std::uint8_t {
    Create, SaveClose, TypeText, NewPrgr, SetPrgr, SetFont, Table, EndTable, Cell, AddRow,
    Count
};

enum class ExcelStmt : std::uint8_t {
    Create, SaveClose, Sheet, CellOut, Chart,
    Count
};

inline constexpr std::uint32_t kCheckPassFlag = 1u;

struct SOperDesc {
    std::uint32_t flags;
    const char *keyword;   // ASCII
    int keywordLength;

    bool checkPass() const { return (flags & kCheckPassFlag) != 0; }
    // Parameters the editor inserts (n - 1 commas after the keyword).
    int parameterCount() const { return int(flags >> 28); }
};

// The tables in their order. The keyword table holds THEN after IF.
std::span<const SOperDesc> keywordTable();
std::span<const SOperDesc> wordTable();
std::span<const SOperDesc> excelTable();

const SOperDesc &desc(Stmt s);
const SOperDesc &desc(WordStmt s);
const SOperDesc &desc(ExcelStmt s);

// Which statement a text begins with.
struct Dispatch {
    enum class Table : std::uint8_t { None, Keyword, Word, Excel } table = Table::None;
    int index = -1;       // entry of that table
    int argumentPos = 0;  // where the argument text begins (after the keyword)
};
// The first prefix match of the keyword table (THEN never), then the Word
// table, then the Excel table.
Dispatch dispatchOf(QStringView text);

} // namespace kvelt::q7lang
