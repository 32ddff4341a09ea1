#pragma once
// The geometry of a plot view as pure functions: scales, depth to y, strip
// slots, value to x, grid lines, automatic scale and the wrap-around of a
// curve's values through its value window. The renderer, the window, the
// printer and the tests share these.

#include <QString>
#include <climits>
#include <cstdint>
#include <vector>

namespace kvelt::plotting {

struct DepthScale {
    int denominator; // cm of depth per cm of screen
    int gridStepM;   // grid step, metres
};
inline constexpr int kScaleCount = 6;
inline constexpr DepthScale kScales[kScaleCount] = {
    {100, 1}, {200, 1}, {500, 1}, {1000, 2}, {2000, 4}, {5000, 10}};
inline constexpr int kDefaultScaleIndex = 2;
// Index clamped into 0..5.
const DepthScale &scaleAt(int index);
// The major grid step in cm: the denominator, at least 1000.
int majorStepCm(int denominator);

// a * b / c rounded to nearest (half away from zero), 64-bit; c <= 0 gives 0.
std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c);
// floor(a / b) for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b);

// The automatic scale and offset (value units) from a curve's minimum and
// maximum.
struct ScaleOffset {
    std::int32_t scale;
    std::int32_t offset;
};
ScaleOffset automaticScale(std::int32_t minValue, std::int32_t maxValue);

// Pixel geometry of one view (screen, image or printer page).
struct ViewGeometry {
    int width = 0;          // W = client width - 1
    int height = 0;         // H = client height - 1
    int levels = 1;
    int shownStrips = 1;    // N
    int firstStrip = 0;     // first visible slot
    int depthPos = 0;       // D, the layout's depth column cell
    int slotCount = 1;      // layout strips - 1
    int cw = 8, ch = 12;    // size of "Q" in the plot font
    int headerHeight = 0;   // levels x 2 ch (+ what the whole centimetres leave)
    int depthColWidth = 0;
    int stripWidth = 0;
    int pixelsPerMetre = 4000; // P
    int plotCm = 1;         // plot height in whole screen centimetres (>= 1)
    int denominator = 500;
    std::int32_t windowTop = 0; // cm
    int depthColIndex = 0;  // screen position of the depth column among the slots
    // A printed picture repeats the header under the plot (0 on the screen).
    int bottomHeader = 0;
    // The rows being drawn: a printed page's share of the picture (the
    // whole view on the screen). Curves, grid lines and fills are drawn
    // only for the depths of these rows, with a margin of two letters.
    int rowsTop = -(1 << 29), rowsBottom = 1 << 29;

    std::int32_t windowBottom() const { return std::int32_t(std::int64_t(windowTop) + std::int64_t(plotCm) * denominator); }
    // The depths drawn: the window cut to the rows.
    std::int32_t drawTop() const;
    std::int32_t drawBottom() const;
    bool rowsMeet(int y0, int y1) const { return y1 >= rowsTop && y0 <= rowsBottom; }
    int plotTop() const { return headerHeight; }
    int plotBottom() const;
    // y of a depth in cm.
    int depthToY(std::int64_t depth) const;
    // Depth of a y (inverse, rounded to cm).
    std::int64_t yToDepth(int y) const;
    // Left x of a layout slot (counted from slot 0; may be off screen).
    int slotX(int slot) const;
    int depthColX() const { return depthColIndex * stripWidth; }
    // The slot of a layout cell (the depth column cell has none: -1).
    int cellSlot(int cell) const;
    // Pixel range [x0, x1] of the cells [left, left + width); false when
    // none of its slots is on the screen.
    bool cellRange(int left, int width, int *x0, int *x1) const;
    bool slotVisible(int slot) const { return slot >= firstStrip && slot < firstStrip + shownStrips; }
};

struct GeometryInput {
    int clientWidth = 0, clientHeight = 0;
    int levels = 1, strips = 2, screenStrips = 1, depthPos = 0;
    bool review = false;
    int firstStrip = 0;
    int cw = 8, ch = 12;
    int pixelsPerCm = 40;
    int denominator = 500;
    std::int32_t windowTop = 0;
};
// The font height of the plot font for a client width and N strips:
// W x 30 / N / 170, at most 14 (at least 1).
int plotFontHeight(int clientWidth, int shownStrips);
// N: in review mode every strip, otherwise the header's screen strips; at
// least 1 and at most strips - 1.
int shownStripCount(int strips, int screenStrips, bool review);
ViewGeometry computeGeometry(const GeometryInput &in);
// The first strip clamped so the last strip is the last one on the screen.
int clampFirstStrip(int first, int slotCount, int shownStrips);

// x of a value v in a window [lo, lo + scale] over a drawing width dw
// starting at x0 (the strip's left pixel).
int valueToX(std::int64_t v, std::int64_t lo, std::int64_t scale, int x0, int dw);
// The value window that holds v: lo = offset + scale x trunc((v - offset -
// (scale if v < offset)) / scale).
std::int64_t windowLow(std::int64_t v, std::int64_t offset, std::int64_t scale);
// "%.1f" when the scale is 1.0 and the offset is not 0, otherwise "%.0f".
QString edgeLabel(std::int64_t valueUnits, std::int32_t scale, std::int32_t offset);

// Grid lines between the window top and bottom.
struct GridLine {
    std::int32_t depth;
    bool major;
};
// Only the lines within [from, to] are listed (a printed page's share).
std::vector<GridLine> gridLines(std::int32_t windowTop, std::int32_t windowBottom, int scaleIndex, bool detailed,
                                std::int32_t from = INT32_MIN, std::int32_t to = INT32_MAX);

// The wrap-around tracing of a curve through its value windows. Points are
// produced in runs (polylines); each wrap ends the run, writes an edge
// label and starts a new run from the shifted previous point.
struct CurveTraceInput {
    const std::int32_t *values = nullptr;
    std::int64_t count = 0;
    std::int32_t top = 0;       // depth of value 0, cm
    std::int32_t step = 0;      // cm
    std::int32_t shift = 0;     // view entry's shift, cm
    std::int32_t scale = 0;     // value units; <= 0 means automatic (min/max)
    std::int32_t offset = 0;
    std::int32_t minValue = 0, maxValue = 0;
    int x0 = 0, x1 = 0;         // the curve's strips, pixels
    // The value window of the first point when it continues a trace begun
    // above it (the pages of a print); chosen for the first value otherwise.
    bool hasStartLow = false;
    std::int64_t startLow = 0;
};
struct EdgeLabelMark {
    std::int32_t depth;   // crossing depth (shifted), cm
    bool leftEdge;        // left edge after moving up, right edge after moving down
    QString text;
};
struct TracePoint {
    int x, y;
};
class CurveTracer {
public:
    CurveTracer(const CurveTraceInput &in, const ViewGeometry &g);
    // False when nothing is drawn (no values, step 0, width below 1 pixel,
    // outside the window).
    bool active() const { return m_active; }
    bool finished() const { return m_done; }
    // The window of the first point (for the header's edge values).
    std::int64_t firstLow() const { return m_firstLo; }
    // The window of the last point traced.
    std::int64_t currentLow() const { return m_lo; }
    std::int64_t scale() const { return m_scale; }
    std::int32_t offset() const { return m_offset; }
    // Traces up to maxPoints more points; the sink gets finished runs of
    // points and labels. Returns true when the curve is done.
    template <class RunSink, class LabelSink>
    bool trace(std::int64_t maxPoints, RunSink &&run, LabelSink &&label);
    std::int64_t nextIndex() const { return m_i; }

    // Whole curve into vectors (tests).
    struct Result {
        std::vector<std::vector<TracePoint>> runs;
        std::vector<EdgeLabelMark> labels;
        std::int64_t firstLow = 0;
    };
    static Result traceAll(const CurveTraceInput &in, const ViewGeometry &g);

private:
    CurveTraceInput m_in;
    const ViewGeometry &m_g;
    bool m_active = false, m_done = true;
    std::int64_t m_scale = 0;
    std::int32_t m_offset = 0;
    int m_dw = 0;
    std::int64_t m_i = 0, m_end = 0;
    std::int64_t m_lo = 0, m_firstLo = 0;
    std::vector<TracePoint> m_run;
    std::int64_t m_prevV = 0;
    std::int64_t m_prevDepth = 0;
};

// The cursor placed by turning on the cursor regime: the middle of the
// window rounded to the nearest 10 cm.
std::int32_t cursorStartDepth(std::int32_t windowTop, std::int32_t windowBottom);
// The window top after a change of scale: snapped down to a multiple of the
// new denominator (centred on the cursor first in the cursor regime).
std::int32_t snappedTop(std::int32_t windowTop, int denominator);

// The curve's first index to draw for a window top: (top - curve top -
// shift) / step, or 0; and the index range covering [windowTop,
// windowBottom] with one point beyond each end.
std::int64_t firstIndexFor(std::int64_t windowTop, std::int64_t curveTop, std::int64_t shift, std::int64_t step, std::int64_t count);

// --- template body -----------------------------------------------------------

template <class RunSink, class LabelSink>
bool CurveTracer::trace(std::int64_t maxPoints, RunSink &&run, LabelSink &&label)
{
    if (!m_active || m_done)
        return true;
    const std::int64_t windowBottom = m_g.drawBottom();
    const std::int64_t base = std::int64_t(m_in.top) + m_in.shift;
    std::int64_t budget = maxPoints;
    while (m_i < m_end && budget-- > 0) {
        const std::int64_t i = m_i++;
        const std::int64_t v = m_in.values[i];
        const std::int64_t depth = base + std::int64_t(m_in.step) * i;
        const int y = m_g.depthToY(depth);
        const std::int64_t hi = m_lo + m_scale;
        int x = valueToX(v, m_lo, m_scale, m_in.x0, m_dw);
        m_run.push_back({x, y});
        if (v > hi || v < m_lo) {
            // Wrap: the number of whole windows moved, by floor division.
            std::int64_t moves;
            if (v > hi)
                moves = floorDiv(v - hi - 1, m_scale) + 1;
            else
                moves = -(floorDiv(m_lo - v - 1, m_scale) + 1);
            const std::int64_t newLo = m_lo + moves * m_scale;
            const std::int64_t edgeValue = moves > 0 ? newLo : newLo + m_scale;
            // Crossing depth of the edge value between the two samples.
            std::int64_t crossing = depth;
            if (v != m_prevV) {
                std::int64_t num = edgeValue - m_prevV, den = v - m_prevV;
                if (den < 0) {
                    num = -num;
                    den = -den;
                }
                crossing = m_prevDepth + mulDiv(num, depth - m_prevDepth, den);
            }
            run(m_run);
            m_run.clear();
            const TracePoint prev{valueToX(m_prevV, newLo, m_scale, m_in.x0, m_dw), m_g.depthToY(m_prevDepth)};
            m_lo = newLo;
            x = valueToX(v, m_lo, m_scale, m_in.x0, m_dw);
            m_run.push_back(prev);
            m_run.push_back({x, y});
            label(EdgeLabelMark{std::int32_t(crossing), moves > 0, edgeLabel(edgeValue, m_in.scale > 0 ? m_in.scale : std::int32_t(m_scale), m_offset)});
        }
        m_prevV = v;
        m_prevDepth = depth;
        if (depth > windowBottom) {
            m_end = m_i;
            break;
        }
    }
    if (m_i >= m_end) {
        m_done = true;
        if (m_run.size() > 1)
            run(m_run);
        m_run.clear();
    }
    return m_done;
}

} // namespace kvelt::plotting
