// Graduation: the coefficients of every scheme against hand-computed
// values, the degenerate point sets that must be refused without a
// division by zero, and the graduation file with its name rule.
#include "common/FormatConformance.h"
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "office/OfficeReader.h"
#include "tools/GradCertificate.h"
#include "tools/GradFile.h"
#include "tools/ToolTexts.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace kvelt;
using namespace kvelt::tools;
using kvelt::test::TestEnv;

namespace {

// Sets the points in order, then the count and the method. Callers get a block whose coefficients
// are not yet computed.
SGradBlock block(std::initializer_list<GradPoint> pts, GradMethod method = GradMethod::Polynomial)
{
    SGradBlock b;
    int i = 0;
    for (const GradPoint &p : pts)
        b.setPoint(i++, p);
    b.setPointCount(i);
    b.setMethod(int(method));
    return b;
}

// One-code point: code x, standard s.
GradPoint pt(float x, float s) { return {s, 0, x, 0}; }
// Two-code point: codes (x, y), standards (s, t).
GradPoint pt2(float x, float y, float s, float t = 0) { return {s, t, x, y}; }

// True when every stored coefficient is exactly 0. Used to show that a failed or linear
// computation leaves nothing behind.
bool allZero(const SGradBlock &b)
{
    for (double c : b.coefficients())
        if (c != 0.0)
            return false;
    return true;
}

} // namespace

TEST(Graduation, TwoPointsGiveTheSameLineWhateverTheMethod)
{
    for (GradMethod m : {GradMethod::Polynomial, GradMethod::Spline, GradMethod::Linear}) {
        // The line through (100, 0) and (200, 10) is s = (x - 100) / 10. That gives 5 at 150, and
        // 20 at 300, past the last point.
        SGradBlock b = block({pt(100, 0.0f), pt(200, 10.0f)}, m);
        ASSERT_TRUE(computeCoefficients(b, false));
        EXPECT_NEAR(graduate(b, 150), 5.0, 1e-12);
        EXPECT_NEAR(graduate(b, 300), 20.0, 1e-12);
    }
}

TEST(Graduation, OneCodeTable)
{
    struct Case {
        const char *what;
        SGradBlock b;
        double x, expected;
    };
    // Piecewise: 15 lies between (10, 100) and (20, 150), giving 125. Outside the points the end
    // segments continue: slope 5 gives 200 at 30, and slope 10 gives -100 at -10.
    const SGradBlock linear = block({pt(0, 0), pt(10, 100), pt(20, 150)}, GradMethod::Linear);
    // At x = 3 the parabola gives 9 + 3 + 1 = 13.
    const SGradBlock parabola = block({pt(0, 1), pt(1, 3), pt(2, 7)}); // s = x^2 + x + 1
    // A natural spline through collinear points is that line. So 5 gives 11, and 0.5 gives 2.
    const SGradBlock line = block({pt(0, 1), pt(1, 3), pt(3, 7), pt(7, 15)}, GradMethod::Spline); // s = 2x + 1
    // S(0.5) = 0.75 - 0.0625 = 0.6875. The symmetry about x = 1 gives the same at 1.5.
    const SGradBlock hat = block({pt(0, 0), pt(1, 1), pt(2, 0)}, GradMethod::Spline);
    const Case cases[] = {
        {"linear inside", linear, 15, 125},
        {"linear beyond the last point", linear, 30, 200},
        {"linear before the first point", linear, -10, -100},
        {"polynomial at a point", parabola, 2, 7},
        {"polynomial beyond", parabola, 3, 13},
        {"spline through a line", line, 5, 11},
        {"spline through a line, first interval", line, 0.5, 2},
        // Natural spline through (0,0), (1,1), (2,0): S = 1.5x - 0.5x^3 on [0, 1].
        {"spline curvature", hat, 0.5, 0.6875},
        {"spline symmetric", hat, 1.5, 0.6875},
        {"n = 0 is the code", SGradBlock(), 42.5, 42.5},
        {"n = 1 is the standard", block({pt(7, 3.5f)}), 100, 3.5},
    };
    for (const Case &c : cases) {
        SGradBlock b = c.b;
        // false selects the one-code schemes.
        ASSERT_TRUE(computeCoefficients(b, false)) << c.what;
        EXPECT_NEAR(graduate(b, c.x), c.expected, 1e-9) << c.what;
    }
}

TEST(Graduation, StoredCoefficients)
{
    SGradBlock parabola = block({pt(0, 1), pt(1, 3), pt(2, 7)});
    ASSERT_TRUE(computeCoefficients(parabola, false));
    // Three points fix the parabola exactly, so C0 to C2 are its coefficients 1, 1, 1 and C3 stays
    // 0.
    EXPECT_NEAR(parabola.coefficient(0), 1, 1e-12);
    EXPECT_NEAR(parabola.coefficient(1), 1, 1e-12);
    EXPECT_NEAR(parabola.coefficient(2), 1, 1e-12);
    EXPECT_EQ(parabola.coefficient(3), 0.0);

    // The spline stores point k's coefficient as C(k + 1); C0 and the last
    // point's coefficient are 0.
    SGradBlock hat = block({pt(0, 0), pt(1, 1), pt(2, 0)}, GradMethod::Spline);
    ASSERT_TRUE(computeCoefficients(hat, false));
    EXPECT_EQ(hat.coefficient(0), 0.0);
    EXPECT_EQ(hat.coefficient(1), 0.0);
    // Only the middle point of the hat has a nonzero spline coefficient, and it is stored in C2.
    EXPECT_NEAR(hat.coefficient(2), -1.5, 1e-12);
    EXPECT_EQ(hat.coefficient(3), 0.0);

    SGradBlock linear = block({pt(0, 0), pt(10, 100), pt(20, 150)}, GradMethod::Linear);
    // A stale coefficient left in the block.
    linear.setCoefficient(4, 9.0);
    ASSERT_TRUE(computeCoefficients(linear, false));
    // The piecewise linear scheme keeps no coefficients. Computing it also clears the stale C4.
    EXPECT_TRUE(allZero(linear));
}

// Degenerate point sets: 17413, coefficients zero, and evaluation gives a
// finite value (0) instead of dividing by zero.
TEST(Graduation, DegeneratePointsAreRefused)
{
    struct Case {
        const char *what;
        SGradBlock b;
        bool twoCode;
    };
    const Case cases[] = {
        {"equal standards, polynomial", block({pt(1, 5), pt(2, 5), pt(3, 6)}), false},
        {"equal standards, two points", block({pt(1, 5), pt(2, 5)}, GradMethod::Linear), false},
        {"equal codes, polynomial", block({pt(1, 5), pt(1, 6), pt(3, 7)}), false},
        {"equal codes, spline", block({pt(1, 5), pt(1, 6), pt(3, 7)}, GradMethod::Spline), false},
        {"equal codes, piecewise", block({pt(1, 5), pt(4, 6), pt(4, 7)}, GradMethod::Linear), false},
        {"four-point, s1 = s0", block({pt2(1, 1, 2), pt2(2, 1, 2), pt2(1, 2, 2), pt2(2, 2, 2)}), true},
        {"two-code polynomial, identical (s, t)", block({pt2(0, 0, 1, 1), pt2(1, 0, 1, 1), pt2(0, 1, 2, 0)}), true},
        {"two-code polynomial, singular", block({pt2(0, 0, 1), pt2(1, 1, 2), pt2(2, 2, 3)}), true},
    };
    for (const Case &c : cases) {
        // Every coefficient is preset to 1, so the check shows that a refusal clears them.
        SGradBlock b = c.b;
        for (int i = 0; i < kGradCoefficients; ++i)
            b.setCoefficient(i, 1.0);
        clearPendingError();
        EXPECT_FALSE(computeCoefficients(b, c.twoCode)) << c.what;
        // Each refusal leaves the identical-points message pending.
        EXPECT_EQ(takePendingError(), msg(ToolMsg::GradIdentical)) << c.what;
        EXPECT_TRUE(allZero(b)) << c.what;
        // Evaluation after a refusal must stay finite at each probe, including at and between the
        // equal points.
        for (double x : {-1.0, 0.0, 1.0, 2.5, 4.0}) {
            const double v = c.twoCode ? graduate2(b, x, x) : graduate(b, x);
            EXPECT_TRUE(std::isfinite(v)) << c.what;
        }
    }
    // A block recorded with equal codes (its coefficients never recomputed)
    // evaluates to 0 in the piecewise and spline schemes.
    const SGradBlock recorded = block({pt(1, 5), pt(1, 6), pt(3, 7)}, GradMethod::Linear);
    EXPECT_EQ(graduate(recorded, 1.0), 0.0);
}

TEST(Graduation, TwoCodeDegree)
{
    // The degree rises where (D + 1)(D + 2) / 2 points become available: 1, 3, 6 and 10 points
    // give degrees 0, 1, 2 and 3. Zero points gives -1.
    const std::pair<int, int> table[] = {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {7, 2}, {9, 2}, {10, 3}};
    for (auto [n, d] : table)
        EXPECT_EQ(twoCodeDegree(n), d) << "n = " << n;
}

TEST(Graduation, TwoCodePolynomials)
{
    // n = 3: D = 1, the terms 1, a, b.
    SGradBlock plane = block({pt2(0, 0, 1), pt2(1, 0, 3), pt2(0, 1, 4)}); // s = 1 + 2a + 3b
    ASSERT_TRUE(computeCoefficients(plane, true));
    EXPECT_NEAR(plane.coefficient(0), 1, 1e-12);
    EXPECT_NEAR(plane.coefficient(1), 2, 1e-12);
    EXPECT_NEAR(plane.coefficient(2), 3, 1e-12);
    EXPECT_NEAR(graduate2(plane, 2, 2), 11, 1e-12);

    // n = 6: D = 2, terms 1, a, b, a^2, ab, b^2; s = 1 + a - b + 2a^2 + ab + 0.5b^2.
    auto quad = [](double a, double b) { return 1 + a - b + 2 * a * a + a * b + 0.5 * b * b; };
    const std::pair<float, float> codes[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}};
    SGradBlock six;
    int i = 0;
    for (auto [a, b] : codes) {
        // Each point's t is set to its index. Only s enters the polynomial fit.
        six.setPoint(i, pt2(a, b, float(quad(a, b)), float(i)));
        ++i;
    }
    six.setPointCount(6);
    ASSERT_TRUE(computeCoefficients(six, true));
    // Checks a code outside the points: 1 + 3 + 1 + 18 - 3 + 0.5 = 20.5.
    EXPECT_NEAR(graduate2(six, 3, -1), quad(3, -1), 1e-9);
    // Points 7..9 do not take part while D stays 2.
    SGradBlock nine = six;
    nine.setPoint(6, pt2(5, 5, 1000, 7));
    nine.setPoint(7, pt2(6, 1, -1000, 8));
    nine.setPoint(8, pt2(1, 6, 50, 9));
    nine.setPointCount(9);
    ASSERT_TRUE(computeCoefficients(nine, true));
    // Points 7 to 9 are off the quadratic, yet the coefficients are exactly those of the six-point
    // block.
    EXPECT_EQ(nine.coefficients(), six.coefficients());

    // n = 0 gives the code itself.
    EXPECT_EQ(graduate2(SGradBlock(), 12.5, 99), 12.5);
}

// The four-point scheme on codes made by x = -2s + 10 + (3 - 0.5s)t,
// y = 5 - s + (4 - 0.2s)t at s = 1, 5 and t = 0, 1: the square root picks
// the standard back for any (s, t) of the model.
TEST(Graduation, FourPointScheme)
{
    auto codes = [](double s, double t) { return std::pair{-2 * s + 10 + (3 - 0.5 * s) * t, 5 - s + (4 - 0.2 * s) * t}; };
    // Each point is the model at s = 1 or 5 and t = 0 or 1. For example, s = 1, t = 1 gives x = 8
    // + 2.5 = 10.5 and y = 4 + 3.8 = 7.8.
    SGradBlock b = block({pt2(8, 4, 1, 0), pt2(0, 0, 5, 0), pt2(10.5f, 7.8f, 1, 1), pt2(0.5f, 3.0f, 5, 1)});
    ASSERT_TRUE(computeCoefficients(b, true));
    const double expected[] = {-0.2, -0.5, 4.5, -0.1, 25, 4, 3, 0, 0, 0};
    for (int i = 0; i < kGradCoefficients; ++i)
        EXPECT_NEAR(b.coefficient(i), expected[i], 1e-5 * std::max(1.0, std::fabs(expected[i]))) << "C" << i; // float points
    for (auto [s, t] : {std::pair{3.0, 0.5}, {1.0, 0.0}, {2.0, 0.25}, {4.5, 0.8}}) {
        const auto [a, c] = codes(s, t);
        EXPECT_NEAR(graduate2(b, a, c), s, 1e-5) << s << " " << t;
    }

    // The fifth point: T = 1 / ((16 - 3.7^2) / 7 - 4 + 3.7) = 33.33..., the
    // four-point value at (4.75, 3.7) is 3, so corr = 3 - 3.2 = -0.2.
    SGradBlock five = b;
    five.setPoint(4, pt2(4.75f, 3.7f, 3.2f, 0.5f));
    five.setPointCount(5);
    ASSERT_TRUE(computeCoefficients(five, true));
    // The fifth point's correction is stored in C7 and C8. The other coefficients keep the
    // four-point values.
    EXPECT_NEAR(five.coefficient(7), -6.6667, 2e-3);
    EXPECT_NEAR(five.coefficient(8), 0.95238, 3e-4);
    // The corrected value at the fifth point's codes comes close to its standard 3.2.
    EXPECT_NEAR(graduate2(five, 4.75, 3.7), 3.208, 1e-3);
    // A fifth point on the model needs no correction.
    SGradBlock onModel = b;
    onModel.setPoint(4, pt2(4.75f, 3.7f, 3.0f, 0.5f));
    onModel.setPointCount(5);
    ASSERT_TRUE(computeCoefficients(onModel, true));
    // With a zero correction, values elsewhere match the four-point block.
    EXPECT_NEAR(graduate2(onModel, 2.5, 1.5), graduate2(b, 2.5, 1.5), 1e-4);

    // Zero denominators of the correction: s3 = 0, y4 = y0 (T), y3 = -y0.
    const GradPoint p3 = five.point(3);
    SGradBlock zeroS3 = five, equalY = five, opposite = five;
    zeroS3.setPoint(3, {0, p3.t, p3.x, p3.y});
    equalY.setPoint(4, pt2(4.75f, 4.0f, 3.2f, 0.5f));
    opposite.setPoint(3, {p3.s, p3.t, p3.x, -4.0f});
    // Each zero denominator must be refused. It clears all coefficients and still evaluates to a
    // finite value.
    for (SGradBlock *z : {&zeroS3, &equalY, &opposite}) {
        EXPECT_FALSE(computeCoefficients(*z, true));
        EXPECT_TRUE(allZero(*z));
        EXPECT_TRUE(std::isfinite(graduate2(*z, 4.75, 3.7)));
    }
    // C3 = 0 gives 0.
    EXPECT_EQ(graduate2(SGradBlock(block({pt2(1, 1, 1), pt2(2, 2, 2), pt2(3, 3, 3), pt2(4, 4, 4)})), 2, 2), 0.0);
}

TEST(Graduation, SortKeepsTheSelection)
{
    SGradBlock b = block({pt(30, 3), pt(10, 1), pt(20, 2)});
    // The selected point 0, code 30, ends at index 2 after sorting. The return value is that new
    // index.
    EXPECT_EQ(b.sortByCode(0), 2);
    EXPECT_EQ(b.point(0), pt(10, 1));
    EXPECT_EQ(b.point(2), pt(30, 3));
}

TEST(Graduation, BlockCountAboveTenIsClamped)
{
    SGradBlock b;
    // Bits 0 to 3 of word 0 hold the stored point count, and here it is set to 15.
    b.setBits(SGradBlock::kWord0, 0, 3, 15);
    EXPECT_EQ(b.storedCount(), 15);
    // The point count used for evaluation is capped at 10, so both evaluators stay within the
    // point array.
    EXPECT_EQ(b.pointCount(), 10);
    EXPECT_TRUE(std::isfinite(graduate(b, 3.0)));
    EXPECT_TRUE(std::isfinite(graduate2(b, 3.0, 1.0)));
}

// ---------------------------------------------------------------- files

namespace {

GradFile sampleFile(int readings)
{
    GradFile f;
    // A reserved header byte set to a known value, so round trips can show it survives.
    f.reserved[3] = 'k'; // kept byte for byte
    for (int i = 0; i < readings; ++i) {
        // Each block's second point has its own code, so no two blocks are alike.
        SGradBlock b = block({pt(100, 0), pt(float(200 + i), 10)});
        computeCoefficients(b, false);
        f.blocks.push_back(b);
    }
    return f;
}

} // namespace

TEST(GradFile, NameRoundTripAndSizes)
{
    TestEnv env;
    const QString dir = env.root();
    // The name joins the tool, module and factory number with spaces and a number sign.
    EXPECT_EQ(gradFileName(QStringLiteral("PLS-5"), QStringLiteral("GR gamma"), QStringLiteral("017a")),
              QStringLiteral("PLS-5 GR gamma \u2116 017a"));
    const GradFile f = sampleFile(3);
    ASSERT_TRUE(writeGradFile(dir, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("001a"), f));
    const QString path = *gradFilePath(dir, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("001a"));
    // A 24-byte header plus 260 bytes per block.
    EXPECT_EQ(QFileInfo(path).size(), 24 + 260 * 3);
    GradFile back;
    ASSERT_TRUE(readGradFile(dir, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("001a"), 3, &back));
    EXPECT_EQ(back.toBytes(), f.toBytes());

    GradFile last;
    const test::FileFormat format{
        path,
        [&](bool quiet) {
            std::optional<QuietErrors> silence;
            if (quiet)
                silence.emplace();
            // The reader expects the module to have three readings. Any mismatch gives the
            // invalid-size message for module M.
            return readGradFile(dir, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("001a"), 3, &last);
        },
        [&] { return writeGradFile(dir, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("001a"), last); },
        msgf(ToolMsg::GradInvalidSize, {QStringLiteral("M")})};
    test::expectRoundTripKeepsEveryByte(format, f.toBytes());
    test::expectDamagedRefused(format, f.toBytes(),
                               {
                                   test::u32At(0, 4),       // 3 blocks for a module of 4 readings
                                   test::u32At(0, 2),       // count says 2, data holds 3
                                   test::byteAt(24, 11),    // first block: n = 11
                                   test::byteAt(24 + 260, 15),
                               });
    // Truncations are tried in steps of 13 bytes. Each one must be refused.
    test::expectEveryTruncationRefused(format, f.toBytes(), 13);
    GradFile g;
    // With no file for that factory number, the read fails with the not-available message.
    EXPECT_FALSE(readGradFile(dir, QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("999z"), 3, &g));
    EXPECT_EQ(takePendingError(), msgf(ToolMsg::GradNotAvailable, {QStringLiteral("M")}));
}

TEST(GradFile, NamesThatLeaveTheFolderAreRefused)
{
    TestEnv env;
    const QString dir = QDir(env.root()).filePath(QStringLiteral("grad"));
    QDir().mkpath(dir);
    const GradFile f = sampleFile(1);
    const std::tuple<QString, QString, QString> names[] = {
        {QStringLiteral("../T"), QStringLiteral("M"), QStringLiteral("001a")},
        {QStringLiteral("T"), QStringLiteral("a/b"), QStringLiteral("001a")},
        {QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("..")},
        {QStringLiteral("T"), QStringLiteral("M\\x"), QStringLiteral("001a")},
        {QStringLiteral("T"), QStringLiteral(""), QStringLiteral("001a")},
    };
    // Each name leaves the folder or is empty. Writing and reading both fail, and no file appears
    // in either folder.
    for (const auto &[tool, module, factory] : names) {
        clearPendingError();
        EXPECT_FALSE(writeGradFile(dir, tool, module, factory, f)) << tool.toStdString() << module.toStdString();
        EXPECT_EQ(takePendingError(), msgf(ToolMsg::GradNotAvailable, {module}));
        GradFile g;
        EXPECT_FALSE(readGradFile(dir, tool, module, factory, 1, &g));
    }
    EXPECT_EQ(QDir(env.root()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 0);
}

TEST(GradFile, CreateCopyAndReadModule)
{
    TestEnv env;
    const QString dir = env.root();
    const QString T = QStringLiteral("T"), M = QStringLiteral("M");
    // A new file has two empty blocks stamped with the current time.
    ASSERT_TRUE(createGradFile(dir, T, M, QStringLiteral("001a"), 2));
    GradFile created;
    ASSERT_TRUE(readGradFile(dir, T, M, QStringLiteral("001a"), 2, &created));
    EXPECT_EQ(created.blocks[0].pointCount(), 0);
    EXPECT_EQ(created.blocks[0].time().toDateTime().date(), QDate::currentDate());

    // A one-code reading unsorted in the file, a two-code one kept in order.
    GradFile f;
    f.blocks.push_back(block({pt(300, 30), pt(100, 10), pt(200, 20)}, GradMethod::Linear));
    f.blocks.push_back(block({pt2(0, 1, 4), pt2(0, 0, 1), pt2(1, 0, 3)}));
    ASSERT_TRUE(writeGradFile(dir, T, M, QStringLiteral("002a"), f));
    std::vector<SGradBlock> blocks(2);
    const bool twoCode[] = {false, true};
    // Starts at -1 so the check can see the value the call sets.
    int failed = -1;
    ASSERT_TRUE(readModuleGraduations(dir, T, M, QStringLiteral("002a"), blocks, twoCode, &failed));
    EXPECT_EQ(failed, 0);
    // The one-code block is sorted by code on reading, so point 0 becomes code 100. At 250, linear
    // interpolation between 200 and 300 gives 25.
    EXPECT_EQ(blocks[0].point(0).x, 100.0f);
    EXPECT_NEAR(graduate(blocks[0], 250), 25, 1e-9);
    // The two-code block keeps its file order. It still fits the plane s = 1 + 2a + 3b, so (2, 2)
    // gives 11.
    EXPECT_EQ(blocks[1].point(0), pt2(0, 1, 4));
    EXPECT_NEAR(graduate2(blocks[1], 2, 2), 11, 1e-9);
    // A module whose file does not fit keeps its blocks.
    std::vector<SGradBlock> three(3, blocks[0]);
    // Three readings do not match the two-block file. The call fails and leaves the blocks as they
    // were.
    EXPECT_FALSE(readModuleGraduations(dir, T, M, QStringLiteral("002a"), three, {}));
    EXPECT_EQ(three[2], blocks[0]);

    // The scripted interaction records each question. It answers from the answers list, or with
    // the default when that list is empty.
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    // The target does not exist yet, so the copy goes ahead without asking.
    EXPECT_EQ(copyGradFile(dir, T, M, QStringLiteral("002a"), QStringLiteral("003b")), CopyResult::Copied);
    EXPECT_TRUE(ui.events.empty());
    // The target exists: 56901, No (the default) keeps it.
    EXPECT_EQ(copyGradFile(dir, T, M, QStringLiteral("001a"), QStringLiteral("003b")), CopyResult::Cancelled);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_TRUE(ui.events[0].text.contains(QStringLiteral("003b")));
    GradFile kept;
    ASSERT_TRUE(readGradFile(dir, T, M, QStringLiteral("003b"), 2, &kept));
    EXPECT_EQ(kept.toBytes(), f.toBytes());
    // With Yes queued, the copy overwrites the target with the content of 001a as created.
    ui.answers.push_back(Answer::Yes);
    EXPECT_EQ(copyGradFile(dir, T, M, QStringLiteral("001a"), QStringLiteral("003b")), CopyResult::Copied);
    ASSERT_TRUE(readGradFile(dir, T, M, QStringLiteral("003b"), 2, &kept));
    EXPECT_EQ(kept.toBytes(), created.toBytes());

    // The factory numbers are taken from the graduation files for this tool and module, in name
    // order.
    EXPECT_EQ(gradFactoryNumbers(dir, T, M), (QStringList{QStringLiteral("001a"), QStringLiteral("002a"), QStringLiteral("003b")}));
    // 17 is padded to three digits and followed by the letter.
    EXPECT_EQ(factoryNumberText(17, QLatin1Char('a')), QStringLiteral("017a"));
}

TEST(GradFile, CertificateOfAModule)
{
    TestEnv env;
    GradModuleRef ref;
    ref.toolName = QStringLiteral("PLS-5");
    ref.module.setName(QStringLiteral("MAN"));
    ref.factoryNumber = QStringLiteral("140a");
    for (const char *m : {"PRS", "TP"}) {
        SDesParW p;
        p.setMnemonic(QString::fromLatin1(m));
        ref.readings.push_back(p);
    }
    // The first reading's additional field is set to 2. The certificate shows it as PRS (+ TP).
    ref.readings[0].setAdditional(2);
    GradFile f;
    // The first block is two-code and the second is piecewise linear. The certificate shows the
    // second block's scheme.
    f.blocks.push_back(block({pt2(20000, 5000, 0, 20), pt2(8000, 5080, 40, 20)}));
    f.blocks.push_back(block({pt(5000, 20), pt(6500, 80.25f)}, GradMethod::Linear));
    f.blocks[0].setTime(SystemTime::fromDateTime(QDateTime(QDate(2024, 2, 1), QTime(9, 30))));
    ASSERT_TRUE(writeGradFile(env.root(), ref.toolName, QStringLiteral("MAN"), ref.factoryNumber, f));
    GradSession session(env.root(), {ref});
    ASSERT_TRUE(session.load(0));
    // An empty result means the certificate failed. The pending error explains why.
    const QByteArray docx = gradCertificate(session, 0, env.home());
    ASSERT_FALSE(docx.isEmpty()) << takePendingError().toStdString();
    const std::optional<QStringList> text = office::readDocxText(docx);
    ASSERT_TRUE(text);
    const QString all = text->join(QLatin1Char('\n'));
    // Codes and standards are printed with one decimal, so 20000 appears as 20000.0 and 80.25
    // appears as 80.2. The time set on the first block appears in its own format.
    for (const QString &part : {QStringLiteral("Градуировки модуля"), QStringLiteral("PLS-5"), QStringLiteral("MAN \u2116 140a"),
                                QStringLiteral("09:30  01.02.24"), QStringLiteral("PRS (+ TP)"), QStringLiteral("TP: кусочно линейная"),
                                QStringLiteral("20000.0"), QStringLiteral("80.2"), QStringLiteral("Метролог____")})
        EXPECT_TRUE(all.contains(part)) << part.toStdString() << "\n" << all.toStdString();
}
