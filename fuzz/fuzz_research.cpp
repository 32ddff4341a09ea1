// The Research information file Q7.q7res (current and legacy records; the
// start time is checked against the folder name) and exported Research
// files.
#include "FuzzCommon.h"

#include "db/DbNames.h"
#include "research/ResearchInfoFile.h"

#include <QFileInfo>

namespace {

using namespace kvelt;

const QString kName = QStringLiteral("2024.03.10 08.15");

void writeSeeds(const QString &dir)
{
    for (const QString &f : fuzz::smallestDemoFiles(QStringLiteral("Q7.q7res"), 3))
        fuzz::copySeed(dir, f);
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray in = fuzz::bytes(data, size);
    // The folder is named by the record's own start time when it has one,
    // so the reading goes past the name check as often as the bytes allow.
    QString name = kName;
    if (const auto d = research::decodeResearchInfo(in, kName); d && d->record.startTime().isValid()) {
        const QString own = db::researchName(d->record.startTime().toDateTime());
        if (db::isResearchFolderName(own))
            name = own;
    }
    // Through the file: a legacy record is converted in place.
    const QString path = fuzz::writeScratch(QStringLiteral("well/") + name + QStringLiteral("/Q7.q7res"), in);
    (void)research::readResearchInfoFile(path, true);
    return 0;
}
