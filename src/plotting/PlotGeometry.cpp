/*
 * Holds the pure arithmetic of the plot view: depth to y, strip slots around the depth column,
 * value to x in a wrapping value window, grid lines and an automatic scale. computeGeometry turns
 * window and layout inputs into a ViewGeometry whose methods answer the renderer's questions.
 * CurveTracer walks a curve's samples through that geometry, starting a new polyline at each
 * window wrap. Scaling goes through mulDiv, which rounds and cannot overflow.
 */
#include "plotting/PlotGeometry.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvelt::plotting {

const DepthScale &scaleAt(int index)
{
    return kScales[std::clamp(index, 0, kScaleCount - 1)];
}

int majorStepCm(int denominator) { return std::max(denominator, 1000); }

std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // The product is taken in 128 bits and the rounded quotient saturates to int64: mulDiv(5, 1,
    // 2) gives 3, and mulDiv(-5, 1, 2) gives -3.
    if (c <= 0)
        return 0;
    const __int128 p = __int128(a) * b;
    const __int128 half = c / 2;
    const __int128 q = p >= 0 ? (p + half) / c : -((-p + half) / c);
    if (q > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (q < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(q);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // Division truncates toward zero, so a nonzero remainder with opposite signs needs one step
    // down: -7 / 2 gives -3, then -4.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

ScaleOffset automaticScale(std::int32_t minValue, std::int32_t maxValue)
{
    // Works in whole units of 10000. Min 12345 and max 87654 give a = 1, b = 9, d = 8, f = 1, e =
    // 1, so scale 80000 and offset 10000. A span over 9999 units falls back to a fixed scale with
    // offset 0, and e is reduced by d when above half of d.
    const std::int64_t a = floorDiv(minValue, 10000);
    const std::int64_t b = -floorDiv(-std::int64_t(maxValue), 10000); // ceil
    const std::int64_t d = std::max<std::int64_t>(b - a, 1);
    if (d > 9999)
        return {10000 * 10000, 0};
    const double f = double(a) - double(d) * std::floor(double(minValue) / 10000.0 / double(d));
    std::int64_t e = std::int64_t(std::ceil(f));
    if (2 * e > d)
        e -= d;
    return {std::int32_t(d * 10000), std::int32_t(e * 10000)};
}

// --- view geometry -------------------------------------------------------------

int ViewGeometry::plotBottom() const { return headerHeight + int(mulDiv(plotCm, pixelsPerMetre, 100)); }

std::int32_t ViewGeometry::drawTop() const
{
    const std::int64_t margin = 2 * std::int64_t(ch) + 2;
    // On the screen rowsTop lies far above the plot, so this returns the window top; a printed
    // page extends its rows by two letter heights.
    if (rowsTop - margin <= plotTop())
        return windowTop;
    return std::int32_t(std::clamp<std::int64_t>(yToDepth(int(rowsTop - margin)), windowTop, windowBottom()));
}

std::int32_t ViewGeometry::drawBottom() const
{
    const std::int64_t margin = 2 * std::int64_t(ch) + 2;
    if (rowsBottom + margin >= plotBottom())
        return windowBottom();
    return std::int32_t(std::clamp<std::int64_t>(yToDepth(int(rowsBottom + margin)), windowTop, windowBottom()));
}

int ViewGeometry::depthToY(std::int64_t depth) const
{
    // Depth in cm times pixels per metre, over 100 x denominator: at 4000 px/m and 1:500, 500 cm
    // below the top is 40 px under the header. The clamp keeps far depths inside painter
    // coordinates.
    const std::int64_t y = headerHeight + mulDiv(depth - windowTop, pixelsPerMetre, std::int64_t(denominator) * 100);
    return int(std::clamp<std::int64_t>(y, -(1 << 28), 1 << 28));
}

std::int64_t ViewGeometry::yToDepth(int y) const
{
    return windowTop + mulDiv(y - headerHeight, std::int64_t(denominator) * 100, std::max(1, pixelsPerMetre));
}

int ViewGeometry::slotX(int slot) const
{
    const int k = slot - firstStrip;
    // Slots from the depth column onward are shifted right by its width; slots left of firstStrip
    // give a negative x.
    return k * stripWidth + (k >= depthColIndex ? depthColWidth : 0);
}

int ViewGeometry::cellSlot(int cell) const
{
    if (cell == depthPos)
        return -1;
    // With depthPos 2, cell 1 is slot 1, cell 2 is the depth column and cell 3 is slot 2.
    return cell < depthPos ? cell : cell - 1;
}

bool ViewGeometry::cellRange(int left, int width, int *x0, int *x1) const
{
    int s0 = -1, s1 = -1;
    bool visible = false;
    for (int c = left; c < left + width; ++c) {
        const int s = cellSlot(c);
        if (s < 0)
            continue;
        if (s0 < 0)
            s0 = s;
        s1 = s;
        visible = visible || slotVisible(s);
    }
    if (s0 < 0)
        return false;
    *x0 = slotX(s0);
    *x1 = slotX(s1) + stripWidth;
    return visible;
}

int plotFontHeight(int clientWidth, int shownStrips)
{
    const int w = std::max(0, clientWidth - 1);
    // A width of 801 and 4 strips gives 800 x 30 / 4 / 170 = 35, clamped to 14.
    return std::clamp(w * 30 / std::max(1, shownStrips) / 170, 1, 14);
}

int shownStripCount(int strips, int screenStrips, bool review)
{
    const int slots = std::max(1, strips - 1);
    return review ? slots : std::clamp(screenStrips, 1, slots);
}

int clampFirstStrip(int first, int slotCount, int shownStrips)
{
    return std::clamp(first, 0, std::max(0, slotCount - shownStrips));
}

ViewGeometry computeGeometry(const GeometryInput &in)
{
    ViewGeometry g;
    g.width = std::max(1, in.clientWidth - 1);
    g.height = std::max(1, in.clientHeight - 1);
    g.levels = std::clamp(in.levels, 1, 8);
    g.slotCount = std::max(1, std::clamp(in.strips, 2, 51) - 1);
    g.depthPos = std::clamp(in.depthPos, 0, g.slotCount);
    g.shownStrips = shownStripCount(in.strips, in.screenStrips, in.review);
    g.firstStrip = in.review ? 0 : clampFirstStrip(in.firstStrip, g.slotCount, g.shownStrips);
    g.cw = std::max(1, in.cw);
    g.ch = std::max(1, in.ch);
    // Strips share the width left after 5.5 letter widths; the depth column takes the rest minus
    // one pixel.
    g.stripWidth = std::max(0, (g.width - g.cw * 11 / 2) / g.shownStrips);
    g.depthColWidth = std::max(0, g.width - g.stripWidth * g.shownStrips - 1);
    g.pixelsPerMetre = std::max(1, in.pixelsPerCm) * 100;
    g.denominator = std::max(1, in.denominator);
    const int minHeader = g.levels * 2 * g.ch;
    // Counts the whole centimetres of plot that fit under the minimum header, and the header
    // absorbs the remainder. Height 599, 2 levels, ch 12 and 4000 px/m give plotCm 13, a 520 px
    // plot and a 79 px header.
    g.plotCm = std::max(1, int(std::int64_t(g.height - minHeader) * 100 / g.pixelsPerMetre));
    g.headerHeight = std::max(minHeader, g.height - int(mulDiv(g.plotCm, g.pixelsPerMetre, 100)));
    g.windowTop = in.windowTop;
    // A depth column scrolled off to the left sits at index 0.
    g.depthColIndex = std::clamp(g.depthPos - g.firstStrip, 0, g.shownStrips);
    return g;
}

// --- values ------------------------------------------------------------------------

int valueToX(std::int64_t v, std::int64_t lo, std::int64_t scale, int x0, int dw)
{
    if (scale <= 0 || dw <= 0)
        return x0 + 1;
    // scale / (2 dw) is half a pixel's worth of value added before the rounded scaling; x0 + 1 is
    // the first drawing pixel.
    const std::int64_t x = x0 + 1 + mulDiv(v + scale / (2 * std::int64_t(dw)) - lo, dw, scale);
    return int(std::clamp<std::int64_t>(x, -(1 << 28), 1 << 28));
}

std::int64_t windowLow(std::int64_t v, std::int64_t offset, std::int64_t scale)
{
    if (scale <= 0)
        return offset;
    // Truncating division becomes floor by subtracting one scale below the offset: with offset 0
    // and scale 100, -30 lies in the window from -100, and 250 in the one from 200.
    return offset + scale * ((v - offset - (v < offset ? scale : 0)) / scale);
}

QString edgeLabel(std::int64_t valueUnits, std::int32_t scale, std::int32_t offset)
{
    const int decimals = (scale == 10000 && offset != 0) ? 1 : 0;
    QString s = formatFixed(double(valueUnits) * 0.0001, decimals);
    if (s == QLatin1String("-0") || s == QLatin1String("-0.0"))
        s.remove(0, 1);
    return s;
}

std::vector<GridLine> gridLines(std::int32_t windowTop, std::int32_t windowBottom, int scaleIndex, bool detailed, std::int32_t from,
                                std::int32_t to)
{
    std::vector<GridLine> out;
    const DepthScale &s = scaleAt(scaleIndex);
    const std::int64_t step = std::int64_t(s.gridStepM) * 100;
    const std::int64_t major = majorStepCm(s.denominator);
    const std::int64_t first = std::max<std::int64_t>(windowTop, from);
    const std::int64_t last = std::min<std::int64_t>(windowBottom, to);
    // The first line is `first` rounded up to the step; majors are kept even on the window edges,
    // minors only when detailed and off the edges.
    std::int64_t d = -floorDiv(-first, step) * step;
    for (; d <= last; d += step) {
        const bool isMajor = d % major == 0;
        if (isMajor)
            out.push_back({std::int32_t(d), true});
        else if (detailed && d != windowTop && d != windowBottom)
            out.push_back({std::int32_t(d), false});
    }
    return out;
}

std::int64_t firstIndexFor(std::int64_t windowTop, std::int64_t curveTop, std::int64_t shift, std::int64_t step, std::int64_t count)
{
    if (step <= 0 || count <= 0)
        return 0;
    // Truncation toward zero plus the clamp makes any window top above the curve start at index 0.
    const std::int64_t i = (windowTop - curveTop - shift) / step;
    return std::clamp<std::int64_t>(i, 0, count - 1);
}

std::int32_t cursorStartDepth(std::int32_t windowTop, std::int32_t windowBottom)
{
    const std::int64_t twice = std::int64_t(windowTop) + windowBottom; // 2 x middle
    // (top + bottom + 10) / 20 x 10 rounds the middle to 10 cm: top 0 and bottom 12345 give 6170.
    return std::int32_t(floorDiv(twice + 10, 20) * 10);
}

std::int32_t snappedTop(std::int32_t windowTop, int denominator)
{
    const std::int64_t den = std::max(1, denominator);
    return std::int32_t(floorDiv(windowTop, den) * den);
}

// --- tracing ------------------------------------------------------------------------

CurveTracer::CurveTracer(const CurveTraceInput &in, const ViewGeometry &g) : m_in(in), m_g(g)
{
    m_active = false;
    m_done = true;
    // The tracer stays inactive and finished on any early return, so trace() then does nothing.
    if (!in.values || in.count <= 0 || in.step <= 0)
        return;
    m_dw = in.x1 - in.x0 - 2;
    if (m_dw < 1)
        return;
    if (in.scale > 0) {
        m_scale = in.scale;
        m_offset = in.offset;
    } else {
        const ScaleOffset so = automaticScale(in.minValue, in.maxValue);
        m_scale = so.scale;
        m_offset = so.offset;
    }
    const std::int64_t base = std::int64_t(in.top) + in.shift;
    const std::int64_t last = base + std::int64_t(in.step) * (in.count - 1);
    const std::int64_t drawTop = g.drawTop(), drawBottom = g.drawBottom();
    // A curve wholly above or below the drawn depths is skipped.
    if (base > drawBottom || last < drawTop)
        return;
    const std::int64_t i0 = firstIndexFor(drawTop, in.top, in.shift, in.step, in.count);
    const std::int64_t v0 = in.values[i0];
    // A print page continues the window of the page above, so the wraps match across the page
    // break.
    m_lo = m_firstLo = in.hasStartLow ? in.startLow : windowLow(v0, m_offset, m_scale);
    m_prevV = v0;
    m_prevDepth = base + std::int64_t(in.step) * i0;
    m_run.push_back({valueToX(v0, m_lo, m_scale, in.x0, m_dw), g.depthToY(m_prevDepth)});
    m_i = i0 + 1;
    // If the first point already lies below the drawn depths, it is the only one; otherwise
    // trace() stops after the first point past the bottom.
    m_end = m_prevDepth > drawBottom ? m_i : in.count;
    m_active = true;
    m_done = false;
}

CurveTracer::Result CurveTracer::traceAll(const CurveTraceInput &in, const ViewGeometry &g)
{
    Result r;
    CurveTracer t(in, g);
    if (!t.active())
        return r;
    r.firstLow = t.firstLow();
    // An unlimited budget traces the whole curve in one call.
    t.trace(std::numeric_limits<std::int64_t>::max(),
            [&](const std::vector<TracePoint> &run) { r.runs.push_back(run); },
            [&](const EdgeLabelMark &m) { r.labels.push_back(m); });
    return r;
}

} // namespace kvelt::plotting
