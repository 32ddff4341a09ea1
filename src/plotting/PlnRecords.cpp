/*
 * Gives the 252-byte Plotting curve record its accessors by treating its leading bytes as a
 * database curve descriptor. Every getter builds a descriptor from the raw bytes and asks it.
 * Every descriptor setter edits such a copy and writes its 168-byte head back. The three folder
 * names are UTF-16 fields after the descriptor, and a legacy record is converted field by field.
 */
#include "plotting/PlnRecords.h"

#include "base/Bytes.h"
#include "db/RunFile.h"

#include <limits>

namespace kvelt::plotting {

namespace {

// The Plotting's own fields after the 172 bytes of the database descriptor.
constexpr FieldSpec kCurveTail[] = {
    {"research", SCrvPlnW::kResearch, 2 * SCrvPlnW::kResearchUnits, FieldKind::Utf16},
    {"run", SCrvPlnW::kRun, 2 * SCrvPlnW::kRunUnits, FieldKind::Utf16},
    {"runLabel", SCrvPlnW::kRunLabel, 2 * SCrvPlnW::kRunLabelUnits, FieldKind::Utf16},
};
// The tail must start where the database descriptor ends and end at the record's last byte, so the
// table joined in layout() spans all 252 bytes.
static_assert(SCrvPlnW::kResearch == db::SCrvW::kSize && SCrvPlnW::kRunLabel + 2 * SCrvPlnW::kRunLabelUnits == SCrvPlnW::kSize);


using P = SPrimPlnW;
constexpr FieldSpec kPrimLayout[] = {
    {"type", P::kType, 4, FieldKind::U32},
    {"top", P::kTop, 4, FieldKind::I32},
    {"bottom", P::kBottom, 4, FieldKind::I32},
    {"colour", P::kColour, 4, FieldKind::U32},
    {"reserved16", P::kReserved, P::kTextLength - P::kReserved, FieldKind::Reserved},
    {"textLength", P::kTextLength, 4, FieldKind::I32},
    {"textSlot", P::kTextSlot, 4, FieldKind::Hex},
};
static_assert(layoutCovers(kPrimLayout, SPrimPlnW::kSize));

} // namespace

// Nothing is cached: each call builds the descriptor anew from m_raw, so a read always sees the
// latest bytes.
db::SCrvW SCrvPlnW::descriptor() const
{
    return db::SCrvW(m_raw);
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
    // A stored step of 0x80000000 or more reads as 0, which drawable() then rejects.
    return s > std::uint32_t(std::numeric_limits<std::int32_t>::max()) ? 0 : std::int32_t(s);
}
std::int32_t SCrvPlnW::minValue() const { return descriptor().minValue(); }
std::int32_t SCrvPlnW::maxValue() const { return descriptor().maxValue(); }
QString SCrvPlnW::researchName() const { return text(kResearch, kResearchUnits); }
QString SCrvPlnW::runName() const { return text(kRun, kRunUnits); }
QString SCrvPlnW::runLabel() const { return text(kRunLabel, kRunLabelUnits); }
void SCrvPlnW::setFlags(std::uint32_t v)
{
    db::SCrvW d = descriptor();
    d.setFlags(v);
    // keepFlags is false here: with true, setHead would restore the flags read before the write
    // and undo this change.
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
void SCrvPlnW::setResearchName(const QString &s) { setText(kResearch, kResearchUnits, s); }
void SCrvPlnW::setRunName(const QString &s) { setText(kRun, kRunUnits, s); }
void SCrvPlnW::setRunLabel(const QString &s) { setText(kRunLabel, kRunLabelUnits, s); }

void SCrvPlnW::setHead(const QByteArray &head168, bool keepFlags)
{
    // The flags are read before the head is overwritten so they can be put back. The new head is
    // cut or zero-padded to exactly 168 bytes, so a 100-byte head gets 68 zero bytes; the value
    // slot and the names are untouched.
    const std::uint32_t own = flags();
    m_raw.replace(0, kHeadSize, head168.left(kHeadSize).leftJustified(kHeadSize, '\0'));
    if (keepFlags)
        setFlags(own);
}

bool SCrvPlnW::drawable() const
{
    return loaded && count() > 0 && std::int64_t(values.size()) >= count() && step() > 0;
}

SCrvPlnW SCrvPlnW::fromLegacy(const QByteArray &legacy)
{
    // The legacy database descriptor, then char[20], char[12] and char[8]
    // with the three names.
    SCrvPlnW c;
    c.setHead(db::SCrvW::fromLegacy(legacy.left(db::kLegacyCurveSize)).head(), false);
    ByteReader r(legacy, kLegacyNames);
    c.setResearchName(r.cp1251(kResearchUnits));
    c.setRunName(r.cp1251(kRunUnits));
    c.setRunLabel(r.cp1251(kRunLabelUnits));
    return c;
}

std::span<const FieldSpec> SCrvPlnW::layout()
{
    // Built once, on first use, from the database layout followed by the tail; the returned span
    // points into this static vector.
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

std::span<const FieldSpec> SPrimPlnW::layout() { return kPrimLayout; }

} // namespace kvelt::plotting
