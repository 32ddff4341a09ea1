#pragma once
// Drawing a Plotting into files: one screen into an image, the whole depth
// range into a multi-page PDF. Both use the one renderer.

#include "plotting/CQ7PlnPaint.h"

#include <QImage>
#include <QString>

namespace kvelt::plotting {

// The window top of the first screen: the top of the depth range rounded
// down to a multiple of the denominator (the Home key).
std::int32_t homeTop(const DepthRange &range, int denominator);

// One screen of the given client size (pixels) at the painter's state.
QImage renderImage(CQ7PlnPaint &painter, QSize client);

// The whole depth range on pages of `page` pixels (at the style's pixels
// per centimetre, so the depth scale is true on paper). Returns the number
// of pages, 0 on failure (17174-like failures are the caller's).
int renderPdf(CQ7PlnPaint &painter, QSize page, const QString &path, QString *error = nullptr);

// The well folder of a Plotting file: its folder, or the well above it
// when the file lies in a Research or Run folder.
QString wellDirOfPlotting(const QString &plottingPath);

} // namespace kvelt::plotting
