#include "research/ViewBlock.h"

#include "base/Bytes.h"

#include <algorithm>

namespace kvelt::research {

namespace {

constexpr FieldSpec kHeadLayout[] = {
    {"entries", 0, 4, FieldKind::U32},
    {"reserved4", 4, 4, FieldKind::Reserved},
    {"levels", 8, 4, FieldKind::U32},
    {"strips", 12, 4, FieldKind::U32},
    {"screenStrips", 16, 4, FieldKind::U32},
    {"depthPosition", 20, 4, FieldKind::U32},
    {"divisions", 24, 4, FieldKind::U32},
    {"reserved28", 28, 16, FieldKind::Reserved},
};
static_assert(layoutCovers(kHeadLayout, SBlnViewHeadW::kSize));

constexpr FieldSpec kEntryLayout[] = {
    {"name", 0, 72, FieldKind::Utf16},
    {"mnemonic", 72, 8, FieldKind::Utf16},
    {"left", 80, 4, FieldKind::I32},
    {"width", 84, 4, FieldKind::I32},
    {"vector", 88, 4, FieldKind::U32},
    {"kept92", 92, 4, FieldKind::Hex},
    {"level", 96, 4, FieldKind::U32},
    {"scale", 100, 4, FieldKind::I32},
    {"offset", 104, 4, FieldKind::I32},
    {"shift", 108, 4, FieldKind::I32},
    {"kept112", 112, 4, FieldKind::Hex},
    {"colour", 116, 4, FieldKind::U32},
};
static_assert(layoutCovers(kEntryLayout, SINF_CRVW::kSize));

int fieldBits(const QByteArray &raw, int off, int hi) { return int(bitsOf(getU32(raw, off), 0, hi)); }
void putBits(QByteArray &raw, int off, int hi, int v) { setU32(raw, off, withBits(getU32(raw, off), 0, hi, std::uint32_t(v))); }

} // namespace

// --- view header ------------------------------------------------------------

SBlnViewHeadW SBlnViewHeadW::makeDefault()
{
    SBlnViewHeadW h;
    h.setLevels(1);
    h.setStrips(2);
    h.setScreenStrips(1);
    h.setDepthPos(0);
    h.setDivisions(5);
    return h;
}

std::uint32_t SBlnViewHeadW::count() const { return getU32(raw, 0); }
void SBlnViewHeadW::setCount(std::uint32_t n) { setU32(raw, 0, n); }
int SBlnViewHeadW::levels() const { return fieldBits(raw, 8, 3); }
void SBlnViewHeadW::setLevels(int v) { putBits(raw, 8, 3, v); }
int SBlnViewHeadW::strips() const { return fieldBits(raw, 12, 5); }
void SBlnViewHeadW::setStrips(int v) { putBits(raw, 12, 5, v); }
int SBlnViewHeadW::screenStrips() const { return fieldBits(raw, 16, 5); }
void SBlnViewHeadW::setScreenStrips(int v) { putBits(raw, 16, 5, v); }
int SBlnViewHeadW::depthPos() const { return fieldBits(raw, 20, 5); }
void SBlnViewHeadW::setDepthPos(int v) { putBits(raw, 20, 5, v); }
int SBlnViewHeadW::divisions() const { return fieldBits(raw, 24, 3); }
void SBlnViewHeadW::setDivisions(int v) { putBits(raw, 24, 3, v); }
std::span<const FieldSpec> SBlnViewHeadW::layout() { return kHeadLayout; }

// --- curve view entry ---------------------------------------------------------

QString SINF_CRVW::name() const { return getUtf16(raw, 0, 36); }
void SINF_CRVW::setName(const QString &s) { setUtf16(raw, 0, s, 36); }
QString SINF_CRVW::mnemonic() const { return getUtf16(raw, 72, 4); }
void SINF_CRVW::setMnemonic(const QString &s) { setUtf16(raw, 72, s, 4); }
std::int32_t SINF_CRVW::left() const { return getI32(raw, 80); }
void SINF_CRVW::setLeft(std::int32_t v) { setI32(raw, 80, v); }
std::int32_t SINF_CRVW::width() const { return getI32(raw, 84); }
void SINF_CRVW::setWidth(std::int32_t v) { setI32(raw, 84, v); }
std::uint32_t SINF_CRVW::vectorWord() const { return getU32(raw, 88); }
void SINF_CRVW::setVectorWord(std::uint32_t v) { setU32(raw, 88, v); }
int SINF_CRVW::level() const { return fieldBits(raw, 96, 3); }
void SINF_CRVW::setLevel(int v) { putBits(raw, 96, 3, v); }
std::int32_t SINF_CRVW::scale() const { return getI32(raw, 100); }
void SINF_CRVW::setScale(std::int32_t v) { setI32(raw, 100, v); }
std::int32_t SINF_CRVW::offset() const { return getI32(raw, 104); }
void SINF_CRVW::setOffset(std::int32_t v) { setI32(raw, 104, v); }
std::int32_t SINF_CRVW::shift() const { return getI32(raw, 108); }
void SINF_CRVW::setShift(std::int32_t v) { setI32(raw, 108, v); }
std::uint32_t SINF_CRVW::colour() const { return getU32(raw, 116); }
void SINF_CRVW::setColour(std::uint32_t v) { setU32(raw, 116, v); }
std::span<const FieldSpec> SINF_CRVW::layout() { return kEntryLayout; }

SINF_CRVW SINF_CRVW::fromLegacy(const QByteArray &legacy)
{
    SINF_CRVW e;
    ByteReader r(legacy);
    e.setName(r.cp1251(36));
    e.setMnemonic(r.cp1251(4));
    e.setLeft(getI32(legacy, 40));
    e.setWidth(getI32(legacy, 44));
    e.setScale(getI32(legacy, 60));
    e.setOffset(getI32(legacy, 64));
    e.setColour(getU32(legacy, 76));
    e.setLevel(int(getU32(legacy, 56) & 0xF));
    return e;
}

// --- cell map -----------------------------------------------------------------

void StripCellMap::clear(int depthPos)
{
    for (auto &level : m_cells) {
        level.fill(kFree);
        if (depthPos >= 0 && depthPos < kMaxCells)
            level[size_t(depthPos)] = kDepth;
    }
}

int StripCellMap::at(int level, int cell) const
{
    if (level < 0 || level >= kMaxLevels || cell < 0 || cell >= kMaxCells)
        return kDepth; // outside the map counts as taken
    return m_cells[size_t(level)][size_t(cell)];
}

void StripCellMap::set(int level, int cell, int v)
{
    if (level >= 0 && level < kMaxLevels && cell >= 0 && cell < kMaxCells)
        m_cells[size_t(level)][size_t(cell)] = v;
}

bool StripCellMap::rangeFree(int level, int left, int width, int self) const
{
    if (level < 0 || level >= kMaxLevels || left < 0 || width < 1 || left + width > kMaxCells)
        return false;
    for (int c = left; c < left + width; ++c) {
        const int v = at(level, c);
        if (v != kFree && !(self > 0 && v == self))
            return false;
    }
    return true;
}

bool StripCellMap::freeOnAllLevels(int cell) const
{
    for (int l = 0; l < kMaxLevels; ++l)
        if (at(l, cell) != kFree)
            return false;
    return true;
}

// --- the view block ---------------------------------------------------------------

ViewBlockError BlankView::read(ByteReader &r, bool legacy)
{
    if (!r.has(SBlnViewHeadW::kSize))
        return ViewBlockError::Truncated;
    head.raw = r.bytes(SBlnViewHeadW::kSize);
    const std::int64_t n = head.count();
    if (n > kMaxViewEntries)
        return ViewBlockError::TooManyEntries;
    const int entrySize = legacy ? SINF_CRVW::kLegacySize : SINF_CRVW::kSize;
    if (!r.has(n * entrySize))
        return ViewBlockError::Truncated;
    entries.clear();
    entries.reserve(size_t(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const QByteArray raw = r.bytes(entrySize);
        SINF_CRVW e;
        if (legacy)
            e = SINF_CRVW::fromLegacy(raw);
        else
            e.raw = raw;
        const std::int64_t left = e.left(), width = e.width();
        const int level = int(getU32(e.raw, 96) & 0xF);
        if (left < 0 || left > kMaxCells - 1 || width < 1 || left + width > kMaxCells || level > kMaxLevels - 1)
            return ViewBlockError::BadEntry;
        entries.push_back(std::move(e));
    }
    if (!r.ok())
        return ViewBlockError::Truncated;
    // Programs write zero level and strip counts: they follow from the entries.
    if (head.levels() == 0 || head.strips() == 0)
        fitHeaderToEntries();
    return ViewBlockError::None;
}

void BlankView::write(ByteWriter &w) const
{
    SBlnViewHeadW h = head;
    h.setCount(std::uint32_t(entries.size()));
    w.bytes(h.raw);
    for (const SINF_CRVW &e : entries)
        w.bytes(e.raw);
}

void BlankView::fitHeaderToEntries()
{
    int levels = std::max(1, std::min(head.levels(), kMaxLevels));
    int strips = std::min(head.strips(), kMaxCells);
    const int dp = head.depthPos();
    for (const SINF_CRVW &e : entries) {
        levels = std::max(levels, std::min(e.level(), kMaxLevels - 1) + 1);
        strips = std::max<int>(strips, std::min<std::int64_t>(std::int64_t(e.left()) + e.width(), kMaxCells));
    }
    strips = std::max({strips, std::min(dp + 1, kMaxCells), 2});
    if (head.levels() != levels)
        head.setLevels(levels);
    if (head.strips() != strips)
        head.setStrips(strips);
    head.setCount(std::uint32_t(entries.size()));
}

StripCellMap BlankView::cellMap() const
{
    StripCellMap m;
    m.clear(depthPos());
    for (size_t i = 0; i < entries.size(); ++i) {
        const SINF_CRVW &e = entries[i];
        for (std::int64_t c = e.left(); c < std::int64_t(e.left()) + e.width() && c < kMaxCells; ++c)
            if (c >= 0 && m.at(e.level(), int(c)) == StripCellMap::kFree)
                m.set(e.level(), int(c), int(i) + 1);
    }
    return m;
}

bool BlankView::placeEntry(const QString &mnemonic, int preferred, bool superposition, int *lastFreeLevel, SINF_CRVW *e) const
{
    const StripCellMap map = cellMap();
    if (superposition) {
        std::vector<int> order;
        if (preferred >= 0 && size_t(preferred) < entries.size())
            order.push_back(preferred);
        for (int i = 0; i < int(entries.size()); ++i)
            order.push_back(i);
        for (int i : order) {
            const SINF_CRVW &o = entries[size_t(i)];
            if (o.mnemonic() != mnemonic || o.level() >= kMaxLevels - 1)
                continue;
            bool free = true;
            for (std::int64_t c = o.left(); c < std::int64_t(o.left()) + o.width(); ++c)
                if (map.at(o.level() + 1, int(c)) > 0)
                    free = false;
            if (!free)
                continue;
            e->setLeft(o.left());
            e->setWidth(o.width());
            e->setScale(o.scale());
            e->setOffset(o.offset());
            e->setLevel(o.level() + 1);
            return true;
        }
    }
    // Free-cell scan from the level of the last free cell, restarting once
    // from level 0.
    const int from = std::clamp(lastFreeLevel ? *lastFreeLevel : 0, 0, kMaxLevels - 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int level = pass == 0 ? from : 0; level < kMaxLevels; ++level) {
            for (int cell = 0; cell < kMaxCells; ++cell) {
                if (map.at(level, cell) != StripCellMap::kFree)
                    continue;
                e->setLeft(cell);
                e->setWidth(1);
                e->setLevel(level);
                if (lastFreeLevel)
                    *lastFreeLevel = level;
                return true;
            }
        }
    }
    return false;
}

void BlankView::makeRoomFor(const SINF_CRVW &e)
{
    if (head.levels() < e.level() + 1)
        head.setLevels(std::min(e.level() + 1, kMaxLevels));
    const int needStrips = int(std::clamp<std::int64_t>(std::max<std::int64_t>(std::int64_t(e.left()) + e.width(), depthPos() + 1), 2, kMaxCells));
    if (head.strips() < needStrips)
        head.setStrips(needStrips);
}

int BlankView::levels() const { return std::clamp(head.levels(), 1, kMaxLevels); }
int BlankView::strips() const { return std::clamp(head.strips(), 2, kMaxCells); }
int BlankView::depthPos() const { return std::clamp(head.depthPos(), 0, strips() - 1); }
int BlankView::divisions() const { return std::max(1, head.divisions()); }

} // namespace kvelt::research
