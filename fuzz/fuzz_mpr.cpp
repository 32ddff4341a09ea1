// libFuzzer target: the Microprogram reader (current and legacy layouts) on
// arbitrary bytes, in quiet mode. A file it accepts must write back to bytes
// that it reads to the same chain.
#include "FuzzCommon.h"
#include <QDir>

#include "base/PendingError.h"
#include "processing/Microprogram.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

// An empty chain and the Microprograms of the tests' fixtures.
void writeSeeds(const QString &dir)
{
    kvelt::fuzz::writeSeed(dir, QStringLiteral("empty.q7mpr"), kvelt::processing::microprogramBytes({}));
    QDir fixtures(QStringLiteral(KVELT_SOURCE_DIR "/tests/data/processing"));
    for (const QString &f : fixtures.entryList({QStringLiteral("*.q7mpr")}, QDir::Files))
        kvelt::fuzz::copySeed(dir, fixtures.filePath(f));
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kvelt::processing;
    kvelt::QuietErrors quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Microprogram m;
    MprParse r = parseMicroprogram(bytes, &m);
    if (r == MprParse::Unconverted)
        r = parseLegacyMicroprogram(bytes, &m);
    if (r != MprParse::Ok)
        return 0;
    // What it accepted writes back to bytes that read to the same chain: the
    // same bytes again (compared as bytes, since a parameter may be a NaN,
    // which no float comparison finds equal to itself).
    const QByteArray written = microprogramBytes(m);
    Microprogram again;
    if (parseMicroprogram(written, &again) != MprParse::Ok || again.chain.size() != m.chain.size()
        || microprogramBytes(again) != written)
        std::abort();
    return 0;
}
