// The graph of a graduation block in the graduation dialog: the reference
// points and the curve of the block's method.
#include "tools/ui/GraduationDlg.h"

#include "base/Numbers.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kvelt::tools {

namespace {

// A "nice" step of about span / 5 for the axis ticks.
double tickStep(double span)
{
    // Spans that are zero, negative, NaN or infinite fall back to a step of 1, so the tick loops
    // in paintEvent always move forward.
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / 5;
    // p is the power of ten at or below raw. For span 37, raw is 7.4 and p is 1, so the result is
    // 10. For span 0.3, raw is 0.06 and p is 0.01, so the result is 0.1.
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * p)
            return m * p;
    return 10 * p;
}

} // namespace

// ---------------------------------------------------------------- graph

GradGraph::GradGraph(QWidget *parent) : QWidget(parent)
{
    // The minimum size keeps the fixed margins of the plot area (56 + 32 by 12 + 30 pixels) from
    // taking up the whole widget.
    setMinimumSize(300, 220);
    // The background is filled with white from the palette instead of being painted in paintEvent.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// The block is stored as a member, and update() only schedules a repaint, so repeated calls redraw
// once.
void GradGraph::setBlock(const SGradBlock &block, bool twoCode, int selected)
{
    m_block = block;
    m_twoCode = twoCode;
    m_selected = selected;
    update();
}

namespace {

// The curves of a block: g over the codes; for a two-code reading one curve
// per second standard, its second code interpolated between the points of
// that standard (so each curve passes through its points).
struct Curve {
    std::vector<QPointF> points; // (code, value)
};

// Samples g at kSamples + 1 evenly spaced codes from x0 to x1, returning one curve per group of
// points.
std::vector<Curve> gradCurves(const SGradBlock &block, bool twoCode, double x0, double x1)
{
    constexpr int kSamples = 240;
    const Graduator g(block, twoCode);
    const std::vector<GradPoint> pts = block.points();
    // In a two-code block, points that share the same second standard t form one group, kept in
    // their first-seen order. Each group is then sorted by code x so that second() can walk it.
    std::vector<std::vector<GradPoint>> groups;
    if (twoCode) {
        for (const GradPoint &q : pts) {
            auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &grp) { return grp.front().t == q.t; });
            if (it == groups.end())
                groups.push_back({q});
            else
                it->push_back(q);
        }
        for (auto &grp : groups)
            std::sort(grp.begin(), grp.end(), [](const GradPoint &a, const GradPoint &b) { return a.x < b.x; });
    } else {
        // A one-code block gets a single empty group, so second() returns 0 and exactly one curve
        // is drawn.
        groups.push_back({});
    }
    std::vector<Curve> out;
    for (const auto &grp : groups) {
        // Piecewise-linear second code at code a. Outside the group's code range, the first or
        // last segment is extended. For points (x 0, y 10) and (x 4, y 30), a = 2 gives 20 and a =
        // 6 gives 40.
        auto second = [&](double a) -> double {
            if (grp.empty())
                return 0.0;
            // A single point, or a group whose codes are all equal, gives a constant second code
            // and avoids dividing by zero.
            if (grp.size() == 1 || grp.back().x == grp.front().x)
                return grp.front().y;
            size_t i = 1;
            while (i + 1 < grp.size() && a > grp[i].x)
                ++i;
            const GradPoint &p0 = grp[i - 1], &p1 = grp[i];
            return p1.x == p0.x ? double(p0.y) : p0.y + (a - p0.x) * (double(p1.y) - p0.y) / (double(p1.x) - p0.x);
        };
        Curve c;
        for (int i = 0; i <= kSamples; ++i) {
            const double x = x0 + (x1 - x0) * i / kSamples;
            const double v = g(x, second(x));
            // Samples where g is not finite are dropped, so that sample does not appear in the
            // path.
            if (std::isfinite(v))
                c.points.emplace_back(x, v);
        }
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace

void GradGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const std::vector<GradPoint> pts = m_block.points();
    // The left margin makes room for the value labels and the bottom margin for the code labels.
    const QRectF area = QRectF(rect()).adjusted(56, 12, -32, -30);
    p.setPen(QPen(Qt::gray, 1));
    p.drawRect(area);
    // With no points, only the empty frame is drawn, because the axis ranges come from the points.
    if (pts.empty())
        return;
    // The horizontal axis is the code x and the vertical axis is the standard s. Both ranges start
    // as the bounding box of the points.
    double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].s, y1 = pts[0].s;
    for (const GradPoint &q : pts) {
        x0 = std::min(x0, double(q.x));
        x1 = std::max(x1, double(q.x));
        y0 = std::min(y0, double(q.s));
        y1 = std::max(y1, double(q.s));
    }
    // There is 8 % padding on each side. Codes from 2 to 10 become 1.36 to 10.64, and a lone code
    // of 50 becomes 45 to 55 (the larger of 1 and 10 % of its size).
    const double xPad = x1 > x0 ? (x1 - x0) * 0.08 : std::max(1.0, std::fabs(x0) * 0.1);
    x0 -= xPad;
    x1 += xPad;
    const std::vector<Curve> curves = gradCurves(m_block, m_twoCode, x0, x1);
    // The value axis follows the points, with room for the curves near them.
    const double ySpan = std::max(y1 - y0, std::max(1.0, std::fabs(y0) * 0.1));
    for (const Curve &c : curves)
        for (const QPointF &q : c.points) {
            // Each curve sample can push a bound at most ySpan beyond its current value. With
            // points spanning 0 to 10, a sample at 100 raises y1 only to 20.
            y0 = std::min(y0, std::max(q.y(), y0 - ySpan));
            y1 = std::max(y1, std::min(q.y(), y1 + ySpan));
        }
    const double yPad = y1 > y0 ? (y1 - y0) * 0.08 : std::max(1.0, std::fabs(y0) * 0.1);
    y0 -= yPad;
    y1 += yPad;
    // Converts data coordinates to pixels. The value axis is flipped so that larger values are
    // drawn higher.
    auto map = [&](double x, double y) {
        return QPointF(area.left() + (x - x0) / (x1 - x0) * area.width(), area.bottom() - (y - y0) / (y1 - y0) * area.height());
    };

    // Grid and tick labels.
    const QFontMetrics fm(font());
    const double xs = tickStep(x1 - x0), ys = tickStep(y1 - y0);
    // The first tick is the first multiple of the step at or above the lower bound.
    for (double x = std::ceil(x0 / xs) * xs; x <= x1; x += xs) {
        const QPointF a = map(x, y0);
        p.setPen(QPen(QColor(225, 225, 225), 1));
        p.drawLine(a, map(x, y1));
        p.setPen(Qt::darkGray);
        // Repeatedly adding the step can leave a tiny remainder such as 1e-17 where zero is meant,
        // so values within a billionth of a step are printed as 0.
        const QString t = formatShortest(std::fabs(x) < xs * 1e-9 ? 0.0 : x);
        p.drawText(QPointF(a.x() - fm.horizontalAdvance(t) / 2.0, area.bottom() + fm.ascent() + 4), t);
    }
    for (double y = std::ceil(y0 / ys) * ys; y <= y1; y += ys) {
        const QPointF a = map(x0, y);
        p.setPen(QPen(QColor(225, 225, 225), 1));
        p.drawLine(a, map(x1, y));
        p.setPen(Qt::darkGray);
        const QString t = formatShortest(std::fabs(y) < ys * 1e-9 ? 0.0 : y);
        p.drawText(QPointF(area.left() - fm.horizontalAdvance(t) - 6, a.y() + fm.ascent() / 2.0 - 1), t);
    }
    // The curves and the points.
    p.setClipRect(area.adjusted(-1, -1, 1, 1));
    const QColor colours[] = {QColor(0, 0, 192), QColor(0, 128, 128), QColor(128, 0, 160), QColor(160, 96, 0)};
    for (size_t k = 0; k < curves.size(); ++k) {
        QPainterPath path;
        for (size_t i = 0; i < curves[k].points.size(); ++i) {
            const QPointF q = map(curves[k].points[i].x(), curves[k].points[i].y());
            if (i == 0)
                path.moveTo(q);
            else
                path.lineTo(q);
        }
        p.setPen(QPen(colours[k % 4], 2));
        p.drawPath(path);
    }
    // Points are drawn after the curves so they stay on top. The selected row is drawn larger and
    // in red.
    for (size_t i = 0; i < pts.size(); ++i) {
        const bool sel = int(i) == m_selected;
        p.setPen(QPen(sel ? QColor(200, 0, 0) : QColor(0, 110, 0), 2));
        p.setBrush(sel ? QColor(255, 120, 120) : QColor(140, 220, 140));
        p.drawEllipse(map(pts[i].x, pts[i].s), sel ? 5.5 : 4.0, sel ? 5.5 : 4.0);
    }
}

} // namespace kvelt::tools
