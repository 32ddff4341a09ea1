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
constexpr double kMaxPoints = 1584; // Word's limit of indents, spacing and line spacing

double checkedPoints(double v, double lo, double hi, const char *what)
{
    if (!std::isfinite(v) || v < lo || v > hi)
        throw Failure(QStringLiteral("%1 %2 is out of range").arg(QLatin1String(what)).arg(v));
    return v;
}

int checkedColor(int bgr)
{
    if (bgr != kColorAutomatic && (bgr < 0 || bgr > 0xFFFFFF))
        throw Failure(QStringLiteral("colour %1 is not a colour value").arg(bgr));
    return bgr;
}

bool isUnderlineKind(int kind)
{
    static constexpr int kinds[] = {0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 20, 23, 25, 26, 27, 39, 43, 55};
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}
} // namespace

// ---------------------------------------------------------------- Paragraph

qsizetype Paragraph::length() const
{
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

const FontProps &Paragraph::fontBefore(qsizetype offset) const
{
    if (runs.empty())
        return markFont;
    return offset <= 0 ? runs.front().font : fontOfChar(offset - 1);
}

void Paragraph::insert(qsizetype offset, QStringView text, const FontProps &font)
{
    if (text.isEmpty())
        return;
    const qsizetype len = length();
    offset = std::clamp<qsizetype>(offset, 0, len);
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
            Run tail{runs[i].font, runs[i].text.mid(inner)};
            runs[i].text.truncate(inner);
            runs.insert(runs.begin() + qsizetype(i) + 1, {Run{font, text.toString()}, std::move(tail)});
        }
        return;
    }
}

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
    std::erase_if(runs, [](const Run &r) { return r.text.isEmpty(); });
}

void Paragraph::replace(qsizetype from, qsizetype count, QStringView text)
{
    const FontProps font = fontOfChar(from);
    remove(from, count);
    insert(from, text, font);
}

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
    const QString n = xmlSafe(name).trimmed();
    if (n.isEmpty())
        throw Failure(QStringLiteral("a font needs a name"));
    change([&](FontProps &p) { p.name = n; });
}

void Font::setSize(double points)
{
    checkedPoints(points, 1, 1638, "font size");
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
    m_table->allowAutoFit = behavior != wd::AutoFitFixed;
}

int Tables::count() const
{
    int n = 0;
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
    Paragraph &at = std::get<Paragraph>(blocks[size_t(b)]);
    const qsizetype offset = std::clamp<qsizetype>(range.m_pos.offset, 0, at.length());
    auto table = std::make_unique<TableData>();
    table->columns = columns;
    CellData cell;
    cell.paragraphs[0].format = at.format;
    cell.paragraphs[0].markFont = m_doc->m_selection.m_font;
    table->rows.assign(size_t(rows), std::vector<CellData>(size_t(columns), cell));
    TableData *t = table.get();
    // At the start of a paragraph the table goes before it; elsewhere the
    // paragraph is cut and the table goes between the parts.
    if (offset == 0) {
        blocks.insert(blocks.begin() + b, Block(std::move(table)));
    } else {
        Paragraph tail = at.splitAt(offset);
        blocks.insert(blocks.begin() + b + 1, Block(std::move(tail)));
        blocks.insert(blocks.begin() + b + 1, Block(std::move(table)));
    }
    Position first;
    first.table = t;
    m_doc->m_selection.moveTo(first);
    m_doc->m_saved = false;
    return Table(m_doc, t);
}

// ---------------------------------------------------------------- Selection

void Selection::requireBuilt() const
{
    if (m_doc->m_package)
        throw Failure(QStringLiteral("a document opened from a file takes replacements of its text only"));
}

std::vector<Paragraph> *Selection::cellParagraphs() const
{
    if (!m_pos.table)
        return nullptr;
    return &m_pos.table->rows[size_t(m_pos.row)][size_t(m_pos.col)].paragraphs;
}

Paragraph &Selection::paragraph() const
{
    if (std::vector<Paragraph> *cell = cellParagraphs())
        return (*cell)[size_t(m_pos.para)];
    return std::get<Paragraph>(m_doc->m_body.blocks[size_t(m_pos.block)]);
}

void Selection::moveTo(const Position &pos, qsizetype length, bool wholeCell)
{
    m_pos = pos;
    m_length = length;
    m_cell = wholeCell;
    if (!m_doc->m_package)
        m_font = paragraph().fontBefore(pos.offset + (length > 0 ? 1 : 0));
}

void Selection::applyFont(const std::function<void(FontProps &)> &change)
{
    change(m_font);
    if (m_doc->m_package)
        return;
    m_doc->m_saved = false;
    if (m_cell) {
        for (Paragraph &p : *cellParagraphs())
            p.changeFont(change);
        return;
    }
    Paragraph &p = paragraph();
    if (m_length > 0) {
        // Only the selected characters: cut them out, change, put back.
        Paragraph middle = p.splitAt(m_pos.offset);
        Paragraph tail = middle.splitAt(m_length);
        middle.changeFont(change);
        for (Run &r : middle.runs)
            p.insert(p.length(), r.text, r.font);
        for (Run &r : tail.runs)
            p.insert(p.length(), r.text, r.font);
    } else if (p.length() == 0) {
        change(p.markFont);
    }
}

void Selection::applyParagraph(const std::function<void(ParagraphProps &)> &change)
{
    requireBuilt();
    m_doc->m_saved = false;
    if (m_cell) {
        for (Paragraph &p : *cellParagraphs())
            change(p.format);
        return;
    }
    change(paragraph().format);
}

void Selection::setFont(const Font &font)
{
    const FontProps p = font.props();
    applyFont([&](FontProps &f) { f = p; });
}

void Selection::setParagraphFormat(const ParagraphFormat &format)
{
    const ParagraphProps p = format.props();
    applyParagraph([&](ParagraphProps &f) { f = p; });
}

void Selection::deleteSelection()
{
    if (m_cell) {
        std::vector<Paragraph> &cell = *cellParagraphs();
        cell.resize(1);
        cell[0].runs.clear();
        m_pos.para = 0;
        m_pos.offset = 0;
        m_cell = false;
    } else if (m_length > 0) {
        paragraph().remove(m_pos.offset, m_length);
    }
    m_length = 0;
}

void Selection::insertPlain(QStringView text)
{
    if (text.isEmpty())
        return;
    paragraph().insert(m_pos.offset, text, m_font);
    m_pos.offset += text.size();
}

void Selection::typeText(const QString &text)
{
    requireBuilt();
    deleteSelection();
    m_doc->m_saved = false;
    // Line breaks ("\v") are kept for the writer; other characters that
    // XML forbids are dropped.
    QString safe;
    const QList<QStringView> pieces = QStringView(text).split(u'\v');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            safe += QLatin1Char('\v');
        safe += xmlSafe(pieces[i]);
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const char16_t c = safe[i].unicode();
        if (c == u'\r' || c == u'\n') {
            insertPlain(QStringView(safe).mid(start, i - start));
            // CR LF makes one paragraph.
            if (c == u'\r' && i + 1 < safe.size() && safe[i + 1] == QLatin1Char('\n'))
                ++i;
            typeParagraph();
            start = i + 1;
        }
    }
    insertPlain(QStringView(safe).mid(start));
}

void Selection::typeParagraph()
{
    requireBuilt();
    deleteSelection();
    m_doc->m_saved = false;
    Paragraph tail = paragraph().splitAt(m_pos.offset);
    tail.markFont = m_font;
    if (std::vector<Paragraph> *cell = cellParagraphs()) {
        cell->insert(cell->begin() + m_pos.para + 1, std::move(tail));
        ++m_pos.para;
    } else {
        std::vector<Block> &blocks = m_doc->m_body.blocks;
        blocks.insert(blocks.begin() + m_pos.block + 1, Block(std::move(tail)));
        ++m_pos.block;
    }
    m_pos.offset = 0;
}

void Selection::goTo(int what, int which)
{
    if (what != wd::GoToLine || (which != wd::GoToFirst && which != wd::GoToLast))
        throw Failure(QStringLiteral("go to %1/%2 is not a place of the document").arg(what).arg(which));
    if (which == wd::GoToFirst) {
        homeKey(wd::UnitStory);
        return;
    }
    Position p;
    if (m_doc->m_package) {
        p.block = std::max(0, int(m_doc->m_package->paragraphs().size()) - 1);
        m_pos = p;
        m_length = 0;
        m_cell = false;
        return;
    }
    // Lines are paragraphs here (there is no page layout): the start of the
    // body's last paragraph, which always follows the last table.
    p.block = int(m_doc->m_body.blocks.size()) - 1;
    moveTo(p);
}

void Selection::homeKey(int unit, int extend)
{
    if (extend != wd::Move)
        throw Failure(QStringLiteral("extending the selection is not done"));
    if (unit == wd::UnitLine) {
        Position p = m_pos;
        p.offset = 0;
        if (m_doc->m_package) {
            m_pos = p;
            m_length = 0;
            return;
        }
        moveTo(p);
        return;
    }
    if (unit != wd::UnitStory)
        throw Failure(QStringLiteral("unit %1 is not a unit of the selection").arg(unit));
    Position p;
    if (m_doc->m_package) {
        m_pos = p;
        m_length = 0;
        m_cell = false;
        return;
    }
    if (const auto *t = std::get_if<std::unique_ptr<TableData>>(&m_doc->m_body.blocks.front()))
        p.table = t->get();
    moveTo(p);
}

void Selection::insertRowsBelow(int count)
{
    requireBuilt();
    if (!m_pos.table)
        throw Failure(QStringLiteral("the selection is not in a table"));
    if (count < 1 || m_pos.table->rows.size() + size_t(count) > 32767)
        throw Failure(QStringLiteral("%1 rows cannot be inserted").arg(count));
    TableData *t = m_pos.table;
    std::vector<CellData> row = t->rows[size_t(m_pos.row)];
    for (CellData &c : row) {
        c.paragraphs.resize(1);
        c.paragraphs[0].runs.clear();
    }
    t->rows.insert(t->rows.begin() + m_pos.row + 1, size_t(count), row);
    Position p;
    p.table = t;
    p.row = m_pos.row + 1;
    p.col = m_pos.col;
    moveTo(p);
    m_doc->m_saved = false;
}

// ---------------------------------------------------------------- Find

bool Find::execute(const FindArgs &args)
{
    if (args.matchWildcards || args.matchSoundsLike || args.matchAllWordForms || !args.forward)
        throw Failure(QStringLiteral("only plain forward searches are made"));
    if (args.findText.isEmpty())
        throw Failure(QStringLiteral("there is no text to find"));
    Document *doc = m_sel->m_doc;
    const QString replacement = xmlSafe(args.replaceWith);
    const SearchOptions options{args.matchCase, args.matchWholeWord};
    // The paragraphs in reading order, and the one of the selection.
    std::vector<Document::StoryParagraph> story;
    int current = 0;
    if (doc->m_package) {
        current = m_sel->m_pos.block;
    } else {
        story = doc->story();
        for (int i = 0; i < int(story.size()); ++i) {
            const Position &p = story[size_t(i)].pos;
            if (p.table == m_sel->m_pos.table && p.block == m_sel->m_pos.block && p.row == m_sel->m_pos.row
                && p.col == m_sel->m_pos.col && p.para == m_sel->m_pos.para) {
                current = i;
                break;
            }
        }
    }
    const int n = doc->m_package ? int(doc->m_package->paragraphs().size()) : int(story.size());
    const qsizetype startOffset = m_sel->m_cell ? 0 : m_sel->m_pos.offset + m_sel->m_length;
    const auto text = [&](int i) {
        return doc->m_package ? doc->m_package->paragraphs()[size_t(i)].text : story[size_t(i)].paragraph->text();
    };
    const auto replaceAt = [&](const TextMatch &m) {
        if (doc->m_package)
            doc->m_package->replace(m.paragraph, m.from, m.length, replacement);
        else
            story[size_t(m.paragraph)].paragraph->replace(m.from, m.length, replacement);
        doc->m_saved = false;
    };
    const auto select = [&](const TextMatch &m, qsizetype length) {
        if (doc->m_package) {
            m_sel->m_pos = Position{};
            m_sel->m_pos.block = m.paragraph;
            m_sel->m_pos.offset = m.from;
            m_sel->m_length = length;
            m_sel->m_cell = false;
            return;
        }
        Position p = story[size_t(m.paragraph)].pos;
        p.offset = m.from;
        m_sel->moveTo(p, length);
    };

    std::optional<TextMatch> m = findForward(text, n, current, startOffset, args.findText, options);
    if (!m && args.wrap == wd::FindContinue)
        m = findForward(text, n, 0, 0, args.findText, options);
    if (!m)
        return false;
    if (args.replace == wd::ReplaceNone) {
        select(*m, m->length);
        return true;
    }
    if (args.replace == wd::ReplaceOne) {
        replaceAt(*m);
        select(*m, replacement.size());
        return true;
    }
    if (args.replace != wd::ReplaceAll)
        throw Failure(QStringLiteral("replace %1 is not a kind of replacement").arg(args.replace));
    // Every occurrence from the match on, or in the whole text when the
    // search wraps; a replacement is never searched again.
    if (args.wrap == wd::FindContinue)
        m = findForward(text, n, 0, 0, args.findText, options);
    TextMatch last = *m;
    while (m) {
        replaceAt(*m);
        last = *m;
        m = findForward(text, n, m->paragraph, m->from + replacement.size(), args.findText, options);
    }
    select(last, replacement.size());
    return true;
}

// ---------------------------------------------------------------- Document

Document::Document(Application *app) : m_app(app), m_selection(this) {}

Document::~Document() = default;

void Document::activate()
{
    m_app->checkRunning();
    m_app->m_active = this;
}

void Document::setAutoHyphenation(bool on)
{
    m_body.autoHyphenation = on;
    m_saved = false;
}

std::vector<Document::StoryParagraph> Document::story()
{
    std::vector<StoryParagraph> out;
    for (int b = 0; b < int(m_body.blocks.size()); ++b) {
        Block &block = m_body.blocks[size_t(b)];
        if (auto *p = std::get_if<Paragraph>(&block)) {
            Position pos;
            pos.block = b;
            out.push_back({pos, p});
            continue;
        }
        TableData *t = std::get<std::unique_ptr<TableData>>(block).get();
        for (int r = 0; r < int(t->rows.size()); ++r)
            for (int c = 0; c < t->columns; ++c) {
                std::vector<Paragraph> &cell = t->rows[size_t(r)][size_t(c)].paragraphs;
                for (int k = 0; k < int(cell.size()); ++k) {
                    Position pos;
                    pos.table = t;
                    pos.block = b;
                    pos.row = r;
                    pos.col = c;
                    pos.para = k;
                    out.push_back({pos, &cell[size_t(k)]});
                }
            }
    }
    return out;
}

int Document::paragraphCount() const
{
    if (m_package)
        return int(m_package->paragraphs().size());
    return int(const_cast<Document *>(this)->story().size());
}

QString Document::paragraphText(int index) const
{
    if (m_package) {
        const auto &ps = m_package->paragraphs();
        return index >= 0 && index < int(ps.size()) ? ps[size_t(index)].text : QString();
    }
    const std::vector<StoryParagraph> s = const_cast<Document *>(this)->story();
    return index >= 0 && index < int(s.size()) ? s[size_t(index)].paragraph->text() : QString();
}

QByteArray Document::docxBytes() const
{
    if (m_package)
        return m_package->save();
    const QByteArray out = writeDocx(m_body);
    if (out.isEmpty())
        throw Failure(QStringLiteral("the document package could not be made"));
    return out;
}

void Document::saveAs(const QString &path, int fileFormat)
{
    m_app->checkRunning();
    if (fileFormat != wd::FormatDocument && fileFormat != wd::FormatDocumentDefault)
        throw Failure(QStringLiteral("file format %1 is not written").arg(fileFormat));
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        throw Failure(QStringLiteral("a document is saved under a full path"));
    const QByteArray bytes = docxBytes();
    QString error;
    if (!writeFileAtomic(path, bytes, &error))
        throw Failure(QStringLiteral("%1: %2").arg(path, error));
    m_path = path;
    m_saved = true;
}

// ---------------------------------------------------------------- Documents, Application

Document &Documents::add()
{
    m_app->checkRunning();
    m_app->m_documents.push_back(std::unique_ptr<Document>(new Document(m_app)));
    Document &d = *m_app->m_documents.back();
    d.m_saved = true;
    m_app->m_active = &d;
    return d;
}

Document &Documents::open(const QString &path)
{
    m_app->checkRunning();
    QByteArray bytes;
    QString error;
    if (!readWholeFile(path, &bytes, &error))
        throw Failure(QStringLiteral("%1: %2").arg(path, error));
    std::unique_ptr<DocxPackage> package = DocxPackage::read(bytes);
    if (!package)
        throw Failure(QStringLiteral("%1 is not a Word document").arg(path));
    m_app->m_documents.push_back(std::unique_ptr<Document>(new Document(m_app)));
    Document &d = *m_app->m_documents.back();
    d.m_package = std::move(package);
    d.m_path = path;
    m_app->m_active = &d;
    return d;
}

int Documents::count() const { return int(m_app->m_documents.size()); }

std::unique_ptr<Application> Application::start(const QString &workFolder)
{
    // The layer writes through the zip library and, for large parts, the
    // work folder: both must work.
    if (makeZip({{QStringLiteral("probe"), QByteArrayLiteral("probe")}}).isEmpty())
        return nullptr;
    if (writableWorkFolder(workFolder).isEmpty())
        return nullptr;
    return std::unique_ptr<Application>(new Application);
}

Application::~Application() = default;

void Application::checkRunning() const
{
    if (m_quit)
        throw Failure(QStringLiteral("the application has quit"));
}

Document &Application::activeDocument()
{
    checkRunning();
    if (!m_active)
        throw Failure(QStringLiteral("there is no document"));
    return *m_active;
}

void Application::quit(int saveChanges)
{
    checkRunning();
    if (saveChanges != wd::DoNotSaveChanges && saveChanges != wd::SaveChanges)
        throw Failure(QStringLiteral("quit with %1 is not a choice").arg(saveChanges));
    if (saveChanges == wd::SaveChanges)
        for (const auto &d : m_documents)
            if (!d->saved() && !d->fullName().isEmpty())
                d->saveAs(d->fullName());
    m_active = nullptr;
    m_documents.clear();
    m_quit = true;
}

} // namespace kvelt::office::word
