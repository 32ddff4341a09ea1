// The Office layer: a Word report of about 100 pages (a table of 5,000 rows
// typed cell by cell as the Q7 Word statements do it) and a workbook of
// 100,000 cells with a chart of its columns and a trend line, each built
// through the object model and saved. Smaller sizes show how time and
// memory grow with the document.
#include "office/Excel.h"
#include "office/Word.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace kvelt;
using namespace kvelt::office;

namespace {

// Heap bytes in use now.
double heapMB()
{
    // mallinfo2 is the glibc call, and uordblks counts bytes in allocated heap chunks. A
    // difference of two readings gives heap growth, not total memory.
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) / (1024.0 * 1024.0);
}

void wordReport(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/report.docx");
    double modelMB = 0;
    for (auto _ : state) {
        // The baseline is taken at the start of each iteration. model_MB is read before saveAs, so
        // it covers the object model only and keeps the last iteration's value.
        const double base = heapMB();
        auto app = word::Application::start(dir.path());
        app->documents().add();
        word::Selection &s = app->selection();
        s.font().setBold(true);
        s.font().setSize(14);
        s.paragraphFormat().setAlignment(word::wd::AlignCenter);
        s.typeText(QStringLiteral("Results of the Research"));
        s.typeParagraph();
        s.font().setBold(false);
        s.font().setSize(10);
        s.paragraphFormat().setAlignment(word::wd::AlignLeft);
        // The table starts as 1 row x 5 columns at the selection and gains a row for each r above
        // 1.
        word::Table t = app->activeDocument().tables().add(s.range(), 1, 5);
        // Copies of the 10-point, left-aligned font and paragraph format are taken once, then
        // reapplied in every cell.
        const word::Font tableFont = s.font().duplicate();
        const word::ParagraphFormat tablePf = s.paragraphFormat().duplicate();
        for (int r = 1; r <= rows; ++r) {
            // Row 1 already exists. For later rows, the selection still sits in the previous row's
            // last cell, and one row is inserted below it.
            if (r > 1)
                s.insertRowsBelow(1);
            for (int c = 1; c <= 5; ++c) {
                word::Cell cell = t.cell(r, c);
                cell.select();
                s.setFont(tableFont);
                // Column 1 holds the depth 1500.0 + r x 0.1. The other columns hold ((r x 37 + c x
                // 11) mod 1000) / 7 to two decimals; for r = 1, c = 2 that is 59 / 7, written
                // "8.43".
                s.typeText(c == 1 ? QString::number(1500.0 + r * 0.1, 'f', 1) : QString::number((r * 37 + c * 11) % 1000 / 7.0, 'f', 2));
                s.setParagraphFormat(tablePf);
                // Rows 10, 20, 30 and so on get a bottom border of width 12 on their first cell.
                if (c == 1 && r % 10 == 0)
                    cell.borders().item(word::wd::BorderBottom).setLineWidth(12);
            }
        }
        // Moving to the last line puts the closing text after the table.
        s.goTo(word::wd::GoToLine, word::wd::GoToLast);
        t.setAllowAutoFit(true);
        t.autoFitBehavior(word::wd::AutoFitContent);
        s.typeText(QStringLiteral("End of the report."));
        modelMB = heapMB() - base;
        app->activeDocument().saveAs(path);
        app->quit();
    }
    state.counters["rows"] = rows;
    state.counters["model_MB"] = modelMB;
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
}
// Three table sizes, each double the last, show how time, model memory and file size grow.
BENCHMARK(wordReport)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

void workbook(benchmark::State &state)
{
    const int cells = int(state.range(0));
    // Five columns A to E, so 100,000 cells make 20,000 rows.
    const int rows = cells / 5;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/book.xlsx");
    double modelMB = 0;
    for (auto _ : state) {
        const double base = heapMB();
        auto app = excel::Application::start(dir.path());
        excel::Workbook &book = app->workbooks().add();
        excel::Worksheet &sheet = app->activeSheet();
        for (int r = 1; r <= rows; ++r) {
            const QString n = QString::number(r);
            sheet.range(QStringLiteral("A") + n).setFormula(QString::number(1500.0 + r * 0.1, 'f', 1));
            sheet.range(QStringLiteral("B") + n).setFormula(QString::number((r * 37) % 1000 / 7.0, 'g', 6));
            sheet.range(QStringLiteral("C") + n).setFormula(QString::number((r * 53) % 1000 / 9.0, 'g', 6));
            // Column D is a formula on the same row; for row 3 it reads "=B3*2+C3".
            sheet.range(QStringLiteral("D") + n).setFormula(QStringLiteral("=B%1*2+C%1").arg(n));
            sheet.range(QStringLiteral("E") + n).setFormula(r % 2 ? QStringLiteral("sand") : QStringLiteral("shale"));
        }
        // The chart takes the position and size of the block G2:P30.
        const excel::Range place = sheet.range(QStringLiteral("G2"), QStringLiteral("P30"));
        excel::Chart chart = sheet.chartObjects().add(place.left(), place.top(), place.width(), place.height()).chart();
        chart.setChartType(excel::xl::XYScatterLinesNoMarkers);
        // The source is column A (the depth values) plus columns B and C, down to the last row.
        chart.setSourceData(sheet.range(QStringLiteral("A1"), QStringLiteral("C%1").arg(rows)));
        chart.setHasTitle(true);
        chart.chartTitle().setCaption(QStringLiteral("Curves"));
        // The linear trend line is added to the first series only.
        chart.seriesCollection(1).trendlines().add(excel::xl::Linear).setDisplayEquation(true);
        modelMB = heapMB() - base;
        book.saveAs(path);
        app->quit();
    }
    state.counters["cells"] = cells;
    state.counters["model_MB"] = modelMB;
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
}
BENCHMARK(workbook)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
