// The Run data file Q7.q7log: Run information, module assembly, the curve
// descriptors and the values of every curve, as the lists and the curves
// dialog read them.
#include "FuzzCommon.h"

#include "db/RunFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

using namespace kvelt;
using namespace kvelt::db;

void writeSeeds(const QString &dir)
{
    for (const QString &f : fuzz::smallestDemoFiles(QStringLiteral("Q7.q7log"), 3))
        fuzz::copySeed(dir, f);
    // A small Run of two short curves.
    RunData run;
    for (int k = 0; k < 2; ++k) {
        DbCurve c;
        c.desc.setName(k ? QStringLiteral("Gamma ray") : QStringLiteral("Temperature"));
        c.desc.setMnemonic(k ? QStringLiteral("GR") : QStringLiteral("TEM"));
        c.desc.setTop(150000);
        c.desc.setStep(10);
        c.values = {10000, 25000, -3000, 120000};
        c.updateFromValues();
        run.curves.push_back(c);
    }
    const QString runDir = fuzz::scratchDir() + QStringLiteral("/seed-run");
    QDir().mkpath(runDir);
    if (writeAllCurves(runDir, run))
        fuzz::copySeed(dir, runDir + QStringLiteral("/Q7.q7log"));
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString file = fuzz::writeScratch(QStringLiteral("run/Q7.q7log"), fuzz::bytes(data, size));
    const QString runDir = QFileInfo(file).absolutePath();
    SRunInfoW info;
    std::vector<QByteArray> modules;
    (void)readRunInfo(runDir, true, &info, &modules);
    std::vector<SCrvW> curves;
    if (readCurveList(runDir, &curves) && !curves.empty()) {
        DbCurve c;
        bool found = false;
        (void)readCurve(runDir, curves.back().name(), -1, &c, &found);
    }
    RunData all;
    (void)readAllCurves(runDir, &all);
    return 0;
}
