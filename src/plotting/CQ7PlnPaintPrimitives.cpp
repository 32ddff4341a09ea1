// The graphic primitives of a Plotting: the passes they are drawn in, one
// drawing function per primitive type and the fill between curves.

#include "plotting/CQ7PlnPaint.h"
#include "plotting/PaintShapes.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <algorithm>

namespace kvelt::plotting {

namespace {

constexpr int kBigText = 4000; // the width of a text box: wide enough never to clip

} // namespace

// --- primitives --------------------------------------------------------------------

void CQ7PlnPaint::drawPrimitivePass(QPainter &p, const ViewGeometry &g, PrimPass pass) const
{
    bool any = false;
    for (const SPrimPlnW &prim : m_doc->primitives())
        any = any || primitivePass(prim.type()) == pass;
    if (!any)
        return;
    p.save();
    // Fills and bands stay off the depth column; arrows and texts may stand
    // in it (a strip tag may name its cell), within the plot area.
    if (pass == PrimPass::Background)
        p.setClipRegion(primitiveClip(g));
    else
        p.setClipRect(QRect(QPoint(0, g.plotTop()), QPoint(g.width, g.plotBottom())));
    for (const SPrimPlnW &prim : m_doc->primitives())
        if (primitivePass(prim.type()) == pass)
            drawPrimitive(p, g, prim);
    p.restore();
}

// What the drawing of every primitive shares: the record, its parsed text,
// its ink and where it may be drawn.
struct CQ7PlnPaint::PrimDraw {
    const ViewGeometry &g;
    const SPrimPlnW &prim;
    const ParsedPrimitive &pp;
    QColor c;
    bool screen = true;
    int strips = 0;
    int u = 1; // the unit of arrow sizes: a fifteenth of a strip
    int plotTop = 0, plotBottom = 0;
    std::int64_t wt = 0, wb = 0;

    // The left x of strip cell n (1-based) and its width. Cells beyond the
    // layout's strips are not drawn; the strip number is not checked
    // against the depth column: its cell is the depth column itself.
    bool cell(int n, int *x, int *w) const
    {
        if (n < 1 || n > strips)
            return false;
        if (g.cellSlot(n - 1) < 0) {
            *x = g.depthColX();
            *w = g.depthColWidth;
        } else {
            *x = g.slotX(g.cellSlot(n - 1));
            *w = g.stripWidth;
        }
        return true;
    }
    // True when both ends lie beyond the same edge of the plot on the screen.
    bool offScreen(int y0, int y1) const
    {
        return screen && ((y0 < plotTop && y1 < plotTop) || (y0 > plotBottom && y1 > plotBottom));
    }
};

void CQ7PlnPaint::drawPrimitive(QPainter &p, const ViewGeometry &g, const SPrimPlnW &prim) const
{
    const int type = prim.type();
    if (type < 0 || type >= kPrimitiveTypeCount)
        return;
    const int curveCount = int(std::min(m_doc->curves().size(), m_doc->view().entries.size()));
    const ParsedPrimitive pp = parsePrimitive(type, prim.text, curveCount);
    if (!pp.drawable)
        return;
    const PrimDraw d{g, prim, pp, ink(prim.colour()), !m_style.printer, m_doc->view().strips(),
                     std::max(1, g.stripWidth / 15), g.plotTop(), g.plotBottom(), g.windowTop, g.windowBottom()};
    p.save();
    p.setPen(QPen(d.c, 1));
    p.setBrush(d.c);
    switch (prim.kind()) {
    case PrimitiveKind::Text:
        drawTextPrimitive(p, d);
        break;
    case PrimitiveKind::Movement:
    case PrimitiveKind::Inflow:
        drawArrowPrimitive(p, d);
        break;
    case PrimitiveKind::Loss:
        drawLossPrimitive(p, d);
        break;
    case PrimitiveKind::CrossFlow:
        drawCrossFlowPrimitive(p, d);
        break;
    case PrimitiveKind::CurvePoint:
        drawCurvePointPrimitive(p, d);
        break;
    case PrimitiveKind::Fill:
        drawFill(p, g, prim, pp);
        break;
    case PrimitiveKind::Band:
        drawBandPrimitive(p, d);
        break;
    }
    p.restore();
}

void CQ7PlnPaint::drawTextPrimitive(QPainter &p, const PrimDraw &d) const
{
    const ParsedPrimitive &pp = d.pp;
    int X = 0, w = 0;
    if (!d.cell(pp.strip, &X, &w))
        return;
    const int y = d.g.depthToY(d.prim.top());
    int flags = pp.textTop ? Qt::AlignTop : Qt::AlignBottom;
    QRect r;
    const int h = d.g.ch * 2;
    const int ry = pp.textTop ? y : y - h;
    switch (pp.hAlign) {
    case ParsedPrimitive::HAlign::Right:
        r = QRect(X + w - kBigText, ry, kBigText, h);
        flags |= Qt::AlignRight;
        break;
    case ParsedPrimitive::HAlign::Centre:
        r = QRect(X + w / 2 - kBigText / 2, ry, kBigText, h);
        flags |= Qt::AlignHCenter;
        break;
    case ParsedPrimitive::HAlign::Left:
        r = QRect(X, ry, kBigText, h);
        flags |= Qt::AlignLeft;
        break;
    }
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(r, flags | Qt::TextSingleLine, pp.text);
}

// Movement and inflow: a vertical arrow of 10 m; inflow adds a bar from the
// arrow's foot to the strip edge.
void CQ7PlnPaint::drawArrowPrimitive(QPainter &p, const PrimDraw &d) const
{
    const ParsedPrimitive &pp = d.pp;
    const int u = d.u;
    int X = 0, w = 0;
    if (!d.cell(pp.strip, &X, &w))
        return;
    const bool movement = d.prim.kind() == PrimitiveKind::Movement;
    int x;
    if (movement)
        x = pp.hAlign == ParsedPrimitive::HAlign::Right ? X + w - w / 8 : pp.hAlign == ParsedPrimitive::HAlign::Centre ? X + w / 2 : X + w / 8;
    else
        x = pp.hAlign == ParsedPrimitive::HAlign::Right ? X + w - w / 4 : X + w / 4;
    const std::int64_t tail = pp.down ? std::int64_t(d.prim.top()) + 1000 : std::int64_t(d.prim.top()) - 1000;
    const int y0 = d.g.depthToY(d.prim.top()), y1 = d.g.depthToY(tail);
    if (d.offScreen(y0, y1))
        return;
    const int yb = pp.down ? y1 - 2 * u : y1 + 2 * u;
    p.drawPolygon(triangle(x, y1, x - u, yb, x + u, yb));
    fillBox(p, x - u / 2, y0, x - u / 2 + u, yb, d.c);
    if (!movement) {
        if (pp.hAlign == ParsedPrimitive::HAlign::Right)
            fillBox(p, x - u / 2, y0 - u / 2, X + w, y0 - u / 2 + u, d.c);
        else
            fillBox(p, X + 1, y0 - u / 2, x - u / 2 + u, y0 - u / 2 + u, d.c);
    }
}

// Absorption: a vertical bar of 10 m ending in an arrow to the strip edge.
void CQ7PlnPaint::drawLossPrimitive(QPainter &p, const PrimDraw &d) const
{
    const ParsedPrimitive &pp = d.pp;
    const int u = d.u;
    int X = 0, w = 0;
    if (!d.cell(pp.strip, &X, &w))
        return;
    const bool right = pp.hAlign == ParsedPrimitive::HAlign::Right;
    const int x = right ? X + w - w / 4 : X + w / 4;
    const std::int64_t tail = pp.down ? std::int64_t(d.prim.top()) - 1000 : std::int64_t(d.prim.top()) + 1000;
    const int y0 = d.g.depthToY(d.prim.top()), y1 = d.g.depthToY(tail);
    if (d.offScreen(y0, y1))
        return;
    if (pp.down)
        fillBox(p, x - u / 2, y1, x - u / 2 + u, y0 - u / 2 + u, d.c);
    else
        fillBox(p, x - u / 2, y0 - u / 2, x - u / 2 + u, y1, d.c);
    const int tipX = right ? X + w - 1 : X + 1;
    const int baseX = right ? tipX - 2 * u : tipX + 2 * u;
    p.drawPolygon(triangle(tipX, y0, baseX, y0 - u, baseX, y0 + u));
    fillBox(p, baseX, y0 - u / 2, right ? x - u / 2 : x - u / 2 + u, y0 - u / 2 + u, d.c);
}

// Flow behind the casing: a bar over the interval, an arrow to the strip
// edge at its head and a bar at its other end.
void CQ7PlnPaint::drawCrossFlowPrimitive(QPainter &p, const PrimDraw &d) const
{
    const ParsedPrimitive &pp = d.pp;
    const int u = d.u;
    int X = 0, w = 0;
    if (!d.cell(pp.strip, &X, &w))
        return;
    const bool right = pp.hAlign == ParsedPrimitive::HAlign::Right;
    const int x = right ? X + w - w / 4 : X + w / 4;
    const int yt = d.g.depthToY(d.prim.top()), yb = d.g.depthToY(d.prim.bottom());
    fillBox(p, x - u / 2, yt - u / 2, x - u / 2 + u, yb - u / 2 + u, d.c);
    const int tipX = right ? X + w - 1 : X + 1;
    const int baseX = right ? tipX - 2 * u : tipX + 2 * u;
    const int headY = pp.down ? yb : yt;
    const int otherY = pp.down ? yt : yb;
    p.drawPolygon(triangle(tipX, headY, baseX, headY - u, baseX, headY + u));
    fillBox(p, baseX, headY - u / 2, right ? x - u / 2 : x - u / 2 + u, headY - u / 2 + u, d.c);
    fillBox(p, right ? x - u / 2 : X + 1, otherY - u / 2, right ? X + w : x - u / 2 + u, otherY - u / 2 + u, d.c);
}

// A mark on a curve at the primitive's depth (shifted as the curve is),
// with its text beside it.
void CQ7PlnPaint::drawCurvePointPrimitive(QPainter &p, const PrimDraw &d) const
{
    const ParsedPrimitive &pp = d.pp;
    const int u = d.u;
    const int k = pp.curve - 1;
    const auto &entries = m_doc->view().entries;
    const std::int64_t depth = std::int64_t(d.prim.top()) + entries[size_t(k)].shift();
    if (depth < d.wt || depth > d.wb)
        return;
    int x = 0, y = 0;
    if (!curvePoint(d.g, k, depth, &x, &y))
        return;
    const int s = pp.leftSide ? -1 : 1;
    p.drawPolygon(triangle(x, y, x + 2 * u * s, y - u, x + 2 * u * s, y + u));
    fillBox(p, x + 2 * u * s, y - u / 2, x + 4 * u * s, y - u / 2 + u, d.c);
    if (pp.hasText && !pp.text.isEmpty()) {
        const int tx = x + 4 * u * s;
        const int ch = d.g.ch;
        const QRect r = s > 0 ? QRect(tx + 1, y - ch / 2, kBigText, ch) : QRect(tx - 1 - kBigText, y - ch / 2, kBigText, ch);
        p.drawText(r, (s > 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop | Qt::TextSingleLine, pp.text);
    }
}

// A band from the left strip's cell to the right strip's cell over the
// interval.
void CQ7PlnPaint::drawBandPrimitive(QPainter &p, const PrimDraw &d) const
{
    const SPrimPlnW &prim = d.prim;
    int XL = 0, XR = 0, w = 0;
    if (!d.cell(d.pp.leftStrip, &XL, &w) || !d.cell(d.pp.strip, &XR, &w) || prim.bottom() < prim.top())
        return;
    if (d.screen && (prim.bottom() < d.wt || prim.top() > d.wb))
        return;
    int yt = d.g.depthToY(prim.top()), yb = d.g.depthToY(prim.bottom());
    if (prim.top() == prim.bottom()) {
        // A band of no height is a line: 3 pixels high on the screen,
        // widened by half the curve line on paper.
        const int widen = d.screen ? 1 : (m_style.thickness + 1) / 2;
        yt -= widen;
        yb += widen;
    }
    p.drawRect(QRect(QPoint(XL, yt), QPoint(XR + w, yb)).adjusted(0, 0, -1, -1));
}

void CQ7PlnPaint::drawFill(QPainter &p, const ViewGeometry &g, const SPrimPlnW &prim, const ParsedPrimitive &pp) const
{
    std::int64_t top = prim.top(), bottom = prim.bottom();
    const std::int64_t wt = g.windowTop, wb = g.windowBottom();
    if (top >= bottom || bottom < wt || top > wb)
        return;
    top = std::max(top, wt);
    bottom = std::min(bottom, wb);
    const int k1 = pp.curve - 1;
    CurveTraceInput a;
    if (!curveGeometry(g, k1, &a))
        return;
    auto cutTo = [&](const CurveTraceInput &in) {
        const std::int64_t base = std::int64_t(in.top) + in.shift;
        top = std::max(top, base);
        bottom = std::min(bottom, base + std::int64_t(in.step) * (in.count - 1));
    };
    cutTo(a);
    CurveTraceInput b;
    if (pp.second == ParsedPrimitive::Second::Curve) {
        const int k2 = pp.curve2 - 1;
        if (k2 == k1 || !curveGeometry(g, k2, &b))
            return;
        const auto &e = m_doc->view().entries;
        if (e[size_t(k1)].left() != e[size_t(k2)].left() || e[size_t(k1)].width() != e[size_t(k2)].width())
            return;
        cutTo(b);
    }
    if (top > bottom)
        return;
    // On a printed page only the points of the page's depths (and one step
    // beyond) are taken; the points stay those of the whole fill.
    const std::int64_t bandTop = g.drawTop(), bandBottom = g.drawBottom();
    if (bottom < bandTop || top > bandBottom)
        return;
    // The points of one curve from depth `from` towards `to` in steps of its
    // own step, following its wrapped windows.
    auto tracePoints = [&](const CurveTraceInput &in, std::int64_t from, std::int64_t to, QPolygon &out) {
        std::int64_t scale = in.scale, offset = in.offset;
        if (scale <= 0) {
            const ScaleOffset so = automaticScale(in.minValue, in.maxValue);
            scale = so.scale;
            offset = so.offset;
        }
        const int dw = in.x1 - in.x0 - 2;
        const std::int64_t base = std::int64_t(in.top) + in.shift;
        const std::int64_t dir = to >= from ? 1 : -1;
        const std::int64_t step = in.step;
        // Whole steps from `from` to the band's near edge, less one.
        const std::int64_t nearEdge = dir > 0 ? bandTop : bandBottom;
        std::int64_t d = from;
        if ((nearEdge - from) * dir > step)
            d = from + dir * (floorDiv((nearEdge - from) * dir, step) - 1) * step;
        const std::int64_t farEdge = dir > 0 ? std::min(to, bandBottom + step) : std::max(to, bandTop - step);
        std::int64_t lo = 0;
        bool first = true;
        for (; dir > 0 ? d <= farEdge : d >= farEdge; d += dir * step) {
            const std::int64_t i = std::clamp<std::int64_t>((d - base) / step, 0, in.count - 1);
            const std::int64_t v = in.values[i];
            if (first) {
                lo = windowLow(v, offset, scale);
                first = false;
            } else if (v > lo + scale || v < lo) {
                lo = windowLow(v, offset, scale);
            }
            out << QPoint(valueToX(v, lo, scale, in.x0, dw), g.depthToY(d));
        }
    };
    QPolygon poly;
    tracePoints(a, top, bottom, poly);
    if (poly.isEmpty())
        return;
    if (pp.second == ParsedPrimitive::Second::Curve) {
        tracePoints(b, bottom, top, poly);
    } else {
        const int x = pp.second == ParsedPrimitive::Second::RightEdge ? a.x1 - 1 : a.x0 + 1;
        poly << QPoint(x, poly.back().y()) << QPoint(x, poly.front().y());
    }
    p.save();
    p.setClipRegion(QRegion(QRect(QPoint(a.x0 + 1, g.plotTop()), QPoint(a.x1 - 1, g.plotBottom()))).intersected(primitiveClip(g)));
    p.setPen(Qt::NoPen);
    p.setBrush(ink(prim.colour()));
    p.drawPolygon(poly);
    p.restore();
}

} // namespace kvelt::plotting
