// Q7-programs writing Office documents: a report whose table has 5,000 rows
// (about 100 pages) and a workbook of 100,000 cells with a chart, each
// written by WD_/XD_ statements into a well folder; the whole run timed.
#include "q7lang/Init.h"
#include "q7lang/Interpreter.h"
#include "q7lang/ProgramText.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kvelt;
using namespace kvelt::q7lang;

namespace {

// A host that drops every message the program sends.
class QuietHost : public ProgramHost {
public:
    void message(const QString &, MsgIcon) override {}
};

// Shared by both benchmarks. A temporary folder gets TEMP and well subfolders, and each iteration
// uses a new host and interpreter. The program text is split inside the loop, so splitting is
// timed too.
void runProgram(benchmark::State &state, const QString &program)
{
    init();
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/TEMP"));
    QDir().mkpath(dir.path() + QStringLiteral("/well"));
    RunEnvironment env;
    env.tempFolder = dir.path() + QStringLiteral("/TEMP");
    env.wellDir = dir.path() + QStringLiteral("/well");
    // The same well folder serves every iteration, and each run saves its document there again
    // under the same name.
    for (auto _ : state) {
        QuietHost host;
        Interpreter in(host);
        in.setEnvironment(env);
        in.load(splitProgramLines(program));
        // A run that ends any way other than Finished marks the benchmark failed.
        if (in.run().end != RunOutcome::End::Finished)
            state.SkipWithError("the program did not run to its end");
    }
}

// 5,000 rows of 4 cells: depth, two values and a note.
void BM_WordReportTable(benchmark::State &state)
{
    // The table is declared with 5000 rows and 4 columns before the loop fills it row by row. For
    // I = 1, D is 1000.1 and E is 2000.2.
    runProgram(state, QStringLiteral("FLOAT I, D, E\n"
                                     "WD_CREATE\n"
                                     "WD_SET_FONT Arial,14,0,1,0,0,0,\n"
                                     "WD_TYPE_TEXT Depth report\n"
                                     "WD_NEW_PRGR\n"
                                     "WD_SET_FONT ,10,0,0,0,0,0,\n"
                                     "WD_TABLE 5000,4\n"
                                     "FOR I, 1, 5000, 1\n"
                                     "  D = 1000 + I * 0.1\n"
                                     "  E = D * 2\n"
                                     "  WD_CELL I,1,%D\\1.1%,,A,1,4,\n"
                                     "  WD_CELL I,2,%E\\1.2%,,,,,\n"
                                     "  WD_CELL I,3,%I\\1.0%,,,,,\n"
                                     "  WD_CELL I,4,row %I\\1.0% of the table,,,,,\n"
                                     "ENDFOR\n"
                                     "WD_END_TABLE\n"
                                     "WD_SAVE_&_CLOSE Report\n"));
}
// MinTime(2.0) keeps repeating the whole program until at least two seconds have been measured.
BENCHMARK(BM_WordReportTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 10,000 rows of 10 cells (numbers and formulas) and an XY chart of them.
void BM_ExcelWorkbook(benchmark::State &state)
{
    // 10,000 rows x 10 columns give 100,000 cells. Columns C and G are formulas on the same row;
    // for R = 2, C2 is "=A2+B2". The chart is drawn from A1 to C10000.
    runProgram(state, QStringLiteral("FLOAT R, H, D, T, S\n"
                                     "XD_CREATE Data\n"
                                     "FOR R, 1, 10000, 1\n"
                                     "  H = R * 0.5\n"
                                     "  D = R * 2\n"
                                     "  T = R * 3\n"
                                     "  S = R / 7\n"
                                     "  XD_CELL_OUT A%R\\1.0%,%R%\n"
                                     "  XD_CELL_OUT B%R\\1.0%,%H%\n"
                                     "  XD_CELL_OUT C%R\\1.0%,=A%R\\1.0%+B%R\\1.0%\n"
                                     "  XD_CELL_OUT D%R\\1.0%,%D%\n"
                                     "  XD_CELL_OUT E%R\\1.0%,%T%\n"
                                     "  XD_CELL_OUT F%R\\1.0%,value\n"
                                     "  XD_CELL_OUT G%R\\1.0%,=D%R\\1.0%*2\n"
                                     "  XD_CELL_OUT H%R\\1.0%,%S%\n"
                                     "  XD_CELL_OUT I%R\\1.0%,%R%\n"
                                     "  XD_CELL_OUT J%R\\1.0%,end\n"
                                     "ENDFOR\n"
                                     "XD_CHART A1, C10000, L2, T30, 3, R, te1, X, Y, Data\n"
                                     "XD_SAVE_&_CLOSE Book\n"));
}
// Like the Word report, repeated for at least two seconds of measured time.
BENCHMARK(BM_ExcelWorkbook)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
