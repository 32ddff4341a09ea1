/*
 * Draws a Plotting through the shared painter, either one screen into a white image or the whole
 * depth range as PDF pages. The pages are sized in millimetres from the style's pixels per
 * centimetre. Also finds the well folder a Plotting file belongs to. renderPdf moves the painter's
 * window top page by page and leaves it at the last page's top.
 */
#include "plotting/PlotExport.h"
#include "db/DbNames.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace kvelt::plotting {

std::int32_t homeTop(const DepthRange &range, int denominator)
{
    // floorDiv rounds negative tops down too: a top of -150 with denominator 100 gives -200, and
    // 250 gives 200.
    const std::int64_t den = std::max(1, denominator);
    return std::int32_t(floorDiv(range.top, den) * den);
}

QImage renderImage(CQ7PlnPaint &painter, QSize client)
{
    QImage img(client, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    painter.draw(p, client);
    p.end();
    return img;
}

int renderPdf(CQ7PlnPaint &painter, QSize page, const QString &path, QString *error)
{
    const int pxPerCm = std::max(1, painter.style().pixelsPerCm);
    QPdfWriter pdf(path);
    constexpr int kDpi = 1200;
    pdf.setResolution(kDpi);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Pixels over pixels per cm give cm, times 10 gives mm: 800 px at 40 px/cm is a 200 mm page.
    pdf.setPageSize(QPageSize(QSizeF(page.width() * 10.0 / pxPerCm, page.height() * 10.0 / pxPerCm), QPageSize::Millimeter));
    pdf.setCreator(QStringLiteral("KVELT"));
    QPainter p;
    if (!p.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return 0;
    }
    // Printer dots per screen pixel: at 40 px/cm, 1200 / 2.54 / 40 is about 11.8, so the view is
    // drawn in pixels and lands at true scale.
    const double k = kDpi / 2.54 / pxPerCm;
    const int den = painter.denominator();
    const DepthRange range = painter.document()->depthRange();
    PlotViewState &st = painter.state();
    st.windowTop = homeTop(range, den);
    int pages = 0;
    for (;;) {
        if (pages > 0)
            pdf.newPage();
        p.save();
        p.scale(k, k);
        const ViewGeometry g = painter.geometryFor(page);
        painter.draw(p, page);
        p.restore();
        ++pages;
        // Each page advances by its whole plot depth: 25 cm of plot at 1:500 moves the top 12500
        // cm.
        const std::int64_t next = std::int64_t(st.windowTop) + std::int64_t(g.plotCm) * den;
        if (next > range.bottom || next > INT32_MAX / 2 || pages >= 100000)
            break;
        st.windowTop = std::int32_t(next);
    }
    p.end();
    return pages;
}

QString wellDirOfPlotting(const QString &plottingPath)
{
    QDir dir = QFileInfo(plottingPath).absoluteDir();
    auto isRun = [](const QString &n) { return db::isRunFolderName(n); };
    auto isResearch = [](const QString &n) { return db::isResearchFolderName(n); };
    // A Run folder counts only inside a Research folder; then the well is two levels up.
    if (isRun(dir.dirName())) {
        QDir up = dir;
        if (up.cdUp() && isResearch(up.dirName()) && up.cdUp())
            return up.absolutePath();
    }
    if (isResearch(dir.dirName())) {
        QDir up = dir;
        if (up.cdUp())
            return up.absolutePath();
    }
    return dir.absolutePath();
}

} // namespace kvelt::plotting
