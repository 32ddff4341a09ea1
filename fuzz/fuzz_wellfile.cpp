// The well file Q7.q7wel, current and legacy (converted in place).
#include "FuzzCommon.h"

#include "db/WellFile.h"

namespace {

using namespace kvelt;
using namespace kvelt::db;

void writeSeeds(const QString &dir)
{
    for (const QString &f : fuzz::smallestDemoFiles(QStringLiteral("Q7.q7wel"), 2))
        fuzz::copySeed(dir, f);
    // A legacy well file: two 16-byte ANSI texts and the separator.
    QByteArray legacy(32, '\0');
    legacy.replace(0, 3, "12a");
    legacy.replace(16, 1, "3");
    legacy += QByteArray::fromHex("dafadafa");
    fuzz::writeSeed(dir, QStringLiteral("legacy"), legacy);
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::writeScratch(QStringLiteral("field/12a/Q7.q7wel"), fuzz::bytes(data, size));
    SWellIdW id;
    bool legacy = false;
    (void)readWellFileAt(path, true, &id, true, &legacy);
    return 0;
}
