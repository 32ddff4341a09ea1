// Printing a Plotting: the print geometry as pure functions, a PDF print
// looked at through its rendered pages (pdftoppm), and what each page
// draws.
#include "PlotFixtures.h"
#include "common/TestEnv.h"

#include "base/Messages.h"
#include "base/PendingError.h"
#include "plotting/CQ7PlnPaint.h"
#include "plotting/PlotPrint.h"

#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::plotting;
using namespace kvelt::plotting::test;

namespace {

// A paint device of a given page size in pixels and resolution that counts
// the points of the polylines drawn on each page (curves; grid lines and
// frames are two-point lines and not counted) and ignores everything else.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawPolygon(const QPointF *, int n, PolygonDrawMode mode) override { count(n, mode); }
    void drawPolygon(const QPoint *, int n, PolygonDrawMode mode) override { count(n, mode); }
    Type type() const override { return QPaintEngine::User; }
    std::vector<std::int64_t> pointsPerPage{0};

private:
    void count(int n, PolygonDrawMode mode)
    {
        if (mode == PolylineMode && n > 2)
            pointsPerPage.back() += n;
    }
};

class CountingDevice : public QPaintDevice {
public:
    CountingDevice(int width, int height, int dpi) : m_width(width), m_height(height), m_dpi(dpi) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable CountingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmWidthMM:
            return int(m_width * 25.4 / m_dpi);
        case PdmHeightMM:
            return int(m_height * 25.4 / m_dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int m_width, m_height, m_dpi;
};

// A job without title part over the whole depth range, fitted to a paper
// `paperMm` wide.
PrintJob plainJob(const CQ7PlnDoc &doc, int scaleIndex, int paperMm)
{
    PrintJob job;
    job.settings.clamp();
    const PaperFit fit = fitToPaper(paperMm, 1, 0, 0, 0);
    job.settings.setWidthMm(fit.width);
    job.top = doc.depthRange().top;
    job.bottom = doc.depthRange().bottom;
    job.scaleIndex = scaleIndex;
    return job;
}

// Strip 1: a ramp across its strip (0 to 100 over 100 m, scale 100); strip
// 2: a curve rising from 5 to exactly 10 in its first 5 m, then staying at
// 10, the right edge of its window 0..10 (scale 10).
void twoCurves(CQ7PlnDoc &doc)
{
    std::vector<std::int32_t> edge;
    for (int i = 0; i <= 1000; ++i)
        edge.push_back(i < 50 ? 50000 + i * 1000 : 100000);
    doc.addCurve(makeCurve(QStringLiteral("GR"), QStringLiteral("Ramp"), 100000, 10, ramp(1001, 0, 1000)), -1, plainSettings());
    doc.addCurve(makeCurve(QStringLiteral("SP"), QStringLiteral("Edge"), 100000, 10, edge), -1, plainSettings());
    auto &e = doc.view().entries;
    e[0].setScale(100 * 10000);
    e[0].setOffset(0);
    e[0].setColour(0xFF0000); // blue
    e[1].setScale(10 * 10000);
    e[1].setOffset(0);
    e[1].setColour(0x0000FF); // red
}

bool blue(QRgb c) { return qBlue(c) > 160 && qRed(c) < 110 && qGreen(c) < 110; }
bool red(QRgb c) { return qRed(c) > 160 && qBlue(c) < 110 && qGreen(c) < 110; }

// The middle x of the pixels of a colour on a row (-1 when none).
int xOf(const QImage &img, int y, bool (*is)(QRgb))
{
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        if (is(img.pixel(x, y))) {
            if (first < 0)
                first = x;
            last = x;
        }
    return first < 0 ? -1 : (first + last) / 2;
}

} // namespace

TEST(PrintGeometry, PureRules)
{
    EXPECT_EQ(paperPixelsPerMetre(600, 0, 0), 23622);
    EXPECT_EQ(paperPixelsPerMetre(300, 0, 0), 11811);
    EXPECT_EQ(paperPixelsPerMetre(0, 4961, 210), 23624) << "below 1 dpi: pixels x 1000 / millimetres";
    EXPECT_EQ(paperPixelsPerMetre(0, 4961, 0), 0);
    // 1 m of depth at 1:500 on 600 dpi paper: 47 pixels (2 mm).
    EXPECT_EQ(printPlotHeight({100000, 100100}, 23622, 500), 47);
    const DepthInterval in = printInterval(123450, 125020, 500);
    EXPECT_EQ(in.top, 123000);
    EXPECT_EQ(in.bottom, 125500);
    EXPECT_EQ(printInterval(-150, 150, 200).top, -200);

    const struct {
        int paper, copies, margin, width, distance;
        PaperFit want;
    } fits[] = {
        {210, 3, 10, 0, 5, {10, 63, 5}},    // (200 - 2 x 5) / 3
        {210, 3, 10, 80, 5, {10, 63, 5}},   // a wider width is cut
        {210, 3, 10, 50, 5, {10, 50, 5}},   // a narrower one stays
        {210, 1, 120, 0, 0, {0, 210, 0}},   // a margin over half the paper becomes 0
        {210, 1, 10, 250, 0, {10, 200, 0}},
        {210, 4, 10, 0, 90, {10, 46, 5}},   // a distance over A / (c - 1) becomes 5
        {20, 6, 0, 0, 8, {0, 3, 0}},        // ... and 0 when 5 is over too
    };
    for (const auto &f : fits) {
        SCOPED_TRACE(testing::Message() << f.paper << " mm, " << f.copies << " copies");
        const PaperFit got = fitToPaper(f.paper, f.copies, f.margin, f.width, f.distance);
        EXPECT_EQ(got.leftMargin, f.want.leftMargin);
        EXPECT_EQ(got.width, f.want.width);
        EXPECT_EQ(got.distance, f.want.distance);
    }

    // 6 strips (5 besides the depth column) and 11 share the font height;
    // there is no upper limit on paper.
    EXPECT_EQ(printFontHeight(4488, 5), printFontHeight(4488, 10));
    EXPECT_GT(printFontHeight(4488, 10), printFontHeight(4488, 20));
    EXPECT_EQ(printFontHeight(17000, 10), 300);

    const DiagramSpan span = diagramSpan(10, 190, 23622, 4961, 3);
    EXPECT_EQ(span.x0, 236 + 2);
    EXPECT_EQ(span.x1, 236 + 4488 - 2);
    EXPECT_EQ(diagramSpan(10, 300, 23622, 4961, 3).x1, 4961 - 2) << "cut at the printable width";
    EXPECT_EQ(copyLeft(2, 63, 5, 10, 23622), 3448);

    EXPECT_EQ(pageCount(3000, 0), 0) << "a page height of 0 prints nothing";
    EXPECT_EQ(pageCount(3000, 1000), 3);
    EXPECT_EQ(pageCount(3001, 1000), 4);
}

TEST(PlotPrint, PrintedPdfContinuesTheCurvesAcrossPages)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    kvelt::test::TestEnv env;
    CQ7PlnDoc doc;
    twoCurves(doc);
    constexpr int kDpi = 150;
    const QString pdfPath = env.root() + QStringLiteral("/log.pdf");
    PrintResult result;
    const auto printTo = [&](bool blackAndWhite) {
        QPdfWriter pdf(pdfPath);
        pdf.setResolution(kDpi);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        PrintJob job = plainJob(doc, 1, pdf.widthMM()); // 1:200: 100 m are 50 cm of paper
        job.settings.setBlackAndWhite(blackAndWhite);
        return printPlotting(doc, pdf, job, &result);
    };
    ASSERT_TRUE(printTo(false)) << takePendingError().toStdString();
    EXPECT_EQ(result.pages, 2);

    auto render = [&](const QString &prefix) {
        QProcess p;
        p.start(pdftoppm, {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"), pdfPath, env.root() + QLatin1Char('/') + prefix});
        EXPECT_TRUE(p.waitForFinished(60000));
        QStringList pages = QDir(env.root()).entryList({prefix + QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        std::vector<QImage> images;
        for (const QString &f : pages)
            images.emplace_back(env.root() + QLatin1Char('/') + f);
        return images;
    };
    const std::vector<QImage> pages = render(QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 2u);
    const QImage &one = pages[0], &two = pages[1];
    ASSERT_FALSE(one.isNull());
    const int last = one.height() - 4, first = 3;
    // The ramp runs on from the bottom of page 1 to the top of page 2.
    const int rampEnd = xOf(one, last, blue), rampStart = xOf(two, first, blue);
    ASSERT_GE(rampEnd, 0);
    ASSERT_GE(rampStart, 0);
    EXPECT_NEAR(rampStart, rampEnd, 6);
    // The curve at the edge of its window stays at the right edge on page
    // 2: the page continues the window the curve had, it does not choose a
    // new one for its first point.
    const int edgeEnd = xOf(one, last, red), edgeStart = xOf(two, first, red);
    ASSERT_GE(edgeEnd, 0);
    ASSERT_GE(edgeStart, 0);
    EXPECT_NEAR(edgeStart, edgeEnd, 6);
    EXPECT_GT(edgeEnd, rampEnd) << "the edge curve lies at the right of its strip, right of the ramp's";
    // Both curves are drawn down the page, not only at its edges.
    for (int y = one.height() / 4; y < one.height(); y += one.height() / 4) {
        EXPECT_GE(xOf(one, y, blue), 0) << "row " << y;
        EXPECT_GE(xOf(one, y, red), 0) << "row " << y;
    }

    // Black and white: no colour is left on paper.
    ASSERT_TRUE(printTo(true));
    const std::vector<QImage> grey = render(QStringLiteral("grey"));
    ASSERT_EQ(grey.size(), 2u);
    for (int y = 0; y < grey[0].height(); y += 7) {
        ASSERT_LT(xOf(grey[0], y, blue), 0) << "row " << y;
        ASSERT_LT(xOf(grey[0], y, red), 0) << "row " << y;
    }
}

TEST(PlotPrint, EachPageDrawsOnlyItsOwnPoints)
{
    CQ7PlnDoc doc;
    std::vector<std::int32_t> values;
    for (int i = 0; i < 10000; ++i)
        values.push_back(std::int32_t(500000 + 400000 * std::sin(i * 0.05)));
    doc.addCurve(makeCurve(QStringLiteral("GR"), QStringLiteral("Gamma"), 100000, 10, values), -1, plainSettings());
    CountingDevice device(1240, 800, 150); // a short page: many pages
    int pagesStarted = 1;
    PrintResult result;
    ASSERT_TRUE(printPlotting(doc, device, [&] {
        ++pagesStarted;
        device.engine.pointsPerPage.push_back(0);
        return true;
    }, plainJob(doc, 2, 210), &result)) << takePendingError().toStdString();
    ASSERT_GT(result.pages, 10);
    EXPECT_EQ(pagesStarted, result.pages);
    std::int64_t total = 0;
    for (const std::int64_t n : device.engine.pointsPerPage) {
        EXPECT_LT(n, 2 * std::int64_t(values.size()) / result.pages + 400) << "a page drew points of other pages";
        total += n;
    }
    EXPECT_GE(total, std::int64_t(values.size())) << "every point is drawn";
    EXPECT_LT(total, std::int64_t(values.size()) * 3 / 2) << "points drawn again on other pages";
}

TEST(PlotPrint, DeviceWithoutPaperIsNoPrinter)
{
    CQ7PlnDoc doc;
    doc.addCurve(makeCurve(QStringLiteral("GR"), QStringLiteral("Gamma"), 100000, 10, ramp(100, 0, 1000)), -1, plainSettings());
    for (const auto &[w, h] : {std::pair{1240, 0}, std::pair{0, 800}}) {
        CountingDevice device(w, h, 150);
        int newPages = 0;
        PrintResult result;
        EXPECT_FALSE(printPlotting(doc, device, [&] { return ++newPages < 1000; }, plainJob(doc, 2, 210), &result));
        EXPECT_EQ(takePendingError(), msg(PrintMsg::NotPossible));
        EXPECT_EQ(newPages, 0);
        EXPECT_EQ(result.pages, 0);
    }
    // An interval outside the Plotting's range or upside down.
    EXPECT_TRUE(printIntervalValid(1000.0, 1009.9, doc.depthRange()));
    EXPECT_FALSE(printIntervalValid(999.99, 1005.0, doc.depthRange()));
    EXPECT_FALSE(printIntervalValid(1005.0, 1009.91, doc.depthRange()));
    EXPECT_FALSE(printIntervalValid(1005.0, 1005.0, doc.depthRange()));
}
