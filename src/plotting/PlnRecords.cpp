#include "plotting/PlnRecords.h"

#include "base/Bytes.h"
#include "db/RunFile.h"

#include <limits>

namespace kvelt::plotting {

namespace {

// The Plotting's own fields after the 172 bytes of the database descriptor.
constexpr FieldSpec kCurveTail[] = {
    {"research", 172, 40, FieldKind::Utf16},
    {"run", 212, 24, FieldKind::Utf16},
    {"runLabel", 236, 16, FieldKind::Utf16},
};


constexpr FieldSpec kPrimLayout[] = {
    {"type", 0, 4, FieldKind::U32},
    {"top", 4, 4, FieldKind::I32},
    {"bottom", 8, 4, FieldKind::I32},
    {"colour", 12, 4, FieldKind::U32},
    {"reserved16", 16, 40, FieldKind::Reserved},
    {"textLength", 56, 4, FieldKind::I32},
    {"textSlot", 60, 4, FieldKind::Hex},
};
static_assert(layoutCovers(kPrimLayout, SPrimPlnW::kSize));

} // namespace

db::SCrvW SCrvPlnW::descriptor() const
{
    return db::SCrvW(raw);
}

QString SCrvPlnW::mnemonic() const { return descriptor().mnemonic(); }
QString SCrvPlnW::name() const { return descriptor().name(); }
std::uint32_t SCrvPlnW::flags() const { return descriptor().flags(); }
std::int32_t SCrvPlnW::count() const { return descriptor().count(); }
std::int32_t SCrvPlnW::top() const { return descriptor().top(); }
std::int32_t SCrvPlnW::bottom() const { return descriptor().bottom(); }
std::int32_t SCrvPlnW::sourceOffset() const { return descriptor().offset(); }
std::int32_t SCrvPlnW::step() const
{
    const std::uint32_t s = descriptor().step();
    return s > std::uint32_t(std::numeric_limits<std::int32_t>::max()) ? 0 : std::int32_t(s);
}
std::int32_t SCrvPlnW::minValue() const { return descriptor().minValue(); }
std::int32_t SCrvPlnW::maxValue() const { return descriptor().maxValue(); }
QString SCrvPlnW::researchName() const { return getUtf16(raw, 172, 20); }
QString SCrvPlnW::runName() const { return getUtf16(raw, 212, 12); }
QString SCrvPlnW::runLabel() const { return getUtf16(raw, 236, 8); }
void SCrvPlnW::setFlags(std::uint32_t v)
{
    db::SCrvW d = descriptor();
    d.setFlags(v);
    setHead(d.head(), false);
}
void SCrvPlnW::setMnemonic(const QString &s)
{
    db::SCrvW d = descriptor();
    d.setMnemonic(s);
    setHead(d.head(), false);
}
void SCrvPlnW::setName(const QString &s)
{
    db::SCrvW d = descriptor();
    d.setName(s);
    setHead(d.head(), false);
}
void SCrvPlnW::setResearchName(const QString &s) { setUtf16(raw, 172, s, 20); }
void SCrvPlnW::setRunName(const QString &s) { setUtf16(raw, 212, s, 12); }
void SCrvPlnW::setRunLabel(const QString &s) { setUtf16(raw, 236, s, 8); }

void SCrvPlnW::setHead(const QByteArray &head168, bool keepFlags)
{
    const std::uint32_t own = flags();
    raw.replace(0, kHeadSize, head168.left(kHeadSize).leftJustified(kHeadSize, '\0'));
    if (keepFlags)
        setFlags(own);
}

bool SCrvPlnW::drawable() const
{
    return loaded && count() > 0 && std::int64_t(values.size()) >= count() && step() > 0;
}

SCrvPlnW SCrvPlnW::fromLegacy(const QByteArray &legacy)
{
    // The legacy descriptor: mnemonic char[4] at 0, name char[36] at 4,
    // flags at 40, then n, top, bottom, offset, step, minimum, maximum.
    ByteReader r(legacy);
    db::SCrvW d;
    d.setMnemonic(r.cp1251(4));
    d.setName(r.cp1251(36));
    d.setFlags(r.u32() & 0xC0000000u);
    d.setCount(r.i32());
    d.setTop(r.i32());
    d.setBottom(r.i32());
    d.setOffset(r.i32());
    d.setStep(r.u32());
    d.setMinValue(r.i32());
    d.setMaxValue(r.i32());
    SCrvPlnW c;
    c.setHead(d.head(), false);
    r.seek(132);
    c.setResearchName(r.cp1251(20));
    c.setRunName(r.cp1251(12));
    c.setRunLabel(r.cp1251(8));
    return c;
}

std::span<const FieldSpec> SCrvPlnW::layout()
{
    static const std::vector<FieldSpec> table = [] {
        std::vector<FieldSpec> t;
        for (const FieldSpec &f : db::SCrvW::layout())
            t.push_back(f);
        for (const FieldSpec &f : kCurveTail)
            t.push_back(f);
        return t;
    }();
    return table;
}

int SPrimPlnW::type() const { return int(getU32(raw, 0) & 0xFF); }
void SPrimPlnW::setType(int t) { setU32(raw, 0, withBits(getU32(raw, 0), 0, 7, std::uint32_t(t))); }
std::int32_t SPrimPlnW::top() const { return getI32(raw, 4); }
void SPrimPlnW::setTop(std::int32_t v) { setI32(raw, 4, v); }
std::int32_t SPrimPlnW::bottom() const { return getI32(raw, 8); }
void SPrimPlnW::setBottom(std::int32_t v) { setI32(raw, 8, v); }
std::uint32_t SPrimPlnW::colour() const { return getU32(raw, 12); }
void SPrimPlnW::setColour(std::uint32_t v) { setU32(raw, 12, v); }
std::int32_t SPrimPlnW::textLength() const { return getI32(raw, 56); }
std::span<const FieldSpec> SPrimPlnW::layout() { return kPrimLayout; }

} // namespace kvelt::plotting
