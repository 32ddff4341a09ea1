// The Excel layer: cells and formulas as Excel takes typed entries, sheet
// names, charts with a trend line, and the workbook read back.
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "office/Excel.h"
#include "office/OfficeReader.h"
#include "office/Zip.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::office;
using namespace kvelt::office::excel;

namespace {

// Saves first, then reads the file back. A failed read and a workbook that readXlsxText cannot
// parse both give nullopt.
std::optional<WorkbookText> saveAndRead(Workbook &book, const QString &path)
{
    book.saveAs(path);
    QByteArray bytes;
    if (!readWholeFile(path, &bytes))
        return std::nullopt;
    return readXlsxText(bytes);
}

} // namespace

TEST(ExcelCells, NamesOfCells)
{
    const struct {
        const char *name;
        // Rows and columns are zero-based, so "A3" is row 2, column 0.
        int row, col; // -1: not a cell
    } cases[] = {
        {"A3", 2, 0}, {"b12", 11, 1}, {"AA2", 1, 26}, {"$C$5", 4, 2}, {"XFD1048576", 1048575, 16383},
        {"XFE1", -1, -1}, {"A1048577", -1, -1}, {"A0", -1, -1}, {"1A", -1, -1}, {"A", -1, -1}, {"", -1, -1},
        {"B 3", -1, -1}, {"Ж1", -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Lower-case letters and $ markers are accepted, and XFD1048576 is the last cell. One
        // column or one row further, row 0, digits before letters, a lone column, an empty name, a
        // space and a non-Latin letter all give nullopt.
        const std::optional<CellRef> r = parseCellName(QString::fromUtf8(c.name));
        if (c.row < 0) {
            EXPECT_FALSE(r);
        } else {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->row, c.row);
            EXPECT_EQ(r->col, c.col);
            // Round trip: cellName writes the canonical form, in upper case and without $.
            EXPECT_EQ(cellName(*r), QString::fromUtf8(c.name).remove(QLatin1Char('$')).toUpper());
        }
    }
}

// What a typed entry becomes, and the formulas Excel would refuse.
TEST(ExcelCells, EntriesBecomeValuesFormulasOrText)
{
    // Started in the temp folder; this test saves no file.
    auto app = Application::start(QDir::tempPath());
    ASSERT_TRUE(app);
    Worksheet &sheet = app->workbooks().add().activeSheet();
    const struct {
        const char *entry;
        CellValue::Kind kind;
        const char *shown; // formula() afterwards
    } cases[] = {
        {"глубина", CellValue::Text, "глубина"},
        {"      1.5", CellValue::Number, "1.5"},
        {"-2e3", CellValue::Number, "-2000"},
        {"=SUM(B1:B2)*2", CellValue::Formula, "=SUM(B1:B2)*2"},
        {"=IF(A1>0,\"a;b\",'Sheet 2'!A1)", CellValue::Formula, "=IF(A1>0,\"a;b\",'Sheet 2'!A1)"},
        {"'007", CellValue::Text, "007"},
        {"true", CellValue::Boolean, "TRUE"},
        {"1,5", CellValue::Text, "1,5"},
        {"nan", CellValue::Text, "nan"},
    };
    // Leading spaces are ignored and exponents expanded for numbers. A leading apostrophe forces
    // text and is not shown, "true" becomes the Boolean TRUE, and a decimal comma or "nan" stays
    // text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // Every entry goes into the same cell C7 and replaces the one before.
        Range r = sheet.range(QStringLiteral("C7"));
        r.setFormula(QString::fromUtf8(c.entry));
        // cell takes a zero-based {row, col}, so {6, 2} is C7.
        ASSERT_TRUE(sheet.cell({6, 2}));
        EXPECT_EQ(sheet.cell({6, 2})->kind, c.kind);
        EXPECT_EQ(r.formula(), QString::fromUtf8(c.shown));
    }
    // An empty entry removes the cell rather than storing empty text.
    sheet.range(QStringLiteral("C7")).setFormula(QString());
    EXPECT_FALSE(sheet.cell({6, 2})); // an empty entry clears the cell
    // Each of these throws Failure: unbalanced parentheses, a semicolon as argument separator, an
    // unclosed string or sheet quote, and a trailing operator. The quoted ";" and quoted sheet
    // name in the accepted case above do not throw.
    for (const char *bad : {"=SUM(A1", "=A1)", "=SUM(A1;A2)", "=\"open", "=A1+", "='Sheet 1!A1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(sheet.range(QStringLiteral("A1")).setFormula(QString::fromUtf8(bad)), Failure);
    }
    // Only a single cell takes an entry; a two-cell range throws.
    EXPECT_THROW(sheet.range(QStringLiteral("A1"), QStringLiteral("A2")).setFormula(QStringLiteral("=B1")), Failure);
    EXPECT_THROW(sheet.range(QStringLiteral("A0")), Failure);
    // An entry of 32768 characters is refused.
    EXPECT_THROW(sheet.range(QStringLiteral("A1")).setFormula(QString(32768, QLatin1Char('x'))), Failure);
    // Positions in points of the standard column width and row height.
    const Range place = sheet.range(QStringLiteral("F3"), QStringLiteral("N23"));
    // With a 48-point column and a 15-point row, F is column 5, so left is 240. Row 3 starts after
    // 2 rows, at 30. F..N spans 9 columns (432) and rows 3..23 span 21 rows (315).
    EXPECT_DOUBLE_EQ(place.left(), 5 * 48.0);
    EXPECT_DOUBLE_EQ(place.top(), 2 * 15.0);
    EXPECT_DOUBLE_EQ(place.width(), 9 * 48.0);
    EXPECT_DOUBLE_EQ(place.height(), 21 * 15.0);
}

TEST(ExcelSheets, ThreeSheetsNamesAndNewSheetsAfterTheActiveOne)
{
    setInterfaceLanguage(Language::English);
    auto app = Application::start(QDir::tempPath());
    Workbook &book = app->workbooks().add();
    Worksheets sheets = book.worksheets();
    // A new workbook starts with three sheets, and item() is 1-based.
    ASSERT_EQ(sheets.count(), 3);
    EXPECT_EQ(sheets.item(1).name(), QStringLiteral("Sheet1"));
    sheets.item(3).remove();
    sheets.item(2).remove();
    EXPECT_THROW(sheets.item(1).remove(), Failure); // the last sheet stays
    const struct {
        const char *name;
        bool ok;
    } names[] = {
        {"Глубины", true}, {"'quoted", false}, {"a:b", false}, {"x[1]", false}, {"", false}, {"history", false},
        {"0123456789012345678901234567890", true}, {"01234567890123456789012345678901", false}, {"Data 2024", true},
    };
    // Each accepted name renames the same sheet 1, so after the loop it is "Data 2024". Refused
    // are a leading apostrophe, a colon, brackets, the empty name, "history" and 32 characters; 31
    // characters pass.
    for (const auto &n : names) {
        SCOPED_TRACE(n.name);
        if (n.ok) {
            sheets.item(1).setName(QString::fromUtf8(n.name));
            EXPECT_EQ(sheets.item(1).name(), QString::fromUtf8(n.name));
        } else {
            EXPECT_THROW(sheets.item(1).setName(QString::fromUtf8(n.name)), Failure);
        }
    }
    // add(nullptr, after) inserts the new sheet after the given one and makes it active.
    Worksheet &added = sheets.add(nullptr, &app->activeSheet());
    EXPECT_EQ(&app->activeSheet(), &added);
    // The new sheet is Sheet4, not Sheet2, although Sheet2 and Sheet3 were removed: numbering
    // continues past the names the workbook has already made.
    EXPECT_EQ(sheets.item(2).name(), QStringLiteral("Sheet4"));
    EXPECT_THROW(added.setName(QStringLiteral("DATA 2024")), Failure); // another sheet's name, letter case aside
    // The default sheet name of a new workbook follows the interface language. English is restored
    // afterwards because the setting is global.
    setInterfaceLanguage(Language::Russian);
    EXPECT_EQ(app->workbooks().add().worksheets().item(1).name(), QStringLiteral("Лист1"));
    setInterfaceLanguage(Language::English);
}

// A chart as the Q7 Excel statement draws it: straight lines without
// markers of columns B..D, the legend on the right, a linear trend line
// with its equation for series 2.
TEST(ExcelChart, ChartWithTrendLineIsWrittenAndReadBack)
{
    test::TestEnv env;
    setInterfaceLanguage(Language::English);
    // start refuses a folder that does not exist and returns an empty handle.
    EXPECT_FALSE(Application::start(env.root() + QStringLiteral("/missing")));
    auto app = Application::start(env.root());
    // Only the quotient by 10000 is checked, and it must be at least 12.
    ASSERT_GE(app->calculationVersion() / 10000, 12);
    Workbook &book = app->workbooks().add();
    book.worksheets().item(3).remove();
    book.worksheets().item(2).remove();
    Worksheet &sheet = app->activeSheet();
    sheet.setName(QStringLiteral("Data 1"));
    sheet.range(QStringLiteral("B2")).setFormula(QStringLiteral("depth"));
    sheet.range(QStringLiteral("C2")).setFormula(QStringLiteral("GR"));
    // The next line replaces this formula with the plain text "ILR"; the later entry wins and the
    // cell ends up holding text.
    sheet.range(QStringLiteral("D2")).setFormula(QStringLiteral("=\"ILR\""));
    sheet.range(QStringLiteral("D2")).setFormula(QStringLiteral("ILR"));
    for (int r = 3; r <= 23; ++r) {
        sheet.range(QStringLiteral("B%1").arg(r)).setFormula(QString::number(1000 + r));
        // arg with width 9 and format 'g' pads on the left, so row 3 types "      4.5". Leading
        // spaces still give a Number, which is read back as "4.5".
        sheet.range(QStringLiteral("C%1").arg(r)).setFormula(QStringLiteral("%1").arg(r * 1.5, 9, 'g'));
        sheet.range(QStringLiteral("D%1").arg(r)).setFormula(QStringLiteral("=C%1*2+1").arg(r));
    }
    const Range place = sheet.range(QStringLiteral("F3"), QStringLiteral("N23"));
    Chart chart = sheet.chartObjects().add(place.left(), place.top(), place.width(), place.height()).chart();
    chart.setChartType(xl::XYScatterLinesNoMarkers);
    chart.setHasTitle(true);
    ChartTitle title = chart.chartTitle();
    chart.setSourceData(sheet.range(QStringLiteral("B2"), QStringLiteral("D23")));
    chart.setPlotBy(xl::Columns);
    // A caption starting with "=" is not taken as a reference; the read-back expects it saved with
    // a leading U+200B.
    title.setCaption(QStringLiteral("=not a reference"));
    Axis x = chart.axes(xl::Category, xl::Primary), y = chart.axes(xl::Value, xl::Primary);
    x.setHasMajorGridlines(true);
    x.setHasTitle(true);
    y.setHasTitle(true);
    x.axisTitle().setText(QStringLiteral("Depth, m"));
    y.axisTitle().setText(QStringLiteral("API"));
    chart.legend().setPosition(xl::LegendRight);
    chart.plotArea().interior().setColorIndex(2);
    // The read-back counts 2 series from the three source columns, so asking for series 3 throws.
    EXPECT_THROW(chart.seriesCollection(3), Failure);
    EXPECT_THROW(chart.setChartType(4), Failure);
    // This trend line is read back as "linear with equation".
    chart.seriesCollection(2).trendlines().add(xl::Linear).setDisplayEquation(true);
    // A second sheet and a chart without data (not written).
    Worksheet &second = book.worksheets().add(nullptr, &app->activeSheet());
    second.range(QStringLiteral("A1")).setFormula(QStringLiteral("=SUM('Data 1'!B3:B4)"));
    second.chartObjects().add(0, 0, 100, 100);
    book.worksheets().item(1).activate();

    const std::optional<WorkbookText> read = saveAndRead(book, env.root() + QStringLiteral("/book.xlsx"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->sheets.size(), 2u);
    EXPECT_EQ(read->sheets[0].name, QStringLiteral("Data 1"));
    const QStringList lines = workbookLines(*read);
    EXPECT_TRUE(lines.contains(QStringLiteral("Data 1!B2\tdepth")));
    // Read-back lines take the form "sheet!cell", a tab, then the value. Formulas come back as
    // entered, and a sheet name with a space stays quoted inside a formula.
    EXPECT_TRUE(lines.contains(QStringLiteral("Data 1!C3\t4.5")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Data 1!D3\t=C3*2+1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Sheet4!A1\t=SUM('Data 1'!B3:B4)")));
    ASSERT_EQ(read->charts.size(), 1u);
    const ChartText &c = read->charts[0];
    EXPECT_EQ(c.kind, QStringLiteral("scatter"));
    EXPECT_EQ(c.series, 2);
    EXPECT_EQ(c.title, QString(QChar(0x200B)) + QStringLiteral("=not a reference"));
    EXPECT_EQ(c.axisTitles, (QStringList{QStringLiteral("Depth, m"), QStringLiteral("API")}));
    EXPECT_EQ(c.legend, QStringLiteral("r"));
    EXPECT_EQ(c.trendlines, QStringList{QStringLiteral("linear with equation")});
    // saveAs leaves the workbook marked as saved.
    EXPECT_TRUE(book.saved());
    app->quit();
    // After quit the application takes no more calls, so adding a workbook throws.
    EXPECT_THROW(app->workbooks().add(), Failure);
}

TEST(ExcelRead, DamagedWorkbooksAreRefused)
{
    test::TestEnv env;
    auto app = Application::start(env.root());
    Workbook &book = app->workbooks().add();
    book.activeSheet().range(QStringLiteral("A1")).setFormula(QStringLiteral("text"));
    const QString path = env.root() + QStringLiteral("/b.xlsx");
    book.saveAs(path);
    QByteArray good;
    ASSERT_TRUE(readWholeFile(path, &good));
    ASSERT_TRUE(readXlsxText(good));
    // The saved file is a zip; its entries are edited and zipped again to make a damaged copy.
    std::vector<ZipEntry> entries = *readZip(good);
    for (ZipEntry &e : entries)
        if (e.name == QLatin1String("xl/worksheets/sheet1.xml"))
            e.data.replace("r=\"A1\"", "r=\"A0\""); // a cell that cannot be
    const QByteArray badCell = makeZip(entries);
    // A workbook of shared strings, with an index inside and beyond them.
    const auto withString = [](const char *index) {
        // A minimal package. The root relationship points at the workbook, whose relationships
        // give the sheet s.xml and the shared strings t.xml with a single string. The cell's value
        // is an index into those strings.
        return makeZip({{QStringLiteral("_rels/.rels"), "<Relationships><Relationship Id=\"r\" Type=\"x/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
                        {QStringLiteral("xl/workbook.xml"), "<workbook><sheets><sheet name=\"S\" r:id=\"s1\" xmlns:r=\"r\"/></sheets></workbook>"},
                        {QStringLiteral("xl/_rels/workbook.xml.rels"), "<Relationships><Relationship Id=\"s1\" Type=\"x/worksheet\" Target=\"s.xml\"/>"
                                                                      "<Relationship Id=\"s2\" Type=\"x/sharedStrings\" Target=\"t.xml\"/></Relationships>"},
                        {QStringLiteral("xl/t.xml"), "<sst><si><t>a</t></si></sst>"},
                        {QStringLiteral("xl/s.xml"), QByteArray("<worksheet><sheetData><row><c r=\"A1\" t=\"s\"><v>") + index + "</v></c></row></sheetData></worksheet>"}});
    };
    // Index 0 reads the one string "a".
    EXPECT_EQ(workbookLines(readXlsxText(withString("0")).value_or(WorkbookText{})), QStringList{QStringLiteral("S!A1\ta")});
    const QByteArray badString = withString("1");
    // Each of these is refused with nullopt: empty bytes, the good file cut short by 30 bytes, an
    // impossible cell name, and a shared-string index past the end.
    for (const QByteArray &bytes : {QByteArray(), good.left(good.size() - 30), badCell, badString}) {
        EXPECT_FALSE(readXlsxText(bytes));
    }
}
