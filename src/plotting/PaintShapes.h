#pragma once
// Small shapes the Plotting painter draws in several places (well
// construction marks, hidden-strip marks, primitives).

#include <QColor>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace kvelt::plotting {

inline QPolygon triangle(int tipX, int tipY, int baseX0, int baseY0, int baseX1, int baseY1)
{
    QPolygon t;
    t << QPoint(tipX, tipY) << QPoint(baseX0, baseY0) << QPoint(baseX1, baseY1);
    return t;
}

// Filled rectangle between two corners, whatever their order.
inline void fillBox(QPainter &p, int xa, int ya, int xb, int yb, const QColor &c)
{
    const int x0 = std::min(xa, xb), x1 = std::max(xa, xb);
    const int y0 = std::min(ya, yb), y1 = std::max(ya, yb);
    p.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), c);
}

} // namespace kvelt::plotting
