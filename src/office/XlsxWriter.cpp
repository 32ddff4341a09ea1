/*
 * Writes the workbook model as an .xlsx file through libxlsxwriter: each sheet's cells go in as
 * the sheet's cell map yields them, then its charts are built from their source ranges and
 * anchored by turning points into a cell plus a pixel offset. One Texts store keeps every string
 * handed to the library alive until workbook_close, which is when the package is produced. The
 * file is first written at the replacement path. A book with formulas is then reopened as a zip,
 * stripped of stored formula results and written atomically to the target; otherwise the
 * replacement is committed directly.
 */
#include "office/XlsxWriter.h"

#include "base/AtomicFile.h"
#include "office/Excel.h"
#include "office/Zip.h"

#include <QFile>

#include <xlsxwriter.h>

#include <cmath>
#include <deque>

namespace kvelt::office::excel {

namespace {
// Pixels of the standard column and row, and of the default chart.
constexpr double kColumnPx = 64, kRowPx = 20, kChartWidthPx = 480, kChartHeightPx = 288;

// The first 16 colours of the standard palette (RGB).
constexpr std::uint32_t kPalette[16] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
                                        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080};

// Maps the model's chart type to a libxlsxwriter scatter variant; any value not listed becomes a
// marker-only scatter chart.
uint8_t chartType(int type)
{
    switch (type) {
    case xl::XYScatterSmooth: return LXW_CHART_SCATTER_SMOOTH_WITH_MARKERS;
    case xl::XYScatterSmoothNoMarkers: return LXW_CHART_SCATTER_SMOOTH;
    case xl::XYScatterLines: return LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS;
    case xl::XYScatterLinesNoMarkers: return LXW_CHART_SCATTER_STRAIGHT;
    default: return LXW_CHART_SCATTER;
    }
}

uint8_t legendPosition(int position)
{
    switch (position) {
    case xl::LegendLeft: return LXW_CHART_LEGEND_LEFT;
    case xl::LegendTop: return LXW_CHART_LEGEND_TOP;
    case xl::LegendBottom: return LXW_CHART_LEGEND_BOTTOM;
    default: return LXW_CHART_LEGEND_RIGHT;
    }
}

// UTF-8 texts handed to the library live until the workbook is closed.
class Texts {
public:
    // Each call stores the UTF-8 bytes in a deque, whose push_back leaves earlier elements in
    // place, so every pointer returned earlier stays valid as more texts are added.
    const char *operator()(const QString &s)
    {
        m_keep.push_back(s.toUtf8());
        return m_keep.back().constData();
    }
    // A caption or title: the library takes a leading '=' for a cell
    // reference, so such a text gets an invisible zero-width space first.
    const char *literal(const QString &s)
    {
        // Example: "=Total" goes out as U+200B followed by "=Total"; a text not starting with '='
        // passes unchanged.
        return (*this)(s.startsWith(QLatin1Char('=')) ? QString(QChar(0x200B)) + s : s);
    }

private:
    std::deque<QByteArray> m_keep;
};

bool isHeaderRow(const Worksheet &sheet, const ChartData &c)
{
    // The first row (or column) of the data names the series when every
    // one of its series cells holds text.
    const bool byColumns = c.plotBy == xl::Columns;
    // across counts the lines parallel to the series (columns when plotting by columns), along
    // gives their length. Example: by columns over A1:C5 gives across 3 and along 5, so B1 and C1
    // must both be text; A1 is not checked because the first column holds the categories.
    const int across = byColumns ? c.sourceLast.col - c.sourceFirst.col + 1 : c.sourceLast.row - c.sourceFirst.row + 1;
    const int along = byColumns ? c.sourceLast.row - c.sourceFirst.row + 1 : c.sourceLast.col - c.sourceFirst.col + 1;
    // A line of one cell has no room for both a name and a value, so it never has a header.
    if (along < 2)
        return false;
    const int firstSeries = across > 1 ? 1 : 0;
    for (int k = firstSeries; k < across; ++k) {
        const CellRef at = byColumns ? CellRef{c.sourceFirst.row, c.sourceFirst.col + k} : CellRef{c.sourceFirst.row + k, c.sourceFirst.col};
        const CellValue *v = sheet.cell(at);
        if (!v || v->kind != CellValue::Text)
            return false;
    }
    return true;
}

void addChart(lxw_workbook *wb, lxw_worksheet *ws, const Workbook &book, const ChartData &c, Texts &text)
{
    const Worksheet *source = book.sheetById(c.sourceSheet);
    if (!c.hasSource || !source)
        return; // a chart without data draws nothing and is not written
    lxw_chart *chart = workbook_add_chart(wb, chartType(c.type));
    if (!chart)
        throw Failure(QStringLiteral("a chart could not be made"));
    const char *sheetName = text(source->name());
    const bool byColumns = c.plotBy == xl::Columns;
    const bool header = isHeaderRow(*source, c);
    const int r1 = c.sourceFirst.row, c1 = c.sourceFirst.col, r2 = c.sourceLast.row, c2 = c.sourceLast.col;
    const int series = c.seriesCount();
    // Series are numbered from 1, which matches both their offset from the category line and the
    // keys of c.trendlines.
    for (int k = 1; k <= series; ++k) {
        lxw_chart_series *s = chart_add_series(chart, nullptr, nullptr);
        if (!s)
            throw Failure(QStringLiteral("a chart series could not be made"));
        if (byColumns) {
            // With a header the first row holds names, so values and categories start one row
            // lower: r1 0 and r2 9 give rows 1..9.
            const int first = r1 + (header ? 1 : 0);
            // Series k takes column c1 + k because c1 holds the categories; a single-column source
            // is itself the one series, at c1, with no categories.
            const int col = series == 1 && c2 == c1 ? c1 : c1 + k;
            if (c2 > c1)
                chart_series_set_categories(s, sheetName, lxw_row_t(first), lxw_col_t(c1), lxw_row_t(r2), lxw_col_t(c1));
            chart_series_set_values(s, sheetName, lxw_row_t(first), lxw_col_t(col), lxw_row_t(r2), lxw_col_t(col));
            if (header)
                chart_series_set_name_range(s, sheetName, lxw_row_t(r1), lxw_col_t(col));
        } else {
            // Plotting by rows mirrors the column case: series k takes row r1 + k, categories lie
            // in row r1, and a header moves the first value one column right.
            const int first = c1 + (header ? 1 : 0);
            const int row = series == 1 && r2 == r1 ? r1 : r1 + k;
            if (r2 > r1)
                chart_series_set_categories(s, sheetName, lxw_row_t(r1), lxw_col_t(first), lxw_row_t(r1), lxw_col_t(c2));
            chart_series_set_values(s, sheetName, lxw_row_t(row), lxw_col_t(first), lxw_row_t(row), lxw_col_t(c2));
            if (header)
                chart_series_set_name_range(s, sheetName, lxw_row_t(row), lxw_col_t(c1));
        }
        if (const auto t = c.trendlines.find(k); t != c.trendlines.end()) {
            chart_series_set_trendline(s, LXW_CHART_TRENDLINE_TYPE_LINEAR, 0);
            if (t->second.displayEquation)
                chart_series_set_trendline_equation(s);
            if (!t->second.name.isEmpty())
                chart_series_set_trendline_name(s, text.literal(t->second.name));
        }
    }
    // A title that is asked for but empty makes neither call and stays as the library sets it; a
    // chart without a title has it turned off.
    if (c.hasTitle && !c.title.isEmpty())
        chart_title_set_name(chart, text.literal(c.title));
    else if (!c.hasTitle)
        chart_title_off(chart);
    lxw_chart_axis *axes[2] = {chart->x_axis, chart->y_axis};
    for (int a = 0; a < 2; ++a) {
        chart_axis_major_gridlines_set_visible(axes[a], c.axes[a].hasMajorGridlines ? LXW_TRUE : LXW_FALSE);
        if (c.axes[a].hasTitle && !c.axes[a].title.isEmpty())
            chart_axis_set_name(axes[a], text.literal(c.axes[a].title));
    }
    chart_legend_set_position(chart, c.hasLegend ? legendPosition(c.legendPosition) : uint8_t(LXW_CHART_LEGEND_NONE));
    // Palette indexes 1..16 pick kPalette[index - 1], so 3 gives 0xFF0000; ColorIndexNone removes
    // the fill; any other value leaves the plot area untouched.
    if (c.plotAreaColorIndex >= 1 && c.plotAreaColorIndex <= 16) {
        lxw_chart_fill fill = {};
        fill.color = kPalette[c.plotAreaColorIndex - 1];
        chart_plotarea_set_fill(chart, &fill);
    } else if (c.plotAreaColorIndex == xl::ColorIndexNone) {
        lxw_chart_fill fill = {};
        fill.none = LXW_TRUE;
        chart_plotarea_set_fill(chart, &fill);
    }
    // Points to the cell under the chart's corner, offsets and scale.
    const double leftPx = c.left * 96 / 72, topPx = c.top * 96 / 72;
    // Example: left 100 pt is 133.3 px, which gives column 2 (floor of 133.3 / 64) and an x offset
    // of 5 px; top 50 pt is 66.7 px, which gives row 3 and a y offset of 7 px.
    const int col = int(std::floor(leftPx / kColumnPx)), row = int(std::floor(topPx / kRowPx));
    lxw_chart_options options = {};
    options.x_offset = int32_t(std::lround(leftPx - col * kColumnPx));
    options.y_offset = int32_t(std::lround(topPx - row * kRowPx));
    // The scale is relative to the 480 by 288 px default chart: a width of 360 pt is 480 px, which
    // is scale 1.0.
    options.x_scale = c.width * 96 / 72 / kChartWidthPx;
    options.y_scale = c.height * 96 / 72 / kChartHeightPx;
    if (worksheet_insert_chart_opt(ws, lxw_row_t(std::min(row, kMaxRows - 1)), lxw_col_t(std::min(col, kMaxColumns - 1)), chart, &options) != LXW_NO_ERROR)
        throw Failure(QStringLiteral("a chart could not be placed"));
}
bool hasFormulas(const Workbook &book)
{
    for (const auto &sheet : book.sheets())
        for (const auto &[key, v] : sheet->cells())
            if (v.kind == CellValue::Formula)
                return true;
    return false;
}

// The library stores 0 as the result of every formula, and a spreadsheet
// program that trusts stored results would show 0 until it recalculates.
// The results are dropped from the sheets, so every program calculates
// the formulas when it opens the workbook.
bool withoutFormulaResults(const QString &temporary, const QString &path, QString *error)
{
    QByteArray bytes;
    if (!readWholeFile(temporary, &bytes, error))
        return false;
    std::optional<std::vector<ZipEntry>> entries = readZip(bytes);
    if (!entries) {
        *error = QStringLiteral("the written workbook cannot be read back");
        return false;
    }
    // Only worksheet parts are edited, and the literal pattern matches only a formula element
    // followed by a stored value of exactly 0.
    for (ZipEntry &e : *entries)
        if (e.name.startsWith(QLatin1String("xl/worksheets/")) && e.name.endsWith(QLatin1String(".xml")))
            e.data.replace("</f><v>0</v>", "</f>");
    const QByteArray archive = makeZip(*entries);
    if (archive.isEmpty()) {
        *error = QStringLiteral("the workbook package could not be made");
        return false;
    }
    // The package is already held in bytes, so the temporary file can go before the rewritten
    // package is written to path.
    QFile::remove(temporary);
    return writeFileAtomic(path, archive, error);
}
} // namespace

void writeXlsx(const Workbook &book, const QString &path, const QString &workFolder)
{
    const QString temporary = replacementPath(path);
    const QByteArray fileName = QFile::encodeName(temporary);
    QByteArray folder = QFile::encodeName(workFolder);
    lxw_workbook_options options = {};
    // Constant-memory mode keeps row data in temporary files under tmpdir; an empty workFolder
    // leaves tmpdir null, so the library chooses its own folder.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = workFolder.isEmpty() ? nullptr : folder.data();
    options.use_zip64 = LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(fileName.constData(), &options);
    if (!wb)
        throw Failure(QStringLiteral("%1 cannot be written").arg(path));
    Texts text;
    try {
        for (const auto &sheet : book.sheets()) {
            lxw_worksheet *ws = workbook_add_worksheet(wb, text(sheet->name()));
            if (!ws)
                throw Failure(QStringLiteral("the sheet \"%1\" could not be made").arg(sheet->name()));
            for (const auto &[key, v] : sheet->cells()) {
                // A key packs the row above 14 bits of column: (5 << 14) | 3, that is 81923, is
                // row 5, column 3.
                const lxw_row_t r = lxw_row_t(key >> 14);
                const lxw_col_t col = lxw_col_t(key & 0x3FFF);
                lxw_error e = LXW_NO_ERROR;
                switch (v.kind) {
                case CellValue::Number: e = worksheet_write_number(ws, r, col, v.number, nullptr); break;
                case CellValue::Boolean: e = worksheet_write_boolean(ws, r, col, v.number != 0, nullptr); break;
                // Formulas go in without results; withoutFormulaResults later removes the 0 the
                // library stores for each of them.
                case CellValue::Formula: e = worksheet_write_formula(ws, r, col, text(v.text), nullptr); break;
                case CellValue::Text: e = worksheet_write_string(ws, r, col, text(v.text), nullptr); break;
                }
                if (e != LXW_NO_ERROR)
                    throw Failure(QStringLiteral("a cell could not be written: %1").arg(QString::fromUtf8(lxw_strerror(e))));
            }
            if (sheet.get() == &const_cast<Workbook &>(book).activeSheet())
                worksheet_activate(ws);
            for (const auto &chart : sheet->charts())
                addChart(wb, ws, book, *chart, text);
        }
    } catch (...) {
        // The workbook is still closed to release the library's resources, then the partial file
        // is deleted and the same exception is rethrown.
        workbook_close(wb);
        QFile::remove(temporary);
        throw;
    }
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(temporary);
        throw Failure(QStringLiteral("%1 cannot be written: %2").arg(path, QString::fromUtf8(lxw_strerror(e))));
    }
    QString error;
    // Without formulas the replacement file is committed as it is; with formulas it is rewritten
    // without stored results and written to path directly.
    if (!hasFormulas(book) ? !commitReplacement(path, &error) : !withoutFormulaResults(temporary, path, &error)) {
        QFile::remove(temporary);
        throw Failure(QStringLiteral("%1 cannot be written: %2").arg(path, error));
    }
}

} // namespace kvelt::office::excel
