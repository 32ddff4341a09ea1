/*
 * Reads and writes the well file that holds a well's number and pad. readWellFileAt tells the two
 * forms apart only by the file size: exactly kLegacyWellFileSize means the legacy cp1251 form, and
 * any other size is parsed as the current record followed by a separator. wellFileBytes gives the
 * one serialized form that both the legacy rewrite and writeWellFile store. readWellFile and
 * checkWellFolder build the path from a field folder and a well folder, while writeWellFile places
 * the file under the folder named by the number itself.
 */
#include "db/DbTexts.h"
#include "db/WellFile.h"
#include "db/DbNames.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"

#include <QFile>
#include <optional>

namespace kvelt::db {

namespace {
// Both texts are 16 UTF-16 units, 32 bytes each, so the table covers the 64-byte record.
constexpr FieldSpec kWellIdLayout[] = {
    {"number", SWellIdW::kNumber, 2 * SWellIdW::kTextUnits, FieldKind::Utf16},
    {"pad", SWellIdW::kPad, 2 * SWellIdW::kTextUnits, FieldKind::Utf16},
};
static_assert(layoutCovers(kWellIdLayout, SWellIdW::kSize));
} // namespace

// Fields are set on a freshly constructed record, so bytes outside the two texts are those of a
// default SWellIdW.
SWellIdW SWellIdW::make(const QString &number, const QString &pad)
{
    SWellIdW id;
    id.setNumber(number);
    id.setPad(pad);
    return id;
}

std::span<const FieldSpec> SWellIdW::layout() { return kWellIdLayout; }

// The record bytes followed by the separator: the 68-byte current file.
static QByteArray wellFileBytes(const SWellIdW &id)
{
    QByteArray b;
    ByteWriter w(&b);
    id.write(w);
    writeSeparator(w);
    return b;
}

bool readWellFileAt(const QString &path, bool quiet, SWellIdW *id, bool convert, bool *wasLegacy)
{
    // When quiet is set, the QuietErrors object lives for the whole call, covering every failure
    // path below.
    std::optional<QuietErrors> q;
    if (quiet)
        q.emplace();
    // Cleared first, so it is true only after a legacy file has been parsed.
    if (wasLegacy)
        *wasLegacy = false;
    // Every failure, whether open, short read, bad separator or failed rewrite, raises the same
    // WellInfoNotAvailable message.
    auto fail = [] { return raiseError(msg(DbMsg::WellInfoNotAvailable)); };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail();
    const qint64 size = f.size();
    if (size == kLegacyWellFileSize) {
        const QByteArray data = f.read(kLegacyWellFileSize);
        f.close();
        ByteReader r(data);
        // The legacy layout is 16 + 16 cp1251 bytes plus a 4-byte separator, which makes the 36
        // bytes.
        const QString number = r.cp1251(16);
        const QString pad = r.cp1251(16);
        if (!readSeparator(r))
            return fail();
        if (wasLegacy)
            *wasLegacy = true;
        SWellIdW out = SWellIdW::make(number, pad);
        // Written back where it was read, never to a folder named by the
        // number inside the file.
        if (convert && !writeFileAtomic(path, wellFileBytes(out)))
            return fail();
        *id = out;
        return true;
    }
    // At most kSize + 4 = 68 bytes are read. A shorter file fails in read or readSeparator, and
    // bytes past 68 are ignored.
    const QByteArray data = f.read(SWellIdW::kSize + 4);
    f.close();
    ByteReader r(data);
    SWellIdW out;
    if (!out.read(r) || !readSeparator(r))
        return fail();
    *id = out;
    return true;
}

bool readWellFile(const QString &fieldDir, const QString &wellFolder, bool quiet, SWellIdW *id)
{
    // Goes through readWellFileAt's defaults, so a legacy file is always converted here.
    return readWellFileAt(joinPath(joinPath(fieldDir, wellFolder), QLatin1String(kWellFileName)), quiet, id);
}

bool writeWellFile(const QString &fieldDir, const SWellIdW &id)
{
    // The number names the folder: it must be a valid name, never a path.
    if (!isValidUserName(id.number()))
        return raiseError(msg(DbMsg::WellInfoNotWritten));
    // Because the target is fieldDir/<number>/, this writes only into the folder matching the
    // number, never where a mismatching file was read.
    const QString path = joinPath(joinPath(fieldDir, id.number()), QLatin1String(kWellFileName));
    if (!writeFileAtomic(path, wellFileBytes(id)))
        return raiseError(msg(DbMsg::WellInfoNotWritten));
    return true;
}

bool checkWellFolder(const QString &fieldDir, const QString &wellFolder)
{
    SWellIdW id;
    // The comparison is exact and case-sensitive, so a folder whose file names another number
    // fails.
    return readWellFile(fieldDir, wellFolder, true, &id) && id.number() == wellFolder;
}

} // namespace kvelt::db
