// Pure geometry: depth to y, strips around the depth column, grid lines,
// the wrap-around of values and the primitive tags.
#include "plotting/PlotGeometry.h"
#include "plotting/Primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace kvelt::plotting;

namespace {

ViewGeometry geometry(int scaleIndex, std::int32_t top, int width = 1000, int height = 900, int strips = 4, int screen = 3, int depthPos = 0, int first = 0)
{
    GeometryInput in;
    in.clientWidth = width;
    in.clientHeight = height;
    in.strips = strips;
    in.screenStrips = screen;
    in.depthPos = depthPos;
    in.firstStrip = first;
    in.cw = 10;
    in.ch = 12;
    in.pixelsPerCm = 40;
    in.denominator = scaleAt(scaleIndex).denominator;
    in.windowTop = top;
    return computeGeometry(in);
}

} // namespace

TEST(PlotGeometry, DepthToY)
{
    const ViewGeometry g100 = geometry(0, 100000);
    EXPECT_EQ(g100.depthToY(100100) - g100.depthToY(100000), 40); // 1 m at 1:100
    const ViewGeometry g5000 = geometry(5, 100000);
    EXPECT_EQ(g5000.depthToY(105000) - g5000.depthToY(100000), 40); // 50 m at 1:5000
    EXPECT_EQ(g100.depthToY(100000), g100.plotTop());
    // The plot is a whole number of screen centimetres; the header takes the rest.
    EXPECT_EQ(g100.plotBottom(), 899);
    EXPECT_EQ((g100.plotBottom() - g100.plotTop()) % 40, 0);
    EXPECT_GE(g100.plotTop(), 24);
    EXPECT_EQ(g100.windowBottom(), 100000 + g100.plotCm * 100);
}

TEST(PlotGeometry, TinyWindowsStillHaveOneCentimetreAndOneStrip)
{
    const ViewGeometry g = geometry(2, 0, 4, 3, 4, 0);
    EXPECT_EQ(g.plotCm, 1);
    EXPECT_EQ(g.shownStrips, 1);
    EXPECT_GE(g.stripWidth, 0);
    EXPECT_EQ(shownStripCount(51, 60, false), 50);
    EXPECT_EQ(shownStripCount(2, 0, false), 1);
}

TEST(PlotGeometry, DepthColumnAtItsPlaceOrAtTheNearerEdge)
{
    // 6 strips (5 slots), 2 on the screen, depth column after cell 2.
    const ViewGeometry inView = geometry(2, 0, 1000, 900, 6, 2, 2, 1);
    EXPECT_EQ(inView.depthColIndex, 1);
    EXPECT_EQ(inView.slotX(1), 0);
    EXPECT_EQ(inView.depthColX(), inView.stripWidth);
    EXPECT_EQ(inView.slotX(2), inView.stripWidth + inView.depthColWidth);
    const ViewGeometry right = geometry(2, 0, 1000, 900, 6, 2, 4, 0);
    EXPECT_EQ(right.depthColIndex, 2);
    EXPECT_EQ(right.depthColX(), 2 * right.stripWidth);
    const ViewGeometry left = geometry(2, 0, 1000, 900, 6, 2, 0, 3);
    EXPECT_EQ(left.depthColIndex, 0);
    EXPECT_EQ(left.slotX(3), left.depthColWidth);
    // Cells map to slots around the depth column.
    EXPECT_EQ(inView.cellSlot(1), 1);
    EXPECT_EQ(inView.cellSlot(2), -1);
    EXPECT_EQ(inView.cellSlot(3), 2);
    int x0 = 0, x1 = 0;
    EXPECT_TRUE(inView.cellRange(3, 1, &x0, &x1));
    EXPECT_EQ(x1 - x0, inView.stripWidth);
    EXPECT_FALSE(inView.cellRange(5, 1, &x0, &x1)); // slot 4 is off the screen
}

TEST(PlotGeometry, CursorAndScaleSnapping)
{
    EXPECT_EQ(cursorStartDepth(100000, 101234), 100620); // 1006.17 m -> 1006.20 m
    EXPECT_EQ(cursorStartDepth(100000, 100010), 100010);
    EXPECT_EQ(cursorStartDepth(-100, -50), -70);
    EXPECT_EQ(snappedTop(123456, 500), 123000);
    EXPECT_EQ(snappedTop(-150, 100), -200);
}

TEST(PlotGeometry, GridLines)
{
    // 1:500 without detail: only every 10 m.
    std::vector<std::int32_t> major;
    for (const GridLine &l : gridLines(100000, 104000, 2, false)) {
        EXPECT_TRUE(l.major);
        major.push_back(l.depth);
    }
    EXPECT_EQ(major, (std::vector<std::int32_t>{100000, 101000, 102000, 103000, 104000}));
    // Detailed: every metre, but no fine line at the window's edges.
    const auto detailed = gridLines(100050, 100550, 2, true);
    ASSERT_EQ(detailed.size(), 5u);
    EXPECT_EQ(detailed.front().depth, 100100);
    EXPECT_FALSE(detailed.front().major);
    // 1:5000: steps of 10 m, major every 50 m.
    int majors = 0;
    for (const GridLine &l : gridLines(0, 20000, 5, true))
        majors += l.major;
    EXPECT_EQ(majors, 5);
}

TEST(PlotGeometry, ValueWindowAndEdgeLabels)
{
    EXPECT_EQ(windowLow(50000, 0, 100000), 0);
    EXPECT_EQ(windowLow(-50000, 0, 100000), -100000);
    EXPECT_EQ(windowLow(150000, 30000, 100000), 130000);
    EXPECT_EQ(edgeLabel(100000, 100000, 0), QStringLiteral("10"));
    EXPECT_EQ(edgeLabel(15000, 10000, 5000), QStringLiteral("1.5"));
    EXPECT_EQ(edgeLabel(-2000, 100000, 0), QStringLiteral("0"));
    // Left edge, middle, right edge of a 100-pixel drawing width.
    // (The half-pixel term and the rounding multiply-divide both round.)
    EXPECT_EQ(valueToX(0, 0, 100000, 10, 100), 12);
    EXPECT_EQ(valueToX(50000, 0, 100000, 10, 100), 62);
    EXPECT_EQ(valueToX(100000, 0, 100000, 10, 100), 112);
}

namespace {

CurveTracer::Result trace(const std::vector<std::int32_t> &values, std::int32_t scale, std::int32_t offset, std::int32_t step = 10)
{
    const ViewGeometry g = geometry(0, 0);
    CurveTraceInput in;
    in.values = values.data();
    in.count = std::int64_t(values.size());
    in.top = 0;
    in.step = step;
    in.scale = scale;
    in.offset = offset;
    in.minValue = *std::min_element(values.begin(), values.end());
    in.maxValue = *std::max_element(values.begin(), values.end());
    in.x0 = 100;
    in.x1 = 202; // drawing width 100
    return CurveTracer::traceAll(in, g);
}

} // namespace

TEST(PlotGeometry, WrapUpwards)
{
    // 5 to 25 with scale 10: window 0-10, then 10-20 at the depth of 10
    // (label "10" at the left edge), then 20-30 at 20.
    std::vector<std::int32_t> v;
    for (int i = 0; i <= 20; ++i)
        v.push_back((5 + i) * 10000);
    const auto r = trace(v, 100000, 0);
    EXPECT_EQ(r.firstLow, 0);
    ASSERT_EQ(r.labels.size(), 2u);
    EXPECT_EQ(r.labels[0].text, QStringLiteral("10"));
    EXPECT_TRUE(r.labels[0].leftEdge);
    EXPECT_EQ(r.labels[0].depth, 50); // the value 10 lies at index 5
    EXPECT_EQ(r.labels[1].text, QStringLiteral("20"));
    EXPECT_EQ(r.runs.size(), 3u);
    // The new run starts from the previous point moved left by the drawing width.
    EXPECT_EQ(r.runs[1][0].x, r.runs[0][r.runs[0].size() - 2].x - 100);
    for (const auto &run : r.runs)
        EXPECT_GE(run.size(), 2u);
}

TEST(PlotGeometry, WrapDownwards)
{
    // Falling from 5 to -5 with scale 10 wraps at 0 into -10..0, label "0"
    // at the right edge.
    std::vector<std::int32_t> v;
    for (int i = 0; i <= 10; ++i)
        v.push_back((5 - i) * 10000);
    const auto r = trace(v, 100000, 0);
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_EQ(r.labels[0].text, QStringLiteral("0"));
    EXPECT_FALSE(r.labels[0].leftEdge);
}

TEST(PlotGeometry, HugeJumpsZeroScaleAndZeroStep)
{
    // A jump across two hundred thousand windows is one wrap, not a loop.
    const auto r = trace({0, 2000000000, -2000000000}, 1, 0);
    EXPECT_EQ(r.labels.size(), 2u);
    // A scale of 0 draws with the automatic scale.
    const auto a = trace({0, 50000, 100000}, 0, 0);
    EXPECT_FALSE(a.runs.empty());
    EXPECT_TRUE(a.labels.empty());
    // A step of 0 draws nothing.
    EXPECT_TRUE(trace({0, 1, 2}, 10000, 0, 0).runs.empty());
}

TEST(PlotGeometry, TracingStopsBelowTheWindow)
{
    // 100 km of values; only the window and one point beyond it are visited.
    std::vector<std::int32_t> v(1000000, 50000);
    const ViewGeometry g = geometry(0, 500000);
    CurveTraceInput in;
    in.values = v.data();
    in.count = std::int64_t(v.size());
    in.step = 10;
    in.scale = 100000;
    in.x0 = 0;
    in.x1 = 102;
    CurveTracer t(in, g);
    ASSERT_TRUE(t.active());
    std::int64_t points = 0;
    t.trace(std::numeric_limits<std::int64_t>::max(), [&](const std::vector<TracePoint> &run) { points += std::int64_t(run.size()); }, [](const EdgeLabelMark &) {});
    EXPECT_LE(points, std::int64_t(g.plotCm) * 100 / 10 + 3);
    EXPECT_EQ(firstIndexFor(500000, 0, 0, 10, 1000000), 50000);
}

TEST(PrimitiveTags, Parsing)
{
    struct Case {
        int type;
        const char16_t *text;
        bool drawable;
        int strip;
    };
    const Case cases[] = {
        {0, u"<Т>\"Введите текст\" <П1> <ГЛ> <ВН>", true, 1},
        {0, u"<Т>\"a <П3> b\" <П2>", true, 2},    // a tag inside the text is ignored
        {0, u"<П2> <ГЛ>", false, 0},              // no text
        {0, u"<Т>x <П2>", false, 0},              // no quote after <Т>
        {1, u"<П0>", false, 0},
        {1, u"<П52>", false, 0},
        {1, u"<Пx>", false, 0},
        {1, u"<П 5>", true, 5},
        {1, u"<П-3>", false, 0},
        {2, u"<П51> <ГП> <Н>", true, 51},
        {7, u"<Л3> <П2>", false, 0},
        {7, u"<Л2> <П3>", true, 3},
        {7, u"<П3>", false, 0},
    };
    for (const Case &c : cases) {
        const ParsedPrimitive p = parsePrimitive(c.type, QString::fromUtf16(c.text), 3);
        EXPECT_EQ(p.drawable, c.drawable) << QString::fromUtf16(c.text).toStdString();
        if (c.drawable) {
            EXPECT_EQ(p.strip, c.strip) << QString::fromUtf16(c.text).toStdString();
        }
    }
    const ParsedPrimitive t = parsePrimitive(0, QStringLiteral(u"<Т>\"a <П3> b\" <П2> <ГЦ> <ВВ>"), 0);
    EXPECT_EQ(t.text, QStringLiteral(u"a <П3> b"));
    EXPECT_EQ(t.hAlign, ParsedPrimitive::HAlign::Centre);
    EXPECT_TRUE(t.textTop);
    EXPECT_TRUE(parsePrimitive(0, QStringLiteral(u"<Т>\"\" <П1>"), 0).text.isEmpty());
    // Types 2-4 know only the right alignment.
    EXPECT_EQ(parsePrimitive(3, QStringLiteral(u"<П1> <ГЦ>"), 0).hAlign, ParsedPrimitive::HAlign::Left);
    // Point on curve: curve numbers 1..count; the text is optional.
    EXPECT_TRUE(parsePrimitive(5, QStringLiteral(u"<К1> <П>"), 2).drawable);
    EXPECT_FALSE(parsePrimitive(5, QStringLiteral(u"<К3>"), 2).drawable);
    EXPECT_TRUE(parsePrimitive(5, QStringLiteral(u"<К2> <Л> <Т>\"x\""), 2).leftSide);
    // Fill: the second boundary forms, <2КЛ>/<2КП> before <2К m>.
    EXPECT_EQ(parsePrimitive(6, QStringLiteral(u"<1К1> <2КП>"), 2).second, ParsedPrimitive::Second::RightEdge);
    const ParsedPrimitive f = parsePrimitive(6, QStringLiteral(u"<1К1> <2К2>"), 2);
    EXPECT_EQ(f.second, ParsedPrimitive::Second::Curve);
    EXPECT_EQ(f.curve2, 2);
    EXPECT_FALSE(parsePrimitive(6, QStringLiteral(u"<1К1>"), 2).drawable);
    EXPECT_EQ(primitivePass(0), PrimPass::OverCurves);
    EXPECT_EQ(primitivePass(1), PrimPass::UnderCurves);
    EXPECT_EQ(primitivePass(7), PrimPass::Background);
    EXPECT_EQ(primitivePass(8), PrimPass::None);
}
