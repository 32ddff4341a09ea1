/*
 * Paints a Plotting document on screen or on paper in two stages. drawFirstStage fills the
 * background, draws background primitives, the frame, the depth column header, the grid and the
 * well construction marks. The second stage is a resumable state machine kept in Stage: it draws
 * the primitives under the curves, traces each curve in budgeted chunks, draws the primitives over
 * the curves, and finishes with the headers and the depth cursor. draw runs both stages at once
 * with an unlimited budget. A caller can instead call beginSecondStage and then call
 * continueSecondStage repeatedly until it returns true. Every position comes from a ViewGeometry
 * that geometryFor builds from the view block, the font and the view state.
 */
#include "plotting/CQ7PlnPaint.h"
#include "plotting/PaintShapes.h"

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
} // namespace

QColor colorFromRef(std::uint32_t c)
{
    // The low byte is red, the next byte green and the third blue. For example, 0x0000FF gives
    // (255,0,0) and 0xC00000 gives (0,0,192).
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// --- second stage state ------------------------------------------------------

struct CQ7PlnPaint::Stage {
    // A copy taken by beginSecondStage, so every later step of one pass uses the same layout.
    ViewGeometry g;
    // The phases run strictly in this order; Done ends the pass.
    enum Phase { Under, Curves, Over, Header, Done } phase = Under;
    // Index of the curve being traced; it is also the index of its view entry.
    int curve = 0;
    // Present only while a curve is partly traced, so a budget can run out mid-curve and the next
    // call resumes there.
    std::optional<CurveTracer> tracer;
    CurveTraceInput input;
    // Clip for the current curve: the inside of its cell across the plot rows.
    QRect clip;
    QString fmt;
};

CQ7PlnPaint::CQ7PlnPaint(const CQ7PlnDoc *doc) : m_doc(doc) {}
CQ7PlnPaint::~CQ7PlnPaint() = default;

QFont CQ7PlnPaint::plotFont(int clientWidth) const
{
    const BlankView &v = m_doc->view();
    // The font height depends on how many strips are shown, which differs in review mode.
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
    // cw is the advance of 'Q' and ch is the line height; these are the character units of all
    // header and mark sizes.
    in.cw = fm.horizontalAdvance(QLatin1Char('Q'));
    in.ch = fm.height();
    in.pixelsPerCm = m_style.pixelsPerCm;
    in.denominator = denominator();
    in.windowTop = m_state.windowTop;
    return computeGeometry(in);
}

QColor CQ7PlnPaint::ink(std::uint32_t colorref) const
{
    // Black-and-white output ignores every entry colour.
    return m_style.blackAndWhite ? QColor(Qt::black) : colorFromRef(colorref);
}

void CQ7PlnPaint::draw(QPainter &p, QSize client) { draw(p, geometryFor(client)); }

void CQ7PlnPaint::draw(QPainter &p, const ViewGeometry &g)
{
    drawFirstStage(p, g);
    beginSecondStage(g);
    // The maximum budget makes continueSecondStage run through to Done in one call.
    continueSecondStage(p, std::numeric_limits<std::int64_t>::max());
}

QRegion CQ7PlnPaint::primitiveClip(const ViewGeometry &g) const
{
    QRegion r(QRect(QPoint(0, g.plotTop()), QPoint(g.width, g.plotBottom())));
    // Primitives are clipped to the plot rows minus the depth column, so they never cover depth
    // labels or well marks.
    r -= QRegion(QRect(g.depthColX(), g.plotTop(), g.depthColWidth + 1, g.plotBottom() - g.plotTop() + 1));
    return r;
}

// --- stage one ------------------------------------------------------------------

void CQ7PlnPaint::drawFirstStage(QPainter &p, const ViewGeometry &g)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Paper always gets a white background, whatever the screen style says.
    const QColor bg = m_style.printer ? QColor(Qt::white) : m_style.background;
    p.fillRect(QRect(0, 0, g.width + 1, g.height + 1), bg);
    const QFont font = plotFont(g.width + 1);
    p.setFont(font);

    drawPrimitivePass(p, g, PrimPass::Background);

    // Frame: plot edges, the two edges of the depth column, the line under
    // the header.
    p.setPen(QPen(Qt::black, m_style.gridThickness));
    // The frame's vertical lines run through the bottom header when there is one.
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
    // -1 stands for the missing bottom header on screen. Headers whose rows rowsMeet rejects are
    // not drawn.
    if (headerTop < 0 || !g.rowsMeet(headerTop, headerTop + g.plotTop()))
        continue;
    const QRect dc(g.depthColX(), headerTop, g.depthColWidth, g.plotTop());
    // The clip starts one pixel in, so the text never overwrites the column's left frame line.
    p.setClipRect(dc.adjusted(1, 0, 0, 0));
    {
        // A caption wider than the column ("Глубина,м" in a narrow column)
        // is drawn smaller rather than cut at both ends.
        const QString caption = msg(kMsgDepthCaption);
        const QFont keep = p.font();
        const int room = dc.width() - 2;
        const int wide = p.fontMetrics().horizontalAdvance(caption);
        // The font shrinks in proportion, with a floor of 4. For example, a room of 60 px against
        // a width of 90 px turns 12 pt into 8 pt.
        if (wide > room && room > 0) {
            QFont f = keep;
            // plotFont sets a pixel size, so pointSizeF is not positive in that case and the pixel
            // branch is used.
            if (f.pointSizeF() > 0)
                f.setPointSizeF(std::max(4.0, f.pointSizeF() * room / wide));
            else
                f.setPixelSize(std::max(4, f.pixelSize() * room / wide));
            p.setFont(f);
        }
        p.drawText(QRect(dc.left(), dc.top(), dc.width(), g.ch), Qt::AlignHCenter | Qt::AlignTop, caption);
        p.setFont(keep);
    }
    // The second header row shows the scale as "1:" followed by the denominator.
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
                // Division lines are spaced evenly: with a strip width of 200 and 4 divisions,
                // they fall at 50, 100 and 150.
                const int xd = x + g.stripWidth * d / divisions;
                p.drawLine(xd, plotTop + 1, xd, plotBottom);
            }
        }
    }
    // Horizontal lines; labels of the major ones in the depth column.
    const int dcx = g.depthColX();
    for (const GridLine &line : gridLines(g.windowTop, g.windowBottom(), m_style.scaleIndex, m_style.detailedGrid, g.drawTop(), g.drawBottom())) {
        const int y = g.depthToY(line.depth);
        // Lines whose y falls outside the plot rows are skipped.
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
    // Built from the document's record, which is all zeros when no Research was read.
    const research::ResearchInfo info(m_doc->researchInfo());
    const int den = g.denominator;
    const std::int64_t wt = g.windowTop, wb = g.windowBottom();
    const int dcx = g.depthColX();
    // R is the last pixel column inside the depth column; all well marks hang off it.
    const int R = dcx + g.depthColWidth - 1;
    const int cw = g.cw, ch = g.ch;
    const QColor black = Qt::black;
    p.save();
    p.setClipRect(QRect(dcx, g.plotTop(), g.depthColWidth + 1, g.plotBottom() - g.plotTop() + 1));
    p.setPen(QPen(black, 1));
    p.setBrush(black);
    for (const auto &[pt, pb] : info.perforations()) {
        const std::int64_t t = pt, b = pb;
        // Perforation intervals entirely outside the window are skipped. Each one is drawn as a
        // bar about half a character wide near the column's right edge.
        if (b < wt || t > wb)
            continue;
        const int x = dcx + g.depthColWidth - cw / 4;
        fillBox(p, x - cw / 4, g.depthToY(t), x - cw / 4 + std::max(1, cw / 2) - 1, g.depthToY(b), black);
    }
    for (const std::uint32_t collar : info.startingCollars()) {
        const std::int64_t d = collar;
        // Collars up to one denominator beyond either window edge are still drawn, so their
        // triangles do not vanish abruptly.
        if (d > wt - den && d < wb + den) {
            const int y = g.depthToY(d);
            p.drawPolygon(triangle(R, y, R - cw, y - cw / 2, R - cw, y + cw / 2));
        }
    }
    const std::int64_t pump = info.tubeEndCm();
    // Zero means no pump depth. The shape reaches 2 ch above its depth, which is why it is drawn
    // until 2 denominators past the window bottom.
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
        // The packer box is at least 3 px tall, and it is filled with the background so it reads
        // as an outline.
        const int y0 = std::min(g.depthToY(packer - 100), y - 3);
        p.setBrush(m_style.printer ? QColor(Qt::white) : m_style.background);
        p.drawRect(QRect(QPoint(R - cw / 2, y0), QPoint(R, y)));
        p.setBrush(black);
    }
    const std::int64_t bottomHole = info.bottomHoleCm();
    // Zero means no bottom hole; the bar sits a quarter line below the depth.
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
    // On paper, a false result from cellRange does not stop the curve; the width test at the end
    // decides.
    if (!g.cellRange(e.left(), e.width(), &x0, &x1) && !m_style.printer)
        return false;
    in->values = c.values.data();
    // Never more points than are stored, even when the descriptor claims more.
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
    // There must be at least one pixel of trace width after the two edge pixels: x0 10 and x1 13
    // give 1 and pass, while x1 12 gives 0 and fails.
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
    // The index rounds down. For example, base 1000, step 10 and depth 1027 give sample 2.
    const std::int64_t i = std::clamp<std::int64_t>((depth - base) / in.step, 0, in.count - 1);
    std::int64_t scale = in.scale, offset = in.offset;
    // Same rule as in the document: a non-positive scale is fitted to the curve's minimum and
    // maximum.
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
    // Each level takes two text rows. With ch 16, level 1 covers y 32..63; out-of-range levels are
    // clamped to the last row.
    const int row = std::clamp(e.level(), 0, g.levels - 1);
    *cell = QRect(QPoint(x0 + 1, row * 2 * g.ch), QPoint(x1 - 1, row * 2 * g.ch + 2 * g.ch - 1));
    return true;
}

void CQ7PlnPaint::beginSecondStage(const ViewGeometry &g)
{
    // A new Stage replaces any unfinished pass, so a stale trace never continues on a new
    // geometry.
    m_stage = std::make_unique<Stage>();
    m_stage->g = g;
}

// No stage counts as done.
bool CQ7PlnPaint::secondStageDone() const { return !m_stage || m_stage->phase == Stage::Done; }

bool CQ7PlnPaint::continueSecondStage(QPainter &p, std::int64_t budget)
{
    if (!m_stage)
        return true;
    Stage &s = *m_stage;
    const ViewGeometry &g = s.g;
    p.save();
    p.setFont(plotFont(g.width + 1));
    // Only curve points use up the budget. Primitive passes and the header run whenever the budget
    // is positive.
    while (s.phase != Stage::Done && budget > 0) {
        switch (s.phase) {
        case Stage::Under:
            drawPrimitivePass(p, g, PrimPass::UnderCurves);
            s.phase = Stage::Curves;
            s.curve = 0;
            break;
        case Stage::Curves: {
            // Only paired curve/entry indexes are traced.
            const int n = int(std::min(m_doc->curves().size(), m_doc->view().entries.size()));
            if (s.curve >= n) {
                s.phase = Stage::Over;
                break;
            }
            if (!s.tracer) {
                // Curves without usable geometry are skipped without using up any budget.
                if (!curveGeometry(g, s.curve, &s.input)) {
                    ++s.curve;
                    break;
                }
                // m_print holds (first index, window low) pairs sorted by index. The lower_bound
                // with the smallest second value finds the first pair whose index equals i0.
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
                // A tracer with nothing to draw in the window moves straight on to the next curve.
                if (!s.tracer->active()) {
                    s.tracer.reset();
                    ++s.curve;
                    break;
                }
                // The clip is the inside of the cell edges and plot rows, limited to the drawing
                // area.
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
            // Each tracing call draws at most 200 points, so a large budget still goes through the
            // loop in steps.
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
            // The budget drops by the points consumed, and by at least 1, so the loop always ends
            // even if the tracer does not advance.
            budget -= std::max<std::int64_t>(1, s.tracer->nextIndex() - before);
            // The tracer is dropped only when the curve is finished; otherwise the next call
            // resumes it.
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
            // The header is drawn last so that it covers curve ends crossing into the header rows.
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
    // No hidden-strip marks on paper, in review mode or with no strips shown.
    if (m_style.printer || m_state.review || g.shownStrips <= 0)
        return h;
    // With ch 16, the mark is 12 px tall and 8 px wide, starting at y 2.
    const int size = std::max(6, g.ch * 3 / 4);
    const int top = std::max(0, (g.ch - size) / 2);
    if (g.firstStrip > 0) {
        h.left = g.firstStrip;
        const int x = g.slotX(g.firstStrip) + 2;
        h.leftMark = QRect(x, top, size * 2 / 3, size);
    }
    const int lastShown = g.firstStrip + g.shownStrips - 1;
    if (lastShown < g.slotCount - 1) {
        // For example, 6 slots with strips 1..3 shown give 1 hidden on the left and 2 on the
        // right.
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
        // On paper, curves that are not drawable get no header cell.
        if (!headerCell(g, int(i), &cell) || (m_style.printer && !curves[i].drawable()))
            continue;
        const QString name = m_doc->curveLabel(int(i));
        QRect nameRect(cell.left() + 1, cell.top(), cell.width() - 2, g.ch);
        // The name area is trimmed so that it never covers a hidden-strip mark.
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
        // A name that fits is centred; a longer one is left-aligned and cut off by the cell clip.
        const bool fits = fm.horizontalAdvance(name) <= nameRect.width();
        p.drawText(nameRect, (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, name);
        p.restore();
    }
    // Header cells: the edges of every curve's cell on its row.
    p.setPen(QPen(Qt::black, 1));
    // The cell edges are drawn after all names, so a selected curve's colour fill cannot cover a
    // neighbour's edge.
    for (size_t i = 0; i < entries.size() && i < curves.size(); ++i) {
        QRect cell;
        if (!headerCell(g, int(i), &cell) || (m_style.printer && !curves[i].drawable()))
            continue;
        p.drawLine(cell.left() - 1, cell.top(), cell.left() - 1, cell.bottom());
        p.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom());
    }
    p.setPen(QPen(Qt::black, 1));
    // The line under the header is redrawn over the names and fills.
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
    // The cursor is drawn only when its depth falls within the plot rows.
    if (y < g.plotTop() || y > g.plotBottom())
        return;
    p.save();
    p.setPen(QPen(Qt::red, 1, Qt::DashLine));
    p.drawLine(0, y, g.width, y);
    p.restore();
}

} // namespace kvelt::plotting
