#include "plotting/PlnRecords.h"

#include "base/Bytes.h"

#include <limits>

namespace kvelt::plotting {

namespace {

constexpr FieldSpec kCurveLayout[] = {
    {"mnemonic", 0, 8, FieldKind::Utf16},
    {"name", 8, 72, FieldKind::Utf16},
    {"flags", 80, 4, FieldKind::U32},
    {"count", 84, 4, FieldKind::I32},
    {"top", 88, 4, FieldKind::I32},
    {"bottom", 92, 4, FieldKind::I32},
    {"sourceOffset", 96, 4, FieldKind::I32},
    {"step", 100, 4, FieldKind::U32},
    {"min", 104, 4, FieldKind::I32},
    {"max", 108, 4, FieldKind::I32},
    {"reserved112", 112, 56, FieldKind::Reserved},
    {"valuesSlot", 168, 4, FieldKind::Hex},
    {"research", 172, 40, FieldKind::Utf16},
    {"run", 212, 24, FieldKind::Utf16},
    {"runLabel", 236, 16, FieldKind::Utf16},
};
static_assert(layoutCovers(kCurveLayout, SCrvPlnW::kSize));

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

QString SCrvPlnW::mnemonic() const { return getUtf16(raw, 0, 4); }
QString SCrvPlnW::name() const { return getUtf16(raw, 8, 36); }
std::uint32_t SCrvPlnW::flags() const { return getU32(raw, 80); }
std::int32_t SCrvPlnW::count() const { return getI32(raw, 84); }
std::int32_t SCrvPlnW::top() const { return getI32(raw, 88); }
std::int32_t SCrvPlnW::bottom() const { return getI32(raw, 92); }
std::int32_t SCrvPlnW::sourceOffset() const { return getI32(raw, 96); }
std::int32_t SCrvPlnW::step() const
{
    const std::uint32_t s = getU32(raw, 100);
    return s > std::uint32_t(std::numeric_limits<std::int32_t>::max()) ? 0 : std::int32_t(s);
}
std::int32_t SCrvPlnW::minValue() const { return getI32(raw, 104); }
std::int32_t SCrvPlnW::maxValue() const { return getI32(raw, 108); }
QString SCrvPlnW::researchName() const { return getUtf16(raw, 172, 20); }
QString SCrvPlnW::runName() const { return getUtf16(raw, 212, 12); }
QString SCrvPlnW::runLabel() const { return getUtf16(raw, 236, 8); }
void SCrvPlnW::setFlags(std::uint32_t v) { setU32(raw, 80, v); }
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

QString SCrvPlnW::displayName() const
{
    const QString label = runLabel();
    return label.isEmpty() ? name() : label + QLatin1Char('\\') + name();
}

SCrvPlnW SCrvPlnW::fromLegacy(const QByteArray &legacy)
{
    SCrvPlnW c;
    ByteReader r(legacy);
    const QString mnemonic = r.cp1251(4);
    const QString name = r.cp1251(36);
    setUtf16(c.raw, 0, mnemonic, 4);
    setUtf16(c.raw, 8, name, 36);
    // flag bits 30 and 31 and the seven fields n .. maximum
    setU32(c.raw, 80, getU32(legacy, 40) & 0xC0000000u);
    for (int i = 0; i < 7; ++i)
        setU32(c.raw, 84 + 4 * i, getU32(legacy, 44 + 4 * i));
    r.seek(132);
    c.setResearchName(r.cp1251(20));
    c.setRunName(r.cp1251(12));
    c.setRunLabel(r.cp1251(8));
    return c;
}

std::span<const FieldSpec> SCrvPlnW::layout() { return kCurveLayout; }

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
