/*
 * Builds the in-memory run record descriptor from a file on disk. openRunRecordFile maps the file,
 * checks the 32-byte file header, parses the whole record and compares its name, then moves the
 * parsed head into a new SInfoPrlW. It then decodes the frames through a FrameDecoder into storage
 * sized from the Run header's frame count. openRunRecord and loadRunRecord wrap it, optionally
 * silencing errors; loadRunRecord first converts in place a file whose opening bytes lack the file
 * header. A single static "NAT" reading serves every index outside the recorded readings.
 */
#include "research/SInfoPrlW.h"

#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"

#include <QFile>
#include <optional>

namespace kvelt::research {

RunRecordHead SInfoPrlW::head() const
{
    RunRecordHead h;
    h.log = log;
    h.assembly = assembly;
    h.view = view;
    h.events = events;
    return h;
}

const SDesParSW &SInfoPrlW::natReading()
{
    // Built once on first use and shared by every record: a reading whose only set field is the
    // mnemonic "NAT".
    static const SDesParSW nat = [] {
        tools::SDesParW p;
        p.setMnemonic(QStringLiteral("NAT"));
        SDesParSW e;
        e.setReading(p);
        return e;
    }();
    return nat;
}

const SDesParSW &SInfoPrlW::reading(int i) const
{
    // Any index outside 0..r-1, negative ones included, yields the "NAT" reading, not only index
    // r.
    if (i >= 0 && i < readingCount())
        return assembly.readings[size_t(i)];
    return natReading();
}

std::unique_ptr<SInfoPrlW> openRunRecordFile(const QString &path, const QString &expectedName,
                                             DecodedFrames::Storage storage, Progress *progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        raiseError(msg(ResMsg::RunRecordInvalid));
        return nullptr;
    }
    const std::int64_t size = file.size();
    // An empty file is never mapped; it gets a non-null empty pointer so that it falls through to
    // the header check below and is reported as not converted (16680), not as unopenable.
    const char *data = size > 0 ? reinterpret_cast<const char *>(file.map(0, size)) : "";
    if (!data) {
        raiseError(msgf(ResMsg::RunRecordCannotOpen, {expectedName}));
        return nullptr;
    }
    if (size < kFileHeaderSize || !hasFileHeader(QByteArray::fromRawData(data, kFileHeaderSize))) {
        raiseError(msgf(ResMsg::RunRecordNotConverted, {expectedName}));
        return nullptr;
    }
    RunRecordParse p;
    // A record whose parsed start offset does not format to the expected name is refused with the
    // same message as structural damage.
    if (!parseRunRecord(data, size, &p) || p.head.name() != expectedName) {
        raiseError(msg(ResMsg::RunRecordInvalid));
        return nullptr;
    }
    auto rec = std::make_unique<SInfoPrlW>();
    rec->log = p.head.log;
    rec->assembly = std::move(p.head.assembly);
    rec->view = std::move(p.head.view);
    rec->events = std::move(p.head.events);
    rec->name = expectedName;
    rec->path = path;
    const FrameDecoder decoder(rec->head());
    // Rows come from the Run header's frame count, which parseRunRecord has already checked
    // against the file's bytes.
    if (!rec->frames.allocate(rec->log.frames(), decoder.rowWidth(), storage)) {
        raiseError(msgf(ResMsg::RunRecordCannotOpen, {expectedName}));
        return nullptr;
    }
    // The header flag records that the decoded frames are file-mapped rather than held in memory.
    if (rec->frames.mapped())
        rec->log.setFlags(rec->log.flags() | SInfoLog::kMappedFrames);
    if (!decoder.decodeAll(data + p.framesOffset, rec->log.frames(), rec->frames, progress, size > 0))
        return nullptr;
    return rec;
}

std::unique_ptr<SInfoPrlW> openRunRecord(const QString &researchDir, const QString &name, bool silent, Progress *progress)
{
    // The optional guard lives until the function returns, so it also silences every error raised
    // inside openRunRecordFile.
    std::optional<QuietErrors> quiet;
    if (silent)
        quiet.emplace();
    return openRunRecordFile(runRecordPath(researchDir, name), name, DecodedFrames::Storage::Mapped, progress);
}

std::unique_ptr<SInfoPrlW> loadRunRecord(const QString &researchDir, const QString &name, bool silent, Progress *progress)
{
    std::optional<QuietErrors> quiet;
    if (silent)
        quiet.emplace();
    const QString path = runRecordPath(researchDir, name);
    QFile f(path);
    // If the file cannot be opened, conversion is skipped and openRunRecordFile raises the error.
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(kFileHeaderSize);
        f.close();
        // A file too short to hold a header also reads as lacking one and goes through conversion,
        // which refuses it on its own terms.
        if (!hasFileHeader(head) && !convertLegacyRunRecord(path, name))
            return nullptr;
    }
    return openRunRecordFile(path, name, DecodedFrames::Storage::Mapped, progress);
}

} // namespace kvelt::research
