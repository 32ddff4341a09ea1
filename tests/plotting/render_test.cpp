// Offscreen renders checked at sampled pixels, and drawings that must not
// fault whatever the layout says.
#include "PlotFixtures.h"

#include "plotting/CQ7PlnPaint.h"
#include "plotting/PlotExport.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::plotting;
using namespace kvelt::plotting::test;

namespace {

constexpr std::uint32_t kRed = 0x0000FF;

// One strip right of the depth column, a constant curve at 5 of 0..10.
struct Fixture {
    CQ7PlnDoc doc;
    CQ7PlnPaint paint{&doc};
    Fixture()
    {
        doc.addCurve(makeCurve(QStringLiteral("GR"), QStringLiteral("Gamma"), 100000, 10, std::vector<std::int32_t>(2001, 50000)), -1, plainSettings());
        doc.view().entries[0].setColour(kRed);
        paint.style().scaleIndex = 0; // 1:100
        paint.style().detailedGrid = true;
        paint.state().windowTop = 100000;
    }
    QImage render(QSize size = QSize(400, 500)) { return renderImage(paint, size); }
};

QRgb rgb(std::uint32_t colorref) { return colorFromRef(colorref).rgb(); }

} // namespace

TEST(PlotRender, GridLinesEveryFortyPixelsAtOneToHundred)
{
    Fixture f;
    const QImage img = f.render();
    const ViewGeometry g = f.paint.geometryFor(img.size());
    const int x = g.slotX(0) + g.stripWidth / 4; // away from the curve
    // The window top is a 10 m line: solid; every 40 pixels a fine line.
    EXPECT_EQ(img.pixel(x, g.plotTop()), QColor(Qt::black).rgb());
    for (int k = 1; k * 40 < g.plotBottom() - g.plotTop(); ++k) {
        const QRgb line = k % 10 == 0 ? QColor(Qt::black).rgb() : f.paint.style().fineGrid.rgb();
        EXPECT_EQ(img.pixel(x, g.plotTop() + 40 * k), line) << k;
        EXPECT_EQ(img.pixel(x, g.plotTop() + 40 * k - 20), f.paint.style().background.rgb()) << k;
    }
}

TEST(PlotRender, CurveInItsColourWhereItMustBe)
{
    Fixture f;
    const QImage img = f.render();
    const ViewGeometry g = f.paint.geometryFor(img.size());
    int x = 0, y = 0;
    ASSERT_TRUE(f.paint.curvePoint(g, 0, 100250, &x, &y));
    int x0 = 0, x1 = 0;
    ASSERT_TRUE(g.cellRange(1, 1, &x0, &x1));
    EXPECT_NEAR(x, x0 + (x1 - x0) / 2, 2);
    EXPECT_EQ(img.pixel(x, y), rgb(kRed));
    EXPECT_NE(img.pixel(x - 8, y), rgb(kRed));
    // The header names the curve in the same colour somewhere in its cell.
    bool named = false;
    for (int yy = 0; yy < g.plotTop() && !named; ++yy)
        for (int xx = x0; xx < x1 && !named; ++xx)
            named = img.pixel(xx, yy) == rgb(kRed);
    EXPECT_TRUE(named);
}

TEST(PlotRender, BandOfEqualDepthsIsThreePixelsHigh)
{
    Fixture f;
    SPrimPlnW band;
    band.setType(7);
    band.setTop(100550); // between grid lines: the grid is drawn over bands
    band.setBottom(100550);
    band.setColour(0x00FF00);
    band.text = QStringLiteral(u"<Л2> <П2>");
    f.doc.primitives().push_back(band);
    const QImage img = f.render();
    const ViewGeometry g = f.paint.geometryFor(img.size());
    const int y = g.depthToY(100550);
    const int x = g.slotX(0) + g.stripWidth / 4;
    for (int dy = -1; dy <= 1; ++dy)
        EXPECT_EQ(img.pixel(x, y + dy), rgb(0x00FF00)) << dy;
    EXPECT_NE(img.pixel(x, y + 3), rgb(0x00FF00));
    EXPECT_NE(img.pixel(x, y - 3), rgb(0x00FF00));
}

TEST(PlotRender, PrimitivesOutsideTheLayoutDrawNothing)
{
    Fixture f;
    const QImage before = f.render();
    struct Case {
        int type;
        const char16_t *text;
    };
    const Case cases[] = {
        {7, u"<Л2> <П40>"},   // beyond the layout's strips
        {7, u"<Л3> <П2>"},    // left after right
        {5, u"<К1> <Т>\"x\""}, // depth outside the curve (top 0)
        {6, u"<1К1> <2К1>"},  // a fill between a curve and itself
        {6, u"<1К1>"},        // no second boundary
        {9, u"<П2>"},         // no such type
    };
    for (const Case &c : cases) {
        SPrimPlnW p;
        p.setType(c.type);
        p.setTop(c.type == 5 ? 0 : 100200);
        p.setBottom(100400);
        p.setColour(0x00FF00);
        p.text = QString::fromUtf16(c.text);
        f.doc.primitives() = {p};
        EXPECT_EQ(f.render(), before) << QString::fromUtf16(c.text).toStdString();
    }
}

// The template texts of the editor name cell 1, which is the depth column
// of a new Plotting: a text and an arrow there are drawn in the depth
// column, not dropped.
TEST(PlotRender, PrimitivesInTheDepthColumnCellAreDrawn)
{
    Fixture f;
    ASSERT_EQ(f.doc.view().depthPos(), 0);
    const QImage before = f.render();
    const ViewGeometry g = f.paint.geometryFor(before.size());
    for (const auto &[type, text] : {std::pair{0, u"<Т>\"WWWW\" <П1> <ГЛ> <ВН>"}, std::pair{1, u"<П1> <ГЛ> <В>"}}) {
        SPrimPlnW p;
        p.setType(type);
        p.setTop(100400);
        p.setColour(0x00FF00);
        p.text = QString::fromUtf16(text);
        f.doc.primitives() = {p};
        const QImage img = f.render();
        int inColumn = 0;
        for (int y = g.plotTop(); y <= g.plotBottom(); ++y)
            for (int x = g.depthColX(); x <= g.depthColX() + g.depthColWidth; ++x)
                inColumn += img.pixel(x, y) == rgb(0x00FF00);
        EXPECT_GT(inColumn, 10) << type;
    }
}

// The header names a curve by its view entry (the label the user gave it
// in the Plotting), not by its database name.
TEST(PlotRender, HeaderShowsTheViewEntryName)
{
    Fixture f;
    const QImage before = f.render();
    const ViewGeometry g = f.paint.geometryFor(before.size());
    const QRect header(0, 0, before.width(), g.plotTop());
    db::SCrvW renamed = f.doc.curves()[0].descriptor();
    renamed.setName(QStringLiteral("Xamma")); // another database name
    f.doc.curves()[0].setHead(renamed.head(), true);
    EXPECT_EQ(f.render().copy(header), before.copy(header));
    f.doc.view().entries[0].setName(QStringLiteral("Renamed"));
    EXPECT_NE(f.render().copy(header), before.copy(header));
    EXPECT_EQ(f.doc.curveLabel(0), QStringLiteral("00.25\\Renamed"));
}

// Labels stay whole inside the plot area: the depth label of a line at the
// window's top is not cut by the header, and the edge values of two
// neighbouring strips keep a gap from the line between them.
TEST(PlotRender, LabelsStayInsideTheirPlaces)
{
    Fixture f;
    f.doc.addCurve(makeCurve(QStringLiteral("SP"), QStringLiteral("SP"), 100000, 10, std::vector<std::int32_t>(2001, 620000)), -1, plainSettings());
    f.doc.view().head.setScreenStrips(2);
    f.doc.view().entries[0].setScale(190000); // 0..19 on the left strip
    f.doc.view().entries[1].setScale(160000); // 62..78 on the right one
    f.doc.view().entries[1].setOffset(20000);
    const QImage atLine = f.render(QSize(600, 500)); // a 1000 m line at the window top
    const ViewGeometry g = f.paint.geometryFor(atLine.size());
    f.paint.state().windowTop = 100050;
    const QImage offLine = f.render(QSize(600, 500));
    const QRect aboveTop(g.depthColX() + 1, 0, g.depthColWidth - 1, g.plotTop());
    EXPECT_EQ(atLine.copy(aboveTop), offLine.copy(aboveTop)); // nothing of the label above the plot
    bool labelBelow = false;
    for (int y = g.plotTop() + 1; y < g.plotTop() + g.ch && !labelBelow; ++y)
        for (int x = g.depthColX() + 2; x < g.depthColX() + g.depthColWidth - 1 && !labelBelow; ++x)
            labelBelow = atLine.pixel(x, y) != offLine.pixel(x, y);
    EXPECT_TRUE(labelBelow);
    // Around the line between the two strips, on the row of the edge values.
    QRect left, right;
    ASSERT_TRUE(f.paint.headerCell(g, 0, &left));
    ASSERT_TRUE(f.paint.headerCell(g, 1, &right));
    const QRgb bg = f.paint.style().background.rgb();
    for (int y = left.top() + g.ch; y < left.top() + 2 * g.ch; ++y) {
        for (int x = left.right() - 1; x <= left.right(); ++x)
            EXPECT_EQ(atLine.pixel(x, y), bg) << x << "," << y;
        for (int x = right.left(); x <= right.left() + 1; ++x)
            EXPECT_EQ(atLine.pixel(x, y), bg) << x << "," << y;
    }
}

TEST(PlotRender, FillFollowsTheCurveToTheStripEdge)
{
    Fixture f;
    SPrimPlnW fill;
    fill.setType(6);
    fill.setTop(100200);
    fill.setBottom(100600);
    fill.setColour(0xFF0000);
    fill.text = QStringLiteral(u"<1К1> <2КП>");
    f.doc.primitives().push_back(fill);
    const QImage img = f.render();
    const ViewGeometry g = f.paint.geometryFor(img.size());
    int x0 = 0, x1 = 0;
    g.cellRange(1, 1, &x0, &x1);
    const int y = g.depthToY(100420);
    EXPECT_EQ(img.pixel(x0 + 3 * (x1 - x0) / 4, y), rgb(0xFF0000)); // between the curve and the right edge
    EXPECT_NE(img.pixel(x0 + (x1 - x0) / 4, y), rgb(0xFF0000));     // left of the curve
    EXPECT_NE(img.pixel(x0 + 3 * (x1 - x0) / 4, g.depthToY(100700)), rgb(0xFF0000));
}

TEST(PlotRender, DegenerateLayoutsDrawWithoutFault)
{
    Fixture f;
    SPrimPlnW point;
    point.setType(5);
    point.setTop(100300);
    point.text = QStringLiteral(u"<К1> <Л> <Т>\"x\"");
    f.doc.primitives().push_back(point);
    for (const QString &arrow : {QStringLiteral(u"<П2>"), QStringLiteral(u"<П2> <ГП> <Н>")})
        for (int type : {1, 2, 3, 4}) {
            SPrimPlnW p;
            p.setType(type);
            p.setTop(100300);
            p.setBottom(100600);
            p.text = arrow;
            f.doc.primitives().push_back(p);
        }
    // Scale 0, a step of 0 on a second curve, strips counts of 0 and too many.
    f.doc.view().entries[0].setScale(0);
    f.doc.addCurve(makeCurve(QStringLiteral("X"), QStringLiteral("x"), 100000, 0, {1, 2, 3}), -1, plainSettings());
    for (int screen : {0, 1, 60}) {
        f.doc.view().head.setScreenStrips(screen);
        for (const QSize size : {QSize(3, 400), QSize(400, 3), QSize(1, 1), QSize(400, 500)}) {
            const QImage img = f.render(size);
            EXPECT_EQ(img.size(), size);
        }
    }
    f.paint.state().review = true;
    EXPECT_FALSE(f.render().isNull());
}

TEST(PlotRender, SecondStageInChunksMatchesOneGo)
{
    Fixture f;
    const QImage whole = f.render();
    QImage img(whole.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const ViewGeometry g = f.paint.geometryFor(img.size());
    f.paint.drawFirstStage(p, g);
    f.paint.beginSecondStage(g);
    int chunks = 0;
    while (!f.paint.continueSecondStage(p, 7))
        ++chunks;
    p.end();
    EXPECT_GT(chunks, 5);
    EXPECT_EQ(img, whole);
}

TEST(PlotRender, PdfHoldsTheWholeRange)
{
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.pdf"));
    // 200 m at 1:100 on pages of about 20 cm of plot: about ten pages.
    const int pages = renderPdf(f.paint, QSize(400, 880), path);
    EXPECT_GE(pages, 10);
    EXPECT_LE(pages, 12);
    EXPECT_GT(QFileInfo(path).size(), 1000);
}
