// The Plotting file .q7pln: the current and the legacy layout, and the
// structure check of the documents lists (which converts a legacy file).
#include "FuzzCommon.h"

#include "plotting/PlnFile.h"

namespace {

using namespace kvelt;
using namespace kvelt::plotting;

void writeSeeds(const QString &dir)
{
    for (const QString &f : fuzz::smallestDemoFiles(QStringLiteral("*.q7pln"), 3))
        fuzz::copySeed(dir, f);
    fuzz::writeSeed(dir, QStringLiteral("empty"), plottingBytes(PlnFileData{}));
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray in = fuzz::bytes(data, size);
    PlnFileData d;
    (void)parsePlotting(in, &d);
    PlnFileData legacy;
    (void)parseLegacyPlotting(in, &legacy);
    (void)checkPlottingFile(fuzz::writeScratch(QStringLiteral("node/P.q7pln"), in));
    return 0;
}
