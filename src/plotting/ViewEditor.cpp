/*
 * Edits the Blank view block of an open document: the free functions search the strip-and-level
 * cell map for room and convert hand-typed scale, offset and shift, and ViewEditor applies the
 * results to the view's entries. View entries and the document's curve records are kept index by
 * index in step, so exchange, rename and addEntry touch both. A successful edit sets the document
 * modified and emits its changed signal; an edit that would change nothing returns false without
 * doing so. Blank mode may add, rename and remove entries; Curves mode may set shifts and takes a
 * curve's values for automatic scales.
 */
#include "plotting/ViewEditor.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace kvelt::plotting {

namespace {

// Scales and offsets are stored in these units, so a scale of 5 is kept as 50000.
constexpr std::int32_t kUnit = 10000; // value units per physical unit

bool validIndex(const BlankView &v, int index) { return index >= 0 && size_t(index) < v.entries.size(); }

} // namespace

int maxEntryWidth(const SINF_CRVW &e)
{
    // A vector entry is limited to its component count within 1..kMaxCells; any other entry to
    // kMaxEntryWidth.
    return e.isVector() ? std::clamp(e.vectorComponents(), 1, kMaxCells) : kMaxEntryWidth;
}

int findEntryStrip(const BlankView &v, int index, int wanted)
{
    if (!validIndex(v, index))
        return -1;
    const SINF_CRVW &e = v.entries[size_t(index)];
    const int left = e.left(), width = std::max(1, e.width());
    if (wanted == left)
        return -1;
    const StripCellMap map = v.cellMap();
    // The entry is passed to rangeFree as its 1-based number, index + 1.
    const int self = index + 1;
    // Moving right searches upward from the wanted cell while the entry still fits before
    // kMaxCells; moving left starts no further right than kMaxCells - width and searches down.
    // E.g. left 3, width 2, wanted 6: cells 6, 7, ... are tried until a range of two is free.
    if (wanted > left) {
        for (int l = wanted; l + width <= kMaxCells; ++l)
            if (map.rangeFree(e.level(), l, width, self))
                return l;
    } else {
        for (int l = std::min(wanted, kMaxCells - width); l >= 0; --l)
            if (map.rangeFree(e.level(), l, width, self))
                return l;
    }
    return -1;
}

int findEntryLevel(const BlankView &v, int index, int wanted)
{
    if (!validIndex(v, index))
        return -1;
    const SINF_CRVW &e = v.entries[size_t(index)];
    const int level = e.level();
    if (wanted == level)
        return -1;
    const StripCellMap map = v.cellMap();
    const int self = index + 1;
    const int step = wanted > level ? 1 : -1;
    // The search starts at the wanted level clamped into range and continues in the direction of
    // the move, so a taken level is skipped rather than refused.
    for (int l = std::clamp(wanted, 0, kMaxLevels - 1); l >= 0 && l < kMaxLevels; l += step)
        if (map.rangeFree(l, e.left(), e.width(), self))
            return l;
    return -1;
}

int findDepthColumnStrip(const BlankView &v, int wanted)
{
    const int current = v.depthPos();
    if (wanted == current)
        return -1;
    const StripCellMap map = v.cellMap();
    const int step = wanted > current ? 1 : -1;
    for (int c = std::clamp(wanted, 0, kMaxCells - 1); c >= 0 && c < kMaxCells; c += step)
        if (map.freeOnAllLevels(c))
            return c;
    return -1;
}

bool widthAllowed(const BlankView &v, int index, int width)
{
    if (!validIndex(v, index) || width < 1)
        return false;
    const SINF_CRVW &e = v.entries[size_t(index)];
    // Narrowing is always allowed; only growth must stay within kMaxCells, the entry's maximum
    // width and free cells.
    if (width <= e.width())
        return true;
    if (std::int64_t(e.left()) + width > kMaxCells || width > maxEntryWidth(e))
        return false;
    return v.cellMap().rangeFree(e.level(), e.left(), width, index + 1);
}

bool dragAllowed(const BlankView &v, int index, int level, int left)
{
    if (!validIndex(v, index))
        return false;
    const SINF_CRVW &e = v.entries[size_t(index)];
    // Dropping an entry where it already is counts as no move.
    if (level == e.level() && left == e.left())
        return false;
    return v.cellMap().rangeFree(level, left, e.width(), index + 1);
}

void refreshHeaderCounts(BlankView &v)
{
    // The header's own position (the view clamps it into the old count).
    const int dp = std::clamp(v.head.depthPos(), 0, kMaxCells - 1);
    // At least two strips, and enough to hold the depth column; e.g. the depth column at 3 and one
    // entry at level 2 covering cells 4..6 give 7 strips and 3 levels.
    int strips = std::max(dp + 1, 2);
    int levels = 1;
    for (const SINF_CRVW &e : v.entries) {
        strips = std::max<int>(strips, int(std::min<std::int64_t>(std::int64_t(e.left()) + e.width(), kMaxCells)));
        levels = std::max(levels, std::min(e.level(), kMaxLevels - 1) + 1);
    }
    v.head.setStrips(std::min(strips, kMaxCells));
    v.head.setLevels(levels);
    v.head.setCount(std::uint32_t(v.entries.size()));
}

ScaleOffset scaleOffsetByHand(double scale, double offset, bool hasValues, std::int32_t minValue, std::int32_t maxValue)
{
    // A scale below 0.5 in size, NaN included, means automatic: it comes from the value range when
    // there is one, otherwise both stay 0.
    if (!(std::abs(scale) >= 0.5) || std::isnan(scale)) {
        if (hasValues)
            return automaticScale(minValue, maxValue);
        return {0, 0};
    }
    const std::int32_t s = std::clamp(roundSaturate<std::int32_t>(scale), 1, 10000);
    const double sign = offset < 0 ? -1.0 : 1.0;
    const double magnitude = std::isnan(offset) ? 0.0 : std::abs(offset);
    std::int32_t o;
    // With scale 1 the offset is kept in tenths up to 0.5, e.g. 0.34 becomes 3 x 1000 = 3000;
    // larger scales keep whole units up to half the scale, e.g. scale 5 with offset -3.7 gives -2
    // x 10000.
    if (s == 1)
        o = roundSaturate<std::int32_t>(std::min(magnitude, 0.5) * 10.0) * (kUnit / 10);
    else
        o = roundSaturate<std::int32_t>(std::min(magnitude, double(s / 2))) * kUnit;
    return {s * kUnit, std::int32_t(sign * o)};
}

std::int32_t shiftByHand(double metres, std::int32_t stepCm)
{
    const std::int64_t step = std::max<std::int32_t>(1, stepCm);
    const double cm = metres * 100.0;
    // The shift is rounded to whole steps of the curve: 1.23 m with a step of 5 gives 123 / 5 =
    // 24.6, rounded to 25 steps, stored as 125.
    const std::int64_t steps = roundSaturate<std::int64_t>(cm / double(step));
    return clampCast<std::int32_t>(steps * step);
}

// --- ViewEditor -------------------------------------------------------------------

ViewEditor::ViewEditor(CQ7PlnDoc *doc, Mode mode, AddCurveSettings settings, QObject *parent)
    : QObject(parent), m_doc(doc), m_mode(mode), m_settings(std::move(settings))
{
    if (doc)
        connect(doc, &QObject::destroyed, this, &ViewEditor::documentClosed);
}

int ViewEditor::entryCount() const { return m_doc ? int(m_doc->view().entries.size()) : 0; }

const SINF_CRVW *ViewEditor::entry(int index) const
{
    return m_doc && validIndex(m_doc->view(), index) ? &m_doc->view().entries[size_t(index)] : nullptr;
}

StripCellMap ViewEditor::cellMap() const { return m_doc ? m_doc->view().cellMap() : StripCellMap(); }

bool ViewEditor::usable(int index) const { return m_doc && validIndex(m_doc->view(), index); }

void ViewEditor::changed()
{
    // Needs a document; each caller checks m_doc or usable first.
    m_doc->setModified(true);
    Q_EMIT m_doc->changed();
}

bool ViewEditor::moveToStrip(int index, int wantedLeft)
{
    if (!usable(index))
        return false;
    const int left = findEntryStrip(m_doc->view(), index, wantedLeft);
    if (left < 0)
        return false;
    SINF_CRVW &e = m_doc->view().entries[size_t(index)];
    e.setLeft(left);
    m_doc->view().makeRoomFor(e);
    changed();
    return true;
}

bool ViewEditor::moveToLevel(int index, int wantedLevel)
{
    if (!usable(index))
        return false;
    const int level = findEntryLevel(m_doc->view(), index, wantedLevel);
    if (level < 0)
        return false;
    SINF_CRVW &e = m_doc->view().entries[size_t(index)];
    e.setLevel(level);
    // The colour follows the new level, taken from the settings' colour for that level.
    e.setColour(m_settings.levelColours[size_t(level)]);
    m_doc->view().makeRoomFor(e);
    changed();
    return true;
}

bool ViewEditor::setWidth(int index, int width)
{
    if (!usable(index) || !widthAllowed(m_doc->view(), index, width))
        return false;
    SINF_CRVW &e = m_doc->view().entries[size_t(index)];
    // A width equal to the current one passes widthAllowed but changes nothing, so it returns
    // false here.
    if (e.width() == width)
        return false;
    e.setWidth(width);
    m_doc->view().makeRoomFor(e);
    changed();
    return true;
}

bool ViewEditor::moveDepthColumn(int wantedCell)
{
    if (!m_doc)
        return false;
    const int cell = findDepthColumnStrip(m_doc->view(), wantedCell);
    if (cell < 0)
        return false;
    SBlnViewHeadW &h = m_doc->view().head;
    h.setDepthPos(cell);
    // The header's strip count grows to take in a column moved beyond it.
    if (h.strips() < cell + 1)
        h.setStrips(cell + 1);
    changed();
    return true;
}

bool ViewEditor::drag(int index, int level, int left)
{
    if (!usable(index) || !dragAllowed(m_doc->view(), index, level, left))
        return false;
    SINF_CRVW &e = m_doc->view().entries[size_t(index)];
    // The level colour is applied only when the level changes, so a colour set by hand survives a
    // move along the same level.
    if (level != e.level()) {
        e.setLevel(level);
        e.setColour(m_settings.levelColours[size_t(level)]);
    }
    e.setLeft(left);
    m_doc->view().makeRoomFor(e);
    changed();
    return true;
}

bool ViewEditor::setColour(int index, std::uint32_t colorref)
{
    if (!usable(index))
        return false;
    // Only the low 24 bits are kept; the document is marked changed even when the colour is the
    // same.
    m_doc->view().entries[size_t(index)].setColour(colorref & 0xFFFFFFu);
    changed();
    return true;
}

bool ViewEditor::exchange(int a, int b)
{
    if (!usable(a) || !usable(b) || a == b)
        return false;
    auto &entries = m_doc->view().entries;
    std::swap(entries[size_t(a)], entries[size_t(b)]);
    auto &curves = m_doc->curves();
    // Curve records are swapped only when both indices have one.
    if (size_t(a) < curves.size() && size_t(b) < curves.size())
        std::swap(curves[size_t(a)], curves[size_t(b)]);
    changed();
    return true;
}

bool ViewEditor::setScaleOffset(int index, double scale, double offset)
{
    if (!usable(index))
        return false;
    bool hasValues = false;
    std::int32_t lo = 0, hi = 0;
    // Only Curves mode with a curve record at this index supplies a value range, and only a
    // drawable curve counts as having values.
    if (m_mode == Mode::Curves && size_t(index) < m_doc->curves().size()) {
        const SCrvPlnW &c = m_doc->curves()[size_t(index)];
        hasValues = c.drawable();
        lo = c.minValue();
        hi = c.maxValue();
    }
    const ScaleOffset so = scaleOffsetByHand(scale, offset, hasValues, lo, hi);
    SINF_CRVW &e = m_doc->view().entries[size_t(index)];
    if (e.scale() == so.scale && e.offset() == so.offset)
        return false;
    e.setScale(so.scale);
    e.setOffset(so.offset);
    changed();
    return true;
}

bool ViewEditor::setShift(int index, double metres)
{
    if (!usable(index) || m_mode != Mode::Curves)
        return false;
    const std::int32_t step = size_t(index) < m_doc->curves().size() ? m_doc->curves()[size_t(index)].step() : 1;
    const std::int32_t shift = shiftByHand(metres, step);
    SINF_CRVW &e = m_doc->view().entries[size_t(index)];
    if (e.shift() == shift)
        return false;
    e.setShift(shift);
    // A shift moves the curve in depth, so the document's depth range is recomputed before the
    // change is reported.
    m_doc->recomputeDepthRange();
    changed();
    return true;
}

bool ViewEditor::setDivisions(int n)
{
    // Divisions are kept within 2..10; out-of-range or unchanged values return false.
    if (!m_doc || n < 2 || n > 10 || m_doc->view().head.divisions() == n)
        return false;
    m_doc->view().head.setDivisions(n);
    changed();
    return true;
}

bool ViewEditor::setScreenStrips(int n)
{
    if (!m_doc || n < 1 || n > 50 || m_doc->view().head.screenStrips() == n)
        return false;
    m_doc->view().head.setScreenStrips(n);
    changed();
    return true;
}

int ViewEditor::addEntry(const QString &name, const QString &mnemonic, std::int32_t defaultScale, std::uint32_t vectorWord)
{
    if (!m_doc || m_mode != Mode::Blank || m_doc->view().entries.size() >= size_t(kMaxViewEntries))
        return -1;
    SINF_CRVW e;
    e.setName(name);
    e.setMnemonic(mnemonic);
    // A default scale of 0 means 100; any scale is clamped to 1..10000 before conversion to value
    // units.
    const std::int64_t scale = defaultScale != 0 ? defaultScale : 100;
    e.setScale(std::int32_t(std::clamp<std::int64_t>(scale, 1, 10000) * kUnit));
    // Of a vector word only the top flag bit and the low 16 bits are kept.
    if (vectorWord & 0x80000000u)
        e.setVectorWord(0x80000000u | (vectorWord & 0xFFFFu));
    BlankView &v = m_doc->view();
    // placeEntry chooses the entry's level and cells; m_lastFreeLevel carries its state over to
    // the next addition.
    if (!v.placeEntry(mnemonic, -1, m_settings.superposition, &m_lastFreeLevel, &e))
        return -1;
    e.setColour(m_settings.levelColours[size_t(std::clamp(e.level(), 0, kMaxLevels - 1))]);
    v.makeRoomFor(e);
    v.entries.push_back(e);
    v.head.setCount(std::uint32_t(v.entries.size()));
    // A Blank's layout holds one curve record per entry, naming its type.
    SCrvPlnW c;
    c.setName(name);
    c.setMnemonic(mnemonic);
    m_doc->curves().push_back(std::move(c));
    changed();
    return int(v.entries.size()) - 1;
}

bool ViewEditor::rename(int index, const QString &name)
{
    if (!usable(index) || m_mode != Mode::Blank)
        return false;
    // Names are trimmed and cut to 35 characters; a name empty after trimming is refused.
    const QString n = name.trimmed().left(35);
    if (n.isEmpty())
        return false;
    m_doc->view().entries[size_t(index)].setName(n);
    if (size_t(index) < m_doc->curves().size())
        m_doc->curves()[size_t(index)].setName(n);
    changed();
    return true;
}

bool ViewEditor::remove(int index)
{
    if (!usable(index) || m_mode != Mode::Blank)
        return false;
    // With a curve record at the index the document's removeCurve does the removal and its result
    // is returned; setCount and changed are not called on this path.
    if (size_t(index) < m_doc->curves().size())
        return m_doc->removeCurve(index);
    auto &entries = m_doc->view().entries;
    // Without a curve record only the view entry is erased, and the header count follows.
    entries.erase(entries.begin() + index);
    m_doc->view().head.setCount(std::uint32_t(entries.size()));
    changed();
    return true;
}

void ViewEditor::refresh()
{
    if (!m_doc)
        return;
    // Recounts the header and emits changed but leaves the modified flag as it is.
    refreshHeaderCounts(m_doc->view());
    Q_EMIT m_doc->changed();
}

} // namespace kvelt::plotting
