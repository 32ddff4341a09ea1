#pragma once
// The Excel object model of the system: the application, workbooks,
// worksheets, ranges with their values and formulas, and XY charts with
// their title, axes, gridlines, legend, plot area, series and linear
// trend lines. The members are the ones the system's features call
// (Q7-program Excel statements), with Excel's values (Excel's enumerations,
// points for positions, "A1" cell names).
//
// The workbook is held in memory and written as .xlsx through
// libxlsxwriter when it is saved; formulas are stored as text and
// calculated by the spreadsheet program when it opens the file.
//
// A call that cannot be carried out throws office::Failure. Handles
// (Range, ChartTitle, Axis, ...) are valid while their workbook is open.

#include "office/OfficeError.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kvelt::office::excel {

class Application;
class Workbook;
class Worksheet;

// Excel's enumeration values used by the callers.
namespace xl {
inline constexpr int XYScatter = -4169, XYScatterSmooth = 72, XYScatterSmoothNoMarkers = 73,
                     XYScatterLines = 74, XYScatterLinesNoMarkers = 75;
inline constexpr int LegendBottom = -4107, LegendLeft = -4131, LegendRight = -4152, LegendTop = -4160;
inline constexpr int Category = 1, Value = 2;
inline constexpr int Primary = 1;
inline constexpr int Rows = 1, Columns = 2;
inline constexpr int Linear = -4132;
// Save formats: -4143 "workbook" and 51 "Open XML workbook" both write .xlsx.
inline constexpr int WorkbookNormal = -4143, OpenXmlWorkbook = 51;
inline constexpr int ColorIndexNone = -4142, ColorIndexAutomatic = -4105;
} // namespace xl

// A cell of a sheet, 0-based.
struct CellRef {
    int row = 0, col = 0;
    bool operator==(const CellRef &) const = default;
};
inline constexpr int kMaxRows = 1048576, kMaxColumns = 16384;
// "A1", "b12", "$AA$2"; nullopt for anything else or a cell beyond the sheet.
std::optional<CellRef> parseCellName(QStringView name);
QString cellName(const CellRef &cell);

struct CellValue {
    enum Kind { Number, Text, Boolean, Formula } kind = Text;
    double number = 0;
    QString text; // the text, or the formula with its '='
};

class Range {
public:
    // What Excel does with a typed entry: "=..." is a formula, a number
    // (blanks around it allowed, '.' as the decimal point) is a number,
    // TRUE/FALSE a logical value, "'..." text without the apostrophe,
    // anything else text; an empty text clears the cells. A formula that
    // cannot be one (unbalanced brackets or quotes, ';' as a separator, too
    // long) fails, as does a formula put into more than one cell.
    void setFormula(const QString &value);
    QString formula() const; // of the first cell, as Excel shows it
    // Position and size in points (standard column width and row height).
    double left() const;
    double top() const;
    double width() const;
    double height() const;
    Worksheet &worksheet() const { return *m_sheet; }
    CellRef first() const { return m_first; }
    CellRef last() const { return m_last; }

private:
    friend class Worksheet;
    Range(Worksheet *sheet, CellRef first, CellRef last) : m_sheet(sheet), m_first(first), m_last(last) {}
    Worksheet *m_sheet;
    CellRef m_first, m_last;
};

struct AxisData {
    bool hasMajorGridlines = false;
    bool hasTitle = false;
    QString title;
};

struct TrendlineData {
    int type = xl::Linear;
    QString name;
    bool displayEquation = false;
};

struct ChartData {
    double left = 0, top = 0, width = 0, height = 0; // points
    int type = xl::XYScatter;
    bool hasTitle = false;
    QString title;
    bool hasLegend = true;
    int legendPosition = xl::LegendRight;
    // The data: a block of one sheet, by columns or rows.
    bool hasSource = false;
    int sourceSheet = 0; // the sheet's id
    CellRef sourceFirst, sourceLast;
    int plotBy = xl::Columns;
    AxisData axes[2] = {{false, false, {}}, {true, false, {}}}; // category (X), value (Y)
    int plotAreaColorIndex = xl::ColorIndexAutomatic;
    std::map<int, TrendlineData> trendlines; // by series number (1-based)

    // The number of series the source gives.
    int seriesCount() const;
};

class AxisTitle {
public:
    void setText(const QString &text);

private:
    friend class Axis;
    explicit AxisTitle(AxisData *a) : m_axis(a) {}
    AxisData *m_axis;
};

class Axis {
public:
    void setHasMajorGridlines(bool on) { m_axis->hasMajorGridlines = on; }
    void setHasTitle(bool on) { m_axis->hasTitle = on; }
    AxisTitle axisTitle() const; // fails when the axis has no title

private:
    friend class Chart;
    explicit Axis(AxisData *a) : m_axis(a) {}
    AxisData *m_axis;
};

class ChartTitle {
public:
    void setCaption(const QString &text);

private:
    friend class Chart;
    explicit ChartTitle(ChartData *c) : m_chart(c) {}
    ChartData *m_chart;
};

class Legend {
public:
    void setPosition(int position); // xl::LegendBottom, Left, Right, Top

private:
    friend class Chart;
    explicit Legend(ChartData *c) : m_chart(c) {}
    ChartData *m_chart;
};

class Interior {
public:
    // 1..16 of the standard palette, xl::ColorIndexNone or xl::ColorIndexAutomatic.
    void setColorIndex(int index);

private:
    friend class PlotArea;
    explicit Interior(ChartData *c) : m_chart(c) {}
    ChartData *m_chart;
};

class PlotArea {
public:
    Interior interior() const { return Interior(m_chart); }

private:
    friend class Chart;
    explicit PlotArea(ChartData *c) : m_chart(c) {}
    ChartData *m_chart;
};

class Trendline {
public:
    void setDisplayEquation(bool on);

private:
    friend class Trendlines;
    Trendline(ChartData *c, int series) : m_chart(c), m_series(series) {}
    ChartData *m_chart;
    int m_series;
};

class Trendlines {
public:
    // xl::Linear only; `name` empty gives the default name.
    Trendline add(int type, const QString &name = {});

private:
    friend class Series;
    Trendlines(ChartData *c, int series) : m_chart(c), m_series(series) {}
    ChartData *m_chart;
    int m_series;
};

class Series {
public:
    Trendlines trendlines() const { return Trendlines(m_chart, m_index); }

private:
    friend class Chart;
    Series(ChartData *c, int index) : m_chart(c), m_index(index) {}
    ChartData *m_chart;
    int m_index;
};

class Chart {
public:
    void setChartType(int type); // the XY scatter kinds of xl
    void setHasTitle(bool on) { m_chart->hasTitle = on; }
    ChartTitle chartTitle() const { return ChartTitle(m_chart); }
    void setSourceData(const Range &source, int plotBy = xl::Columns);
    void setPlotBy(int plotBy);
    Axis axes(int type, int group = xl::Primary) const;
    void setHasLegend(bool on) { m_chart->hasLegend = on; }
    Legend legend() const; // fails when the chart has no legend
    PlotArea plotArea() const { return PlotArea(m_chart); }
    Series seriesCollection(int index) const; // 1-based, of the source data
    const ChartData &data() const { return *m_chart; }

private:
    friend class ChartObject;
    Chart(Worksheet *sheet, ChartData *c) : m_sheet(sheet), m_chart(c) {}
    Worksheet *m_sheet;
    ChartData *m_chart;
};

class ChartObject {
public:
    Chart chart() const { return Chart(m_sheet, m_chart); }

private:
    friend class ChartObjects;
    ChartObject(Worksheet *sheet, ChartData *c) : m_sheet(sheet), m_chart(c) {}
    Worksheet *m_sheet;
    ChartData *m_chart;
};

class ChartObjects {
public:
    // A chart at a place of the sheet, in points.
    ChartObject add(double left, double top, double width, double height);
    int count() const;

private:
    friend class Worksheet;
    explicit ChartObjects(Worksheet *sheet) : m_sheet(sheet) {}
    Worksheet *m_sheet;
};

class Worksheet {
public:
    void activate();
    // Excel's Delete; the last sheet of a workbook cannot go.
    void remove();
    QString name() const { return m_name; }
    // 1 to 31 characters, none of : \ / ? * [ ], not beginning or ending
    // with an apostrophe, not "History", unique in the workbook (letter
    // case aside).
    void setName(const QString &name);
    Range range(const QString &cell1, const QString &cell2) ;
    Range range(const QString &cell) { return range(cell, cell); }
    ChartObjects chartObjects() { return ChartObjects(this); }

    int id() const { return m_id; }
    const std::map<std::uint64_t, CellValue> &cells() const { return m_cells; }
    const CellValue *cell(const CellRef &c) const;
    const std::vector<std::unique_ptr<ChartData>> &charts() const { return m_charts; }
    Workbook &workbook() const { return *m_book; }
    static std::uint64_t key(const CellRef &c) { return (std::uint64_t(c.row) << 14) | std::uint64_t(c.col); }

private:
    friend class Workbook;
    friend class Workbooks;
    friend class Worksheets;
    friend class Range;
    friend class ChartObjects;
    Worksheet(Workbook *book, int id, const QString &name) : m_book(book), m_id(id), m_name(name) {}

    Workbook *m_book;
    int m_id;
    QString m_name;
    std::map<std::uint64_t, CellValue> m_cells;
    std::vector<std::unique_ptr<ChartData>> m_charts;
};

class Worksheets {
public:
    int count() const;
    Worksheet &item(int index); // 1-based
    Worksheet &item(const QString &name);
    // New sheets before or after a sheet (before the active one when
    // neither is given); the last new one becomes active and is returned.
    Worksheet &add(Worksheet *before = nullptr, Worksheet *after = nullptr, int count = 1);

private:
    friend class Workbook;
    explicit Worksheets(Workbook *book) : m_book(book) {}
    Workbook *m_book;
};

class Workbook {
public:
    void activate();
    Worksheets worksheets() { return Worksheets(this); }
    Worksheet &activeSheet();
    // Writes the workbook (.xlsx) to `path` as a whole, replacing a file
    // there; fails for another format or when the file cannot be written.
    void saveAs(const QString &path, int fileFormat = xl::WorkbookNormal);
    void setSaved(bool saved) { m_saved = saved; }
    bool saved() const { return m_saved; }
    QString fullName() const { return m_path; }
    const std::vector<std::unique_ptr<Worksheet>> &sheets() const { return m_sheets; }
    const Worksheet *sheetById(int id) const;

private:
    friend class Workbooks;
    friend class Worksheets;
    friend class Worksheet;
    friend class Application;
    explicit Workbook(Application *app) : m_app(app) {}
    QString newSheetName();

    Application *m_app;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    Worksheet *m_active = nullptr;
    int m_created = 0;
    int m_nextId = 1;
    bool m_saved = true;
    QString m_path;
};

class Workbooks {
public:
    // A new workbook of three sheets; it becomes the active one.
    Workbook &add();
    int count() const;

private:
    friend class Application;
    explicit Workbooks(Application *app) : m_app(app) {}
    Application *m_app;
};

class Application {
public:
    // Starts the layer; nullptr when it cannot write workbooks (no writable
    // work folder for the spreadsheet writer's temporary files).
    static std::unique_ptr<Application> start(const QString &workFolder);
    ~Application();

    // The calculation version of the workbooks written: the current file
    // format (major version 16 when divided by 10000).
    int calculationVersion() const { return 160000; }
    Workbooks workbooks() { return Workbooks(this); }
    Workbook &activeWorkbook(); // fails without a workbook
    Worksheet &activeSheet() { return activeWorkbook().activeSheet(); }
    // Closes every workbook without saving. Later calls fail.
    void quit();
    bool hasQuit() const { return m_quit; }
    QString workFolder() const { return m_workFolder; }

private:
    friend class Workbooks;
    friend class Workbook;
    friend class Worksheet;
    friend class Worksheets;
    Application() = default;
    void checkRunning() const;

    std::vector<std::unique_ptr<Workbook>> m_books;
    Workbook *m_active = nullptr;
    QString m_workFolder;
    bool m_quit = false;
};

} // namespace kvelt::office::excel
