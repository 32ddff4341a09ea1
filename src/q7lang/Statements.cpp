/*
 * Holds the three statement tables, keyword, Word and Excel, each entry indexed by its enum value.
 * It also provides the prefix lookup that maps a line's text to a table entry. A compile-time
 * check enforces the table ordering the lookup depends on: no keyword may be a prefix of a later
 * keyword in the same table. dispatchOf searches the keyword table first. It consults the Word or
 * Excel table only when the text starts with 'W' or 'X'.
 */
#include "q7lang/Statements.h"

#include <array>

namespace kvelt::q7lang {

namespace {

// Puts the parameter count into the top four bits of the flag word, so counts of 0..15 fit. The
// largest used here is 10, and bit 0 stays free for kCheckPassFlag.
constexpr std::uint32_t params(int n) { return std::uint32_t(n) << 28; }

// A constexpr strlen, so each entry's keyword length is fixed at compile time.
constexpr int len(const char *s)
{
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

#define Q7_OPER(flags, kw) SOperDesc{(flags), kw, len(kw)}

// The entry order must follow Stmt exactly, because desc(Stmt) indexes this array by the enum
// value. Longer keywords must precede the shorter ones they begin with (GET_NUMBER before GET_NUM,
// PUT_BUFW before PUT_BUF, SHOW_INT before SHOW).
constexpr std::array<SOperDesc, size_t(Stmt::Count)> kKeywords = {{
    Q7_OPER(params(1), "DIALOG"),
    Q7_OPER(params(1), "ACTIV_DIALOG"),
    Q7_OPER(params(4), "PUT_STRING"),
    Q7_OPER(params(5), "GET_NUMBER"),
    Q7_OPER(params(5), "GET_STR"),
    Q7_OPER(params(4), "CHECK"),
    Q7_OPER(params(8), "LIST"),
    Q7_OPER(params(9), "COMBO"),
    Q7_OPER(params(1), "TRACE"),
    Q7_OPER(params(3), "GET_NUM"),
    Q7_OPER(params(2), "GET_NAME"),
    Q7_OPER(params(10), "SAVE_SHOW_CURVE"),
    Q7_OPER(params(4), "SAVE_CURVE"),
    Q7_OPER(params(7), "SHOW_CURVE"),
    Q7_OPER(params(3), "LAS_CURVE"),
    Q7_OPER(params(1), "PLANSHET"),
    Q7_OPER(params(1), "SHOW_INT"),
    Q7_OPER(params(1), "SHOW"),
    Q7_OPER(params(1), "LAS_FILE"),
    Q7_OPER(params(5), "INPUT_CURVE"),
    Q7_OPER(params(1), "BEGIN_GROUP"),
    Q7_OPER(params(0), "END_GROUP"),
    Q7_OPER(params(0), "SET_WW"),
    Q7_OPER(params(0), "SET_RES"),
    Q7_OPER(params(5), "PLN_PRIMITIVE"),
    Q7_OPER(params(2), "PUT_BUFW"),
    Q7_OPER(params(2), "PUT_BUF"),
    Q7_OPER(params(3), "PUT_CRV"),
    Q7_OPER(params(5), "GET_INFO_LOG"),
    Q7_OPER(params(6), "GET_REGIME"),
    Q7_OPER(params(3), "GET_TOOL"),
    Q7_OPER(params(4), "GET_MODULE"),
    Q7_OPER(params(2), "GET_SIZE"),
    Q7_OPER(params(3), "WRITE_STR"),
    Q7_OPER(params(1), "WRITE_TEXT"),
    Q7_OPER(params(4), "READ_STR"),
    Q7_OPER(params(5), "READ_TEXT"),
    Q7_OPER(params(1), "IF"),
    Q7_OPER(params(0), "THEN"),
    Q7_OPER(params(0), "ELSE"),
    Q7_OPER(params(0), "ENDIF"),
    Q7_OPER(params(4), "FOR"),
    Q7_OPER(params(0), "ENDFOR"),
    Q7_OPER(params(1), "GOTO"),
    Q7_OPER(params(1), "GOSUB"),
    Q7_OPER(params(0), "RETURN"),
    Q7_OPER(params(1) | kCheckPassFlag, "CURVE"),
    Q7_OPER(params(1) | kCheckPassFlag, "STRING"),
    Q7_OPER(params(1) | kCheckPassFlag, "FLOAT"),
    Q7_OPER(params(2), "SOUND"),
    Q7_OPER(params(4), "SET_GRAPHICS"),
    Q7_OPER(params(1) | kCheckPassFlag, "BEGIN_PROGRAM"),
    Q7_OPER(params(0), "END_PROGRAM"),
    Q7_OPER(params(0) | kCheckPassFlag, "END_CHECK"),
}};

// Indexed by WordStmt in the same way. Every keyword begins with "WD_", which dispatchOf relies on
// to search this table only for text starting with 'W'.
constexpr std::array<SOperDesc, size_t(WordStmt::Count)> kWord = {{
    Q7_OPER(params(0), "WD_CREATE"),
    Q7_OPER(params(1), "WD_SAVE_&_CLOSE"),
    Q7_OPER(params(1), "WD_TYPE_TEXT"),
    Q7_OPER(params(0), "WD_NEW_PRGR"),
    Q7_OPER(params(7), "WD_SET_PRGR"),
    Q7_OPER(params(8), "WD_SET_FONT"),
    Q7_OPER(params(2), "WD_TABLE"),
    Q7_OPER(params(0), "WD_END_TABLE"),
    Q7_OPER(params(8), "WD_CELL"),
    Q7_OPER(params(0), "WD_ADD_ROW"),
}};

// Indexed by ExcelStmt. Every keyword begins with "XD_", matching the 'X' test in dispatchOf.
constexpr std::array<SOperDesc, size_t(ExcelStmt::Count)> kExcel = {{
    Q7_OPER(params(1), "XD_CREATE"),
    Q7_OPER(params(1), "XD_SAVE_&_CLOSE"),
    Q7_OPER(params(1), "XD_SHEET"),
    Q7_OPER(params(2), "XD_CELL_OUT"),
    Q7_OPER(params(10), "XD_CHART"),
}};

#undef Q7_OPER

// A case-sensitive compare of the first keywordLength characters with no word-boundary test.
// "GOTOX" therefore matches GOTO, and a lowercase "goto" matches nothing.
bool startsWith(QStringView text, const SOperDesc &d)
{
    if (text.size() < d.keywordLength)
        return false;
    for (int i = 0; i < d.keywordLength; ++i)
        if (text[i].unicode() != char16_t(d.keyword[i]))
            return false;
    return true;
}

// A keyword that is a prefix of an earlier one can never match; the tables
// are ordered so that this never happens.
constexpr bool shadowFree(const auto &table)
{
    // For each pair with i before j, the table fails when the earlier keyword is no longer than
    // the later one and is its prefix (equal duplicates included). Example: GET_NUMBER (index 3)
    // before GET_NUM (index 9) passes because 10 > 7. The reverse order would fail the
    // static_assert.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j) {
            const SOperDesc &a = table[i], &b = table[j];
            if (a.keywordLength <= b.keywordLength) {
                bool prefix = true;
                for (int k = 0; k < a.keywordLength; ++k)
                    prefix = prefix && a.keyword[k] == b.keyword[k];
                if (prefix)
                    return false;
            }
        }
    return true;
}
static_assert(shadowFree(kKeywords) && shadowFree(kWord) && shadowFree(kExcel));

} // namespace

std::span<const SOperDesc> keywordTable() { return kKeywords; }
std::span<const SOperDesc> wordTable() { return kWord; }
std::span<const SOperDesc> excelTable() { return kExcel; }

const SOperDesc &desc(Stmt s) { return kKeywords[size_t(s)]; }
const SOperDesc &desc(WordStmt s) { return kWord[size_t(s)]; }
const SOperDesc &desc(ExcelStmt s) { return kExcel[size_t(s)]; }

// Returns Table::None with index -1 for empty text and for text not starting with 'A'..'Z', such
// as a label line or lowercase text. Example: "GET_NUM 5" is too short for GET_NUMBER (9 < 10) and
// matches GET_NUM at index 9 with argumentPos 7.
Dispatch dispatchOf(QStringView text)
{
    Dispatch d;
    if (text.isEmpty())
        return d;
    const char16_t first = text[0].unicode();
    if (first < u'A' || first > u'Z')
        return d;
    for (size_t i = 0; i < kKeywords.size(); ++i) {
        // THEN is skipped here, so a line "THEN" falls through every table and returns None.
        if (Stmt(i) == Stmt::Then)
            continue;
        if (startsWith(text, kKeywords[i]))
            return {Dispatch::Table::Keyword, int(i), kKeywords[i].keywordLength};
    }
    if (first == u'W')
        for (size_t i = 0; i < kWord.size(); ++i)
            if (startsWith(text, kWord[i]))
                return {Dispatch::Table::Word, int(i), kWord[i].keywordLength};
    if (first == u'X')
        for (size_t i = 0; i < kExcel.size(); ++i)
            if (startsWith(text, kExcel[i]))
                return {Dispatch::Table::Excel, int(i), kExcel[i].keywordLength};
    return d;
}

} // namespace kvelt::q7lang
