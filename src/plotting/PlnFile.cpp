/*
 * Reads, writes and converts Plotting files. A current file has the common file header and the
 * view block, then one curve record per view entry, then a 20-unit UTF-16 research name, then the
 * primitive records followed by all their texts, with separators between the parts. The legacy
 * layout has no header, smaller curve records, a 20-byte CP1251 name and single-byte texts.
 * parsePlotting and parseLegacyPlotting turn bytes into PlnFileData, and plottingBytes does the
 * reverse in the current layout. convertLegacyPlotting rewrites a legacy file in place, and
 * checkPlottingFile, installed as the list structure check, converts legacy files as it checks
 * them.
 */
#include "plotting/PlnFile.h"
#include "db/DbLists.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/CodePages.h"

#include <QFile>
#include <QFileInfo>

namespace kvelt::plotting {

namespace {

// Reads the p primitives and their texts (current or legacy texts).
bool readPrimitives(ByteReader &r, bool legacy, std::vector<SPrimPlnW> *out)
{
    const std::int64_t p = r.u32();
    // A count larger than the remaining data is rejected before the vector is sized.
    if (!r.ok() || !r.has(p * SPrimPlnW::kSize))
        return false;
    std::vector<SPrimPlnW> prims(static_cast<size_t>(p));
    for (SPrimPlnW &pr : prims)
        pr.read(r);
    // A text length counts characters including the terminator: one byte each in legacy files, two
    // in current ones. A length of 6 reads 12 bytes now and 6 in a legacy file.
    const int unit = legacy ? 1 : 2;
    for (SPrimPlnW &pr : prims) {
        const std::int64_t len = pr.textLength();
        if (len < 0 || !r.has(len * unit))
            return false;
        // A length of 0 means no text, and no bytes are consumed for it.
        if (len == 0) {
            pr.text.clear();
            continue;
        }
        const QByteArray bytes = r.bytes(len * unit);
        // The text must end with its terminator.
        if (legacy) {
            if (bytes.back() != '\0')
                return false;
            pr.text = ByteReader(bytes).cp1251(int(len));
        } else {
            // The last UTF-16 unit starts at byte (len - 1) × 2, so for len 6 it is bytes 10 and
            // 11.
            if (getU16(bytes, (len - 1) * 2) != 0)
                return false;
            pr.text = ByteReader(bytes).utf16(int(len));
        }
    }
    if (!r.ok())
        return false;
    *out = std::move(prims);
    return true;
}

} // namespace

PlnParse parsePlotting(const QByteArray &data, PlnFileData *out)
{
    if (!hasFileHeader(data))
        return PlnParse::Unconverted;
    ByteReader r(data, kFileHeaderSize);
    PlnFileData d;
    if (d.view.read(r, false) != ViewBlockError::None || !readSeparator(r))
        return PlnParse::Invalid;
    // The file stores no separate curve count; it is the number of view entries.
    const std::int64_t n = std::int64_t(d.view.entries.size());
    if (!r.has(n * SCrvPlnW::kSize))
        return PlnParse::Invalid;
    d.curves.resize(size_t(n));
    for (SCrvPlnW &c : d.curves)
        c.read(r);
    if (!readSeparator(r) || !r.has(40))
        return PlnParse::Invalid;
    // 20 UTF-16 units make up the 40 bytes checked above.
    d.researchName = r.utf16(20);
    if (!readSeparator(r) || !readPrimitives(r, false, &d.primitives))
        return PlnParse::Invalid;
    *out = std::move(d);
    return PlnParse::Ok;
}

PlnParse parseLegacyPlotting(const QByteArray &data, PlnFileData *out)
{
    ByteReader r(data);
    PlnFileData d;
    if (d.view.read(r, true) != ViewBlockError::None || !readSeparator(r))
        return PlnParse::Invalid;
    const std::int64_t n = std::int64_t(d.view.entries.size());
    if (!r.has(n * SCrvPlnW::kLegacySize))
        return PlnParse::Invalid;
    d.curves.reserve(size_t(n));
    for (std::int64_t i = 0; i < n; ++i)
        d.curves.push_back(SCrvPlnW::fromLegacy(r.bytes(SCrvPlnW::kLegacySize)));
    if (!readSeparator(r) || !r.has(20))
        return PlnParse::Invalid;
    d.researchName = r.cp1251(20);
    if (!readSeparator(r) || !readPrimitives(r, true, &d.primitives))
        return PlnParse::Invalid;
    *out = std::move(d);
    return PlnParse::Ok;
}

QByteArray plottingBytes(const PlnFileData &data)
{
    ByteWriter w;
    writeFileHeader(w);
    BlankView view = data.view;
    // The header count is set from the entries, so a reader takes the right number of curve
    // records.
    view.head.setCount(std::uint32_t(view.entries.size()));
    view.write(w);
    writeSeparator(w);
    for (const SCrvPlnW &c : data.curves)
        c.write(w);
    writeSeparator(w);
    w.utf16(data.researchName, 20);
    writeSeparator(w);
    w.u32(std::uint32_t(data.primitives.size()));
    for (const SPrimPlnW &p : data.primitives) {
        SPrimPlnW stored = p;
        // A primitive with no text and a zero stored length keeps length 0 and gets no text bytes.
        // Any other gets its text size plus one for the terminator the reader checks, so an empty
        // text with a nonzero length is stored with length 1.
        stored.setTextLength(p.text.isEmpty() && p.textLength() == 0 ? 0 : std::int32_t(p.text.size() + 1));
        stored.write(w);
    }
    // Texts follow all the records, in the same order, as readPrimitives expects.
    for (const SPrimPlnW &p : data.primitives) {
        if (p.text.isEmpty() && p.textLength() == 0)
            continue;
        w.utf16(p.text, int(p.text.size() + 1));
    }
    return w.take();
}

QString plottingTitle(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

bool readPlottingFile(const QString &path, PlnFileData *out)
{
    QByteArray data;
    if (!readWholeFile(path, &data))
        return raiseError(msgf(PlnMsg::CannotRead, {plottingTitle(path)}));
    switch (parsePlotting(data, out)) {
    case PlnParse::Ok:
        return true;
    case PlnParse::Unconverted:
        // No file header means a legacy file, which gets its own message rather than the generic
        // read error.
        return raiseError(msgf(PlnMsg::Unconverted, {plottingTitle(path)}));
    case PlnParse::Invalid:
        break;
    }
    return raiseError(msgf(PlnMsg::CannotRead, {plottingTitle(path)}));
}

bool writePlottingFile(const QString &path, const PlnFileData &data)
{
    if (!writeFileAtomic(path, plottingBytes(data)))
        return raiseError(msg(PlnMsg::NotWritten));
    return true;
}

bool convertLegacyPlotting(const QString &path, bool *converted)
{
    if (converted)
        *converted = false;
    QByteArray data;
    if (!readWholeFile(path, &data))
        return raiseError(msgf(PlnMsg::CannotRead, {plottingTitle(path)}));
    // A file that already has the header is left alone: false is returned with *converted false
    // and no error raised.
    if (hasFileHeader(data))
        return false;
    PlnFileData d;
    if (parseLegacyPlotting(data, &d) != PlnParse::Ok)
        return raiseError(msgf(PlnMsg::CannotRead, {plottingTitle(path)}));
    if (!writeFileAtomic(path, plottingBytes(d)))
        return raiseError(msg(PlnMsg::NotWritten));
    if (converted)
        *converted = true;
    return true;
}

bool checkPlottingFile(const QString &path)
{
    // Errors are silenced because only a yes or no is wanted. A legacy file is converted on disk
    // along the way, and the rewritten bytes are read again before parsing.
    QuietErrors quiet;
    QByteArray data;
    if (!readWholeFile(path, &data))
        return false;
    if (!hasFileHeader(data)) {
        bool converted = false;
        if (!convertLegacyPlotting(path, &converted) || !converted || !readWholeFile(path, &data))
            return false;
    }
    PlnFileData d;
    return parsePlotting(data, &d) == PlnParse::Ok;
}

void installPlottingStructureCheck() { db::CListPln::setStructureCheck(checkPlottingFile); }

} // namespace kvelt::plotting
