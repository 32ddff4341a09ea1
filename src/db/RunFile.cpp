/*
 * Stores and reads the curves of a database Run in one file. Every operation opens the file and
 * runs validate() over its whole layout, which yields each curve's descriptor and the position
 * where its values begin; it then reads one value block, all of them, or rewrites the file. Writes
 * build a complete file image in memory, either with runFileBytes() or by patching a full copy,
 * and hand it to writeFileAtomic. lockRunWrites() serialises these read-modify-write paths behind
 * one process-wide recursive mutex. A file without the current header is legacy: readRunInfo
 * converts it and retries, while the curve readers refuse it.
 */
#include "db/RunFile.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/DbTexts.h"
#include "base/AtomicFile.h"
#include "db/RunWriteLock.h"
#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "research/ResearchRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace kvelt::db {

QString runFilePath(const QString &runDir) { return joinPath(runDir, QLatin1String(kRunFileName)); }

// ---------------------------------------------------------------- layout

namespace {

// Unopened means the file could not be opened. Legacy is returned only when the caller disallowed
// legacy files. Invalid covers every size, separator or descriptor mismatch.
enum class Check { Ok, Unopened, Invalid, Legacy };

// What validation found: the parts a caller asked for and where each
// curve's values begin.
struct Layout {
    // Set when the file does not start with the current file header; the information position and
    // every record size then switch to their legacy values.
    bool legacy = false;
    SRunInfoW info;                   // current form (legacy: bytes as read, 312)
    QByteArray legacyInfo;
    std::vector<QByteArray> modules;  // raw records of the file's form
    std::vector<SCrvW> curves;        // current form (legacy: converted)
    // valueOffsets[i] is the file position of curve i's first value, filled in step with curves.
    std::vector<std::int64_t> valueOffsets;
    // The size seen at validation; patchRunFile compares it with a later whole-file read so the
    // computed offsets still apply.
    std::int64_t size = 0;
};

// A short read, e.g. past the end of the file, fails just like a failed seek.
bool readExact(QFile &f, std::int64_t pos, std::int64_t n, QByteArray *out)
{
    if (!f.seek(pos))
        return false;
    *out = f.read(n);
    return out->size() == n;
}

bool separatorAt(QFile &f, std::int64_t pos)
{
    QByteArray b;
    return readExact(f, pos, 4, &b) && getU32(b, 0) == kSeparator;
}

// Validates the whole file: header, information, modules and separator,
// descriptors and separator, every value block and its separator. Counts
// are checked against the file size before anything is read or allocated.
Check validate(QFile &f, bool allowLegacy, bool wantModules, Layout *L)
{
    L->size = f.size();
    const std::int64_t size = L->size;
    QByteArray head;
    if (!readExact(f, 0, kFileHeaderSize, &head))
        return Check::Invalid;
    L->legacy = !hasFileHeader(head);
    if (L->legacy && !allowLegacy)
        return Check::Legacy;

    const std::int64_t infoPos = L->legacy ? 0 : kFileHeaderSize;
    const std::int64_t infoSize = L->legacy ? kLegacyRunInfoSize : SRunInfoW::kSize;
    const std::int64_t moduleSize = L->legacy ? kLegacyModuleSize : kModuleSize;
    const std::int64_t curveSize = L->legacy ? kLegacyCurveSize : SCrvW::kSize;
    QByteArray info;
    if (!readExact(f, infoPos, infoSize, &info))
        return Check::Invalid;
    // Both counts are unsigned 32-bit words widened to 64 bits, so products such as 0xFFFFFFFF x
    // 176 stay far inside int64 and can be compared with the remaining size before anything is
    // allocated.
    const std::int64_t m = getU32(info, L->legacy ? SRunInfoA::kModuleCount : SRunInfoW::kModuleCount);
    const std::int64_t c = getU32(info, L->legacy ? SRunInfoA::kCurveCount : SRunInfoW::kCurveCount);
    if (L->legacy)
        L->legacyInfo = info;
    else
        L->info = SRunInfoW(info);

    std::int64_t pos = infoPos + infoSize;
    // The check subtracts from size instead of adding to pos, and the +4 requires room for the
    // trailing separator as well.
    if (m * moduleSize + 4 > size - pos)
        return Check::Invalid;
    // Modules are copied only when asked for, but the separator after them is checked in every
    // case.
    if (wantModules && m > 0) {
        QByteArray all;
        if (!readExact(f, pos, m * moduleSize, &all))
            return Check::Invalid;
        L->modules.reserve(size_t(m));
        for (std::int64_t i = 0; i < m; ++i)
            L->modules.push_back(all.mid(i * moduleSize, moduleSize));
    }
    pos += m * moduleSize;
    if (!separatorAt(f, pos))
        return Check::Invalid;
    pos += 4;

    if (c * curveSize + 4 > size - pos)
        return Check::Invalid;
    QByteArray descs;
    if (c > 0 && !readExact(f, pos, c * curveSize, &descs))
        return Check::Invalid;
    pos += c * curveSize;
    if (!separatorAt(f, pos))
        return Check::Invalid;
    pos += 4;

    L->curves.reserve(size_t(c));
    L->valueOffsets.reserve(size_t(c));
    for (std::int64_t i = 0; i < c; ++i) {
        const QByteArray raw = descs.mid(i * curveSize, curveSize);
        // Legacy descriptors are converted first, so every check below reads the current field
        // positions.
        SCrvW d = L->legacy ? SCrvW::fromLegacy(raw) : SCrvW(raw);
        const std::int64_t n = d.count();
        // count() is a signed read of the stored word, so a word with its top bit set is negative
        // and rejected here.
        if (n < 0)
            return Check::Invalid;
        if (n > 1 && d.step() == 0)
            return Check::Invalid;
        // Depths must agree in 64 bits: for example top 1000, step 10 and 5 values require bottom
        // 1040.
        if (n >= 1 && std::int64_t(d.bottom()) != std::int64_t(d.top()) + (n - 1) * std::int64_t(d.step()))
            return Check::Invalid;
        // The value block plus its separator must fit in what remains of the file.
        if (n * 4 + 4 > size - pos)
            return Check::Invalid;
        L->valueOffsets.push_back(pos);
        pos += n * 4;
        if (!separatorAt(f, pos))
            return Check::Invalid;
        pos += 4;
        L->curves.push_back(std::move(d));
    }
    return Check::Ok;
}

Check openAndValidate(const QString &runDir, bool allowLegacy, bool wantModules, Layout *L, QFile *f)
{
    f->setFileName(runFilePath(runDir));
    // Unbuffered: validation reads 4-byte separators between value blocks it
    // skips, and must not pull in a buffer's worth of each block.
    if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Check::Unopened;
    return validate(*f, allowLegacy, wantModules, L);
}

// Must be given the same open file that validate() used; it reads exactly n x 4 bytes at the
// validated offset and byte-swaps from little-endian. n = 0 leaves out empty.
bool readValues(QFile &f, const Layout &L, size_t i, std::vector<std::int32_t> *out)
{
    const std::int64_t n = L.curves[i].count();
    QByteArray b;
    if (!readExact(f, L.valueOffsets[i], n * 4, &b))
        return false;
    out->resize(size_t(n));
    if (n > 0)
        qFromLittleEndian<std::int32_t>(b.constData(), qsizetype(n), out->data());
    return true;
}

// Converts a validated legacy file into the current form, writes it as
// "<name>_" and renames it over the legacy file.
bool convertLegacy(QFile &f, const Layout &L, const QString &path)
{
    // Expects a legacy Layout read with modules. readRunInfo's first attempt asks for them, so the
    // counts written here are the parsed ones, which fromLegacy leaves to the caller.
    const auto m = L.modules.size();
    QByteArray out;
    ByteWriter w(&out);
    writeFileHeader(w);
    SRunInfoW info = SRunInfoW::fromLegacy(L.legacyInfo);
    info.setModuleCount(std::uint32_t(m));
    info.setCurveCount(std::uint32_t(L.curves.size()));
    info.write(w);
    for (const QByteArray &mod : L.modules) {
        ByteReader r(mod);
        w.bytes(research::SDesModSW::fromLegacy(r).raw());
    }
    writeSeparator(w);
    for (const SCrvW &c : L.curves)
        c.write(w);
    writeSeparator(w);
    // Value blocks are copied unchanged, each followed by a fresh separator.
    for (size_t i = 0; i < L.curves.size(); ++i) {
        QByteArray b;
        if (!readExact(f, L.valueOffsets[i], std::int64_t(L.curves[i].count()) * 4, &b))
            return false;
        w.bytes(b);
        writeSeparator(w);
    }
    // The source is closed only after its last block has been read, and before the new image
    // replaces it.
    f.close();
    return writeFileAtomic(path, out);
}

} // namespace

// ---------------------------------------------------------------- writing

std::int64_t runFileSize(std::int64_t modules, const std::vector<std::int64_t> &counts)
{
    // For example, no modules and one curve of 3 values give 32 + 348 + 0 + 4 + 172 + 4 + (12 + 4)
    // = 576 bytes.
    std::int64_t s = kFileHeaderSize + SRunInfoW::kSize + modules * kModuleSize + 4 + std::int64_t(counts.size()) * SCrvW::kSize + 4;
    for (std::int64_t n : counts)
        s += n * 4 + 4;
    return s;
}

QByteArray runFileBytes(const RunData &data)
{
    std::vector<std::int64_t> counts;
    for (const DbCurve &c : data.curves)
        counts.push_back(std::int64_t(c.values.size()));
    QByteArray out;
    // Reserving the exact final size keeps the appends below from reallocating.
    out.reserve(qsizetype(runFileSize(std::int64_t(data.modules.size()), counts)));
    ByteWriter w(&out);
    writeFileHeader(w);
    SRunInfoW info = data.info;
    info.setCurveCount(std::uint32_t(data.curves.size()));
    info.setModuleCount(std::uint32_t(data.modules.size()));
    info.write(w);
    for (const QByteArray &mod : data.modules) {
        // Each module is cut or zero-padded to exactly kModuleSize bytes so the section matches
        // moduleCount x kModuleSize.
        QByteArray b = mod.left(kModuleSize);
        b.resize(kModuleSize, '\0');
        w.bytes(b);
    }
    writeSeparator(w);
    for (const DbCurve &c : data.curves)
        c.desc.storedWith(std::int64_t(c.values.size())).write(w);
    writeSeparator(w);
    for (const DbCurve &c : data.curves) {
        // The values are little-endian int32 in the file: on a little-endian
        // machine one copy of the whole array.
        const qsizetype at = out.size();
        out.resize(at + qsizetype(c.values.size() * 4));
        if constexpr (std::endian::native == std::endian::little) {
            if (!c.values.empty())
                std::memcpy(out.data() + at, c.values.data(), c.values.size() * 4);
        } else {
            for (size_t k = 0; k < c.values.size(); ++k)
                setI32(out, at + qsizetype(k * 4), c.values[k]);
        }
        // The values were placed by resizing out directly, bypassing the writer, so its position
        // is moved to the new end before the separator.
        w.seek(out.size());
        writeSeparator(w);
    }
    return out;
}

// Refuses data the file format cannot describe. The value count must keep n x 4 within int32, a
// curve of more than one value needs a nonzero step, and the 64-bit bottom must fit in int32. For
// example, top 2,000,000,000, step 10 and 30,000,000 values give bottom 2,299,999,990, which is
// refused.
static bool writableData(const RunData &data)
{
    if (data.curves.size() > std::numeric_limits<std::int32_t>::max())
        return false;
    for (const DbCurve &c : data.curves) {
        if (c.values.size() > size_t(std::numeric_limits<std::int32_t>::max()) / 4)
            return false;
        if (c.values.size() > 1 && c.desc.step() == 0)
            return false;
        const std::int64_t bottom = std::int64_t(c.desc.top()) + std::int64_t(c.values.size() ? c.values.size() - 1 : 0) * c.desc.step();
        if (bottom > std::numeric_limits<std::int32_t>::max())
            return false;
    }
    return true;
}

std::unique_lock<std::recursive_mutex> lockRunWrites()
{
    // A function-local static shared by every writer in the process. It is recursive because
    // putCurve and removeCurveFromRun hold it while calling writeAllCurves, which takes it again.
    static std::recursive_mutex m;
    return std::unique_lock<std::recursive_mutex>(m);
}

bool writeAllCurves(const QString &runDir, const RunData &data)
{
    const auto lock = lockRunWrites();
    // A refused data set and a failed write both end in RunNotWritten.
    if (!writableData(data) || !writeFileAtomic(runFilePath(runDir), runFileBytes(data)))
        return raiseError(msg(DbMsg::RunNotWritten));
    return true;
}

// ---------------------------------------------------------------- reading

bool readRunInfo(const QString &runDir, bool quiet, SRunInfoW *info, std::vector<QByteArray> *modules)
{
    // When quiet, the QuietErrors object lives for the whole call and silences every message
    // raised within it.
    std::optional<QuietErrors> q;
    if (quiet)
        q.emplace();
    const QString path = runFilePath(runDir);
    // The first attempt accepts a legacy file, loads its modules for the conversion and converts
    // it. The second attempt refuses legacy, so a file still legacy after conversion ends in
    // failure instead of looping.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile f;
        Layout L;
        const Check c = openAndValidate(runDir, attempt == 0, modules != nullptr || attempt == 0, &L, &f);
        if (c != Check::Ok)
            return raiseError(msg(DbMsg::RunInfoNotAvailable));
        if (!L.legacy) {
            *info = L.info;
            if (modules)
                *modules = std::move(L.modules);
            return true;
        }
        if (!convertLegacy(f, L, path))
            return raiseError(msg(DbMsg::RunInfoNotAvailable));
    }
    return raiseError(msg(DbMsg::RunInfoNotAvailable));
}

namespace {

// Opens and validates a current-format file for a curve reader; a legacy
// file gets 16916 (shown at once) and the reader's own message.
bool openForCurves(const QString &runDir, bool wantModules, Layout *L, QFile *f, int failId)
{
    const Check c = openAndValidate(runDir, false, wantModules, L, f);
    if (c == Check::Ok)
        return true;
    // The legacy message is shown at once unless errors are quiet; the reader's own failId is
    // raised in either case.
    if (c == Check::Legacy && !quietErrors())
        showError(msgf(DbMsg::RunNotConverted, {runDir}));
    return raiseError(msg(failId));
}

} // namespace

bool readCurveList(const QString &runDir, std::vector<SCrvW> *out)
{
    QFile f;
    Layout L;
    if (!openForCurves(runDir, false, &L, &f, DbMsg::RunNotReadable))
        return false;
    *out = std::move(L.curves);
    return true;
}

// A non-empty name takes the first exact match, and an empty name uses index. A missing curve or
// an index out of range returns true with *found false, so absence is not an error.
bool readCurve(const QString &runDir, const QString &name, int index, DbCurve *out, bool *found)
{
    *found = false;
    QFile f;
    Layout L;
    if (!openForCurves(runDir, false, &L, &f, DbMsg::RunNotReadable))
        return false;
    int at = -1;
    if (name.isEmpty()) {
        if (index >= 0 && size_t(index) < L.curves.size())
            at = index;
    } else {
        for (size_t i = 0; i < L.curves.size(); ++i)
            if (L.curves[i].name() == name) {
                at = int(i);
                break;
            }
    }
    if (at < 0)
        return true;
    DbCurve c;
    c.desc = L.curves[size_t(at)];
    if (!readValues(f, L, size_t(at), &c.values))
        return raiseError(msg(DbMsg::RunNotReadable));
    *out = std::move(c);
    *found = true;
    return true;
}

bool readAllCurves(const QString &runDir, RunData *out)
{
    QFile f;
    Layout L;
    // Unlike readCurveList, this read asks validation for the modules, because they are part of
    // the RunData returned.
    if (!openForCurves(runDir, true, &L, &f, DbMsg::RunNotReadable))
        return false;
    RunData d;
    d.info = L.info;
    d.modules = std::move(L.modules);
    d.curves.resize(L.curves.size());
    for (size_t i = 0; i < L.curves.size(); ++i) {
        d.curves[i].desc = L.curves[i];
        if (!readValues(f, L, i, &d.curves[i].values))
            return raiseError(msg(DbMsg::RunNotReadable));
    }
    *out = std::move(d);
    return true;
}

// ---------------------------------------------------------------- updates

namespace {

// Rewrites a current-format file with one record patched in place: the
// file is validated, read whole, `patch` replaces bytes of its copy (false
// refuses), and the copy replaces the file. Every failure is `failId`.
bool patchRunFile(const QString &runDir, int failId, const std::function<bool(const Layout &, QByteArray *)> &patch)
{
    // The lock covers the validation, the read and the replace together. A whole-file read whose
    // size differs from the validated size means the file changed in between, and the patch is
    // refused.
    const auto lock = lockRunWrites();
    const QString path = runFilePath(runDir);
    QByteArray bytes;
    {
        QFile f;
        Layout L;
        if (!openForCurves(runDir, false, &L, &f, failId))
            return false;
        f.close();
        if (!readWholeFile(path, &bytes) || bytes.size() != L.size || !patch(L, &bytes))
            return raiseError(msg(failId));
    }
    if (!writeFileAtomic(path, bytes))
        return raiseError(msg(failId));
    return true;
}

} // namespace

bool writeRunInfo(const QString &runDir, const SRunInfoW &info)
{
    return patchRunFile(runDir, DbMsg::RunNotWritten, [&](const Layout &L, QByteArray *bytes) {
        // The counts describe the file's sections: they stay as they are.
        SRunInfoW patched = info;
        patched.setCurveCount(L.info.curveCount());
        patched.setModuleCount(L.info.moduleCount());
        // The offset is kFileHeaderSize because only current-format files get past openForCurves.
        bytes->replace(kFileHeaderSize, SRunInfoW::kSize, patched.raw());
        return true;
    });
}

bool updateCurveDescriptor(const QString &runDir, int index, const SCrvW &desc)
{
    return patchRunFile(runDir, DbMsg::CurveInfoNotWritten, [&](const Layout &L, QByteArray *bytes) {
        if (index < 0 || size_t(index) >= L.curves.size())
            return false;
        // The value block is not rewritten: its size and depths stay those
        // of the stored curve, so the file remains valid.
        SCrvW d = desc;
        d.keepPlacementOf(L.curves[size_t(index)]);
        // The descriptor's file position: for no modules and index 2 it is 32 + 348 + 0 + 4 + 2 x
        // 172 = 728. Only the first kHeadSize bytes are replaced, so the in-memory slot bytes stay
        // as stored.
        const std::int64_t pos = kFileHeaderSize + SRunInfoW::kSize + std::int64_t(L.info.moduleCount()) * kModuleSize + 4 + std::int64_t(index) * SCrvW::kSize;
        bytes->replace(qsizetype(pos), SCrvW::kHeadSize, d.head());
        return true;
    });
}

bool createRun(const QString &researchDir, const QString &name, const RunData &data, CListLog *list)
{
    const QString runDir = joinPath(researchDir, name);
    const QFileInfo fi(runDir);
    // An existing folder is reused; only a missing one is created.
    if (!fi.isDir() && !QDir().mkdir(runDir))
        return raiseError(msgf(DbMsg::RunNotCreated, {name}));
    // A plain existence test reports a dangling symlink as absent, so isSymLink is checked too and
    // such a link also counts as an existing Run.
    if (QFileInfo::exists(runFilePath(runDir)) || QFileInfo(runFilePath(runDir)).isSymLink())
        return raiseError(msgf(DbMsg::RunExists, {name}));
    if (!writeAllCurves(runDir, data))
        return false;
    // The list gains the Run only after its file has been written.
    if (list)
        list->append(name, data.info.header());
    return true;
}

namespace {

bool putCurve(const QString &runDir, const DbCurve &curve, bool ask, int failId)
{
    // The lock spans the read, the edit and the rewrite. A failed read leaves readAllCurves' own
    // error, not failId.
    const auto lock = lockRunWrites();
    RunData d;
    if (!readAllCurves(runDir, &d))
        return false;
    const QString runLabel = runDisplayNameOfHeader(d.info.header());
    const QString name = curve.desc.name();
    auto it = std::find_if(d.curves.begin(), d.curves.end(), [&](const DbCurve &c) { return c.desc.name() == name; });
    // The first curve with the same name is replaced; other curves, the information and the
    // modules are written back as read. A No answer, which is the default, raises failId and
    // writes nothing.
    if (it != d.curves.end()) {
        if (ask && !askYesNo(msgf(DbMsg::OverwriteCurveQuestion, {name, runLabel}), Answer::No))
            return raiseError(msgf(failId, {name, runLabel}));
        *it = curve;
    } else {
        d.curves.push_back(curve);
    }
    // A failed write leaves RunNotWritten from writeAllCurves and then failId as well.
    if (!writeAllCurves(runDir, d))
        return raiseError(msgf(failId, {name, runLabel}));
    return true;
}

} // namespace

bool addOrReplaceCurve(const QString &runDir, const DbCurve &curve) { return putCurve(runDir, curve, true, DbMsg::OutputCurveNotSaved); }

bool saveProcessedCurve(const QString &runDir, const DbCurve &curve) { return putCurve(runDir, curve, false, DbMsg::ProcessedCurveNotSaved); }

bool removeCurveFromRun(const QString &runDir, const QString &name)
{
    const auto lock = lockRunWrites();
    RunData d;
    if (!readAllCurves(runDir, &d))
        return false;
    // Every curve with that name is dropped. If none matches, the file is still rewritten with the
    // same contents.
    std::erase_if(d.curves, [&](const DbCurve &c) { return c.desc.name() == name; });
    return writeAllCurves(runDir, d);
}

} // namespace kvelt::db
