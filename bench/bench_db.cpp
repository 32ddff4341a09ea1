// Well database: listing a large tree, reading one curve of a large Run.
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "db/WellFile.h"
#include "db/DbOps.h"
#include "base/Paths.h"
#include "research/ResearchRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace kvelt;
using namespace kvelt::db;

namespace {

// Bytes this process has read so far (rchar of /proc/self/io).
long long bytesRead()
{
    // When /proc/self/io cannot be opened the function returns -1, so a difference of two such
    // readings comes out as 0 rather than a byte count.
    FILE *f = std::fopen("/proc/self/io", "r");
    if (!f)
        return -1;
    char key[64];
    long long v = -1, r = -1;
    // The file holds one "name: value" pair per line. %63s keeps each key inside the 64-byte
    // buffer, and the loop ends at the first pair that does not parse. r stays -1 if no rchar line
    // is seen.
    while (std::fscanf(f, "%63s %lld", key, &v) == 2)
        if (std::string(key) == "rchar:")
            r = v;
    std::fclose(f);
    return r;
}

// 1,000 wells x 5 Researches x 5 Runs (Runs with one short curve).
struct BigTree {
    // QTemporaryDir removes its folder when destroyed. Because the fixture is a function-local
    // static, that happens at program exit.
    QTemporaryDir dir;
    QString field;
    BigTree()
    {
        field = dir.path() + QStringLiteral("/Field");
        QDir().mkpath(field);
        // A single RunData with one 100-value GR curve at step 10 is built once and written into
        // every Run. Only its header bytes change from Run to Run.
        RunData run;
        DbCurve c;
        c.desc.setName(QStringLiteral("GR"));
        c.desc.setStep(10);
        c.values.assign(100, 5);
        c.updateFromValues();
        run.curves.push_back(c);
        // 1000 wells x 5 Researches x 5 Runs gives 25,000 Runs. Well numbers run from 1000 to
        // 1999.
        for (int w = 0; w < 1000; ++w) {
            const QString number = QString::number(1000 + w);
            createWell(field, SWellIdW::make(number, QStringLiteral("1")));
            const QString wellDir = joinPath(field, number);
            for (int r = 0; r < 5; ++r) {
                // Research r starts at 08:00 on the first day of month r+1 of 2020, so a well's
                // five Researches get start times from January to May.
                const QDateTime t(QDate(2020, 1 + r, 1), QTime(8, 0));
                const QString name = researchName(t);
                QDir().mkpath(joinPath(wellDir, name));
                research::ResearchInfo ri;
                ri.setStartTime(research::SystemTime::fromDateTime(t));
                writeResearchRecord(wellDir, name, ri);
                for (int k = 0; k < 5; ++k) {
                    // Each Run's 140-byte header is all zero except byte 72, which k sets to 0,
                    // 10, 20, 30 or 40.
                    QByteArray h(140, '\0');
                    h[72] = char(k * 10);
                    run.info.setHeader(h);
                    createRun(joinPath(wellDir, name), runName(k * 600), run);
                }
            }
        }
    }
};

void BM_ListDatabase(benchmark::State &state)
{
    // Static, so the tree is built once, on the first call, before the timed loop starts.
    static BigTree tree;
    for (auto _ : state) {
        int runs = 0;
        CListWel wells;
        // Wells are listed from the field folder, then Researches from each well's entry path,
        // then Runs from each Research; runs sums the Run counts of every Research.
        wells.build(tree.field);
        for (int w = 0; w < wells.count(); ++w) {
            CListRes res;
            res.build(wells.entryPath(w));
            for (int r = 0; r < res.count(); ++r) {
                CListLog log;
                log.build(res.entryPath(r));
                runs += log.count();
            }
        }
        state.counters["runs"] = runs;
    }
}
// Fixed at three iterations because each one lists the whole tree.
BENCHMARK(BM_ListDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

// 200 curves x 100,000 values (80 MB); one curve read by name.
void BM_ReadOneCurve(benchmark::State &state)
{
    static QTemporaryDir dir;
    // The lambda runs once, on the first call, and returns the Run folder that later iterations
    // read.
    static const QString run = [] {
        const QString r = dir.path() + QStringLiteral("/00.00.00");
        QDir().mkpath(r);
        RunData d;
        // 200 curves named C0 to C199, curve i holding 100,000 copies of the value i.
        for (int i = 0; i < 200; ++i) {
            DbCurve c;
            c.desc.setName(QStringLiteral("C%1").arg(i));
            c.desc.setStep(10);
            c.values.assign(100000, i);
            c.updateFromValues();
            d.curves.push_back(std::move(c));
        }
        writeAllCurves(r, d);
        return r;
    }();
    long long bytes = 0;
    for (auto _ : state) {
        // The rchar difference around one readCurve call gives the bytes read for a single curve.
        // fileBytes beside it shows the share of the Run file that this is.
        const long long before = bytesRead();
        DbCurve c;
        bool found = false;
        readCurve(run, QStringLiteral("C150"), -1, &c, &found);
        bytes = bytesRead() - before;
        // DoNotOptimize keeps the read values from being optimised away.
        benchmark::DoNotOptimize(c.values.data());
    }
    // The count from the last iteration only.
    state.counters["bytesRead"] = double(bytes);
    state.counters["fileBytes"] = double(QFile(runFilePath(run)).size());
}
BENCHMARK(BM_ReadOneCurve)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
