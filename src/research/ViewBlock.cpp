/*
 * Reads, writes and lays out the Blank view block. Field tables describe the bytes of the view
 * header and the curve view entry for layout(). Legacy 80-byte entries are converted field by
 * field into 120-byte ones. BlankView::read checks every entry before storing it and fills zero
 * header counts from the entries. StripCellMap is an occupancy grid that cellMap() builds from the
 * entries in order; placeEntry consults it to choose a spot for a new curve, and makeRoomFor then
 * raises the header counts to hold it.
 */
#include "research/ViewBlock.h"

#include "base/Bytes.h"

#include <algorithm>

namespace kvelt::research {

namespace {

using H = SBlnViewHeadW;
constexpr FieldSpec kHeadLayout[] = {
    {"entries", H::kCount, 4, FieldKind::U32},
    {"reserved4", H::kReserved4, 4, FieldKind::Reserved},
    {"levels", H::kLevels, 4, FieldKind::U32},
    {"strips", H::kStrips, 4, FieldKind::U32},
    {"screenStrips", H::kScreenStrips, 4, FieldKind::U32},
    {"depthPosition", H::kDepthPos, 4, FieldKind::U32},
    {"divisions", H::kDivisions, 4, FieldKind::U32},
    {"reserved28", H::kReserved28, H::kSize - H::kReserved28, FieldKind::Reserved},
};
static_assert(layoutCovers(kHeadLayout, SBlnViewHeadW::kSize));

using E = SINF_CRVW;
constexpr FieldSpec kEntryLayout[] = {
    {"name", E::kName, 2 * E::kNameUnits, FieldKind::Utf16},
    {"mnemonic", E::kMnemonic, 2 * E::kMnemonicUnits, FieldKind::Utf16},
    {"left", E::kLeft, 4, FieldKind::I32},
    {"width", E::kWidth, 4, FieldKind::I32},
    {"vector", E::kVector, 4, FieldKind::U32},
    {"kept92", E::kKept92, 4, FieldKind::Hex},
    {"level", E::kLevel, 4, FieldKind::U32},
    {"scale", E::kScale, 4, FieldKind::I32},
    {"offset", E::kOffset, 4, FieldKind::I32},
    {"shift", E::kShift, 4, FieldKind::I32},
    {"kept112", E::kKept112, 4, FieldKind::Hex},
    {"colour", E::kColour, 4, FieldKind::U32},
};
static_assert(layoutCovers(kEntryLayout, SINF_CRVW::kSize));

} // namespace

// --- view header ------------------------------------------------------------

SBlnViewHeadW SBlnViewHeadW::makeDefault()
{
    // Default view: one level, two strips with one shown on the screen, the depth column at strip
    // 0 and five grid divisions.
    SBlnViewHeadW h;
    h.setLevels(1);
    h.setStrips(2);
    h.setScreenStrips(1);
    h.setDepthPos(0);
    h.setDivisions(5);
    return h;
}

std::span<const FieldSpec> SBlnViewHeadW::layout() { return kHeadLayout; }

// --- curve view entry ---------------------------------------------------------

std::span<const FieldSpec> SINF_CRVW::layout() { return kEntryLayout; }

SINF_CRVW SINF_CRVW::fromLegacy(const QByteArray &legacy)
{
    SINF_CRVW e;
    ByteReader r(legacy);
    // Name and mnemonic are read in sequence from offset 0 (36 then 4 bytes); the other fields are
    // taken at their absolute legacy offsets.
    e.setName(r.cp1251(SINF_CRVA::kNameSize));
    e.setMnemonic(r.cp1251(SINF_CRVA::kMnemonicSize));
    e.setLeft(getI32(legacy, SINF_CRVA::kLeft));
    e.setWidth(getI32(legacy, SINF_CRVA::kWidth));
    e.setScale(getI32(legacy, SINF_CRVA::kScale));
    e.setOffset(getI32(legacy, SINF_CRVA::kOffset));
    e.setColour(getU32(legacy, SINF_CRVA::kColour));
    // Only bits 0-3 of the legacy level word survive; the other bits of that word are dropped.
    e.setLevel(int(bitsOf(getU32(legacy, SINF_CRVA::kLevel), 0, SINF_CRVW::kLevelHigh)));
    return e;
}

// --- cell map -----------------------------------------------------------------

void StripCellMap::clear(int depthPos)
{
    // The depth column takes the same cell on every level; a depthPos outside 0..50 leaves no
    // depth cell at all.
    for (auto &level : m_cells) {
        level.fill(kFree);
        if (depthPos >= 0 && depthPos < kMaxCells)
            level[size_t(depthPos)] = kDepth;
    }
}

int StripCellMap::at(int level, int cell) const
{
    // Callers therefore treat any cell off the grid as occupied.
    if (level < 0 || level >= kMaxLevels || cell < 0 || cell >= kMaxCells)
        return kDepth; // outside the map counts as taken
    return m_cells[size_t(level)][size_t(cell)];
}

void StripCellMap::set(int level, int cell, int v)
{
    // Writes outside the grid are ignored.
    if (level >= 0 && level < kMaxLevels && cell >= 0 && cell < kMaxCells)
        m_cells[size_t(level)][size_t(cell)] = v;
}

bool StripCellMap::rangeFree(int level, int left, int width, int self) const
{
    if (level < 0 || level >= kMaxLevels || left < 0 || width < 1 || left + width > kMaxCells)
        return false;
    for (int c = left; c < left + width; ++c) {
        const int v = at(level, c);
        // With self > 0 a range overlapping the curve's own cells still counts as free; for
        // example, the entry at index 2 passes self 3.
        if (v != kFree && !(self > 0 && v == self))
            return false;
    }
    return true;
}

bool StripCellMap::freeOnAllLevels(int cell) const
{
    // All 8 levels are checked, whatever level count the header holds.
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
    head.read(r);
    const std::int64_t n = head.count();
    // Checked before the size multiplication: at most 400 × 120 = 48000 bytes are asked of the
    // reader.
    if (n > kMaxViewEntries)
        return ViewBlockError::TooManyEntries;
    const int entrySize = legacy ? SINF_CRVW::kLegacySize : SINF_CRVW::kSize;
    if (!r.has(n * entrySize))
        return ViewBlockError::Truncated;
    entries.clear();
    entries.reserve(size_t(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const QByteArray raw = r.bytes(entrySize);
        SINF_CRVW e = legacy ? SINF_CRVW::fromLegacy(raw) : SINF_CRVW(raw);
        const std::int64_t left = e.left(), width = e.width();
        const int level = e.level();
        // The level field holds 4 bits (0..15), so levels 8..15 are refused here; left is widened
        // to 64 bits so left + width cannot overflow.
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
    // The written count always matches the entries, whatever count the stored header holds.
    h.setCount(std::uint32_t(entries.size()));
    h.write(w);
    for (const SINF_CRVW &e : entries)
        e.write(w);
}

void BlankView::fitHeaderToEntries()
{
    // Starting values are the header's, clamped: levels of 9..15 drop to 8 and strips above 51
    // drop to 51.
    int levels = std::max(1, std::min(head.levels(), kMaxLevels));
    int strips = std::min(head.strips(), kMaxCells);
    const int dp = head.depthPos();
    for (const SINF_CRVW &e : entries) {
        levels = std::max(levels, std::min(e.level(), kMaxLevels - 1) + 1);
        strips = std::max<int>(strips, std::min<std::int64_t>(std::int64_t(e.left()) + e.width(), kMaxCells));
    }
    // Example: one entry on level 2 at left 3, width 4, depth column 0, header levels 1 and strips
    // 0: levels become 3 and strips max(7, 1, 2) = 7.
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
    // Entries claim cells in index order: an earlier entry keeps an overlapped cell, and an entry
    // on a level outside 0..7 claims nothing, since at() reports such cells as taken.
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
        // The preferred entry is tried first and then again in the full pass; a second try of the
        // same entry gives the same outcome.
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
            // Superposition leaves *lastFreeLevel unchanged.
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
        // Example: with *lastFreeLevel 3 and levels 3-7 full, the first pass fails and the second
        // finds a cell on level 0..2. All 51 cells of each level are scanned, whatever the
        // header's strip count.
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
    // Example: left 10, width 3, depth column 0: max(13, 1) = 13 strips. The result is clamped to
    // 2..51; both counts are only ever raised here.
    const int needStrips = int(std::clamp<std::int64_t>(std::max<std::int64_t>(std::int64_t(e.left()) + e.width(), depthPos() + 1), 2, kMaxCells));
    if (head.strips() < needStrips)
        head.setStrips(needStrips);
}

int BlankView::levels() const { return std::clamp(head.levels(), 1, kMaxLevels); }
int BlankView::strips() const { return std::clamp(head.strips(), 2, kMaxCells); }
// Clamped against the clamped strip count, so the position always lies inside the strips reported.
int BlankView::depthPos() const { return std::clamp(head.depthPos(), 0, strips() - 1); }
int BlankView::divisions() const { return std::max(1, head.divisions()); }

} // namespace kvelt::research
