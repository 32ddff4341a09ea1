#pragma once
// The geometry of a printed Plotting as pure functions, in printer pixels:
// a log printed as one continuous picture of a depth interval (title part,
// header, plot, header again), cut into consecutive pages and repeated
// side by side across the paper.

#include "plotting/PlotGeometry.h"

#include <cstdint>

namespace kvelt::plotting {

// Pixels per metre of paper: the device's logical pixels per inch / 0.0254,
// rounded; a device reporting less than 1 pixel per inch gives its
// resolution in pixels x 1000 / its size in millimetres (0 when that is 0).
int paperPixelsPerMetre(int logicalDpi, int pixels, int millimetres);

// The depth interval widened to whole multiples of the scale denominator:
// the top rounded down, the bottom rounded up.
struct DepthInterval {
    std::int32_t top = 0, bottom = 0;
};
DepthInterval printInterval(std::int32_t top, std::int32_t bottom, int denominator);
// MulDiv(bottom - top, Pv, denominator x 100).
std::int64_t printPlotHeight(const DepthInterval &in, int pixelsPerMetre, int denominator);

// The diagram of the first copy: from the left margin, `width` mm wide, cut
// at the paper's printable width, both edges moved inwards by half the grid
// thickness + 1.
struct DiagramSpan {
    int x0 = 0, x1 = 0;
    int width() const { return x1 - x0; }
};
DiagramSpan diagramSpan(int leftMarginMm, int widthMm, int pixelsPerMetre, int printableWidth, int gridThickness);
// The left edge of copy i (from 0): ((width + distance) x i + left margin)
// x Ph / 1000.
int copyLeft(int copy, int widthMm, int distanceMm, int leftMarginMm, int pixelsPerMetre);
// The plot font on paper: (x1 - x0) x 30 / max(N, 10) / 170 pixels, N the
// strips without the depth column; no upper limit, at least 1.
int printFontHeight(int diagramWidth, int slotCount);

// The print dialog's fitting of margin, width and distance to the paper
// (P its width in mm, c the copies): a left margin over P / 2 becomes 0;
// A = P - margin; one copy: the width is cut to A, 0 becomes A; several:
// a distance over A / (c - 1) becomes 5, then 0 if still over, w = (A - (c
// - 1) x distance) / c, the width is cut to w and 0 becomes w.
struct PaperFit {
    int leftMargin = 0, width = 0, distance = 0;
};
PaperFit fitToPaper(int paperWidthMm, int copies, int leftMarginMm, int widthMm, int distanceMm);

// The geometry of the picture below the title part: header (levels x 2 ch),
// the plot of the interval (all strips) and the header again, on a diagram
// `diagramWidth` pixels wide; cw and ch the size of "Q" in the plot font.
struct PrintGeometryInput {
    int diagramWidth = 0;
    int levels = 1, strips = 2, depthPos = 0;
    int cw = 8, ch = 12;
    int pixelsPerMetre = 23622;  // Pv
    int denominator = 500;
    DepthInterval interval;
};
ViewGeometry printViewGeometry(const PrintGeometryInput &in);
// The picture's rows: title height + header + plot + header.
inline std::int64_t pictureHeight(int titleHeight, const ViewGeometry &g)
{
    return std::int64_t(titleHeight) + g.plotBottom() + g.bottomHeader;
}
// Pages of `pageHeight` rows needed for a picture; 0 for a page height of
// 0 or less (no usable printer).
std::int64_t pageCount(std::int64_t pictureHeight, int pageHeight);

} // namespace kvelt::plotting
