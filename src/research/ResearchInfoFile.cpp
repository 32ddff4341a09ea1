/*
 * Locates, decodes, reads and writes the Research information file. decodeResearchInfo does the
 * byte-level check that exported files share. readResearchInfoFile adds the file read and the
 * folder-name check, and converts a legacy file by writing it back through writeResearchInfoFile.
 * The wellDir/researchName wrappers only build the path.
 */
#include "research/ResearchInfoFile.h"

#include "base/AtomicFile.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"

#include <QFileInfo>

namespace kvelt::research {

QString researchInfoPath(const QString &wellDir, const QString &researchName)
{
    return joinPath(joinPath(wellDir, researchName), QStringLiteral("Q7.q7res"));
}

std::optional<ResearchInfoData> decodeResearchInfo(const QByteArray &data, const QString &expectedName)
{
    ByteReader r(data);
    if (!r.has(kResearchInfoSize + 4))
        return std::nullopt;
    const QByteArray raw = r.bytes(kResearchInfoSize);
    if (!readSeparator(r))
        return std::nullopt;
    ResearchInfoData d;
    // A record that lacks the current file header is taken as legacy.
    d.legacy = !hasFileHeader(raw);
    d.record = d.legacy ? ResearchInfo::fromLegacy(raw) : ResearchInfo(raw);
    const QString name = researchName(d.record.startTime());
    // An invalid start time formats to an empty name, and that never matches, not even an empty
    // expected name.
    d.nameMatches = !name.isEmpty() && name == expectedName;
    return d;
}

std::optional<ResearchInfo> readResearchInfoFile(const QString &path, bool quiet)
{
    // Held in an optional so the silencing covers the whole call only when quiet.
    std::optional<QuietErrors> silence;
    if (quiet)
        silence.emplace();
    // The expected name is the folder holding the file: "<well>/<name>/Q7.q7res" gives "<name>".
    const QString name = QFileInfo(QFileInfo(path).absolutePath()).fileName();
    QByteArray data;
    if (!readWholeFile(path, &data)) {
        raiseError(msg(kMsgResearchInfoNotAvailable));
        return std::nullopt;
    }
    const std::optional<ResearchInfoData> d = decodeResearchInfo(data, name);
    if (!d || !d->nameMatches) {
        raiseError(msg(kMsgResearchInfoNotAvailable));
        return std::nullopt;
    }
    if (d->legacy) {
        // Replace the legacy file by the current form now that the record is
        // known to be sound; a failed write leaves the legacy file in place
        // and fails the read.
        bool written = false;
        {
            // Keeps the write's own 16647 from being raised; the read reports 16646 instead.
            QuietErrors inner;
            written = writeResearchInfoFile(path, d->record);
        }
        if (!written) {
            raiseError(msg(kMsgResearchInfoNotAvailable));
            return std::nullopt;
        }
    }
    return d->record;
}

std::optional<ResearchInfo> readResearchInfo(const QString &wellDir, const QString &researchName, bool quiet)
{
    return readResearchInfoFile(researchInfoPath(wellDir, researchName), quiet);
}

bool writeResearchInfoFile(const QString &path, ResearchInfo record)
{
    // The record is taken by value, so stamping leaves the caller's copy unchanged.
    record.stampHeader();
    ByteWriter w;
    record.write(w);
    writeSeparator(w);
    if (!writeFileAtomic(path, w.take()))
        return raiseError(msg(kMsgResearchInfoNotWritten));
    return true;
}

bool writeResearchInfo(const QString &wellDir, const QString &researchName, ResearchInfo record)
{
    return writeResearchInfoFile(researchInfoPath(wellDir, researchName), std::move(record));
}

} // namespace kvelt::research
