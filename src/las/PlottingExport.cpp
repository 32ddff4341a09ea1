/*
 * Chooses the LAS header blank to offer and gathers a Plotting's data for the writer. The blank
 * path is kept in the user settings; proposedBlankPath falls back to the default blank in the
 * program data folder, first copying it from the application resources when it is missing.
 * exportDataOf copies the well names, Research information and depth range into the header and
 * adds one export curve per document curve in document order. The curve values are spans over the
 * document's own storage, so the document must outlive the returned data.
 */
#include "las/PlottingExport.h"

#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "base/SettingsStore.h"
#include "plotting/CQ7PlnDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvelt::las {

QString storedBlankPath()
{
    return SettingsStore::instance().readString(SettingsRoot::User, QString::fromLatin1(kBlankSetting)).value_or(QString());
}

void storeBlankPath(const QString &path)
{
    // Paths longer than kPathUnits - 1 characters are stored cut to that length.
    SettingsStore::instance().writeString(SettingsRoot::User, QString::fromLatin1(kBlankSetting), path.left(kPathUnits - 1));
}

QString defaultBlankPath() { return joinPath(programDataDir(), QString::fromLatin1(kDefaultBlankName)); }

bool installDefaultBlank(const QString &programDataDir)
{
    const QString target = joinPath(programDataDir, QString::fromLatin1(kDefaultBlankName));
    // An existing file counts as success and is not rewritten.
    if (QFileInfo::exists(target))
        return true;
    QFile src(QString::fromLatin1(kDefaultBlankResource));
    // Steps run in order and stop at the first failure: create the folder, open the resource, then
    // write the target atomically.
    return QDir().mkpath(programDataDir) && src.open(QIODevice::ReadOnly) && writeFileAtomic(target, src.readAll());
}

QString proposedBlankPath()
{
    const QString stored = storedBlankPath();
    if (!stored.isEmpty())
        return stored;
    // The result is not checked; the default path is returned even when installing failed.
    installDefaultBlank(programDataDir());
    return defaultBlankPath();
}

LasExportData exportDataOf(const plotting::CQ7PlnDoc &doc, const QString &field, const QString &wellNumber, const QString &pad,
                           const QString &enterprise)
{
    LasExportData d;
    d.header.field = field;
    d.header.well = wellNumber;
    d.header.pad = pad;
    d.header.enterprise = enterprise;
    d.header.research = research::ResearchInfo(doc.researchInfo());
    d.header.top = doc.depthRange().top;
    d.header.bottom = doc.depthRange().bottom;
    for (const plotting::SCrvPlnW &c : doc.curves()) {
        LasExportCurve e;
        e.type = c.mnemonic();
        e.name = c.name();
        e.top = c.top();
        e.bottom = c.bottom();
        e.step = c.step();
        // A curve not loaded keeps an empty span; a loaded one gets the smaller of its stored
        // values and count(), with a negative count giving none, so count 500 over 480 values
        // gives 480.
        if (c.loaded) {
            const size_t n = std::min(c.values.size(), size_t(std::max(c.count(), 0)));
            e.values = std::span<const std::int32_t>(c.values.data(), n);
        }
        d.curves.push_back(e);
    }
    return d;
}

} // namespace kvelt::las
