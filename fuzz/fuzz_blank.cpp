// Fuzz target of the Blank reader: the bytes as a current .q7bln file and as
// a legacy one (no file header).
#include "FuzzCommon.h"
#include "base/PendingError.h"
#include "plotting/DemoBlanks.h"

#include <QDir>
#include <QFileInfo>
#include "plotting/BlankFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// The demo Blanks, current files made by the program itself.
void writeSeeds(const QString &dir)
{
    const QString root = kvelt::fuzz::scratchDir() + QStringLiteral("/blanks-db");
    QDir().mkpath(root);
    int written = 0;
    QString error;
    if (!kvelt::plotting::createDemoBlanks(root, &written, &error))
        return;
    for (const QFileInfo &f : QDir(root + QStringLiteral("/Blanks")).entryInfoList(QDir::Files))
        kvelt::fuzz::copySeed(dir, f.absoluteFilePath());
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kvelt::QuietErrors quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    kvelt::plotting::BlankView view;
    (void)kvelt::plotting::parseBlank(bytes, &view);
    (void)kvelt::plotting::parseLegacyBlank(bytes, &view);
    return 0;
}
