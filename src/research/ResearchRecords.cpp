/*
 * Implements the byte-backed records of a Research: the information record, the run-record header
 * SInfoLog and the assembly with its module, channel and reading entries. Each type keeps its
 * bytes in m_raw and reads its fields from there. The fromLegacy functions rebuild the current
 * layout from legacy bytes by copying ranges and turning cp1251 texts into UTF-16 fields.
 * Assembly::read and readLegacy check that the bytes for all entries exist before reading any.
 * Assembly::write recomputes the counts from the vectors. The toJson functions give a readable
 * dump of each record.
 */
#include "research/ResearchRecords.h"

#include "base/FileFormat.h"

#include <QJsonArray>

namespace kvelt::research {

QString researchName(const SystemTime &t)
{
    if (!t.isValid())
        return {};
    // Zero-padded "YYYY.MM.DD HH.MM": month 3 becomes "03" and minute 6 becomes "06".
    return QString::asprintf("%04d.%02d.%02d %02d.%02d", t.year, t.month, t.day, t.hour, t.minute);
}

// ---- Research information -------------------------------------------------------

std::vector<std::pair<std::uint32_t, std::uint32_t>> ResearchInfo::perforations() const
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (int i = 0; i < kPerforationCount; ++i) {
        const auto [top, bottom] = perforation(i);
        // The list ends at the first zero top, so later slots are ignored even if they are filled.
        // Tops 100, 250, 0 give two pairs.
        if (top == 0)
            break;
        out.emplace_back(top, bottom);
    }
    return out;
}

std::vector<std::uint32_t> ResearchInfo::startingCollars() const
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < kStartingCollarCount; ++i) {
        const std::uint32_t d = startingCollar(i);
        // Like perforations: stops at the first zero depth.
        if (d == 0)
            break;
        out.push_back(d);
    }
    return out;
}

void ResearchInfo::stampHeader()
{
    const QByteArray h = fileHeader();
    // Only the header's bytes are overwritten; the rest of the record is kept.
    m_raw.replace(0, h.size(), h);
}

bool ResearchInfo::hasHeader() const { return hasFileHeader(m_raw); }

ResearchInfo ResearchInfo::fromLegacy(const QByteArray &legacy)
{
    ResearchInfo u;
    ByteReader r(legacy);
    ByteWriter w(&u.m_raw);
    // The new header comes first, so legacy bytes 0..127 land right after it.
    writeFileHeader(w);
    w.bytes(r.bytes(128)); // 0..127 -> 32..159
    // Texts: each into the Unicode field of the same meaning.
    struct Text {
        int from, size, to, units;
    };
    static constexpr Text texts[] = {
        {8192, 36, 8192, 36},  // field
        {8228, 16, 8264, 16},  // well
        {8244, 16, 8296, 16},  // pad
        {8260, 30, 8328, 32},  // well type
        {8290, 64, 8392, 64},  // research type
        {8354, 64, 8520, 64},  // reserved text
        {8418, 36, 8648, 36},  // customer
        {8454, 36, 8720, 36},  // operative
        {8512, 16, 8812, 16},  // reserved text
    };
    for (const Text &t : texts) {
        r.seek(t.from);
        const QString s = r.cp1251(t.size);
        w.seek(t.to);
        // Each cp1251 field is read at its legacy offset and written as UTF-16 into `units` code
        // units at its new offset. The well-type field widens from 30 to 32.
        w.utf16(s, t.units);
    }
    r.seek(8492);
    w.seek(8792);
    w.bytes(r.bytes(20)); // loop length .. quantity of water
    r.seek(8528);
    w.seek(8844);
    w.bytes(r.bytes(16)); // start time
    // The reader is now at legacy offset 8544 and the writer at 8860, so this block follows the
    // start time in both layouts.
    w.bytes(r.bytes(172)); // time-zone block at 8860
    return u;
}

QJsonObject ResearchInfo::toJson() const
{
    QJsonObject o = layoutToJson(m_raw, kResearchInfoLayout);
    o.remove(QStringLiteral("reserved160"));
    o.remove(QStringLiteral("reserved9032"));
    // The header is read as the first 15 UTF-16 units of the record.
    o.insert(QStringLiteral("header"), QString::fromUtf16(reinterpret_cast<const char16_t *>(m_raw.constData()), 15));
    QJsonArray perf;
    for (const auto &[top, bottom] : perforations())
        perf.append(QJsonArray{qint64(top), qint64(bottom)});
    o.insert(QStringLiteral("perforations"), perf);
    QJsonArray collars;
    for (std::uint32_t c : startingCollars())
        collars.append(qint64(c));
    o.insert(QStringLiteral("startingCollars"), collars);
    o.insert(QStringLiteral("startTime"), startTime().toJson(researchName));
    auto nonZero = [this](int off, int n) {
        for (int i = off; i < off + n; ++i)
            if (m_raw[i] != 0)
                return true;
        return false;
    };
    // Covers bytes 160..8191 and 9032..16379, which are the two reserved ranges dropped from the
    // layout dump above.
    o.insert(QStringLiteral("reservedNonZero"), nonZero(160, 8032) || nonZero(9032, 7348));
    return o;
}

// ---- SInfoLog -------------------------------------------------------------------

QString runRecordName(std::int64_t seconds)
{
    // Negative input counts as 0. Hours do not wrap at 24: 3725 gives "01.02.05" and 90000 gives
    // "25.00.00".
    if (seconds < 0)
        seconds = 0;
    const std::int64_t h = seconds / 3600;
    const std::int64_t m = seconds / 60 - h * 60;
    const std::int64_t s = seconds - (seconds / 60) * 60;
    return QString::asprintf("%02lld.%02lld.%02lld", static_cast<long long>(h), static_cast<long long>(m), static_cast<long long>(s));
}

RunType SInfoLog::type() const
{
    // 1 is down, 2 or 3 is up, and anything else is a point run.
    switch (bits(kFlags, 0, kRunTypeHigh)) {
    case 1: return RunType::Down;
    case 2:
    case 3: return RunType::Up; // bit 1 alone also means upwards
    default: return RunType::Point;
    }
}

QByteArray SInfoLog::fileBytes() const
{
    // Works on a copy, so the in-memory record keeps its frame offset, buffer slot and flags. Only
    // the bytes that are returned have them cleared.
    SInfoLog copy = *this;
    copy.setWord(kFirstFrameOffset, 0);
    copy.setWord(kFrameBufferSlot, 0);
    copy.setFlags(flags() & ~(kSecondStageOwed | kMonitorOnly | kMappedFrames));
    return copy.m_raw;
}

QJsonObject SInfoLog::toJson() const
{
    QJsonObject o = layoutToJson(m_raw, kSInfoLogLayout);
    o.insert(QStringLiteral("startTime"), startTime().toJson(researchName));
    const std::uint32_t f = flags();
    QJsonObject flagsObj;
    flagsObj.insert(QStringLiteral("value"), QStringLiteral("0x%1").arg(f, 8, 16, QLatin1Char('0')));
    flagsObj.insert(QStringLiteral("runType"), runType());
    flagsObj.insert(QStringLiteral("stepMode"), bool(f & kStepMode));
    flagsObj.insert(QStringLiteral("markedForExport"), bool(f & kMarkedForExport));
    flagsObj.insert(QStringLiteral("monitorOnly"), bool(f & kMonitorOnly));
    flagsObj.insert(QStringLiteral("recorded"), bool(f & kRecorded));
    o.insert(QStringLiteral("flags"), flagsObj);
    o.insert(QStringLiteral("name"), name());
    return o;
}

// ---- assembly -------------------------------------------------------------------

void AssemblyInfo::setTool(const tools::SDesTooW &t)
{
    // The tool's slots are cleared on a copy, and its bytes go right after the 4-byte tool index.
    tools::SDesTooW copy = t;
    copy.clearSlots();
    m_raw.replace(4, 140, copy.raw());
}

AssemblyInfo AssemblyInfo::fromLegacy(ByteReader &r)
{
    AssemblyInfo a;
    const std::int32_t index = r.i32();
    const tools::SDesTooW tool = tools::SDesTooW::fromLegacy(r, true);
    r.skip(4);
    // After the index and the legacy tool, 4 bytes are skipped, then come the module, channel and
    // reading counts in that order.
    const std::uint32_t m = r.u32(), c = r.u32(), n = r.u32();
    a.setToolIndex(index);
    a.setTool(tool);
    a.setCounts(m, c, n);
    return a;
}

SDesModSW SDesModSW::fromLegacy(ByteReader &r)
{
    SDesModSW e;
    const tools::SDesModW module = tools::SDesModW::fromLegacy(r); // bytes 0..41
    r.skip(8);
    const std::uint32_t index = r.u32();
    // The 6 cp1251 characters of the factory number become 6 UTF-16 units.
    const QString factory = r.cp1251(6);
    const std::uint32_t packed = r.u32();
    ByteWriter w(&e.m_raw);
    w.bytes(module.raw());
    w.u32(index);
    w.utf16(factory, 6);
    w.u32(packed & 0x03FF07FFu); // bits 0-9, 10, 16-25
    return e;
}

SDesChnSW SDesChnSW::fromLegacy(ByteReader &r)
{
    SDesChnSW e;
    const tools::SDesChnW channel = tools::SDesChnW::fromLegacy(r);
    r.skip(1);
    const float value = r.f32();
    ByteWriter w(&e.m_raw);
    w.bytes(channel.raw());
    w.f32(value);
    return e;
}

SDesParSW SDesParSW::fromLegacy(ByteReader &r)
{
    SDesParSW e;
    const tools::SDesParW reading = tools::SDesParW::fromLegacy(r); // bytes 0..9
    const QString name = r.cp1251(16);
    const double input = r.f64();
    const double graduated = r.f64();
    const QByteArray graduation = r.bytes(260);
    ByteWriter w(&e.m_raw);
    w.bytes(reading.raw());
    w.utf16(name, 16);
    w.f64(input);
    w.f64(graduated);
    w.bytes(graduation);
    return e;
}

namespace {

template <typename Entry>
bool readEntries(ByteReader &r, std::uint32_t count, std::vector<Entry> *out)
{
    // Each entry is read in turn; reading stops at the first failure, and the later entries keep
    // their default bytes.
    out->resize(count);
    for (Entry &e : *out)
        if (!e.read(r))
            return false;
    return true;
}

} // namespace

bool Assembly::read(ByteReader &r)
{
    if (!info.read(r))
        return false;
    // Computed in 64 bits from the stored counts. The check runs before readEntries resizes any
    // vector, so counts larger than the remaining bytes fail without allocating.
    const std::int64_t need = std::int64_t(info.moduleCount()) * SDesModSW::kSize
        + std::int64_t(info.channelCount()) * SDesChnSW::kSize + std::int64_t(info.readingCount()) * SDesParSW::kSize;
    if (!r.has(need)) {
        r.fail();
        return false;
    }
    return readEntries(r, info.moduleCount(), &modules) && readEntries(r, info.channelCount(), &channels)
        && readEntries(r, info.readingCount(), &readings);
}

bool Assembly::readLegacy(ByteReader &r)
{
    if (!r.has(kAssemblyInfoASize)) {
        r.fail();
        return false;
    }
    info = AssemblyInfo::fromLegacy(r);
    const std::uint32_t m = info.moduleCount(), c = info.channelCount(), n = info.readingCount();
    // Legacy entries have their own sizes, so the check uses the legacy ones.
    const std::int64_t need = std::int64_t(m) * kSDesModSASize + std::int64_t(c) * kSDesChnSASize
        + std::int64_t(n) * kSDesParSASize;
    if (!r.has(need)) {
        r.fail();
        return false;
    }
    modules.clear();
    channels.clear();
    readings.clear();
    for (std::uint32_t i = 0; i < m; ++i)
        modules.push_back(SDesModSW::fromLegacy(r));
    for (std::uint32_t i = 0; i < c; ++i)
        channels.push_back(SDesChnSW::fromLegacy(r));
    for (std::uint32_t i = 0; i < n; ++i)
        readings.push_back(SDesParSW::fromLegacy(r));
    return r.ok();
}

void Assembly::write(ByteWriter &w) const
{
    AssemblyInfo copy = info;
    // The counts written come from the vectors, not from info, so the header matches the entries
    // that follow.
    copy.setCounts(std::uint32_t(modules.size()), std::uint32_t(channels.size()), std::uint32_t(readings.size()));
    // Writing the tool again through setTool clears its slots in the written copy.
    copy.setTool(info.tool());
    copy.write(w);
    for (const SDesModSW &m : modules) {
        SDesModSW e = m;
        e.clearSlots();
        e.write(w);
    }
    for (const SDesChnSW &c : channels) {
        SDesChnSW e = c;
        if (e.multiSample())
            e.setWord(16, 0); // in memory a reference to the sample buffer
        e.write(w);
    }
    for (const SDesParSW &p : readings)
        p.write(w);
}

qsizetype Assembly::byteSize() const
{
    // Matches the current layout that write emits, never the legacy one.
    return AssemblyInfo::kSize + qsizetype(modules.size()) * SDesModSW::kSize
        + qsizetype(channels.size()) * SDesChnSW::kSize + qsizetype(readings.size()) * SDesParSW::kSize;
}

QJsonObject Assembly::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("toolIndex"), info.toolIndex());
    o.insert(QStringLiteral("tool"), tools::toolToJson(info.tool()));
    o.insert(QStringLiteral("moduleCount"), qint64(info.moduleCount()));
    o.insert(QStringLiteral("channelCount"), qint64(info.channelCount()));
    o.insert(QStringLiteral("readingCount"), qint64(info.readingCount()));
    QJsonArray mods;
    for (const SDesModSW &m : modules) {
        QJsonObject e = tools::moduleToJson(m.module());
        e.insert(QStringLiteral("moduleIndex"), qint64(m.moduleIndex()));
        e.insert(QStringLiteral("factoryNumber"), m.factoryNumber());
        e.insert(QStringLiteral("firstReading"), m.firstReading());
        e.insert(QStringLiteral("numeralMonitor"), m.numeralMonitor());
        e.insert(QStringLiteral("firstChannel"), m.firstChannel());
        mods.append(e);
    }
    o.insert(QStringLiteral("modules"), mods);
    QJsonArray chans;
    for (const SDesChnSW &c : channels) {
        QJsonObject e = tools::channelToJson(c.channel());
        e.insert(QStringLiteral("multiSample"), c.multiSample());
        // The float at offset 16 is the same word that write zeroes for multi-sample channels.
        e.insert(QStringLiteral("value"), double(getF32(c.raw(), 16)));
        chans.append(e);
    }
    o.insert(QStringLiteral("channels"), chans);
    QJsonArray pars;
    for (const SDesParSW &p : readings) {
        QJsonObject e = tools::readingToJson(p.reading());
        e.insert(QStringLiteral("name"), p.name());
        e.insert(QStringLiteral("graduation"), QString::fromLatin1(p.graduation().toHex()));
        pars.append(e);
    }
    o.insert(QStringLiteral("readings"), pars);
    return o;
}

} // namespace kvelt::research
