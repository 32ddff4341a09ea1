// The Plotting on paper: the geometry of a printed page, the windows of
// each curve's continuous trace, the edge values and the page headers.

#include "plotting/CQ7PlnPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace kvelt::plotting {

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
