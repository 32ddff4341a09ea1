/*
 * Keeps an in-memory spreadsheet model behind an automation-style interface. Application owns the
 * workbooks, each Workbook owns its worksheets and tracks the active one, and each Worksheet maps
 * packed cell keys to CellValue and owns its charts. Range, Chart, Axis, Legend and the other
 * small handles hold pointers into that model and write through them, checking their arguments and
 * throwing Failure with a message on bad input. Cell writes, new charts and sheet edits clear the
 * workbook's saved flag; saveAs writes the model with writeXlsx and sets the flag again. After
 * Application::quit, every method that calls checkRunning throws.
 */
#include "office/Excel.h"

#include "base/Messages.h"
#include "base/Numbers.h"
#include "office/OfficeFiles.h"
#include "office/OfficeTexts.h"
#include "office/XlsxWriter.h"
#include "office/XmlText.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kvelt::office::excel {

namespace {
// The standard column width and row height, in points (64 and 20 pixels).
constexpr double kColumnWidth = 48, kRowHeight = 15;
// Longest text a cell accepts in setFormula and longest formula plausibleFormula lets through, in
// characters.
constexpr qsizetype kMaxText = 32767, kMaxFormula = 8192;

// Whether a formula can be one: brackets and quotes balanced, ',' as the
// argument separator, not ending in an operator.
bool plausibleFormula(QStringView f)
{
    // A lone '=' or an overlong formula is rejected before scanning; the scan starts at index 1,
    // past the '='.
    if (f.size() < 2 || f.size() > kMaxFormula)
        return false;
    int depth = 0, braces = 0;
    bool inString = false, inName = false;
    for (qsizetype i = 1; i < f.size(); ++i) {
        const QChar c = f[i];
        // Inside a string literal or a quoted name only the closing quote matters, and a doubled
        // quote is an escaped one: in ="a""b" the string runs on to the last quote.
        if (inString || inName) {
            const QChar close = inString ? QLatin1Char('"') : QLatin1Char('\'');
            if (c == close) {
                if (i + 1 < f.size() && f[i + 1] == close)
                    ++i;
                else
                    inString = inName = false;
            }
            continue;
        }
        switch (c.unicode()) {
        case '"': inString = true; break;
        case '\'': inName = true; break;
        case '(': ++depth; break;
        case ')':
            if (--depth < 0)
                return false;
            break;
        case '{': ++braces; break;
        case '}':
            if (--braces < 0)
                return false;
            break;
        // ';' is allowed only inside an array constant, where it separates rows: ={1,2;3,4}
        // passes, =SUM(A1;B1) fails.
        case ';':
            if (braces == 0)
                return false;
            break;
        default: break;
        }
    }
    if (inString || inName || depth != 0 || braces != 0)
        return false;
    // The last non-blank character must not be an operator, a comma or an opening bracket, so =A1+
    // and =A1, fail.
    const QStringView body = f.mid(1).trimmed();
    return !body.isEmpty() && !QStringLiteral("+-*/^&=<>,(").contains(body.back());
}

// Characters a sheet name may not contain; Worksheet::setName checks every character against them.
bool forbiddenInSheetName(QChar c)
{
    return c == QLatin1Char(':') || c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char('?')
        || c == QLatin1Char('*') || c == QLatin1Char('[') || c == QLatin1Char(']');
}
} // namespace

// Reads an A1-style name with an optional '$' before the letters and before the digits, ASCII
// only, letters in any case, and nothing after the digits. Letters count in bijective base 26, so
// "$AB$3" gives column 28 and row 3, returned zero-based as {2, 27}. Columns above kMaxColumns,
// rows above kMaxRows, row 0, and missing letters or digits give nullopt; the limit checks inside
// the loops also stop long inputs from overflowing.
std::optional<CellRef> parseCellName(QStringView name)
{
    qsizetype i = 0;
    const auto dollar = [&] {
        if (i < name.size() && name[i] == QLatin1Char('$'))
            ++i;
    };
    dollar();
    qint64 col = 0;
    const qsizetype letters = i;
    while (i < name.size() && name[i].isLetter() && name[i].unicode() < 128) {
        col = col * 26 + (name[i].toUpper().unicode() - 'A' + 1);
        if (col > kMaxColumns)
            return std::nullopt;
        ++i;
    }
    if (i == letters)
        return std::nullopt;
    dollar();
    qint64 row = 0;
    const qsizetype digits = i;
    while (i < name.size() && name[i].isDigit() && name[i].unicode() < 128) {
        row = row * 10 + (name[i].unicode() - '0');
        if (row > kMaxRows)
            return std::nullopt;
        ++i;
    }
    if (i == digits || i != name.size() || row < 1)
        return std::nullopt;
    return CellRef{int(row - 1), int(col - 1)};
}

// Inverse of parseCellName: column 27 gives c = 28, which yields the letter B for (28 - 1) % 26 =
// 1; then c = 1 yields A, giving "AB". Rows are written one-based.
QString cellName(const CellRef &cell)
{
    QString letters;
    for (int c = cell.col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(cell.row + 1);
}

// ---------------------------------------------------------------- Range

void Range::setFormula(const QString &value)
{
    // The value passes through xmlSafe before any check, so the length limit applies to the text
    // that would be stored.
    const QString text = xmlSafe(value);
    if (text.size() > kMaxText)
        throw Failure(QStringLiteral("a cell holds at most %1 characters").arg(kMaxText));
    std::optional<CellValue> v;
    // Empty text yields no value, which erases every cell of the range below.
    if (!text.isEmpty()) {
        CellValue c;
        const QString trimmed = text.trimmed();
        // A single '=' is not a formula and falls through to the later cases; a formula is
        // accepted only for a one-cell range.
        if (text.startsWith(QLatin1Char('=')) && text.size() > 1) {
            if (!plausibleFormula(text))
                throw Failure(QStringLiteral("\"%1\" is not a formula").arg(text));
            if (m_first != m_last)
                throw Failure(QStringLiteral("a formula goes into one cell"));
            c.kind = CellValue::Formula;
            c.text = text;
        } else if (text.startsWith(QLatin1Char('\''))) {
            c.text = text.mid(1);
        } else if (const std::optional<double> d = parseDouble(trimmed); d && std::isfinite(*d)) {
            c.kind = CellValue::Number;
            c.number = *d;
        } else if (trimmed.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
                   || trimmed.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            c.kind = CellValue::Boolean;
            c.number = trimmed.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        } else {
            c.text = text;
        }
        v = c;
    }
    // The same value is copied into every cell of the rectangle, or every cell of it is erased.
    for (int r = m_first.row; r <= m_last.row; ++r)
        for (int col = m_first.col; col <= m_last.col; ++col) {
            const std::uint64_t k = Worksheet::key({r, col});
            if (v)
                m_sheet->m_cells[k] = *v;
            else
                m_sheet->m_cells.erase(k);
        }
    m_sheet->workbook().setSaved(false);
}

// Reads only the first cell: numbers come back through formatShortest, Booleans as TRUE or FALSE,
// text and formulas as stored.
QString Range::formula() const
{
    const CellValue *c = m_sheet->cell(m_first);
    if (!c)
        return {};
    switch (c->kind) {
    case CellValue::Number: return formatShortest(c->number);
    case CellValue::Boolean: return c->number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default: return c->text;
    }
}

// Geometry assumes every column is 48 pt wide and every row 15 pt high: B3:C4 gives left 48, top
// 30, width 96 and height 30.
double Range::left() const { return m_first.col * kColumnWidth; }
double Range::top() const { return m_first.row * kRowHeight; }
double Range::width() const { return (m_last.col - m_first.col + 1) * kColumnWidth; }
double Range::height() const { return (m_last.row - m_first.row + 1) * kRowHeight; }

// ---------------------------------------------------------------- chart parts

int ChartData::seriesCount() const
{
    // The series count is the number of columns (plotBy Columns) or rows the source spans, less
    // one, but at least one: A1:C10 by columns gives 2 series, a single column gives 1.
    if (!hasSource)
        return 0;
    const int across = plotBy == xl::Columns ? sourceLast.col - sourceFirst.col + 1 : sourceLast.row - sourceFirst.row + 1;
    return across > 1 ? across - 1 : 1;
}

void AxisTitle::setText(const QString &text) { m_axis->title = xmlSafe(text); }

// Throws when hasTitle is off; the returned handle writes the title straight into the shared axis
// data.
AxisTitle Axis::axisTitle() const
{
    if (!m_axis->hasTitle)
        throw Failure(QStringLiteral("the axis has no title"));
    return AxisTitle(m_axis);
}

void ChartTitle::setCaption(const QString &text) { m_chart->title = xmlSafe(text); }

void Legend::setPosition(int position)
{
    if (position != xl::LegendBottom && position != xl::LegendLeft && position != xl::LegendRight && position != xl::LegendTop)
        throw Failure(QStringLiteral("legend position %1 is not a position").arg(position));
    m_chart->legendPosition = position;
}

void Interior::setColorIndex(int index)
{
    // Accepted values are the None and Automatic markers and palette entries 1 to 16.
    if (index != xl::ColorIndexNone && index != xl::ColorIndexAutomatic && (index < 1 || index > 16))
        throw Failure(QStringLiteral("colour index %1 is not a colour of the palette").arg(index));
    m_chart->plotAreaColorIndex = index;
}

void Trendline::setDisplayEquation(bool on) { m_chart->trendlines[m_series].displayEquation = on; }

// Only linear trend lines are made; adding one resets the series' earlier trend line data before
// setting type and name.
Trendline Trendlines::add(int type, const QString &name)
{
    if (type != xl::Linear)
        throw Failure(QStringLiteral("trend line type %1 is not made").arg(type));
    TrendlineData &t = m_chart->trendlines[m_series];
    t = TrendlineData{};
    t.type = type;
    t.name = xmlSafe(name);
    return Trendline(m_chart, m_series);
}

void Chart::setChartType(int type)
{
    // Accepts XYScatter and the types from XYScatterSmooth to XYScatterLinesNoMarkers.
    if (type != xl::XYScatter && (type < xl::XYScatterSmooth || type > xl::XYScatterLinesNoMarkers))
        throw Failure(QStringLiteral("chart type %1 is not an XY chart").arg(type));
    m_chart->type = type;
}

// Source and chart must share a workbook, because the source is stored only as a sheet id and two
// corners. The plot direction is checked last, after the source fields are already written.
void Chart::setSourceData(const Range &source, int plotBy)
{
    if (&source.worksheet().workbook() != &m_sheet->workbook())
        throw Failure(QStringLiteral("the data is in another workbook"));
    m_chart->hasSource = true;
    m_chart->sourceSheet = source.worksheet().id();
    m_chart->sourceFirst = source.first();
    m_chart->sourceLast = source.last();
    setPlotBy(plotBy);
}

void Chart::setPlotBy(int plotBy)
{
    if (plotBy != xl::Rows && plotBy != xl::Columns)
        throw Failure(QStringLiteral("plot by %1 is neither rows nor columns").arg(plotBy));
    m_chart->plotBy = plotBy;
}

Axis Chart::axes(int type, int group) const
{
    // type - 1 indexes m_chart->axes, so only the two checked types reach it.
    if ((type != xl::Category && type != xl::Value) || group != xl::Primary)
        throw Failure(QStringLiteral("axis %1/%2 is not an axis of the chart").arg(type).arg(group));
    return Axis(&m_chart->axes[type - 1]);
}

Legend Chart::legend() const
{
    if (!m_chart->hasLegend)
        throw Failure(QStringLiteral("the chart has no legend"));
    return Legend(m_chart);
}

// Series are numbered from 1 to seriesCount().
Series Chart::seriesCollection(int index) const
{
    if (index < 1 || index > m_chart->seriesCount())
        throw Failure(QStringLiteral("the chart has no series %1").arg(index));
    return Series(m_chart, index);
}

ChartObject ChartObjects::add(double left, double top, double width, double height)
{
    // Each coordinate must be finite and between 0 and 1e7 points; width and height are then
    // raised to at least 1.
    for (double v : {left, top, width, height})
        if (!std::isfinite(v) || v < 0 || v > 1e7)
            throw Failure(QStringLiteral("a chart cannot be placed there"));
    auto c = std::make_unique<ChartData>();
    c->left = left;
    c->top = top;
    c->width = std::max(width, 1.0);
    c->height = std::max(height, 1.0);
    m_sheet->m_charts.push_back(std::move(c));
    m_sheet->workbook().setSaved(false);
    // Each chart is owned by a unique_ptr, so the returned pointer stays valid when m_charts
    // grows.
    return ChartObject(m_sheet, m_sheet->m_charts.back().get());
}

int ChartObjects::count() const { return int(m_sheet->m_charts.size()); }

// ---------------------------------------------------------------- Worksheet

const CellValue *Worksheet::cell(const CellRef &c) const
{
    const auto it = m_cells.find(key(c));
    return it == m_cells.end() ? nullptr : &it->second;
}

void Worksheet::activate()
{
    m_book->m_app->checkRunning();
    m_book->m_active = this;
}

void Worksheet::setName(const QString &name)
{
    const QString n = xmlSafe(name);
    bool ok = !n.isEmpty() && n.size() <= 31 && !n.startsWith(QLatin1Char('\'')) && !n.endsWith(QLatin1Char('\''))
           && n.compare(QLatin1String("History"), Qt::CaseInsensitive) != 0;
    for (QChar c : n)
        ok = ok && !forbiddenInSheetName(c);
    for (const auto &s : m_book->m_sheets)
        ok = ok && (s.get() == this || s->m_name.compare(n, Qt::CaseInsensitive) != 0);
    if (!ok)
        throw Failure(QStringLiteral("\"%1\" cannot be the name of a sheet").arg(n));
    m_name = n;
    m_book->m_saved = false;
}

Range Worksheet::range(const QString &cell1, const QString &cell2)
{
    // Either corner order works: ("C4", "B2") and ("B2", "C4") both give B2:C4.
    const std::optional<CellRef> a = parseCellName(cell1), b = parseCellName(cell2);
    if (!a || !b)
        throw Failure(QStringLiteral("\"%1\" or \"%2\" is not a cell").arg(cell1, cell2));
    return Range(this, {std::min(a->row, b->row), std::min(a->col, b->col)}, {std::max(a->row, b->row), std::max(a->col, b->col)});
}

void Worksheet::remove()
{
    Workbook &book = *m_book;
    book.m_app->checkRunning();
    // The last sheet cannot be removed, so m_sheets is never emptied here.
    if (book.m_sheets.size() < 2)
        throw Failure(QStringLiteral("a workbook keeps at least one sheet"));
    const auto it = std::find_if(book.m_sheets.begin(), book.m_sheets.end(), [this](const auto &s) { return s.get() == this; });
    const qsizetype at = it - book.m_sheets.begin();
    // Read before erase, because erasing destroys this sheet.
    const bool wasActive = book.m_active == this;
    book.m_sheets.erase(it); // `this` is gone from here on
    // The sheet that moved into the removed slot becomes active, or the new last one: removing the
    // active third of three sheets activates the second.
    if (wasActive)
        book.m_active = book.m_sheets[size_t(std::min<qsizetype>(at, qsizetype(book.m_sheets.size()) - 1))].get();
    book.m_saved = false;
}

// ---------------------------------------------------------------- Worksheets, Workbook

int Worksheets::count() const { return int(m_book->m_sheets.size()); }

Worksheet &Worksheets::item(int index)
{
    if (index < 1 || index > count())
        throw Failure(QStringLiteral("the workbook has no sheet %1").arg(index));
    return *m_book->m_sheets[size_t(index - 1)];
}

Worksheet &Worksheets::item(const QString &name)
{
    for (const auto &s : m_book->m_sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return *s;
    throw Failure(QStringLiteral("the workbook has no sheet \"%1\"").arg(name));
}

Worksheet &Worksheets::add(Worksheet *before, Worksheet *after, int count)
{
    Workbook &book = *m_book;
    book.m_app->checkRunning();
    if (before && after)
        throw Failure(QStringLiteral("a sheet goes either before or after another"));
    if (count < 1 || count > 255)
        throw Failure(QStringLiteral("%1 sheets cannot be added").arg(count));
    // The anchor is after, else before, else the active sheet; new sheets go right after the
    // anchor or right before it.
    Worksheet *anchor = after ? after : before ? before : &book.activeSheet();
    const auto it = std::find_if(book.m_sheets.begin(), book.m_sheets.end(), [anchor](const auto &s) { return s.get() == anchor; });
    if (it == book.m_sheets.end())
        throw Failure(QStringLiteral("the sheet is not in this workbook"));
    qsizetype at = (it - book.m_sheets.begin()) + (after ? 1 : 0);
    Worksheet *added = nullptr;
    // Each new sheet is inserted after the previous one, so a batch keeps its order, and the last
    // one added becomes active.
    for (int i = 0; i < count; ++i) {
        auto s = std::unique_ptr<Worksheet>(new Worksheet(&book, book.m_nextId++, book.newSheetName()));
        added = s.get();
        book.m_sheets.insert(book.m_sheets.begin() + at, std::move(s));
        ++at;
    }
    book.m_active = added;
    book.m_saved = false;
    return *added;
}

QString Workbook::newSheetName()
{
    // Counts m_created upward until the generated name is unused in any case, so a name already
    // taken, for instance by a rename, is skipped rather than repeated.
    while (true) {
        const QString name = msgf(OfficeMsg::SheetName, {++m_created});
        const bool used = std::any_of(m_sheets.begin(), m_sheets.end(),
                                      [&](const auto &s) { return s->name().compare(name, Qt::CaseInsensitive) == 0; });
        if (!used)
            return name;
    }
}

void Workbook::activate()
{
    m_app->checkRunning();
    m_app->m_active = this;
}

Worksheet &Workbook::activeSheet()
{
    m_app->checkRunning();
    if (!m_active)
        throw Failure(QStringLiteral("the workbook has no sheet"));
    return *m_active;
}

const Worksheet *Workbook::sheetById(int id) const
{
    for (const auto &s : m_sheets)
        if (s->id() == id)
            return s.get();
    return nullptr;
}

void Workbook::saveAs(const QString &path, int fileFormat)
{
    m_app->checkRunning();
    // Only the two Open XML format codes are written, and only to an absolute path; the path and
    // the saved flag change only after writeXlsx returns.
    if (fileFormat != xl::WorkbookNormal && fileFormat != xl::OpenXmlWorkbook)
        throw Failure(QStringLiteral("file format %1 is not written").arg(fileFormat));
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        throw Failure(QStringLiteral("a workbook is saved under a full path"));
    writeXlsx(*this, path, m_app->m_workFolder);
    m_path = path;
    m_saved = true;
}

// ---------------------------------------------------------------- Workbooks, Application

Workbook &Workbooks::add()
{
    m_app->checkRunning();
    auto book = std::unique_ptr<Workbook>(new Workbook(m_app));
    // A new workbook starts with three sheets, the first one active, and becomes the application's
    // active workbook.
    for (int i = 0; i < 3; ++i)
        book->m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(book.get(), book->m_nextId++, book->newSheetName())));
    book->m_active = book->m_sheets.front().get();
    m_app->m_books.push_back(std::move(book));
    m_app->m_active = m_app->m_books.back().get();
    return *m_app->m_active;
}

int Workbooks::count() const { return int(m_app->m_books.size()); }

std::unique_ptr<Application> Application::start(const QString &workFolder)
{
    // Returns nullptr when writableWorkFolder yields no folder; saveAs hands the kept folder to
    // writeXlsx.
    const QString folder = writableWorkFolder(workFolder);
    if (folder.isEmpty())
        return nullptr;
    std::unique_ptr<Application> app(new Application);
    app->m_workFolder = folder;
    return app;
}

Application::~Application() = default;

void Application::checkRunning() const
{
    if (m_quit)
        throw Failure(QStringLiteral("the application has quit"));
}

Workbook &Application::activeWorkbook()
{
    checkRunning();
    if (!m_active)
        throw Failure(QStringLiteral("there is no workbook"));
    return *m_active;
}

void Application::quit()
{
    // Destroys every workbook with its sheets and charts; from then on, calls that go through
    // checkRunning throw.
    checkRunning();
    m_active = nullptr;
    m_books.clear();
    m_quit = true;
}

} // namespace kvelt::office::excel
