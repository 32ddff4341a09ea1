/*
 * Parses, writes and converts Run record files. One body reader serves all four forms (file,
 * legacy, exported, exported legacy): the Run header, the assembly, the frames (which are only
 * located and skipped), a view block and an optional event block, each checked against the bytes
 * left, and finally the assembly's cross-references. Writing either builds a whole record in
 * memory or streams it through RunRecordWriter, whose calls go open, then any number of appends,
 * then finish. The writer builds the file at a replacement path and commits it over the target
 * only when finish succeeds. The file helpers map a record read-only to check it, read its header
 * or convert it from the legacy form.
 */
#include "research/RunRecord.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace kvelt::research {

// ---------------------------------------------------------------- head

std::int64_t RunRecordHead::frameWidth() const
{
    // A frame is a fixed header plus either one step block per reading (step mode) or one 4-byte
    // value per channel: 12 channels outside step mode give kFrameHeaderBytes + 48.
    if (stepMode())
        return kFrameHeaderBytes + std::int64_t(kStepBlockBytes) * std::int64_t(assembly.readings.size());
    return kFrameHeaderBytes + 4 * std::int64_t(assembly.channels.size());
}

QString RunRecordHead::name() const { return log.name(); }

// Checks that each module's slices of the shared channel and reading arrays lie inside them, and
// that every reading of a module points at a channel of that module and, if it has one, at a
// second reading of the same module.
bool RunRecordHead::referencesValid() const
{
    const std::int64_t c = std::int64_t(assembly.channels.size()), r = std::int64_t(assembly.readings.size());
    for (const SDesModSW &m : assembly.modules) {
        const std::int64_t fr = m.firstReading(), fc = m.firstChannel();
        const int nr = m.readingCount(), nc = m.channelCount();
        // The sums are taken in 64 bits; a module with first reading 2 and 3 readings needs at
        // least 5 readings in the array, so an array of 4 fails.
        if (fr + nr > r || fc + nc > c)
            return false;
        for (int p = 0; p < nr; ++p) {
            const SDesParSW &reading = assembly.readings[size_t(fr + p)];
            // The channel number is 0-based within the module, while the second reading is 1-based
            // with 0 for none, hence >= against nc but > against nr.
            if (reading.channelNumber() >= nc || reading.secondReading() > nr)
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- parsing

namespace {

// Applied after the assembly is read and before the frame width is multiplied by the frame count,
// so that product is computed only from bounded array sizes.
bool countsWithinLimits(const AssemblyInfo &info)
{
    return info.moduleCount() <= std::uint32_t(kMaxAssemblyModules) && info.channelCount() <= std::uint32_t(kMaxAssemblyChannels)
        && info.readingCount() <= std::uint32_t(kMaxAssemblyReadings);
}

// The view block: a bad curve view entry costs the view (an empty one is
// used), not the record; a count or size that does not fit is damage.
bool readView(ByteReader &r, bool legacy, BlankView *view)
{
    if (!r.has(SBlnViewHeadW::kSize))
        return false;
    const QByteArray head = r.bytes(SBlnViewHeadW::kSize);
    // n is an unsigned 32-bit count held in 64 bits, and the limit is tested first, so n *
    // entrySize is computed only for a bounded n.
    const std::int64_t n = getU32(head, 0);
    const std::int64_t entrySize = legacy ? SINF_CRVW::kLegacySize : SINF_CRVW::kSize;
    if (n > kMaxViewEntries || !r.has(n * entrySize))
        return false;
    // The view parser gets a reader over just the header and the n entries; r has already moved
    // past them, whatever the view parser does.
    const QByteArray block = head + r.bytes(n * entrySize);
    ByteReader vr(block);
    const ViewBlockError e = view->read(vr, legacy);
    // A bad entry keeps the record with an empty view; any other error fails the parse.
    if (e == ViewBlockError::BadEntry)
        *view = BlankView();
    else if (e != ViewBlockError::None)
        return false;
    return true;
}

enum class Form { File, Legacy, Exported, ExportedLegacy };

// Reads one record body from r's position into a local RunRecordParse, which is moved into *out
// only on success, so *out keeps its old value on any failure.
bool parseBody(ByteReader &r, Form form, RunRecordParse *out)
{
    const bool legacy = form == Form::Legacy || form == Form::ExportedLegacy;
    const bool exported = form == Form::Exported || form == Form::ExportedLegacy;
    RunRecordParse p;
    p.legacy = legacy;
    RunRecordHead &h = p.head;
    if (!h.log.read(r))
        return false;
    if (legacy) {
        if (!h.assembly.readLegacy(r))
            return false;
        // The legacy form has neither step mode nor an event block.
        h.log.setFlags(h.log.flags() & ~SInfoLog::kStepMode);
        h.log.setEvents(0);
    } else if (!h.assembly.read(r)) {
        return false;
    }
    if (!countsWithinLimits(h.assembly.info))
        return false;
    // An exported record has no event block to read, and the export mark is not kept on the parsed
    // header.
    if (exported) {
        h.log.setFlags(h.log.flags() & ~SInfoLog::kMarkedForExport);
        h.log.setEvents(0);
    }
    // Frames are not copied: only their offset and length are kept while r skips them. For
    // example, width 60 and 1000 frames need 60000 bytes to remain.
    const std::int64_t bytes = h.frameWidth() * std::int64_t(h.log.frames());
    if (!r.has(bytes))
        return false;
    p.framesOffset = r.pos();
    p.framesBytes = bytes;
    r.skip(bytes);
    if (!readSeparator(r) || !readView(r, legacy, &h.view) || !readSeparator(r))
        return false;
    const std::int64_t events = h.log.events();
    if (events > 0) {
        // Each event is a u32 row count and an i32 shift; the check asks for room for every entry
        // plus four more bytes.
        if (!r.has(events * kEventSize + 4))
            return false;
        h.events.resize(size_t(events));
        for (RunEvent &e : h.events) {
            e.rows = r.u32();
            e.shift = r.i32();
        }
        if (!readSeparator(r))
            return false;
    }
    // r.ok() catches any short read in the event loop; the cross-references are checked last, once
    // every array is in place.
    if (!r.ok() || !h.referencesValid())
        return false;
    // end is the reader position just past this record's final separator.
    p.end = r.pos();
    *out = std::move(p);
    return true;
}

} // namespace

// The current form must start with the file header before the body is read.
bool parseRunRecord(const char *data, std::int64_t size, RunRecordParse *out)
{
    ByteReader r(data, qsizetype(size));
    if (!r.has(kFileHeaderSize) || !hasFileHeader(QByteArray::fromRawData(data, kFileHeaderSize)))
        return false;
    r.skip(kFileHeaderSize);
    return parseBody(r, Form::File, out);
}

// The legacy form has no file header and is parsed from byte 0.
bool parseLegacyRunRecord(const char *data, std::int64_t size, RunRecordParse *out)
{
    ByteReader r(data, qsizetype(size));
    return parseBody(r, Form::Legacy, out);
}

// Parses from the caller's reader, which on success ends at p.end, just past the record.
bool parseExportedRunRecord(ByteReader &r, bool legacy, RunRecordParse *out)
{
    return parseBody(r, legacy ? Form::ExportedLegacy : Form::Exported, out);
}

// ---------------------------------------------------------------- writing

namespace {

void writeHead(ByteWriter &w, const SInfoLog &log, const Assembly &assembly)
{
    writeFileHeader(w);
    w.bytes(log.fileBytes());
    assembly.write(w);
}

void writeTail(ByteWriter &w, const BlankView &view, const std::vector<RunEvent> &events)
{
    writeSeparator(w);
    view.write(w);
    writeSeparator(w);
    // The event block and its separator are written only when there are events, matching
    // parseBody, which reads them only for a nonzero event count.
    if (!events.empty()) {
        for (const RunEvent &e : events) {
            w.u32(e.rows);
            w.i32(e.shift);
        }
        writeSeparator(w);
    }
}

} // namespace

QByteArray runRecordBytes(const RunRecordHead &head, const QByteArray &frames)
{
    SInfoLog log = head.log;
    const std::int64_t width = head.frameWidth();
    // The counts come from the inputs, not from the head: a 130-byte buffer with width 60 gives 2
    // frames, and only its first 120 bytes are written.
    log.setFrames(std::uint32_t(frames.size() / width));
    log.setEvents(std::uint32_t(head.events.size()));
    ByteWriter w;
    writeHead(w, log, head.assembly);
    w.bytes(frames.left(qsizetype(std::int64_t(log.frames()) * width)));
    writeTail(w, head.view, head.events);
    return w.take();
}

struct RunRecordWriter::File {
    QFile file;
};

// A writer destroyed before finish closes and deletes its replacement file, so the target path is
// left as it was.
RunRecordWriter::~RunRecordWriter()
{
    if (m_file) {
        m_file->file.close();
        QFile::remove(replacementPath(m_path));
        delete m_file;
    }
}

// Writes the header with zero frame and event counts to the replacement path, for finish to
// rewrite with the real counts. The frame width is fixed here from the log's step mode and the
// assembly sizes.
bool RunRecordWriter::open(const QString &path, const SInfoLog &log, const Assembly &assembly)
{
    m_path = path;
    m_log = log;
    m_frames = 0;
    RunRecordHead h;
    h.log = log;
    h.assembly = assembly;
    m_width = h.frameWidth();
    m_file = new File;
    m_file->file.setFileName(replacementPath(path));
    m_ok = m_file->file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (m_ok) {
        SInfoLog start = log;
        start.setFrames(0);
        start.setEvents(0);
        ByteWriter w;
        writeHead(w, start, assembly);
        m_ok = m_file->file.write(w.data()) == w.data().size();
    }
    return m_ok;
}

// Appends whole frames only: with width 60, 120 bytes adds 2 frames, but 130 bytes fails the
// writer, and every later call then sees m_ok false.
bool RunRecordWriter::append(const char *frames, std::int64_t bytes)
{
    if (!m_ok || bytes % m_width != 0)
        return m_ok = false;
    m_ok = m_file->file.write(frames, bytes) == bytes;
    m_frames += bytes / m_width;
    return m_ok;
}

bool RunRecordWriter::finish(const BlankView &view, const std::vector<RunEvent> &events)
{
    // More than UINT32_MAX frames cannot be stored in the header word, so the record is refused;
    // the destructor later removes the replacement file.
    if (!m_ok || m_frames > std::int64_t(UINT32_MAX))
        return false;
    ByteWriter w;
    writeTail(w, view, events);
    m_ok = m_file->file.write(w.data()) == w.data().size();
    // The header is rewritten last, with the frame and event counts.
    SInfoLog log = m_log;
    log.setFrames(std::uint32_t(m_frames));
    log.setEvents(std::uint32_t(events.size()));
    // The header sits right after the file header, at kFileHeaderSize; the data is flushed and
    // synced to disk before the close and the commit.
    m_ok = m_ok && m_file->file.seek(kFileHeaderSize) && m_file->file.write(log.fileBytes()) == SInfoLog::kSize
        && m_file->file.flush() && ::fsync(m_file->file.handle()) == 0;
    m_file->file.close();
    // On any failure the replacement file is removed and the target keeps its old content.
    m_ok = m_ok && m_file->file.error() == QFileDevice::NoError && commitReplacement(m_path);
    if (!m_ok)
        QFile::remove(replacementPath(m_path));
    delete m_file;
    m_file = nullptr;
    return m_ok;
}

// ---------------------------------------------------------------- files

QString runRecordPath(const QString &researchDir, const QString &name)
{
    return joinPath(researchDir, name + QLatin1String(kRunRecordSuffix));
}

namespace {

// A read-only mapping of a whole file (an empty file maps to nothing).
class MappedFile {
public:
    explicit MappedFile(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        m_size = m_file.size();
        // An empty file gets a non-null empty string so that ok() holds for it, while a failed map
        // leaves m_data null and ok() false. The mapping stays valid only while m_file is open.
        m_data = m_size > 0 ? reinterpret_cast<const char *>(m_file.map(0, m_size)) : "";
    }
    bool ok() const { return m_data != nullptr; }
    const char *data() const { return m_data; }
    std::int64_t size() const { return m_size; }

private:
    QFile m_file;
    const char *m_data = nullptr;
    std::int64_t m_size = 0;
};

// Reports the generic invalid-record message through raiseError and returns its result.
bool invalid() { return raiseError(msg(ResMsg::RunRecordInvalid)); }

} // namespace

bool checkRunRecord(const QString &path, const QString &expectedName)
{
    MappedFile f(path);
    if (!f.ok())
        return invalid();
    // A file without the current header gets its own message, naming the record as not yet
    // converted, rather than the generic invalid message.
    if (f.size() < kFileHeaderSize || !hasFileHeader(QByteArray::fromRawData(f.data(), kFileHeaderSize)))
        return raiseError(msgf(ResMsg::RunRecordNotConverted, {expectedName}));
    RunRecordParse p;
    if (!parseRunRecord(f.data(), f.size(), &p) || p.head.name() != expectedName)
        return invalid();
    return true;
}

// Accepts either form, choosing the parser by the file header, and requires the parsed name to
// equal the file name without its last suffix.
bool readRunRecordHeader(const QString &path, QByteArray *header)
{
    MappedFile f(path);
    if (!f.ok())
        return false;
    RunRecordParse p;
    const bool current = f.size() >= kFileHeaderSize && hasFileHeader(QByteArray::fromRawData(f.data(), kFileHeaderSize));
    if (!(current ? parseRunRecord(f.data(), f.size(), &p) : parseLegacyRunRecord(f.data(), f.size(), &p)))
        return false;
    if (p.head.name() != QFileInfo(path).completeBaseName())
        return false;
    // header may be null to validate only; the bytes returned are the parsed header as held in
    // memory, so a legacy header already has step mode and events cleared.
    if (header)
        *header = p.head.log.raw();
    return true;
}

bool convertLegacyRunRecord(const QString &path, const QString &expectedName)
{
    RunRecordParse p;
    {
        // The mapping stays open for this whole block because the writer copies the frames
        // straight out of it.
        MappedFile f(path);
        if (!f.ok() || !parseLegacyRunRecord(f.data(), f.size(), &p) || p.head.name() != expectedName)
            return invalid();
        RunRecordWriter w;
        if (!w.open(path, p.head.log, p.head.assembly) || !w.append(f.data() + p.framesOffset, p.framesBytes))
            return invalid();
        // The legacy form has no events, so only the view is passed to finish.
        if (!w.finish(p.head.view))
            return invalid();
    }
    return true;
}

} // namespace kvelt::research
