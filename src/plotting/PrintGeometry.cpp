/*
 * Turns paper measurements into printer-pixel geometry. The resolution in pixels per metre comes
 * first and feeds the widths of the diagram and its side-by-side copies, the font height and the
 * plot height. printInterval snaps the depth interval that printViewGeometry and printPlotHeight
 * then measure. Wide intermediate values are held in 64 bits and clamped back to int, often to
 * half the int range so that later sums stay in range.
 */
#include "plotting/PrintGeometry.h"

#include "base/Numbers.h"

#include <algorithm>

namespace kvelt::plotting {

int paperPixelsPerMetre(int logicalDpi, int pixels, int millimetres)
{
    if (logicalDpi >= 1)
        return roundSaturate<int>(double(logicalDpi) / 0.0254);
    if (millimetres <= 0 || pixels <= 0)
        return 0;
    // The fallback measures the device itself, e.g. 4960 pixels across 210 mm gives about 23619;
    // the result is capped at the int maximum.
    return int(std::min<std::int64_t>(mulDiv(pixels, 1000, millimetres), INT32_MAX));
}

DepthInterval printInterval(std::int32_t top, std::int32_t bottom, int denominator)
{
    const std::int64_t den = std::max(1, denominator);
    DepthInterval r;
    r.top = clampCast<std::int32_t>(floorDiv(top, den) * den);
    // The bottom is rounded up by flooring its negation: with denominator 500, top 1234 becomes
    // 1000 and bottom 5678 becomes 6000.
    r.bottom = clampCast<std::int32_t>(-floorDiv(-std::int64_t(bottom), den) * den);
    return r;
}

std::int64_t printPlotHeight(const DepthInterval &in, int pixelsPerMetre, int denominator)
{
    // With Pv 23622 and denominator 500, an interval of 50000 units gives 50000 x 23622 / 50000 =
    // 23622 pixels.
    return mulDiv(std::int64_t(in.bottom) - in.top, pixelsPerMetre, std::int64_t(std::max(1, denominator)) * 100);
}

DiagramSpan diagramSpan(int leftMarginMm, int widthMm, int pixelsPerMetre, int printableWidth, int gridThickness)
{
    DiagramSpan d;
    // Example: margin 20 mm, width 150 mm and Pv 23622 give x0 472 and x1 472 + 3543 = 4015; a
    // grid of 3 pixels then moves both edges in by 2, to 474..4013.
    d.x0 = int(std::clamp<std::int64_t>(std::int64_t(std::max(0, leftMarginMm)) * pixelsPerMetre / 1000, 0, INT32_MAX / 2));
    const std::int64_t x1 = d.x0 + std::int64_t(std::max(0, widthMm)) * pixelsPerMetre / 1000;
    d.x1 = int(std::min<std::int64_t>(x1, std::max(0, printableWidth)));
    const int inset = std::max(0, gridThickness) / 2 + 1;
    d.x0 += inset;
    d.x1 -= inset;
    // A diagram narrower than twice the inset collapses to zero width instead of going negative.
    if (d.x1 < d.x0)
        d.x1 = d.x0;
    return d;
}

int copyLeft(int copy, int widthMm, int distanceMm, int leftMarginMm, int pixelsPerMetre)
{
    const std::int64_t mm = (std::int64_t(widthMm) + distanceMm) * copy + leftMarginMm;
    return int(std::clamp<std::int64_t>(mm * pixelsPerMetre / 1000, INT32_MIN / 2, INT32_MAX / 2));
}

int printFontHeight(int diagramWidth, int slotCount)
{
    // Fewer than 10 slots count as 10, so the font stops growing on plots with few strips: width
    // 3541 with 8 slots gives 3541 x 30 / 10 / 170 = 62.
    return std::max(1, std::max(0, diagramWidth) * 30 / std::max(slotCount, 10) / 170);
}

PaperFit fitToPaper(int paperWidthMm, int copies, int leftMarginMm, int widthMm, int distanceMm)
{
    PaperFit f{std::max(0, leftMarginMm), std::max(0, widthMm), std::max(0, distanceMm)};
    const int P = std::max(0, paperWidthMm);
    const int c = std::max(1, copies);
    if (f.leftMargin > P / 2)
        f.leftMargin = 0;
    const int A = P - f.leftMargin;
    if (c == 1) {
        if (f.width > A || f.width == 0)
            f.width = A;
        return f;
    }
    // The distance is fitted before the width because w depends on it; e.g. paper 210, two copies,
    // margin 20, distance 10, width 0: A = 190, the distance stays, and the width becomes (190 -
    // 10) / 2 = 90.
    if (f.distance > A / (c - 1))
        f.distance = 5;
    if (f.distance > A / (c - 1))
        f.distance = 0;
    const int w = (A - (c - 1) * f.distance) / c;
    if (f.width > w || f.width == 0)
        f.width = w;
    return f;
}

ViewGeometry printViewGeometry(const PrintGeometryInput &in)
{
    ViewGeometry g;
    g.width = std::max(1, in.diagramWidth);
    g.levels = std::clamp(in.levels, 1, 8);
    // The depth column takes one of the strips, so the strip count, clamped to 2..51, leaves count
    // - 1 slots.
    g.slotCount = std::max(1, std::clamp(in.strips, 2, 51) - 1);
    g.depthPos = std::clamp(in.depthPos, 0, g.slotCount);
    g.shownStrips = g.slotCount;
    g.firstStrip = 0;
    g.cw = std::max(1, in.cw);
    g.ch = std::max(1, in.ch);
    // The depth column is 5.5 character widths; whatever the strips leave over from the integer
    // division is also given to it.
    const int depthCol = g.cw * 11 / 2;
    g.stripWidth = std::max(0, (g.width - depthCol) / std::max(1, g.shownStrips));
    g.depthColWidth = std::max(0, g.width - g.stripWidth * g.shownStrips);
    g.pixelsPerMetre = std::max(1, in.pixelsPerMetre);
    g.denominator = std::max(1, in.denominator);
    g.headerHeight = g.levels * 2 * g.ch;
    g.bottomHeader = g.headerHeight;
    g.windowTop = in.interval.top;
    const std::int64_t span = std::max<std::int64_t>(std::int64_t(in.interval.bottom) - in.interval.top, g.denominator);
    // The plot length in denominator units, at least 1 even for an empty interval.
    g.plotCm = int(std::clamp<std::int64_t>(span / g.denominator, 1, INT32_MAX / 2));
    g.depthColIndex = std::clamp(g.depthPos, 0, g.shownStrips);
    g.height = g.plotBottom() + g.bottomHeader;
    return g;
}

std::int64_t pageCount(std::int64_t pictureHeight, int pageHeight)
{
    if (pageHeight <= 0)
        return 0;
    // Ceiling division, e.g. 10000 rows on pages of 3300 give 4; a picture of zero rows still
    // needs one page.
    return std::max<std::int64_t>(1, (pictureHeight + pageHeight - 1) / pageHeight);
}

} // namespace kvelt::plotting
