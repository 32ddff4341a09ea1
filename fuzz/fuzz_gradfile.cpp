// Graduation files: the layout, then every block's coefficients and a few
// evaluations of g and g2 (which must never divide by zero or crash).
#include "FuzzCommon.h"
#include <QDir>
#include <QFileInfo>

#include "base/PendingError.h"
#include "tools/GradFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

// An empty file and one block of each shape the writer makes for a new
// factory number.
void writeSeeds(const QString &dir)
{
    kvelt::tools::GradFile f;
    kvelt::fuzz::writeSeed(dir, QStringLiteral("empty"), f.toBytes());
    const QString gradDir = kvelt::fuzz::scratchDir() + QStringLiteral("/grad");
    QDir().mkpath(gradDir);
    if (kvelt::tools::createGradFile(gradDir, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("1"), 3))
        for (const QFileInfo &fi : QDir(gradDir).entryInfoList(QDir::Files))
            kvelt::fuzz::copySeed(dir, fi.absoluteFilePath());
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kvelt::tools;
    kvelt::QuietErrors quiet;
    GradFile f;
    if (!GradFile::parse(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), -1, &f))
        return 0;
    for (SGradBlock b : f.blocks) {
        for (bool two : {false, true}) {
            (void)graduate(b, 1.5);
            (void)graduate2(b, 1.5, -2.0);
            SGradBlock c = b;
            computeCoefficients(c, two);
            const Graduator g(c, two);
            for (double x : {-1e6, -1.0, 0.0, 0.5, 3.0, 1e6})
                (void)g(x, x / 2);
        }
    }
    return 0;
}
