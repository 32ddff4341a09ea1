#include "db/RunFile.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/DbTexts.h"
#include "base/AtomicFile.h"
#include "db/RunWriteLock.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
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
#include <cstring>
#include <limits>
#include <optional>

namespace kvelt::db {

// ---------------------------------------------------------------- records

namespace {

constexpr FieldSpec kCurveLayout[] = {
    {"mnemonic", 0, 8, FieldKind::Utf16},
    {"name", 8, 72, FieldKind::Utf16},
    {"flags", 80, 4, FieldKind::U32},
    {"count", 84, 4, FieldKind::I32},
    {"top", 88, 4, FieldKind::I32},
    {"bottom", 92, 4, FieldKind::I32},
    {"offset", 96, 4, FieldKind::I32},
    {"step", 100, 4, FieldKind::U32},
    {"minimum", 104, 4, FieldKind::I32},
    {"maximum", 108, 4, FieldKind::I32},
    {"reserved", 112, 56, FieldKind::Reserved},
    {"valuesSlot", 168, 4, FieldKind::Reserved},
};
static_assert(layoutCovers(kCurveLayout, SCrvW::kSize));

constexpr FieldSpec kRunInfoLayout[] = {
    {"runHeader", 0, 140, FieldKind::Hex},
    {"curveCount", 140, 4, FieldKind::U32},
    {"firstFrameTime", 144, 4, FieldKind::I32},
    {"lastFrameTime", 148, 4, FieldKind::I32},
    {"top", 152, 4, FieldKind::I32},
    {"bottom", 156, 4, FieldKind::I32},
    {"averageVelocity", 160, 4, FieldKind::I32},
    {"reserved", 164, 104, FieldKind::Reserved},
    {"toolIndex", 268, 4, FieldKind::I32},
    {"toolName", 272, 72, FieldKind::Utf16},
    {"moduleCount", 344, 4, FieldKind::U32},
};
static_assert(layoutCovers(kRunInfoLayout, SRunInfoW::kSize));

} // namespace

QString SCrvW::mnemonic() const { return getUtf16(raw, 0, 4); }
QString SCrvW::name() const { return getUtf16(raw, 8, 36); }
std::uint32_t SCrvW::flags() const { return getU32(raw, 80); }
std::int32_t SCrvW::count() const { return getI32(raw, 84); }
std::int32_t SCrvW::top() const { return getI32(raw, 88); }
std::int32_t SCrvW::bottom() const { return getI32(raw, 92); }
std::int32_t SCrvW::offset() const { return getI32(raw, 96); }
std::uint32_t SCrvW::step() const { return getU32(raw, 100); }
std::int32_t SCrvW::minValue() const { return getI32(raw, 104); }
std::int32_t SCrvW::maxValue() const { return getI32(raw, 108); }
void SCrvW::setMnemonic(const QString &s) { setUtf16(raw, 0, s, 4); }
void SCrvW::setName(const QString &s) { setUtf16(raw, 8, s, 36); }
void SCrvW::setFlags(std::uint32_t v) { setU32(raw, 80, v); }
void SCrvW::setCount(std::int32_t v) { setI32(raw, 84, v); }
void SCrvW::setTop(std::int32_t v) { setI32(raw, 88, v); }
void SCrvW::setBottom(std::int32_t v) { setI32(raw, 92, v); }
void SCrvW::setOffset(std::int32_t v) { setI32(raw, 96, v); }
void SCrvW::setStep(std::uint32_t v) { setU32(raw, 100, v); }
void SCrvW::setMinValue(std::int32_t v) { setI32(raw, 104, v); }
void SCrvW::setMaxValue(std::int32_t v) { setI32(raw, 108, v); }
std::span<const FieldSpec> SCrvW::layout() { return kCurveLayout; }

void DbCurve::updateFromValues()
{
    const auto n = clampCast<std::int32_t>(values.size());
    desc.setCount(n);
    const std::int64_t bottom = n > 0 ? std::int64_t(desc.top()) + std::int64_t(n - 1) * desc.step() : desc.top();
    desc.setBottom(std::int32_t(std::clamp<std::int64_t>(bottom, INT32_MIN, INT32_MAX)));
    std::int32_t lo = 0, hi = 0;
    if (!values.empty()) {
        lo = hi = values.front();
        for (std::int32_t v : values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    desc.setMinValue(lo);
    desc.setMaxValue(hi);
}

void SRunInfoW::setHeader(const QByteArray &h)
{
    QByteArray head = h.left(kHeaderSize);
    head.resize(kHeaderSize, '\0');
    raw.replace(0, kHeaderSize, head);
}
std::uint32_t SRunInfoW::curveCount() const { return getU32(raw, 140); }
std::int32_t SRunInfoW::firstFrameTime() const { return getI32(raw, 144); }
std::int32_t SRunInfoW::lastFrameTime() const { return getI32(raw, 148); }
std::int32_t SRunInfoW::top() const { return getI32(raw, 152); }
std::int32_t SRunInfoW::bottom() const { return getI32(raw, 156); }
std::int32_t SRunInfoW::velocity() const { return getI32(raw, 160); }
std::int32_t SRunInfoW::toolIndex() const { return getI32(raw, 268); }
QString SRunInfoW::toolName() const { return getUtf16(raw, 272, 36); }
std::uint32_t SRunInfoW::moduleCount() const { return getU32(raw, 344); }
void SRunInfoW::setCurveCount(std::uint32_t v) { setU32(raw, 140, v); }
void SRunInfoW::setFirstFrameTime(std::int32_t v) { setI32(raw, 144, v); }
void SRunInfoW::setLastFrameTime(std::int32_t v) { setI32(raw, 148, v); }
void SRunInfoW::setTop(std::int32_t v) { setI32(raw, 152, v); }
void SRunInfoW::setBottom(std::int32_t v) { setI32(raw, 156, v); }
void SRunInfoW::setVelocity(std::int32_t v) { setI32(raw, 160, v); }
void SRunInfoW::setToolIndex(std::int32_t v) { setI32(raw, 268, v); }
void SRunInfoW::setToolName(const QString &s) { setUtf16(raw, 272, s, 36); }
void SRunInfoW::setModuleCount(std::uint32_t v) { setU32(raw, 344, v); }
std::int64_t SRunInfoW::durationSeconds() const
{
    return (std::int64_t(lastFrameTime()) - std::int64_t(firstFrameTime())) / 20;
}
std::span<const FieldSpec> SRunInfoW::layout() { return kRunInfoLayout; }

std::int32_t averageVelocity(std::int32_t top, std::int32_t bottom, std::int32_t firstFrame, std::int32_t lastFrame, int direction)
{
    const std::int64_t dt = std::int64_t(lastFrame) - std::int64_t(firstFrame);
    if (dt == 0)
        return 0;
    const std::int64_t v = (std::int64_t(bottom) - std::int64_t(top)) * 720 / dt * direction;
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

QString runFilePath(const QString &runDir) { return joinPath(runDir, QLatin1String(kRunFileName)); }

// ---------------------------------------------------------------- layout

namespace {

enum class Check { Ok, Unopened, Invalid, Legacy };

// What validation found: the parts a caller asked for and where each
// curve's values begin.
struct Layout {
    bool legacy = false;
    SRunInfoW info;                   // current form (legacy: bytes as read, 312)
    QByteArray legacyInfo;
    std::vector<QByteArray> modules;  // raw records of the file's form
    std::vector<SCrvW> curves;        // current form (legacy: converted)
    std::vector<std::int64_t> valueOffsets;
    std::int64_t size = 0;
};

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

SCrvW curveFromLegacy(const QByteArray &a)
{
    SCrvW c;
    c.setMnemonic(decodeCp1251(QByteArrayView(a.constData(), 4)).section(QChar(0), 0, 0));
    c.setName(decodeCp1251(QByteArrayView(a.constData() + 4, 36)).section(QChar(0), 0, 0));
    c.setFlags(getU32(a, 40) & 0xC0000000u);
    c.raw.replace(84, 28, a.mid(44, 28));
    return c;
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
    const std::int64_t m = getU32(info, L->legacy ? 308 : 344);
    const std::int64_t c = getU32(info, 140);
    if (L->legacy)
        L->legacyInfo = info;
    else
        L->info.raw = info;

    std::int64_t pos = infoPos + infoSize;
    if (m * moduleSize + 4 > size - pos)
        return Check::Invalid;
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
        SCrvW d;
        if (L->legacy)
            d = curveFromLegacy(descs.mid(i * curveSize, curveSize));
        else
            d.raw = descs.mid(i * curveSize, curveSize);
        const std::int64_t n = d.count();
        if (n < 0)
            return Check::Invalid;
        if (n > 1 && d.step() == 0)
            return Check::Invalid;
        if (n >= 1 && std::int64_t(d.bottom()) != std::int64_t(d.top()) + (n - 1) * std::int64_t(d.step()))
            return Check::Invalid;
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
    const auto m = L.modules.size();
    QByteArray out;
    ByteWriter w(&out);
    writeFileHeader(w);
    SRunInfoW info;
    info.raw.replace(0, 268, L.legacyInfo.left(268));
    info.setToolIndex(getI32(L.legacyInfo, 268));
    info.setToolName(decodeCp1251(QByteArrayView(L.legacyInfo.constData() + 272, 36)).section(QChar(0), 0, 0));
    info.setModuleCount(std::uint32_t(m));
    info.setCurveCount(std::uint32_t(L.curves.size()));
    w.bytes(info.raw);
    for (const QByteArray &mod : L.modules) {
        ByteReader r(mod);
        w.bytes(research::SDesModSW::fromLegacy(r).raw());
    }
    writeSeparator(w);
    for (const SCrvW &c : L.curves)
        w.bytes(c.raw);
    writeSeparator(w);
    for (size_t i = 0; i < L.curves.size(); ++i) {
        QByteArray b;
        if (!readExact(f, L.valueOffsets[i], std::int64_t(L.curves[i].count()) * 4, &b))
            return false;
        w.bytes(b);
        writeSeparator(w);
    }
    f.close();
    return writeFileAtomic(path, out);
}

} // namespace

// ---------------------------------------------------------------- writing

std::int64_t runFileSize(std::int64_t modules, const std::vector<std::int64_t> &counts)
{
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
    out.reserve(qsizetype(runFileSize(std::int64_t(data.modules.size()), counts)));
    ByteWriter w(&out);
    writeFileHeader(w);
    SRunInfoW info = data.info;
    info.raw.resize(SRunInfoW::kSize, '\0');
    info.setCurveCount(std::uint32_t(data.curves.size()));
    info.setModuleCount(std::uint32_t(data.modules.size()));
    w.bytes(info.raw);
    for (const QByteArray &mod : data.modules) {
        QByteArray b = mod.left(kModuleSize);
        b.resize(kModuleSize, '\0');
        w.bytes(b);
    }
    writeSeparator(w);
    for (const DbCurve &c : data.curves) {
        QByteArray d = c.desc.raw.left(SCrvW::kSize);
        d.resize(SCrvW::kSize, '\0');
        const auto n = std::int64_t(c.values.size());
        setI32(d, 84, std::int32_t(n));
        if (n >= 1) // keep the descriptor consistent with its values
            setI32(d, 92, std::int32_t(std::int64_t(getI32(d, 88)) + (n - 1) * std::int64_t(getU32(d, 100))));
        setU32(d, 168, 0);
        w.bytes(d);
    }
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
        w.seek(out.size());
        writeSeparator(w);
    }
    return out;
}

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
    static std::recursive_mutex m;
    return std::unique_lock<std::recursive_mutex>(m);
}

bool writeAllCurves(const QString &runDir, const RunData &data)
{
    const auto lock = lockRunWrites();
    if (!writableData(data) || !writeFileAtomic(runFilePath(runDir), runFileBytes(data)))
        return raiseError(msg(16906));
    return true;
}

// ---------------------------------------------------------------- reading

bool readRunInfo(const QString &runDir, bool quiet, SRunInfoW *info, std::vector<QByteArray> *modules)
{
    std::optional<QuietErrors> q;
    if (quiet)
        q.emplace();
    const QString path = runFilePath(runDir);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile f;
        Layout L;
        const Check c = openAndValidate(runDir, attempt == 0, modules != nullptr || attempt == 0, &L, &f);
        if (c != Check::Ok)
            return raiseError(msg(16905));
        if (!L.legacy) {
            *info = L.info;
            if (modules)
                *modules = std::move(L.modules);
            return true;
        }
        if (!convertLegacy(f, L, path))
            return raiseError(msg(16905));
    }
    return raiseError(msg(16905));
}

namespace {

// Opens and validates a current-format file for a curve reader; a legacy
// file gets 16916 (shown at once) and the reader's own message.
bool openForCurves(const QString &runDir, bool wantModules, Layout *L, QFile *f, int failId)
{
    const Check c = openAndValidate(runDir, false, wantModules, L, f);
    if (c == Check::Ok)
        return true;
    if (c == Check::Legacy && !quietErrors())
        showError(msgf(16916, {runDir}));
    return raiseError(msg(failId));
}

} // namespace

bool readCurveList(const QString &runDir, std::vector<SCrvW> *out)
{
    QFile f;
    Layout L;
    if (!openForCurves(runDir, false, &L, &f, 16907))
        return false;
    *out = std::move(L.curves);
    return true;
}

bool readCurve(const QString &runDir, const QString &name, int index, DbCurve *out, bool *found)
{
    *found = false;
    QFile f;
    Layout L;
    if (!openForCurves(runDir, false, &L, &f, 16907))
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
        return raiseError(msg(16907));
    *out = std::move(c);
    *found = true;
    return true;
}

bool readAllCurves(const QString &runDir, RunData *out)
{
    QFile f;
    Layout L;
    if (!openForCurves(runDir, true, &L, &f, 16907))
        return false;
    RunData d;
    d.info = L.info;
    d.modules = std::move(L.modules);
    d.curves.resize(L.curves.size());
    for (size_t i = 0; i < L.curves.size(); ++i) {
        d.curves[i].desc = L.curves[i];
        if (!readValues(f, L, i, &d.curves[i].values))
            return raiseError(msg(16907));
    }
    *out = std::move(d);
    return true;
}

// ---------------------------------------------------------------- updates

bool writeRunInfo(const QString &runDir, const SRunInfoW &info)
{
    const auto lock = lockRunWrites();
    const QString path = runFilePath(runDir);
    QByteArray bytes;
    {
        QFile f;
        Layout L;
        if (!openForCurves(runDir, false, &L, &f, 16906))
            return false;
        f.close();
        if (!readWholeFile(path, &bytes) || bytes.size() != L.size)
            return raiseError(msg(16906));
        // The counts describe the file's sections: they stay as they are.
        SRunInfoW patched = info;
        patched.raw.resize(SRunInfoW::kSize, '\0');
        patched.setCurveCount(L.info.curveCount());
        patched.setModuleCount(L.info.moduleCount());
        bytes.replace(kFileHeaderSize, SRunInfoW::kSize, patched.raw);
    }
    if (!writeFileAtomic(path, bytes))
        return raiseError(msg(16906));
    return true;
}

bool updateCurveDescriptor(const QString &runDir, int index, const SCrvW &desc)
{
    const auto lock = lockRunWrites();
    const QString path = runFilePath(runDir);
    QByteArray bytes;
    {
        QFile f;
        Layout L;
        if (!openForCurves(runDir, false, &L, &f, 16908))
            return false;
        f.close();
        if (index < 0 || size_t(index) >= L.curves.size())
            return raiseError(msg(16908));
        if (!readWholeFile(path, &bytes) || bytes.size() != L.size)
            return raiseError(msg(16908));
        const SCrvW &old = L.curves[size_t(index)];
        QByteArray d = desc.raw.left(SCrvW::kHeadSize);
        d.resize(SCrvW::kHeadSize, '\0');
        // The value block is not rewritten: its size and depths stay those
        // of the stored curve, so the file remains valid.
        d.replace(84, 12, old.raw.mid(84, 12));
        setU32(d, 100, old.step());
        const std::int64_t pos = kFileHeaderSize + SRunInfoW::kSize + std::int64_t(L.info.moduleCount()) * kModuleSize + 4 + std::int64_t(index) * SCrvW::kSize;
        bytes.replace(qsizetype(pos), SCrvW::kHeadSize, d);
    }
    if (!writeFileAtomic(path, bytes))
        return raiseError(msg(16908));
    return true;
}

bool createRun(const QString &researchDir, const QString &name, const RunData &data, CListLog *list)
{
    const QString runDir = joinPath(researchDir, name);
    const QFileInfo fi(runDir);
    if (!fi.isDir() && !QDir().mkdir(runDir))
        return raiseError(msgf(16901, {name}));
    if (QFileInfo::exists(runFilePath(runDir)) || QFileInfo(runFilePath(runDir)).isSymLink())
        return raiseError(msgf(16918, {name}));
    if (!writeAllCurves(runDir, data))
        return false;
    if (list)
        list->append(name, data.info.header());
    return true;
}

namespace {

bool putCurve(const QString &runDir, const DbCurve &curve, bool ask, int failId)
{
    const auto lock = lockRunWrites();
    RunData d;
    if (!readAllCurves(runDir, &d))
        return false;
    const QString runLabel = runDisplayNameOfHeader(d.info.header());
    const QString name = curve.desc.name();
    auto it = std::find_if(d.curves.begin(), d.curves.end(), [&](const DbCurve &c) { return c.desc.name() == name; });
    if (it != d.curves.end()) {
        if (ask && !askYesNo(msgf(DbMsg::OverwriteCurveQuestion, {name, runLabel}), Answer::No))
            return raiseError(msgf(failId, {name, runLabel}));
        *it = curve;
    } else {
        d.curves.push_back(curve);
    }
    if (!writeAllCurves(runDir, d))
        return raiseError(msgf(failId, {name, runLabel}));
    return true;
}

} // namespace

bool addOrReplaceCurve(const QString &runDir, const DbCurve &curve) { return putCurve(runDir, curve, true, 16914); }

bool saveProcessedCurve(const QString &runDir, const DbCurve &curve) { return putCurve(runDir, curve, false, 16915); }

bool removeCurveFromRun(const QString &runDir, const QString &name)
{
    const auto lock = lockRunWrites();
    RunData d;
    if (!readAllCurves(runDir, &d))
        return false;
    std::erase_if(d.curves, [&](const DbCurve &c) { return c.desc.name() == name; });
    return writeAllCurves(runDir, d);
}

} // namespace kvelt::db
