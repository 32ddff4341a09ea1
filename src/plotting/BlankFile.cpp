/*
 * Reads and writes Blank files, which hold a view block with no curves. parse checks the whole
 * byte image against the size implied by the view header's entry count before BlankView::read
 * runs, and blankBytes always produces the current layout: file header, view block, separator.
 * readBlankFileAsIs chooses the layout by whether a file header is present. readBlankFile builds
 * on it: it rewrites a legacy file in the current layout and reads the result back, so callers
 * only ever get a view that passed the current-format parse. Failures raise pending errors that
 * carry the file's absolute path.
 */
#include "plotting/BlankFile.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"

#include <QFileInfo>

namespace kvelt::plotting {

namespace {

constexpr std::int64_t kSeparatorSize = 4;

// The entry count the header of a file claims (the first word of the view
// header, after the file header when there is one).
std::int64_t claimedCount(const QByteArray &data, qsizetype headAt)
{
    // Returns -1 when the data is too short to hold the view header; parse rejects any negative
    // count.
    if (data.size() < headAt + SBlnViewHeadW::kSize)
        return -1;
    // The count is read as an unsigned 32-bit value and widened to 64 bits. A huge value stays
    // positive and is then rejected by the kMaxViewEntries bound instead of wrapping.
    return std::int64_t(getU32(data, int(headAt)));
}

bool parse(const QByteArray &data, bool legacy, BlankView *out)
{
    const qsizetype headAt = legacy ? 0 : kFileHeaderSize;
    if (!legacy && !hasFileHeader(data))
        return false;
    const std::int64_t n = claimedCount(data, headAt);
    if (n < 0 || n > kMaxViewEntries)
        return false;
    // The size must match exactly. For example, n = 3 needs 32 + 44 + 3*120 + 4 = 440 bytes in the
    // current layout, or 48 + 3*80 = 288 bytes in the legacy one.
    const std::int64_t want = legacy ? legacyBlankFileSize(n) : blankFileSize(n);
    if (std::int64_t(data.size()) != want)
        return false;
    ByteReader r(data, headAt);
    BlankView v;
    // After the block, a separator must follow and nothing may remain. *out is left untouched on
    // every failure path.
    if (v.read(r, legacy) != ViewBlockError::None || !readSeparator(r) || !r.ok() || r.remaining() != 0)
        return false;
    *out = std::move(v);
    return true;
}

// Messages name the file by its absolute path.
QString fileName(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

} // namespace

std::int64_t blankFileSize(std::int64_t n)
{
    // This is computed in 64 bits, so the entry size times n cannot overflow even for an n far
    // above the limit.
    return kFileHeaderSize + SBlnViewHeadW::kSize + std::int64_t(SINF_CRVW::kSize) * n + kSeparatorSize;
}

std::int64_t legacyBlankFileSize(std::int64_t n)
{
    return SBlnViewHeadW::kSize + kSeparatorSize + std::int64_t(SINF_CRVW::kLegacySize) * n;
}

bool parseBlank(const QByteArray &data, BlankView *out) { return parse(data, false, out); }
bool parseLegacyBlank(const QByteArray &data, BlankView *out) { return parse(data, true, out); }

// Always writes the current layout with a file header, whatever layout the view was read from; the
// legacy conversion in readBlankFile relies on this.
QByteArray blankBytes(const BlankView &view)
{
    ByteWriter w;
    writeFileHeader(w);
    view.write(w);
    writeSeparator(w);
    return w.take();
}

bool readBlankFileAsIs(const QString &path, BlankView *out, bool *legacy)
{
    QByteArray data;
    if (!readWholeFile(path, &data))
        return raiseError(msgf(MsgId::FileNotAvailable, {fileName(path)}));
    *legacy = !hasFileHeader(data);
    if (!parse(data, *legacy, out))
        return raiseError(msgf(MsgId::FileInvalid, {fileName(path)}));
    return true;
}

bool readBlankFile(const QString &path, BlankView *out, bool *converted)
{
    // Reset first so that every early return reports no conversion.
    if (converted)
        *converted = false;
    bool legacy = false;
    BlankView v;
    if (!readBlankFileAsIs(path, &v, &legacy))
        return false;
    if (legacy) {
        // Rewritten in the current format under "<name>_", then renamed over
        // the legacy file, and read again as a current file.
        if (!writeFileAtomic(path, blankBytes(v)))
            return raiseError(msgf(MsgId::FileNotCreated, {fileName(path)}));
        if (converted)
            *converted = true;
        // Reading the rewritten file again proves that it parses as a current Blank; after this
        // read, legacy is false.
        if (!readBlankFileAsIs(path, &v, &legacy))
            return false;
    }
    *out = std::move(v);
    return true;
}

bool writeBlankFile(const QString &path, const BlankView &view)
{
    // Checked before anything is written, so an empty Blank never creates or replaces a file.
    if (view.entries.empty())
        return raiseError(msg(BlnMsg::Empty));
    if (!writeFileAtomic(path, blankBytes(view)))
        return raiseError(msgf(MsgId::FileNotCreated, {fileName(path)}));
    return true;
}

} // namespace kvelt::plotting
