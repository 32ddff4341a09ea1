// LAS exchange: parsing a 50 MB LAS 2.0 file (8 curves at 0.1 m), importing
// it into a new Run, and writing it back as LAS.
#include "app/refs/ReferenceData.h"
#include "app/refs/ReferenceText.h"
#include "base/Paths.h"
#include "db/DbNames.h"
#include "db/DbOps.h"
#include "db/RunFile.h"
#include "las/LasImport.h"
#include "las/LasReader.h"
#include "las/LasWriter.h"
#include "las/MnemonicTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>

using namespace kvelt;
using namespace kvelt::las;

namespace {

// The two tables run in parallel: entry i of kMnemonics is a column name in the generated LAS
// file, and entry i of kTypes is the type the import table gives it. Each table has kCurves
// entries.
const char *const kMnemonics[] = {"GR", "SP", "ILD", "CALI", "TEMP", "DT", "RHOB", "NPHI"};
const char *const kTypes[] = {"GR", "SP", "ILR", "CAL", "TEM", "DT", "RHO", "CN"};
constexpr int kCurves = 8;

void appendFixed(QByteArray &out, double v, int decimals)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr - buf);
}

// A LAS 2.0 file of about `bytes` bytes: depth from 100 m down at 0.1 m,
// eight curves with values of the usual sizes.
QByteArray makeLas(qsizetype bytes)
{
    // STOPVALUE is a placeholder, replaced once the depth of the last row is known.
    QByteArray t = "~Version Information\r\n VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                   " WRAP.   NO : ONE LINE PER DEPTH STEP\r\n~Well Information\r\n"
                   " STRT.M  100.0 : START DEPTH\r\n STOP.M  STOPVALUE : STOP DEPTH\r\n STEP.M  0.1 : STEP\r\n"
                   " NULL.   -999.25 : NULL VALUE\r\n~Curve Information\r\n DEPT.M : DEPTH\r\n";
    for (const char *m : kMnemonics)
        t += QByteArray(" ") + m + ".UNIT : curve\r\n";
    t += "~A  DEPTH GR SP ILD CALI TEMP DT RHOB NPHI\r\n";
    // The extra 200 bytes leave room for the last row, which may run past `bytes`.
    t.reserve(bytes + 200);
    std::int64_t row = 0;
    // Rows are appended until the size reaches `bytes`, so the data ends on a whole row and the
    // file is at least that long.
    while (t.size() < bytes) {
        // Depth is 100.0 + row x 0.1; for example, row 3 is written as "100.3".
        appendFixed(t, 100.0 + row * 0.1, 1);
        // x advances 0.01 per row. Seven columns follow sines and cosines of x around fixed
        // levels, and the fifth rises linearly by 0.0003 per row.
        const double x = row * 0.01;
        const double v[kCurves] = {8 + 4 * std::sin(x), -30 + 12 * std::cos(x * 0.7), 5 + 4 * std::sin(x * 0.3), 215.5 + std::sin(x * 3),
                                   4.5 + row * 0.0003, 300 + 40 * std::sin(x * 1.3), 2.45 + 0.1 * std::cos(x), 0.21 + 0.05 * std::sin(x * 2)};
        for (double d : v) {
            t += ' ';
            appendFixed(t, d, 4);
        }
        t += "\r\n";
        ++row;
    }
    QByteArray stop;
    // row was incremented after the last row was written, so row - 1 gives that last row's depth
    // for STOP.
    appendFixed(stop, 100.0 + (row - 1) * 0.1, 1);
    t.replace("STOPVALUE", stop);
    return t;
}

const QByteArray &fiftyMegabytes()
{
    // 50 << 20 is 52,428,800 bytes. It is generated once, on first use, and shared by the parse,
    // import and write benchmarks.
    static const QByteArray data = makeLas(50 << 20);
    return data;
}

void BM_ParseLas(benchmark::State &state)
{
    const QByteArray &data = fiftyMegabytes();
    std::int64_t rows = 0;
    for (auto _ : state) {
        LasFile f;
        if (parseLas(data, &f) != LasRead::Ok)
            state.SkipWithError("refused");
        rows = f.rows();
        benchmark::DoNotOptimize(f);
    }
    // Throughput is reported against the size of the input text.
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ParseLas)->Unit(benchmark::kMillisecond);

// Setup shared by the import and write benchmarks: curve names loaded from the default list, a
// field with well "1", one newly created Research inside it, and a mnemonic-to-type table.
struct ImportFixture {
    QTemporaryDir dir;
    CurveNamesTable names;
    QString researchDir;
    MnemonicTable table;
    ImportFixture()
    {
        // The default curve-name text comes from a Qt resource. It is re-encoded with
        // encodeReferenceText and written to a file because loadCurveNames takes a path.
        QFile res(QStringLiteral(":/defaults/curve-names.en.txt"));
        res.open(QIODevice::ReadOnly);
        const QString path = joinPath(dir.path(), QStringLiteral("Curve names"));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(encodeReferenceText(QString::fromUtf8(res.readAll())));
        out.close();
        setInterfaceLanguage(Language::English);
        ReferenceData refs;
        refs.loadCurveNames(path);
        names = refs.curveNames();
        const QString field = joinPath(dir.path(), QStringLiteral("Field"));
        QDir().mkpath(field);
        db::createWell(field, db::SWellIdW::make(QStringLiteral("1"), QString()));
        ResearchChoice rc;
        rc.create = true;
        rc.start = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
        QString name;
        QDateTime start;
        bool created = false;
        // With rc.create set, a new Research starting at 2024-01-01 08:00 is made. Its folder name
        // comes back through `name` and forms researchDir.
        resolveResearch(joinPath(field, QStringLiteral("1")), rc, QStringLiteral("Field"), QStringLiteral("1"), QString(), &name, &start,
                        &created);
        researchDir = joinPath(field, QStringLiteral("1/") + name);
        // All eight mnemonics are given a type, so columnTypes can map every column of the file.
        for (int i = 0; i < kCurves; ++i)
            table.setType(kMnemonics[i], QString::fromLatin1(kTypes[i]));
    }
};

// Reading the file from disk, parsing, converting the columns and writing
// the new Run with its time curve.
void BM_ImportLas(benchmark::State &state)
{
    static ImportFixture fx;
    // The file is written before the loop, so each timed iteration includes reading it back from
    // disk with readLasFile.
    const QString file = joinPath(fx.dir.path(), QStringLiteral("big.las"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(fiftyMegabytes());
    }
    int k = 0;
    for (auto _ : state) {
        LasFile f;
        if (readLasFile(file, &f) != LasRead::Ok)
            state.SkipWithError("refused");
        NewRunInfo run;
        // k grows by one per iteration. Both the Run start (60 x k seconds after 08:00) and the
        // Run name use it, so each iteration stores a Run under a new name.
        run.start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(60 * ++k);
        if (!storeCurves(f, columnTypes(f, fx.table, fx.names), fx.researchDir, db::runName(60 * k), true, run, 60 * k, fx.names, nullptr))
            state.SkipWithError("not stored");
        // Removing the new Run is kept out of the timing. It stops three 50 MB imports from piling
        // up in the Research.
        state.PauseTiming();
        QDir(joinPath(fx.researchDir, db::runName(60 * k))).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportLas)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same eight curves written back as LAS on the 10 cm grid.
void BM_WriteLas(benchmark::State &state)
{
    // This function has its own static fixture, separate from the import benchmark's. Only its
    // curve names are used here.
    static ImportFixture fx;
    LasFile f;
    parseLas(fiftyMegabytes(), &f);
    std::vector<db::DbCurve> curves(kCurves);
    LasExportData data;
    for (int c = 0; c < kCurves; ++c) {
        // Each LAS column c becomes a DbCurve, and its descriptor supplies the depth range and
        // step for the export entry.
        columnCurve(f, c, false, &curves[size_t(c)]);
        const db::SCrvW &d = curves[size_t(c)].desc;
        data.curves.push_back({QString::fromLatin1(kTypes[c]), QString::fromLatin1(kMnemonics[c]), d.top(), d.bottom(), std::int32_t(d.step()),
                               curves[size_t(c)].values});
    }
    // The header's depth range is taken from the first curve.
    data.header.top = curves[0].desc.top();
    data.header.bottom = curves[0].desc.bottom();
    const QStringList blank{QStringLiteral("~Curve Information"), QStringLiteral(" DEPT.M : DEPTH")};
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray out = lasFileBytes(blank, data, fx.names);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    // Bytes processed are the output size of the last iteration times the iteration count.
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteLas)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
