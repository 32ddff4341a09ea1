// The text model of the Word documents: paragraphs with their runs, the
// font and paragraph formats, and the cells, borders and tables.
#include "office/Word.h"

#include "base/AtomicFile.h"
#include "office/DocxPackage.h"
#include "office/DocxWriter.h"
#include "office/OfficeFiles.h"
#include "office/TextSearch.h"
#include "office/XmlText.h"
#include "office/Zip.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kvelt::office::word {

namespace {
// The one bound for every length in points below: indents may run from minus to plus this value,
// space before and after from 0 to it, and line spacing from 0.25 to it.
constexpr double kMaxPoints = 1584; // Word's limit of indents, spacing and line spacing

// std::isfinite is tested first because NaN fails every comparison and would otherwise pass the
// range test. The value comes back unchanged, so a caller may use it in place; for example, a font
// size of 1638.5 throws.
double checkedPoints(double v, double lo, double hi, const char *what)
{
    if (!std::isfinite(v) || v < lo || v > hi)
        throw Failure(QStringLiteral("%1 %2 is out of range").arg(QLatin1String(what)).arg(v));
    return v;
}

// kColorAutomatic is the only negative value let through; -1 or 0x1000000 throws, while 0 and
// 0xFFFFFF pass. The value comes back unchanged for use in an assignment.
int checkedColor(int bgr)
{
    if (bgr != kColorAutomatic && (bgr < 0 || bgr > 0xFFFFFF))
        throw Failure(QStringLiteral("colour %1 is not a colour value").arg(bgr));
    return bgr;
}

// A kind counts only if it appears in the fixed list; 5, for example, is not there and makes
// setUnderline throw.
bool isUnderlineKind(int kind)
{
    static constexpr int kinds[] = {0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 20, 23, 25, 26, 27, 39, 43, 55};
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}
} // namespace

// ---------------------------------------------------------------- Paragraph

qsizetype Paragraph::length() const
{
    // The paragraph mark is not counted, so a paragraph without runs has length 0.
    qsizetype n = 0;
    for (const Run &r : runs)
        n += r.text.size();
    return n;
}

QString Paragraph::text() const
{
    QString s;
    for (const Run &r : runs)
        s += r.text;
    return s;
}

// Each run covers [pos, pos + size). With runs "ab" and "cde", index 2 gives the second run
// because 2 < 0 + 2 fails and 2 < 2 + 3 holds. An index past the end gets the last run's font, or
// the mark's font when there are no runs.
const FontProps &Paragraph::fontOfChar(qsizetype index) const
{
    qsizetype pos = 0;
    for (const Run &r : runs) {
        if (index < pos + r.text.size())
            return r.font;
        pos += r.text.size();
    }
    return runs.empty() ? markFont : runs.back().font;
}

// No character comes before offset 0, so that offset takes the first run's font. For offset 2 in
// "ab" + "cde", fontOfChar(1) is asked for and the first run's font comes back.
const FontProps &Paragraph::fontBefore(qsizetype offset) const
{
    if (runs.empty())
        return markFont;
    return offset <= 0 ? runs.front().font : fontOfChar(offset - 1);
}

// Empty text returns early so that no empty run is ever created. The offset is clamped, so a
// negative offset inserts at the start and one past the end appends.
void Paragraph::insert(qsizetype offset, QStringView text, const FontProps &font)
{
    if (text.isEmpty())
        return;
    const qsizetype len = length();
    offset = std::clamp<qsizetype>(offset, 0, len);
    // Appending at the end extends the last run when the fonts are equal, so typing in one font
    // keeps one run.
    if (offset == len) {
        if (!runs.empty() && runs.back().font == font)
            runs.back().text += text;
        else
            runs.push_back({font, text.toString()});
        return;
    }
    qsizetype pos = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const qsizetype n = runs[i].text.size();
        // The test is strict, so an offset on a boundary between two runs is handled by the run
        // that ends there; that run is extended when its font matches.
        if (offset > pos + n) {
            pos += n;
            continue;
        }
        const qsizetype inner = offset - pos;
        if (runs[i].font == font) {
            runs[i].text.insert(inner, text);
        } else if (inner == 0) {
            if (i > 0 && runs[i - 1].font == font)
                runs[i - 1].text += text;
            else
                runs.insert(runs.begin() + qsizetype(i), Run{font, text.toString()});
        } else if (inner == n) {
            runs.insert(runs.begin() + qsizetype(i) + 1, Run{font, text.toString()});
        } else {
            // Inserting inside a run of another font splits it. For example, "abc" in font A with
            // "X" in font B at 1 gives "a" (A), "X" (B) and "bc" (A), and both new runs go in with
            // one insert.
            Run tail{runs[i].font, runs[i].text.mid(inner)};
            runs[i].text.truncate(inner);
            runs.insert(runs.begin() + qsizetype(i) + 1, {Run{font, text.toString()}, std::move(tail)});
        }
        return;
    }
}

// Each run's span is intersected with [from, from + count); pos moves on by the run's original
// size, so later runs are still measured against the text as it was. A count past the end is
// clipped. For example, "ab" + "cd" with remove(1, 2) leaves "a" and "d".
void Paragraph::remove(qsizetype from, qsizetype count)
{
    qsizetype pos = 0;
    for (Run &r : runs) {
        const qsizetype n = r.text.size();
        const qsizetype a = std::max(from, pos), b = std::min(from + count, pos + n);
        if (a < b)
            r.text.remove(a - pos, b - a);
        pos += n;
    }
    // Emptied runs are dropped so that fontOfChar and insert never meet a zero-length run.
    std::erase_if(runs, [](const Run &r) { return r.text.isEmpty(); });
}

void Paragraph::replace(qsizetype from, qsizetype count, QStringView text)
{
    // The font is read before remove, because the removal changes which run holds `from`. With a
    // count of 0 it is the font of the character that follows.
    const FontProps font = fontOfChar(from);
    remove(from, count);
    insert(from, text, font);
}

// A run that straddles the offset is copied into both halves; the other runs are moved. At or past
// the length, the tail has no runs. For example, "abc" split at 1 keeps "a" and returns "bc".
Paragraph Paragraph::splitAt(qsizetype offset)
{
    Paragraph tail;
    tail.format = format;
    tail.markFont = markFont;
    qsizetype pos = 0;
    std::vector<Run> head;
    for (Run &r : runs) {
        const qsizetype n = r.text.size();
        if (pos + n <= offset) {
            head.push_back(std::move(r));
        } else if (pos >= offset) {
            tail.runs.push_back(std::move(r));
        } else {
            head.push_back({r.font, r.text.left(offset - pos)});
            tail.runs.push_back({r.font, r.text.mid(offset - pos)});
        }
        pos += n;
    }
    runs = std::move(head);
    return tail;
}

// The mark changes too, so an empty paragraph takes the new size. Merging is needed because runs
// that differed only in the changed property, such as bold, become equal.
void Paragraph::changeFont(const std::function<void(FontProps &)> &change)
{
    for (Run &r : runs)
        change(r.font);
    change(markFont);
    // Runs that became equal are merged.
    std::vector<Run> merged;
    for (Run &r : runs) {
        if (!merged.empty() && merged.back().font == r.font)
            merged.back().text += r.text;
        else
            merged.push_back(std::move(r));
    }
    runs = std::move(merged);
}

// ---------------------------------------------------------------- Font, ParagraphFormat

FontProps Font::props() const { return m_live ? m_live->m_font : m_props; }

// A Font bound to a selection sends every change through Selection::applyFont; a free Font edits
// only its own copy. For a bound Font, props() reports the selection's insertion font.
template <typename F>
void Font::change(F f)
{
    if (m_live)
        m_live->applyFont(f);
    else
        f(m_props);
}

void Font::setName(const QString &name)
{
    // After xmlSafe and trimming, a name made only of spaces is empty and is refused.
    const QString n = xmlSafe(name).trimmed();
    if (n.isEmpty())
        throw Failure(QStringLiteral("a font needs a name"));
    change([&](FontProps &p) { p.name = n; });
}

void Font::setSize(double points)
{
    checkedPoints(points, 1, 1638, "font size");
    // The range is checked before rounding, and the size is rounded to the nearest half point:
    // 10.3 gives round(20.6) / 2 = 10.5.
    const double half = std::round(points * 2) / 2;
    change([&](FontProps &p) { p.size = half; });
}

void Font::setBold(bool on) { change([&](FontProps &p) { p.bold = on; }); }
void Font::setItalic(bool on) { change([&](FontProps &p) { p.italic = on; }); }

void Font::setUnderline(int kind)
{
    if (!isUnderlineKind(kind))
        throw Failure(QStringLiteral("underline %1 is not an underline kind").arg(kind));
    change([&](FontProps &p) { p.underline = kind; });
}

// Superscript and subscript exclude each other, as in Word.
void Font::setSubscript(bool on)
{
    change([&](FontProps &p) {
        p.subscript = on;
        if (on)
            p.superscript = false;
    });
}

void Font::setSuperscript(bool on)
{
    change([&](FontProps &p) {
        p.superscript = on;
        if (on)
            p.subscript = false;
    });
}

void Font::setOutline(bool on) { change([&](FontProps &p) { p.outline = on; }); }
// Emboss and engrave exclude each other in the same way as subscript and superscript. Turning one
// off leaves the other unchanged.
void Font::setEmboss(bool on)
{
    change([&](FontProps &p) {
        p.emboss = on;
        if (on)
            p.engrave = false;
    });
}
void Font::setEngrave(bool on)
{
    change([&](FontProps &p) {
        p.engrave = on;
        if (on)
            p.emboss = false;
    });
}

void Font::setColor(int bgr)
{
    checkedColor(bgr);
    change([&](FontProps &p) { p.color = bgr; });
}

// A bound format reads the format of the selection's paragraph at the moment of the call.
// requireBuilt is checked before paragraph() is read.
ParagraphProps ParagraphFormat::props() const
{
    if (!m_live)
        return m_props;
    m_live->requireBuilt();
    return m_live->paragraph().format;
}

template <typename F>
void ParagraphFormat::change(F f)
{
    if (m_live)
        m_live->applyParagraph(f);
    else
        f(m_props);
}

void ParagraphFormat::setAlignment(int alignment)
{
    if (alignment < wd::AlignLeft || alignment > wd::AlignDistribute)
        throw Failure(QStringLiteral("alignment %1 is not an alignment").arg(alignment));
    change([&](ParagraphProps &p) { p.alignment = alignment; });
}

void ParagraphFormat::setLeftIndent(double v)
{
    checkedPoints(v, -kMaxPoints, kMaxPoints, "left indent");
    change([&](ParagraphProps &p) { p.leftIndent = v; });
}

void ParagraphFormat::setRightIndent(double v)
{
    checkedPoints(v, -kMaxPoints, kMaxPoints, "right indent");
    change([&](ParagraphProps &p) { p.rightIndent = v; });
}

void ParagraphFormat::setFirstLineIndent(double v)
{
    checkedPoints(v, -kMaxPoints, kMaxPoints, "first-line indent");
    change([&](ParagraphProps &p) { p.firstLineIndent = v; });
}

void ParagraphFormat::setLineSpacing(double v)
{
    // For example, with the single rule (0), setting 15 points stores 15 and switches the rule to
    // multiple (5). The at-least and exactly rules keep their rule.
    checkedPoints(v, 0.25, kMaxPoints, "line spacing");
    change([&](ParagraphProps &p) {
        p.lineSpacing = v;
        // Points given to a rule counted in lines make it a multiple.
        if (p.lineSpacingRule <= wd::LineSpaceDouble)
            p.lineSpacingRule = wd::LineSpaceMultiple;
    });
}

void ParagraphFormat::setLineSpacingRule(int rule)
{
    if (rule < wd::LineSpaceSingle || rule > wd::LineSpaceMultiple)
        throw Failure(QStringLiteral("line spacing rule %1 is not a rule").arg(rule));
    change([&](ParagraphProps &p) {
        // Rules 0 to 2 store the matching points on the scale where 12 is one line (12, 18, 24).
        // Rules 3 to 5 keep the spacing already stored.
        p.lineSpacingRule = rule;
        if (rule == wd::LineSpaceSingle)
            p.lineSpacing = 12;
        else if (rule == wd::LineSpace1pt5)
            p.lineSpacing = 18;
        else if (rule == wd::LineSpaceDouble)
            p.lineSpacing = 24;
    });
}

void ParagraphFormat::setSpaceBefore(double v)
{
    checkedPoints(v, 0, kMaxPoints, "space before");
    change([&](ParagraphProps &p) { p.spaceBefore = v; });
}

void ParagraphFormat::setSpaceAfter(double v)
{
    checkedPoints(v, 0, kMaxPoints, "space after");
    change([&](ParagraphProps &p) { p.spaceAfter = v; });
}

void ParagraphFormat::space1() { setLineSpacingRule(wd::LineSpaceSingle); }
void ParagraphFormat::space15() { setLineSpacingRule(wd::LineSpace1pt5); }
void ParagraphFormat::space2() { setLineSpacingRule(wd::LineSpaceDouble); }

// ---------------------------------------------------------------- cells and tables

CellData &Border::cell() const { return m_table->rows[size_t(m_row)][size_t(m_col)]; }

BorderProps Border::props() const { return cell().borders[size_t(m_side)]; }

void Border::setLineStyle(int style)
{
    if (style < 0 || style > 24)
        throw Failure(QStringLiteral("line style %1 is not a border style").arg(style));
    CellData &c = cell();
    c.borders[size_t(m_side)].lineStyle = style;
    // Each setter sets the side's bit in bordersSet, so the side counts as changed from the table
    // default; the bottom side (2), for example, sets 0b0100.
    c.bordersSet |= std::uint8_t(1u << m_side);
}

void Border::setLineWidth(int width)
{
    static constexpr int widths[] = {2, 4, 6, 8, 12, 18, 24, 36, 48};
    if (std::find(std::begin(widths), std::end(widths), width) == std::end(widths))
        throw Failure(QStringLiteral("line width %1 is not a border width").arg(width));
    CellData &c = cell();
    c.borders[size_t(m_side)].lineWidth = width;
    c.bordersSet |= std::uint8_t(1u << m_side);
}

void Border::setColor(int bgr)
{
    checkedColor(bgr);
    CellData &c = cell();
    c.borders[size_t(m_side)].color = bgr;
    c.bordersSet |= std::uint8_t(1u << m_side);
}

Border Borders::item(int index) const
{
    if (index > wd::BorderTop || index < wd::BorderRight)
        throw Failure(QStringLiteral("border %1 is not a side of a cell").arg(index));
    // The object model's indexes -1 to -4 map to BorderSide through -index - 1: BorderBottom (-3)
    // gives 2, which is SideBottom. Any index outside -4 to -1 has already thrown.
    return Border(m_table, m_row, m_col, -index - 1);
}

void Shading::setBackgroundPatternColor(int bgr)
{
    m_table->rows[size_t(m_row)][size_t(m_col)].shading = checkedColor(bgr);
}

int Shading::backgroundPatternColor() const { return m_table->rows[size_t(m_row)][size_t(m_col)].shading; }

void Cell::select()
{
    Position p;
    p.table = m_table;
    p.row = m_row;
    p.col = m_col;
    // Position's defaults put the selection at offset 0 of the cell's first paragraph, and the
    // whole-cell flag is set.
    m_doc->m_selection.moveTo(p, 0, true);
}

Cell Table::cell(int row, int column) const
{
    if (row < 1 || row > int(m_table->rows.size()) || column < 1 || column > m_table->columns)
        throw Failure(QStringLiteral("the table has no cell (%1, %2)").arg(row).arg(column));
    return Cell(m_doc, m_table, row - 1, column - 1);
}

void Table::setAllowAutoFit(bool on) { m_table->allowAutoFit = on; }

void Table::autoFitBehavior(int behavior)
{
    if (behavior < wd::AutoFitFixed || behavior > wd::AutoFitWindow)
        throw Failure(QStringLiteral("auto-fit behaviour %1 is not a behaviour").arg(behavior));
    m_table->autoFitBehavior = behavior;
    // The behaviour also sets allowAutoFit, which is off only for the fixed behaviour.
    m_table->allowAutoFit = behavior != wd::AutoFitFixed;
}

int Tables::count() const
{
    int n = 0;
    // Only blocks at the top level of the body are counted; add refuses to place tables inside
    // cells.
    for (const Block &b : m_doc->m_body.blocks)
        n += std::holds_alternative<std::unique_ptr<TableData>>(b) ? 1 : 0;
    return n;
}

Table Tables::item(int index) const
{
    int n = 0;
    for (const Block &b : m_doc->m_body.blocks)
        if (const auto *t = std::get_if<std::unique_ptr<TableData>>(&b); t && ++n == index)
            return Table(m_doc, t->get());
    throw Failure(QStringLiteral("the document has no table %1").arg(index));
}

Table Tables::add(const Range &range, int rows, int columns)
{
    if (range.m_doc != m_doc)
        throw Failure(QStringLiteral("the range belongs to another document"));
    m_doc->m_selection.requireBuilt();
    if (range.m_pos.table)
        throw Failure(QStringLiteral("tables inside table cells are not made"));
    if (rows < 1 || rows > 32767 || columns < 1 || columns > 63)
        throw Failure(QStringLiteral("a table of %1 x %2 cells cannot be made").arg(rows).arg(columns));
    std::vector<Block> &blocks = m_doc->m_body.blocks;
    const int b = range.m_pos.block;
    // The range's block must hold a paragraph, or std::get throws. `at` points into `blocks`, so
    // it is split before any insert, because an insert may reallocate the vector.
    Paragraph &at = std::get<Paragraph>(blocks[size_t(b)]);
    const qsizetype offset = std::clamp<qsizetype>(range.m_pos.offset, 0, at.length());
    auto table = std::make_unique<TableData>();
    table->columns = columns;
    CellData cell;
    // Every cell is a copy of this template: the paragraph takes the surrounding paragraph's
    // format, and the mark takes the selection's insertion font.
    cell.paragraphs[0].format = at.format;
    cell.paragraphs[0].markFont = m_doc->m_selection.m_font;
    table->rows.assign(size_t(rows), std::vector<CellData>(size_t(columns), cell));
    // The TableData stays at the same address while the unique_ptr moves within the vector, so
    // this pointer and the Table handle remain valid after the inserts.
    TableData *t = table.get();
    // At the start of a paragraph the table goes before it; elsewhere the
    // paragraph is cut and the table goes between the parts.
    if (offset == 0) {
        blocks.insert(blocks.begin() + b, Block(std::move(table)));
    } else {
        Paragraph tail = at.splitAt(offset);
        blocks.insert(blocks.begin() + b + 1, Block(std::move(tail)));
        // This insert goes at the same index as the tail, which puts the table before the tail.
        // For example, "Hello" cut at 2 gives "He", the table, then "llo". In both branches a
        // paragraph follows the table, so the body still ends with a paragraph.
        blocks.insert(blocks.begin() + b + 1, Block(std::move(table)));
    }
    // The default Position is row 0, column 0, paragraph 0, offset 0: the start of the first cell.
    Position first;
    first.table = t;
    m_doc->m_selection.moveTo(first);
    m_doc->m_saved = false;
    return Table(m_doc, t);
}

} // namespace kvelt::office::word
