/*
 * Reads, writes and converts microprogram files. A current file holds a file header, a fixed
 * header with a method count and UTF-16 texts, and 8-byte call entries. After the entries come
 * each call's float parameters, with separators between the sections. A file without the file
 * header is treated as the legacy layout with CP1251 texts: it is parsed through MprHeaderA,
 * converted to the current header and rewritten on disk before it is read. parseChain checks every
 * call word against the method table before it reads any parameter. microprogramBytes is the one
 * writer, used both for conversion and for saving.
 */
#include "processing/Microprogram.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "processing/Methods.h"
#include "processing/ProcessingTexts.h"

#include <QFile>
#include <QFileInfo>

namespace kvelt::processing {

namespace {

// Text sizes are in bytes, so 64 bytes of UTF-16 hold 32 units; each static_assert checks at
// compile time that a table's fields cover its whole record size.
constexpr FieldSpec kHeaderLayout[] = {
    {"methodCount", MprHeader::kMethodCount, 4, FieldKind::U32},
    {"nameAddition", MprHeader::kNameAddition, 64, FieldKind::Utf16},
    {"outputType", MprHeader::kOutputType, 8, FieldKind::Utf16},
    {"processingType", MprHeader::kProcessingType, 8, FieldKind::Utf16},
    {"comment", MprHeader::kComment, 512, FieldKind::Utf16},
    {"reserved", MprHeader::kReserved, MprHeader::kReservedSize, FieldKind::Reserved},
};
static_assert(layoutCovers(kHeaderLayout, MprHeader::kSize));

// Same field order as the current header, but each text uses one CP1251 byte per character in half
// the byte width, so each holds as many characters as its current counterpart.
constexpr FieldSpec kLegacyHeaderLayout[] = {
    {"methodCount", MprHeaderA::kMethodCount, 4, FieldKind::U32},
    {"nameAddition", MprHeaderA::kNameAddition, 32, FieldKind::Cp1251},
    {"outputType", MprHeaderA::kOutputType, 4, FieldKind::Cp1251},
    {"processingType", MprHeaderA::kProcessingType, 4, FieldKind::Cp1251},
    {"comment", MprHeaderA::kComment, 256, FieldKind::Cp1251},
    {"reserved", MprHeaderA::kReserved, 512, FieldKind::Reserved},
};
static_assert(layoutCovers(kLegacyHeaderLayout, MprHeaderA::kSize));

// The four ignored bytes keep each call entry at the record size that parseChain multiplies by the
// count.
constexpr FieldSpec kCallEntryLayout[] = {
    {"callWord", MprCallEntry::kCallWord, 4, FieldKind::Hex},
    {"ignored", MprCallEntry::kIgnored, 4, FieldKind::Reserved},
};
static_assert(layoutCovers(kCallEntryLayout, MprCallEntry::kSize));

// The legacy text of a fixed char array: up to its first NUL.
QString legacyText(const QByteArray &raw, int off, int size)
{
    const QByteArray bytes = raw.mid(off, size);
    // With no NUL (index -1) the whole slice is decoded; for the bytes "AB\0CD" only "AB" is
    // decoded.
    const qsizetype nul = bytes.indexOf('\0');
    return decodeCp1251(nul < 0 ? bytes : bytes.left(nul));
}

// Everything after the header: the call entries, their parameters and the
// three separators.
MprParse parseChain(ByteReader &r, std::uint32_t count, std::vector<SMetInGrph> *chain)
{
    // The entries and the two separators around them must fit in what remains.
    if (!r.has(std::int64_t(count) * MprCallEntry::kSize + 8) || !readSeparator(r))
        return MprParse::Invalid;
    // All entries come before all parameters in the file, so the call words are kept until every
    // entry has been read and validated. The size check above is done in 64 bits so that a huge
    // count cannot overflow: for a count of 3 it asks for 3 x 8 + 8 = 32 bytes.
    std::vector<std::uint32_t> words;
    words.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        MprCallEntry e;
        if (!e.read(r))
            return MprParse::Invalid;
        // The probe decodes the group, method and parameter count from the word alone; its
        // parameters are read only in the second pass.
        const SMetInGrph probe(e.callWord());
        const MethodDescriptor *d = methodDescriptor(probe.method());
        // Microprograms hold one-curve methods of the table, each with its own
        // parameter count.
        if (probe.group() != kGroupOneCurve || !d || std::uint32_t(probe.paramCount()) != d->paramCount)
            return MprParse::Invalid;
        words.push_back(e.callWord());
    }
    if (!readSeparator(r))
        return MprParse::Invalid;
    std::vector<SMetInGrph> out;
    out.reserve(count);
    for (const std::uint32_t w : words) {
        SMetInGrph call(w);
        const int n = call.paramCount();
        // A parameter block shorter than the call's count fails the whole parse rather than
        // leaving a short call.
        if (!r.has(std::int64_t(n) * 4))
            return MprParse::Invalid;
        for (int k = 0; k < n; ++k)
            call.params.push_back(r.f32());
        out.push_back(std::move(call));
    }
    // The chain is assigned only after the last separator, so on any failure *chain keeps what it
    // held.
    if (!readSeparator(r))
        return MprParse::Invalid;
    *chain = std::move(out);
    return MprParse::Ok;
}

QString fileTitle(const QString &path) { return QFileInfo(path).fileName(); }

} // namespace

std::span<const FieldSpec> MprHeader::layout() { return kHeaderLayout; }
std::span<const FieldSpec> MprHeaderA::layout() { return kLegacyHeaderLayout; }
std::span<const FieldSpec> MprCallEntry::layout() { return kCallEntryLayout; }

// Writes a zero unit into the last UTF-16 unit of each text field, so that a text filling its
// whole field from the file still ends inside it. For the comment field the zero goes at kComment
// + 2 x (kCommentUnits - 1).
void MprHeader::terminateTexts()
{
    for (const auto &[off, units] : {std::pair{kNameAddition, kNameAdditionUnits}, std::pair{kOutputType, kTypeUnits},
                                     std::pair{kProcessingType, kTypeUnits}, std::pair{kComment, kCommentUnits}})
        setU16(m_raw, off + 2 * (units - 1), 0);
}

// Each text is decoded up to its first NUL; the 512 reserved bytes are copied as they are.
MprHeader MprHeaderA::toCurrent() const
{
    MprHeader h;
    h.setMethodCount(methodCount());
    h.setNameAddition(legacyText(m_raw, kNameAddition, 32));
    h.setOutputType(legacyText(m_raw, kOutputType, 4));
    h.setProcessingType(legacyText(m_raw, kProcessingType, 4));
    h.setComment(legacyText(m_raw, kComment, 256));
    h.setReserved(m_raw.mid(kReserved, 512));
    return h;
}

// Returns Unconverted when the file header is missing, which leaves the legacy parser to the
// caller. The chain is cleared first, and the rest of *out is assigned only on success.
MprParse parseMicroprogram(const QByteArray &data, Microprogram *out)
{
    out->chain.clear();
    if (!hasFileHeader(data))
        return MprParse::Unconverted;
    ByteReader r(data, kFileHeaderSize);
    Microprogram m;
    if (!m.header.read(r))
        return MprParse::Invalid;
    // Run before the chain is parsed so that the header texts are bounded even when parsing later
    // fails.
    m.header.terminateTexts();
    if (parseChain(r, m.header.methodCount(), &m.chain) != MprParse::Ok)
        return MprParse::Invalid;
    *out = std::move(m);
    return MprParse::Ok;
}

// A legacy file has no file header, so reading starts at byte 0. The count passed on is the legacy
// header's own count, which toCurrent copied unchanged.
MprParse parseLegacyMicroprogram(const QByteArray &data, Microprogram *out)
{
    out->chain.clear();
    ByteReader r(data);
    MprHeaderA legacy;
    if (!legacy.read(r))
        return MprParse::Invalid;
    Microprogram m;
    m.header = legacy.toCurrent();
    m.header.terminateTexts();
    if (parseChain(r, legacy.methodCount(), &m.chain) != MprParse::Ok)
        return MprParse::Invalid;
    *out = std::move(m);
    return MprParse::Ok;
}

QByteArray microprogramBytes(const Microprogram &m)
{
    ByteWriter w;
    writeFileHeader(w);
    MprHeader h = m.header;
    // The count written is taken from the chain, not from the stored header, so it always matches
    // the entries that follow.
    h.setMethodCount(std::uint32_t(m.chain.size()));
    h.write(w);
    writeSeparator(w);
    for (const SMetInGrph &c : m.chain) {
        MprCallEntry e;
        e.setCallWord(c.word());
        e.write(w);
    }
    writeSeparator(w);
    for (const SMetInGrph &c : m.chain)
        for (int k = 0; k < c.paramCount(); ++k)
            w.f32(std::size_t(k) < c.params.size() ? c.params[std::size_t(k)] : 0.0f);
    writeSeparator(w);
    return w.take();
}

// When the file already has the file header, it returns true and leaves *converted false. The file
// is rewritten only when the whole legacy parse succeeded.
bool convertLegacyMicroprogram(const QString &path, bool *converted)
{
    if (converted)
        *converted = false;
    QByteArray data;
    if (!readWholeFile(path, &data))
        return raiseError(msgf(ProcMsg::FileNotAvailable, {path}));
    if (hasFileHeader(data))
        return true;
    Microprogram m;
    if (parseLegacyMicroprogram(data, &m) != MprParse::Ok)
        return raiseError(msgf(ProcMsg::FileInvalid, {fileTitle(path)}));
    if (!writeFileAtomic(path, microprogramBytes(m)))
        return raiseError(msgf(ProcMsg::FileCannotBeCreated, {replacementPath(path)}));
    if (converted)
        *converted = true;
    return true;
}

bool readMicroprogramFile(const QString &path, Microprogram *out)
{
    out->chain.clear();
    QByteArray data;
    if (!readWholeFile(path, &data))
        return raiseError(msgf(ProcMsg::FileNotAvailable, {path}));
    // A legacy file is converted on disk and then read again, so the parse below always works on
    // the current layout.
    if (!hasFileHeader(data)) {
        if (!convertLegacyMicroprogram(path) || !readWholeFile(path, &data))
            return false;
    }
    if (parseMicroprogram(data, out) != MprParse::Ok) {
        out->chain.clear();
        return raiseError(msgf(ProcMsg::FileInvalid, {fileTitle(path)}));
    }
    return true;
}

bool writeMicroprogramFile(const QString &path, const Microprogram &m)
{
    // An empty chain is refused before anything is written, so this function never writes a
    // microprogram without methods.
    if (m.chain.empty())
        return raiseError(msg(ProcMsg::EmptyChain));
    if (!writeFileAtomic(path, microprogramBytes(m)))
        return raiseError(msgf(ProcMsg::FileCannotBeCreated, {path}));
    return true;
}

} // namespace kvelt::processing
