#include "plotting/CQ7PlnPaint.h"

#include "base/Bytes.h"
#include "base/Messages.h"
#include "research/ResearchRecords.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <optional>

namespace kvelt::plotting {

namespace {

constexpr int kMsgDepthCaption = 12056; // "Depth,m"
constexpr int kBigText = 4000;

QPolygon triangle(int tipX, int tipY, int baseX0, int baseY0, int baseX1, int baseY1)
{
    QPolygon t;
    t << QPoint(tipX, tipY) << QPoint(baseX0, baseY0) << QPoint(baseX1, baseY1);
    return t;
}

// Filled rectangle between two corners, whatever their order.
void fillBox(QPainter &p, int xa, int ya, int xb, int yb, const QColor &c)
{
    const int x0 = std::min(xa, xb), x1 = std::max(xa, xb);
    const int y0 = std::min(ya, yb), y1 = std::max(ya, yb);
    p.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), c);
}

} // namespace

QColor colorFromRef(std::uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// --- second stage state ------------------------------------------------------

struct CQ7PlnPaint::Stage {
    ViewGeometry g;
    enum Phase { Under, Curves, Over, Header, Done } phase = Under;
    int curve = 0;
    std::optional<CurveTracer> tracer;
    CurveTraceInput input;
    QRect clip;
    QString fmt;
};

CQ7PlnPaint::CQ7PlnPaint(const CQ7PlnDoc *doc) : m_doc(doc) {}
CQ7PlnPaint::~CQ7PlnPaint() = default;

QFont CQ7PlnPaint::plotFont(int clientWidth) const
{
    const BlankView &v = m_doc->view();
    const int n = shownStripCount(v.strips(), v.head.screenStrips(), m_state.review);
    QFont f(m_style.fontFamily);
    // On paper the font follows the diagram's width without a limit.
    f.setPixelSize(m_style.printer ? printFontHeight(clientWidth - 1, n) : plotFontHeight(clientWidth, n));
    return f;
}

ViewGeometry CQ7PlnPaint::geometryFor(QSize client) const
{
    const BlankView &v = m_doc->view();
    const QFontMetrics fm(plotFont(client.width()));
    GeometryInput in;
    in.clientWidth = client.width();
    in.clientHeight = client.height();
    in.levels = v.levels();
    in.strips = v.strips();
    in.screenStrips = v.head.screenStrips();
    in.depthPos = v.depthPos();
    in.review = m_state.review;
    in.firstStrip = m_state.firstStrip;
    in.cw = fm.horizontalAdvance(QLatin1Char('Q'));
    in.ch = fm.height();
    in.pixelsPerCm = m_style.pixelsPerCm;
    in.denominator = denominator();
    in.windowTop = m_state.windowTop;
    return computeGeometry(in);
}

QColor CQ7PlnPaint::ink(std::uint32_t colorref) const
{
    return m_style.blackAndWhite ? QColor(Qt::black) : colorFromRef(colorref);
}

void CQ7PlnPaint::draw(QPainter &p, QSize client) { draw(p, geometryFor(client)); }

void CQ7PlnPaint::draw(QPainter &p, const ViewGeometry &g)
{
    drawFirstStage(p, g);
    beginSecondStage(g);
    continueSecondStage(p, std::numeric_limits<std::int64_t>::max());
}

QRegion CQ7PlnPaint::primitiveClip(const ViewGeometry &g) const
{
    QRegion r(QRect(QPoint(0, g.plotTop()), QPoint(g.width, g.plotBottom())));
    r -= QRegion(QRect(g.depthColX(), g.plotTop(), g.depthColWidth + 1, g.plotBottom() - g.plotTop() + 1));
    return r;
}

// --- stage one ------------------------------------------------------------------

void CQ7PlnPaint::drawFirstStage(QPainter &p, const ViewGeometry &g)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor bg = m_style.printer ? QColor(Qt::white) : m_style.background;
    p.fillRect(QRect(0, 0, g.width + 1, g.height + 1), bg);
    const QFont font = plotFont(g.width + 1);
    p.setFont(font);

    drawPrimitivePass(p, g, PrimPass::Background);

    // Frame: plot edges, the two edges of the depth column, the line under
    // the header.
    p.setPen(QPen(Qt::black, m_style.gridThickness));
    const int top = 0, bottom = g.plotBottom() + g.bottomHeader;
    p.drawLine(0, top, 0, bottom);
    p.drawLine(g.width, top, g.width, bottom);
    p.drawLine(g.depthColX(), top, g.depthColX(), bottom);
    p.drawLine(g.depthColX() + g.depthColWidth, top, g.depthColX() + g.depthColWidth, bottom);
    p.drawLine(0, g.plotTop(), g.width, g.plotTop());
    if (g.bottomHeader > 0) {
        // On paper the headers are closed boxes above and below the plot.
        p.drawLine(0, top, g.width, top);
        p.drawLine(0, g.plotBottom(), g.width, g.plotBottom());
        p.drawLine(0, bottom, g.width, bottom);
    }

    // Depth column header: caption and scale (in both headers on paper).
    for (const int headerTop : {0, g.bottomHeader > 0 ? g.plotBottom() : -1}) {
    if (headerTop < 0 || !g.rowsMeet(headerTop, headerTop + g.plotTop()))
        continue;
    const QRect dc(g.depthColX(), headerTop, g.depthColWidth, g.plotTop());
    p.setClipRect(dc.adjusted(1, 0, 0, 0));
    {
        // A caption wider than the column ("Глубина,м" in a narrow column)
        // is drawn smaller rather than cut at both ends.
        const QString caption = msg(kMsgDepthCaption);
        const QFont keep = p.font();
        const int room = dc.width() - 2;
        const int wide = p.fontMetrics().horizontalAdvance(caption);
        if (wide > room && room > 0) {
            QFont f = keep;
            if (f.pointSizeF() > 0)
                f.setPointSizeF(std::max(4.0, f.pointSizeF() * room / wide));
            else
                f.setPixelSize(std::max(4, f.pixelSize() * room / wide));
            p.setFont(f);
        }
        p.drawText(QRect(dc.left(), dc.top(), dc.width(), g.ch), Qt::AlignHCenter | Qt::AlignTop, caption);
        p.setFont(keep);
    }
    p.drawText(QRect(dc.left(), dc.top() + g.ch, dc.width(), g.ch), Qt::AlignHCenter | Qt::AlignTop,
               formatText(QStringLiteral("1:%i"), {g.denominator}));
    p.setClipping(false);
    }

    drawGrid(p, g);
    drawWellConstruction(p, g);
    p.restore();
}

void CQ7PlnPaint::drawGrid(QPainter &p, const ViewGeometry &g) const
{
    const QPen solid(Qt::black, m_style.gridThickness);
    const QPen fine(m_style.fineGrid, 1, m_style.fineGridStyle);
    const int plotTop = g.plotTop(), plotBottom = g.plotBottom();
    // Vertical lines: every visible slot's edges, and the strip divisions.
    const int divisions = m_doc->view().divisions();
    for (int k = 0; k < g.shownStrips; ++k) {
        const int slot = g.firstStrip + k;
        const int x = g.slotX(slot);
        p.setPen(solid);
        p.drawLine(x, plotTop, x, plotBottom);
        p.drawLine(x + g.stripWidth, plotTop, x + g.stripWidth, plotBottom);
        if (m_style.detailedGrid && divisions > 1) {
            p.setPen(fine);
            for (int d = 1; d < divisions; ++d) {
                const int xd = x + g.stripWidth * d / divisions;
                p.drawLine(xd, plotTop + 1, xd, plotBottom);
            }
        }
    }
    // Horizontal lines; labels of the major ones in the depth column.
    const int dcx = g.depthColX();
    for (const GridLine &line : gridLines(g.windowTop, g.windowBottom(), m_style.scaleIndex, m_style.detailedGrid, g.drawTop(), g.drawBottom())) {
        const int y = g.depthToY(line.depth);
        if (y < plotTop || y > plotBottom)
            continue;
        p.setPen(line.major ? solid : fine);
        for (int k = 0; k < g.shownStrips; ++k) {
            const int x = g.slotX(g.firstStrip + k);
            p.drawLine(x, y, x + g.stripWidth, y);
        }
        if (line.major) {
            p.setPen(solid);
            p.save();
            p.setClipRect(QRect(dcx + 1, plotTop + 1, std::max(0, g.depthColWidth - 1), plotBottom - plotTop - 1));
            const QString label = formatText(QStringLiteral("%4i"), {line.depth / 100});
            // Centred on its line, but kept whole inside the plot area: the
            // label of a line at the window's top or bottom edge moves in.
            const int labelTop = std::clamp(y - g.ch / 2, plotTop + 1, std::max(plotTop + 1, plotBottom - g.ch));
            p.drawText(QRect(dcx + 2, labelTop, std::max(0, g.depthColWidth - 4), g.ch), Qt::AlignLeft | Qt::AlignVCenter, label);
            p.restore();
        }
    }
}

void CQ7PlnPaint::drawWellConstruction(QPainter &p, const ViewGeometry &g) const
{
    const research::ResearchInfo info(m_doc->researchInfo());
    const int den = g.denominator;
    const std::int64_t wt = g.windowTop, wb = g.windowBottom();
    const int dcx = g.depthColX();
    const int R = dcx + g.depthColWidth - 1;
    const int cw = g.cw, ch = g.ch;
    const QColor black = Qt::black;
    p.save();
    p.setClipRect(QRect(dcx, g.plotTop(), g.depthColWidth + 1, g.plotBottom() - g.plotTop() + 1));
    p.setPen(QPen(black, 1));
    p.setBrush(black);
    for (const auto &[pt, pb] : info.perforations()) {
        const std::int64_t t = pt, b = pb;
        if (b < wt || t > wb)
            continue;
        const int x = dcx + g.depthColWidth - cw / 4;
        fillBox(p, x - cw / 4, g.depthToY(t), x - cw / 4 + std::max(1, cw / 2) - 1, g.depthToY(b), black);
    }
    for (const std::uint32_t collar : info.startingCollars()) {
        const std::int64_t d = collar;
        if (d > wt - den && d < wb + den) {
            const int y = g.depthToY(d);
            p.drawPolygon(triangle(R, y, R - cw, y - cw / 2, R - cw, y + cw / 2));
        }
    }
    const std::int64_t pump = info.tubeEndCm();
    if (pump != 0 && pump > wt && pump < wb + 2 * den) {
        const int y = g.depthToY(pump);
        QPolygon s;
        s << QPoint(R - cw / 2, y - 2 * ch) << QPoint(R - cw / 2, y - ch / 2) << QPoint(R, y)
          << QPoint(R - (cw + cw / 2), y) << QPoint(R - cw, y - ch / 2) << QPoint(R - cw, y - 2 * ch - 1);
        p.drawPolygon(s);
    }
    const std::int64_t packer = info.packerDepthCm();
    if (packer != 0 && packer > wt && packer < wb + 2 * den) {
        const int y = g.depthToY(packer);
        const int y0 = std::min(g.depthToY(packer - 100), y - 3);
        p.setBrush(m_style.printer ? QColor(Qt::white) : m_style.background);
        p.drawRect(QRect(QPoint(R - cw / 2, y0), QPoint(R, y)));
        p.setBrush(black);
    }
    const std::int64_t bottomHole = info.bottomHoleCm();
    if (bottomHole != 0 && bottomHole > wt - den && bottomHole < wb) {
        const int y = g.depthToY(bottomHole) + ch / 4;
        p.fillRect(QRect(R - (cw + cw / 2), y - cw / 2, cw + cw / 2 + 1, std::max(1, cw)), black);
    }
    p.restore();
}

// --- curves ------------------------------------------------------------------------

bool CQ7PlnPaint::curveGeometry(const ViewGeometry &g, int curve, CurveTraceInput *in) const
{
    const auto &curves = m_doc->curves();
    const auto &entries = m_doc->view().entries;
    if (curve < 0 || size_t(curve) >= curves.size() || size_t(curve) >= entries.size())
        return false;
    const SCrvPlnW &c = curves[size_t(curve)];
    const SINF_CRVW &e = entries[size_t(curve)];
    if (!c.drawable())
        return false;
    int x0 = 0, x1 = 0;
    if (!g.cellRange(e.left(), e.width(), &x0, &x1) && !m_style.printer)
        return false;
    in->values = c.values.data();
    in->count = std::min<std::int64_t>(c.count(), std::int64_t(c.values.size()));
    in->top = c.top();
    in->step = c.step();
    in->shift = e.shift();
    in->scale = e.scale();
    in->offset = e.offset();
    in->minValue = c.minValue();
    in->maxValue = c.maxValue();
    in->x0 = x0;
    in->x1 = x1;
    return in->x1 - in->x0 - 2 >= 1;
}

bool CQ7PlnPaint::curvePoint(const ViewGeometry &g, int curve, std::int64_t depth, int *x, int *y) const
{
    CurveTraceInput in;
    if (!curveGeometry(g, curve, &in))
        return false;
    const std::int64_t base = std::int64_t(in.top) + in.shift;
    if (depth < base || depth > base + std::int64_t(in.step) * (in.count - 1))
        return false;
    const std::int64_t i = std::clamp<std::int64_t>((depth - base) / in.step, 0, in.count - 1);
    std::int64_t scale = in.scale, offset = in.offset;
    if (scale <= 0) {
        const ScaleOffset so = automaticScale(in.minValue, in.maxValue);
        scale = so.scale;
        offset = so.offset;
    }
    const std::int64_t v = in.values[i];
    *x = valueToX(v, windowLow(v, offset, scale), scale, in.x0, in.x1 - in.x0 - 2);
    *y = g.depthToY(depth);
    return true;
}

bool CQ7PlnPaint::headerCell(const ViewGeometry &g, int curve, QRect *cell) const
{
    const auto &entries = m_doc->view().entries;
    if (curve < 0 || size_t(curve) >= entries.size())
        return false;
    const SINF_CRVW &e = entries[size_t(curve)];
    int x0 = 0, x1 = 0;
    if (!g.cellRange(e.left(), e.width(), &x0, &x1))
        return false;
    const int row = std::clamp(e.level(), 0, g.levels - 1);
    *cell = QRect(QPoint(x0 + 1, row * 2 * g.ch), QPoint(x1 - 1, row * 2 * g.ch + 2 * g.ch - 1));
    return true;
}

void CQ7PlnPaint::beginSecondStage(const ViewGeometry &g)
{
    m_stage = std::make_unique<Stage>();
    m_stage->g = g;
}

bool CQ7PlnPaint::secondStageDone() const { return !m_stage || m_stage->phase == Stage::Done; }

bool CQ7PlnPaint::continueSecondStage(QPainter &p, std::int64_t budget)
{
    if (!m_stage)
        return true;
    Stage &s = *m_stage;
    const ViewGeometry &g = s.g;
    p.save();
    p.setFont(plotFont(g.width + 1));
    while (s.phase != Stage::Done && budget > 0) {
        switch (s.phase) {
        case Stage::Under:
            drawPrimitivePass(p, g, PrimPass::UnderCurves);
            s.phase = Stage::Curves;
            s.curve = 0;
            break;
        case Stage::Curves: {
            const int n = int(std::min(m_doc->curves().size(), m_doc->view().entries.size()));
            if (s.curve >= n) {
                s.phase = Stage::Over;
                break;
            }
            if (!s.tracer) {
                if (!curveGeometry(g, s.curve, &s.input)) {
                    ++s.curve;
                    break;
                }
                if (m_style.printer && size_t(s.curve) < m_print.size() && m_print[size_t(s.curve)].valid) {
                    // A page continues the trace in the window the curve had
                    // at its first point.
                    const auto &starts = m_print[size_t(s.curve)].starts;
                    const std::int64_t i0 = firstIndexFor(g.drawTop(), s.input.top, s.input.shift, s.input.step, s.input.count);
                    const auto it = std::lower_bound(starts.begin(), starts.end(), std::make_pair(i0, std::numeric_limits<std::int64_t>::min()));
                    if (it != starts.end() && it->first == i0) {
                        s.input.hasStartLow = true;
                        s.input.startLow = it->second;
                    }
                }
                s.tracer.emplace(s.input, s.g);
                if (!s.tracer->active()) {
                    s.tracer.reset();
                    ++s.curve;
                    break;
                }
                s.clip = QRect(QPoint(s.input.x0 + 1, g.plotTop() + 1), QPoint(s.input.x1 - 1, g.plotBottom() - 1))
                             .intersected(QRect(0, 0, g.width, g.height + 1));
                // The header cell shows the first window's edge values (on
                // paper the headers show the interval's first and last).
                if (!m_style.printer)
                    drawEdgeValues(p, g, s.curve, s.tracer->firstLow(), std::int32_t(s.tracer->scale()), s.tracer->offset());
            }
            const SINF_CRVW &e = m_doc->view().entries[size_t(s.curve)];
            p.save();
            p.setClipRect(s.clip);
            const QPen pen(ink(e.colour()), m_style.thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            const QPen labelPen(ink(e.colour()));
            QPolygon poly;
            const std::int64_t chunk = std::min<std::int64_t>(budget, 200);
            const std::int64_t before = s.tracer->nextIndex();
            const bool done = s.tracer->trace(
                chunk,
                [&](const std::vector<TracePoint> &run) {
                    poly.resize(qsizetype(run.size()));
                    for (size_t k = 0; k < run.size(); ++k)
                        poly[qsizetype(k)] = QPoint(run[k].x, run[k].y);
                    p.setPen(pen);
                    p.drawPolyline(poly);
                },
                [&](const EdgeLabelMark &m) {
                    p.setPen(labelPen);
                    const int y = g.depthToY(m.depth);
                    const QRect r(s.input.x0 + 2, y - g.ch, s.input.x1 - s.input.x0 - 4, g.ch);
                    p.drawText(r, (m.leftEdge ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom, m.text);
                });
            p.restore();
            budget -= std::max<std::int64_t>(1, s.tracer->nextIndex() - before);
            if (done) {
                s.tracer.reset();
                ++s.curve;
            }
            break;
        }
        case Stage::Over:
            drawPrimitivePass(p, g, PrimPass::OverCurves);
            s.phase = Stage::Header;
            break;
        case Stage::Header:
            if (m_style.printer)
                drawPrintHeaders(p, g);
            else
                drawHeader(p, g);
            drawCursor(p, g);
            s.phase = Stage::Done;
            break;
        case Stage::Done:
            break;
        }
    }
    p.restore();
    return s.phase == Stage::Done;
}

CQ7PlnPaint::HiddenStrips CQ7PlnPaint::hiddenStrips(const ViewGeometry &g) const
{
    HiddenStrips h;
    if (m_style.printer || m_state.review || g.shownStrips <= 0)
        return h;
    const int size = std::max(6, g.ch * 3 / 4);
    const int top = std::max(0, (g.ch - size) / 2);
    if (g.firstStrip > 0) {
        h.left = g.firstStrip;
        const int x = g.slotX(g.firstStrip) + 2;
        h.leftMark = QRect(x, top, size * 2 / 3, size);
    }
    const int lastShown = g.firstStrip + g.shownStrips - 1;
    if (lastShown < g.slotCount - 1) {
        h.right = g.slotCount - 1 - lastShown;
        const int x = g.slotX(lastShown) + g.stripWidth - 2 - size * 2 / 3;
        h.rightMark = QRect(x, top, size * 2 / 3, size);
    }
    return h;
}

void CQ7PlnPaint::drawHeader(QPainter &p, const ViewGeometry &g) const
{
    const auto &curves = m_doc->curves();
    const auto &entries = m_doc->view().entries;
    const QFontMetrics fm(p.font());
    // Strips beyond the window's edges (Left/Right scroll to them, the
    // review key shows them all): a small black triangle points to them at
    // that edge of the header, and the curve names keep clear of it.
    const HiddenStrips hidden = hiddenStrips(g);
    for (size_t i = 0; i < entries.size() && i < curves.size(); ++i) {
        QRect cell;
        if (!headerCell(g, int(i), &cell) || (m_style.printer && !curves[i].drawable()))
            continue;
        const QString name = m_doc->curveLabel(int(i));
        QRect nameRect(cell.left() + 1, cell.top(), cell.width() - 2, g.ch);
        if (hidden.left && nameRect.intersects(hidden.leftMark))
            nameRect.setLeft(hidden.leftMark.right() + 2);
        if (hidden.right && nameRect.intersects(hidden.rightMark))
            nameRect.setRight(hidden.rightMark.left() - 2);
        p.save();
        p.setClipRect(cell);
        if (int(i) == m_state.selectedCurve) {
            // The curve picked for an exchange: its name on its own colour
            // (the edge labels below it stay as they are).
            p.fillRect(QRect(cell.left(), cell.top(), cell.width(), g.ch), ink(entries[i].colour()));
            p.setPen(m_style.background);
        } else {
            p.setPen(ink(entries[i].colour()));
        }
        const bool fits = fm.horizontalAdvance(name) <= nameRect.width();
        p.drawText(nameRect, (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, name);
        p.restore();
    }
    // Header cells: the edges of every curve's cell on its row.
    p.setPen(QPen(Qt::black, 1));
    for (size_t i = 0; i < entries.size() && i < curves.size(); ++i) {
        QRect cell;
        if (!headerCell(g, int(i), &cell) || (m_style.printer && !curves[i].drawable()))
            continue;
        p.drawLine(cell.left() - 1, cell.top(), cell.left() - 1, cell.bottom());
        p.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom());
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(0, g.plotTop(), g.width, g.plotTop());
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::black);
    if (hidden.left) {
        const QRect &m = hidden.leftMark;
        p.drawPolygon(triangle(m.left(), m.center().y(), m.right(), m.top(), m.right(), m.bottom()));
    }
    if (hidden.right) {
        const QRect &m = hidden.rightMark;
        p.drawPolygon(triangle(m.right(), m.center().y(), m.left(), m.top(), m.left(), m.bottom()));
    }
    p.restore();
}

void CQ7PlnPaint::drawCursor(QPainter &p, const ViewGeometry &g) const
{
    if (!m_state.cursorOn || m_style.printer)
        return;
    const int y = g.depthToY(m_state.cursorDepth);
    if (y < g.plotTop() || y > g.plotBottom())
        return;
    p.save();
    p.setPen(QPen(Qt::red, 1, Qt::DashLine));
    p.drawLine(0, y, g.width, y);
    p.restore();
}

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

void CQ7PlnPaint::drawPrimitive(QPainter &p, const ViewGeometry &g, const SPrimPlnW &prim) const
{
    const int type = prim.type();
    if (type < 0 || type >= kPrimitiveTypeCount)
        return;
    const int curveCount = int(std::min(m_doc->curves().size(), m_doc->view().entries.size()));
    const ParsedPrimitive pp = parsePrimitive(type, prim.text, curveCount);
    if (!pp.drawable)
        return;
    const bool screen = !m_style.printer;
    const QColor c = ink(prim.colour());
    const int strips = m_doc->view().strips();
    int w = g.stripWidth;
    const int u = std::max(1, g.stripWidth / 15);
    const int plotTop = g.plotTop(), plotBottom = g.plotBottom();
    const std::int64_t wt = g.windowTop, wb = g.windowBottom();
    // X(n): the left x of strip cell n - 1, and w its width. Cells beyond
    // the layout's strips are not drawn; the strip number is not checked
    // against the depth column: its cell is the depth column itself.
    auto cellX = [&](int n, int *x) {
        if (n < 1 || n > strips)
            return false;
        if (g.cellSlot(n - 1) < 0) {
            *x = g.depthColX();
            w = g.depthColWidth;
        } else {
            *x = g.slotX(g.cellSlot(n - 1));
            w = g.stripWidth;
        }
        return true;
    };
    p.save();
    p.setPen(QPen(c, 1));
    p.setBrush(c);
    int X = 0;
    switch (type) {
    case 0: {
        if (!cellX(pp.strip, &X))
            break;
        const int y = g.depthToY(prim.top());
        int flags = pp.textTop ? Qt::AlignTop : Qt::AlignBottom;
        QRect r;
        const int h = g.ch * 2;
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
        break;
    }
    case 1:
    case 3: {
        if (!cellX(pp.strip, &X))
            break;
        int x;
        if (type == 1)
            x = pp.hAlign == ParsedPrimitive::HAlign::Right ? X + w - w / 8 : pp.hAlign == ParsedPrimitive::HAlign::Centre ? X + w / 2 : X + w / 8;
        else
            x = pp.hAlign == ParsedPrimitive::HAlign::Right ? X + w - w / 4 : X + w / 4;
        const std::int64_t tail = pp.down ? std::int64_t(prim.top()) + 1000 : std::int64_t(prim.top()) - 1000;
        const int y0 = g.depthToY(prim.top()), y1 = g.depthToY(tail);
        if (screen && ((y0 < plotTop && y1 < plotTop) || (y0 > plotBottom && y1 > plotBottom)))
            break;
        const int yb = pp.down ? y1 - 2 * u : y1 + 2 * u;
        p.drawPolygon(triangle(x, y1, x - u, yb, x + u, yb));
        fillBox(p, x - u / 2, y0, x - u / 2 + u, yb, c);
        if (type == 3) {
            if (pp.hAlign == ParsedPrimitive::HAlign::Right)
                fillBox(p, x - u / 2, y0 - u / 2, X + w, y0 - u / 2 + u, c);
            else
                fillBox(p, X + 1, y0 - u / 2, x - u / 2 + u, y0 - u / 2 + u, c);
        }
        break;
    }
    case 4: {
        if (!cellX(pp.strip, &X))
            break;
        const bool right = pp.hAlign == ParsedPrimitive::HAlign::Right;
        const int x = right ? X + w - w / 4 : X + w / 4;
        const std::int64_t tail = pp.down ? std::int64_t(prim.top()) - 1000 : std::int64_t(prim.top()) + 1000;
        const int y0 = g.depthToY(prim.top()), y1 = g.depthToY(tail);
        if (screen && ((y0 < plotTop && y1 < plotTop) || (y0 > plotBottom && y1 > plotBottom)))
            break;
        if (pp.down)
            fillBox(p, x - u / 2, y1, x - u / 2 + u, y0 - u / 2 + u, c);
        else
            fillBox(p, x - u / 2, y0 - u / 2, x - u / 2 + u, y1, c);
        const int tipX = right ? X + w - 1 : X + 1;
        const int baseX = right ? tipX - 2 * u : tipX + 2 * u;
        p.drawPolygon(triangle(tipX, y0, baseX, y0 - u, baseX, y0 + u));
        fillBox(p, baseX, y0 - u / 2, right ? x - u / 2 : x - u / 2 + u, y0 - u / 2 + u, c);
        break;
    }
    case 2: {
        if (!cellX(pp.strip, &X))
            break;
        const bool right = pp.hAlign == ParsedPrimitive::HAlign::Right;
        const int x = right ? X + w - w / 4 : X + w / 4;
        const int yt = g.depthToY(prim.top()), yb = g.depthToY(prim.bottom());
        fillBox(p, x - u / 2, yt - u / 2, x - u / 2 + u, yb - u / 2 + u, c);
        const int tipX = right ? X + w - 1 : X + 1;
        const int baseX = right ? tipX - 2 * u : tipX + 2 * u;
        const int headY = pp.down ? yb : yt;
        const int otherY = pp.down ? yt : yb;
        p.drawPolygon(triangle(tipX, headY, baseX, headY - u, baseX, headY + u));
        fillBox(p, baseX, headY - u / 2, right ? x - u / 2 : x - u / 2 + u, headY - u / 2 + u, c);
        fillBox(p, right ? x - u / 2 : X + 1, otherY - u / 2, right ? X + w : x - u / 2 + u, otherY - u / 2 + u, c);
        break;
    }
    case 5: {
        const int k = pp.curve - 1;
        const auto &entries = m_doc->view().entries;
        const std::int64_t d = std::int64_t(prim.top()) + entries[size_t(k)].shift();
        if (d < wt || d > wb)
            break;
        int x = 0, y = 0;
        if (!curvePoint(g, k, d, &x, &y))
            break;
        const int s = pp.leftSide ? -1 : 1;
        p.drawPolygon(triangle(x, y, x + 2 * u * s, y - u, x + 2 * u * s, y + u));
        fillBox(p, x + 2 * u * s, y - u / 2, x + 4 * u * s, y - u / 2 + u, c);
        if (pp.hasText && !pp.text.isEmpty()) {
            const int tx = x + 4 * u * s;
            const QRect r = s > 0 ? QRect(tx + 1, y - g.ch / 2, kBigText, g.ch) : QRect(tx - 1 - kBigText, y - g.ch / 2, kBigText, g.ch);
            p.drawText(r, (s > 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop | Qt::TextSingleLine, pp.text);
        }
        break;
    }
    case 6:
        drawFill(p, g, prim, pp);
        break;
    case 7: {
        int XL = 0, XR = 0;
        if (!cellX(pp.leftStrip, &XL) || !cellX(pp.strip, &XR) || prim.bottom() < prim.top())
            break;
        if (screen && (prim.bottom() < wt || prim.top() > wb))
            break;
        int yt = g.depthToY(prim.top()), yb = g.depthToY(prim.bottom());
        if (prim.top() == prim.bottom()) {
            // A band of no height is a line: 3 pixels high on the screen,
            // widened by half the curve line on paper.
            const int widen = screen ? 1 : (m_style.thickness + 1) / 2;
            yt -= widen;
            yb += widen;
        }
        p.drawRect(QRect(QPoint(XL, yt), QPoint(XR + w, yb)).adjusted(0, 0, -1, -1));
        break;
    }
    default:
        break;
    }
    p.restore();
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

// --- printing ------------------------------------------------------------------------

ViewGeometry CQ7PlnPaint::printGeometry(int diagramWidth, int pixelsPerMetre, const DepthInterval &interval, const QPaintDevice *device) const
{
    const BlankView &v = m_doc->view();
    const QFont font = plotFont(diagramWidth + 1);
    const QFontMetrics fm = device ? QFontMetrics(font, device) : QFontMetrics(font);
    PrintGeometryInput in;
    in.diagramWidth = diagramWidth;
    in.levels = v.levels();
    in.strips = v.strips();
    in.depthPos = v.depthPos();
    in.cw = fm.horizontalAdvance(QLatin1Char('Q'));
    in.ch = fm.height();
    in.pixelsPerMetre = pixelsPerMetre;
    in.denominator = denominator();
    in.interval = interval;
    return printViewGeometry(in);
}

void CQ7PlnPaint::preparePrint(const ViewGeometry &g, const std::vector<std::pair<int, int>> &rowBands)
{
    const int n = int(std::min(m_doc->curves().size(), m_doc->view().entries.size()));
    m_print.assign(size_t(n), PrintWindows{});
    for (int k = 0; k < n; ++k) {
        CurveTraceInput in;
        if (!curveGeometry(g, k, &in))
            continue;
        CurveTracer tracer(in, g);
        if (!tracer.active())
            continue;
        PrintWindows &w = m_print[size_t(k)];
        w.valid = true;
        w.scale = tracer.scale();
        w.offset = tracer.offset();
        w.top = tracer.firstLow();
        // The indices whose windows are wanted: each page's first point and
        // the last point at or above the interval's bottom.
        std::vector<std::int64_t> wanted;
        for (const auto &[y0, y1] : rowBands) {
            ViewGeometry page = g;
            page.rowsTop = y0;
            page.rowsBottom = y1;
            wanted.push_back(firstIndexFor(page.drawTop(), in.top, in.shift, in.step, in.count));
        }
        const std::int64_t last = firstIndexFor(g.windowBottom(), in.top, in.shift, in.step, in.count);
        wanted.push_back(last);
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        const auto none = [](const auto &) {};
        w.bottom = w.top;
        for (const std::int64_t i : wanted) {
            // The tracer has processed up to nextIndex() - 1.
            if (i + 1 > tracer.nextIndex())
                tracer.trace(i + 1 - tracer.nextIndex(), none, none);
            if (tracer.nextIndex() != i + 1)
                continue; // beyond the points traced
            w.starts.emplace_back(i, tracer.currentLow());
            if (i == last)
                w.bottom = tracer.currentLow();
        }
    }
}

void CQ7PlnPaint::drawEdgeValues(QPainter &p, const ViewGeometry &g, int curve, std::int64_t lo, std::int32_t scale, std::int32_t offset) const
{
    QRect cell;
    if (!headerCell(g, curve, &cell))
        return;
    const SINF_CRVW &e = m_doc->view().entries[size_t(curve)];
    p.save();
    p.setPen(ink(e.colour()));
    // The edge values keep half a letter from the cell's edges, so the
    // numbers of neighbouring strips never touch across the line between them.
    const int gap = std::max(2, g.cw / 2);
    const QRect values(cell.left() + gap, cell.top() + g.ch, cell.width() - 2 * gap, g.ch);
    p.setClipRect(cell);
    p.fillRect(values, m_style.printer ? QColor(Qt::white) : m_style.background);
    p.drawText(values, Qt::AlignLeft | Qt::AlignVCenter, edgeLabel(lo, scale, offset));
    p.drawText(values, Qt::AlignRight | Qt::AlignVCenter, edgeLabel(lo + scale, scale, offset));
    p.restore();
}

void CQ7PlnPaint::drawPrintHeaders(QPainter &p, const ViewGeometry &g) const
{
    // The top header with the first windows, the bottom one (the same
    // header under the plot) with the last.
    for (const bool bottom : {false, true}) {
        const int y = bottom ? g.plotBottom() : 0;
        if (!g.rowsMeet(y, y + g.plotTop()))
            continue;
        p.save();
        p.translate(0, y);
        drawHeader(p, g);
        for (size_t k = 0; k < m_print.size(); ++k) {
            const PrintWindows &w = m_print[k];
            if (w.valid)
                drawEdgeValues(p, g, int(k), bottom ? w.bottom : w.top, std::int32_t(w.scale), w.offset);
        }
        p.restore();
    }
}

} // namespace kvelt::plotting
