// Window filters, failure search, derivatives, integral and envelope.
#include "ProcessingFixtures.h"
#include "processing/ProcessingTexts.h"

#include <gtest/gtest.h>
#include <random>

using namespace kvelt;
using namespace kvelt::processing;
using namespace kvelt::processing::test;

namespace {

struct Case {
    const char *method;
    std::vector<float> params;
    std::vector<std::int32_t> in;
    std::vector<std::int32_t> out; // empty: refused with `refusal`
    int refusal = 0;
};

void runTable(const std::vector<Case> &cases)
{
    for (const Case &k : cases) {
        db::DbCurve c = curve(k.in);
        const auto id = findMethod(QString::fromUtf8(k.method));
        ASSERT_TRUE(id) << k.method;
        const int r = applyCall(prepareCall(*id, k.params), c);
        SCOPED_TRACE(k.method);
        if (k.refusal) {
            EXPECT_EQ(r, k.refusal);
            EXPECT_EQ(c.values, k.in);
        } else {
            ASSERT_EQ(r, 0);
            EXPECT_EQ(c.values, k.out);
            EXPECT_EQ(c.desc.minValue(), *std::min_element(k.out.begin(), k.out.end()));
            EXPECT_EQ(c.desc.maxValue(), *std::max_element(k.out.begin(), k.out.end()));
        }
    }
}

std::int32_t clampedAt(const std::vector<std::int32_t> &y, long j)
{
    return y[std::size_t(std::clamp<long>(j, 0, long(y.size()) - 1))];
}

} // namespace

TEST(WindowFilters, HandComputedCases)
{
    std::vector<std::int32_t> flat(30, 0), spikeEnd(30, 0);
    flat[10] = 20000;
    spikeEnd[25] = 20000; // its flagged window reaches point 28 of 30
    spikeEnd[29] = 800;
    std::vector<std::int32_t> towardLast(22, 0);
    for (int k = 22; k <= 29; ++k)
        towardLast.push_back((k - 21) * 100);
    std::vector<std::int32_t> flatFlagged(30, 0);
    for (int i = 7; i <= 13; ++i)
        flatFlagged[std::size_t(i)] = 10000;
    std::vector<std::int32_t> exactB(30, 0);
    exactB[10] = 10000;
    std::vector<std::int32_t> sloped = ramp(30, 0, 100), slopedSpike = sloped;
    slopedSpike[10] += 20000;

    runTable({
        // Point 0 averages y[0], y[0], y[1]; halves round away from zero.
        {"усрд", {0.3f}, {0, 3, 6, 9, 12, 100}, {1, 3, 6, 9, 40, 71}},
        {"усрд", {0.3f}, {-5, 0, 0, 0}, {-3, -2, 0, 0}},
        {"усрд", {0.3f}, {1, 2, 3}, {}, ProcMsg::BaseTooLarge},
        // Smoothing of 3 points is the median of the clamped neighbours.
        {"сглж", {0.3f}, {0, 10, 5, 20, 15}, {0, 5, 10, 15, 15}},
        {"сглж", {0.5f}, {0, 10, 5, 20, 15, 30}, {2, 5, 10, 15, 22, 27}},
        // Filter 1: a one-point burst on a slope becomes the line between the
        // outer neighbours of its 7-point window; a burst of exactly B stays.
        {"фил1", {1.0f, 0.6f}, slopedSpike, sloped},
        {"фил1", {1.0f, 0.6f}, exactB, exactB},
        {"фил1", {1.0f, 0.6f}, spikeEnd, towardLast},
        {"сбой", {1.0f, 0.6f}, flat, flatFlagged},
        // Filter 2 of 0.1 m removes one-point anomalies and keeps two-point ones.
        {"фил2", {0.1f}, {0, 100, 0, 0, 50, 50, 0}, {0, 0, 0, 0, 50, 50, 0}},
        {"фил2", {0.05f}, {0, 100, 0, 7}, {0, 100, 0, 7}},
    });
}

TEST(WindowFilters, SearchWithoutSpikesGivesZeros)
{
    db::DbCurve c = curve(ramp(20, 0, 500));
    ASSERT_EQ(run("сбой", c), 0);
    EXPECT_EQ(c.values, std::vector<std::int32_t>(20, 0));
    EXPECT_EQ(c.desc.minValue(), 0);
    EXPECT_EQ(c.desc.maxValue(), 0);
}

// The sliding windows against the definition, on random curves and every
// kind of base.
TEST(WindowFilters, SlidingWindowsMatchTheDefinition)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> value(-2000000000, 2000000000), small(-50, 50);
    for (int b : {3, 5, 11, 25, 255}) {
        for (bool wide : {false, true}) {
            std::vector<std::int32_t> y(300);
            for (auto &v : y)
                v = wide ? value(rng) : small(rng);
            const long n = long(y.size()), h = b / 2;
            std::vector<std::int32_t> avg(y.size()), smooth(y.size());
            for (long i = 0; i < n; ++i) {
                std::int64_t sum = 0;
                std::int32_t lo = clampedAt(y, i - h), hi = lo;
                for (long j = i - h; j <= i + h; ++j) {
                    sum += clampedAt(y, j);
                    lo = std::min(lo, clampedAt(y, j));
                    hi = std::max(hi, clampedAt(y, j));
                }
                auto rounded = [](std::int64_t s, std::int64_t d) { return std::int32_t(s >= 0 ? (s + d / 2) / d : (s - d / 2) / d); };
                avg[std::size_t(i)] = rounded(sum, b);
                smooth[std::size_t(i)] = rounded(sum - lo - hi, b - 2);
            }
            db::DbCurve a = curve(y), s = curve(y);
            ASSERT_EQ(run("усрд", a, {float(b) / 10.0f}), 0);
            ASSERT_EQ(run("сглж", s, {float(b) / 10.0f}), 0);
            EXPECT_EQ(a.values, avg) << b;
            EXPECT_EQ(s.values, smooth) << b;
        }
    }
}

// Spike flags against the definition: the first greatest and least
// differences of each window, their midpoint at the centre.
TEST(WindowFilters, SpikeFlagsMatchTheDefinition)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::int32_t> noise(-3000, 3000), spike(0, 20);
    for (int b : {3, 7, 15}) {
        std::vector<std::int32_t> y(500);
        for (auto &v : y)
            v = noise(rng) + (spike(rng) == 0 ? 40000 : 0);
        const long n = long(y.size()), h = b / 2;
        std::vector<std::int64_t> d(y.size());
        d[0] = std::int64_t(y[1]) - y[0];
        for (long k = 1; k < n; ++k)
            d[std::size_t(k)] = std::int64_t(y[std::size_t(k)]) - y[std::size_t(k - 1)];
        std::vector<std::int32_t> expected(y.size(), 0);
        for (long i = h; i <= n - h - 2; ++i) {
            long pmax = 0, pmin = 0;
            for (long p = 1; p < b; ++p) {
                if (d[std::size_t(i - h + p)] < d[std::size_t(i - h + pmin)])
                    pmin = p;
                if (d[std::size_t(i - h + p)] > d[std::size_t(i - h + pmax)])
                    pmax = p;
            }
            if (d[std::size_t(i - h + pmax)] > 10000 && d[std::size_t(i - h + pmin)] < -10000 && (pmin + pmax) / 2 == h)
                for (long k = i - h; k <= i + h; ++k)
                    expected[std::size_t(k)] = 10000;
        }
        ASSERT_GT(std::count(expected.begin(), expected.end(), 10000), b);
        db::DbCurve c = curve(y);
        ASSERT_EQ(run("сбой", c, {1.0f, float(b) / 10.0f}), 0);
        EXPECT_EQ(c.values, expected) << b;
    }
}

TEST(WindowFilters, Filter2LengthFromMetres)
{
    // m from the parameter: 1.0 m gives 9 passes, 2.0 m gives 19; m >= n is
    // refused, so the count shows in the shortest accepted curve.
    const struct {
        float p;
        int m;
    } cases[] = {{0.4f, 4}, {0.5f, 4}, {1.0f, 9}, {2.0f, 19}};
    for (const auto &k : cases) {
        db::DbCurve shortCurve = curve(std::vector<std::int32_t>(std::size_t(k.m), 1));
        db::DbCurve enough = curve(std::vector<std::int32_t>(std::size_t(k.m + 1), 1));
        EXPECT_EQ(run("фил2", shortCurve, {k.p}), ProcMsg::BaseTooLarge) << k.p;
        EXPECT_EQ(run("фил2", enough, {k.p}), 0) << k.p;
    }
    // 0.5 behaves as 0.4.
    std::mt19937 rng(3);
    std::vector<std::int32_t> y(200);
    for (auto &v : y)
        v = std::int32_t(rng() % 1000);
    db::DbCurve a = curve(y), b = curve(y);
    run("фил2", a, {0.4f});
    run("фил2", b, {0.5f});
    EXPECT_EQ(a.values, b.values);
    EXPECT_NE(a.values, y);
}

TEST(Derivatives, LinesParabolasAndConstants)
{
    // A line rising 1.0 per metre on a 0.1 m step.
    const std::vector<std::int32_t> line = ramp(25, 3000, 1000);
    db::DbCurve g1 = curve(line);
    ASSERT_EQ(run("грд1", g1, {1.0f}), 0);
    EXPECT_EQ(g1.values, std::vector<std::int32_t>(25, 10000));

    // Gradient 2 is exact for polynomials up to its window's degree: the
    // derivative of x^2 (x in metres, 0.1 m apart) is 2x.
    std::vector<std::int32_t> parabola;
    for (int i = 0; i < 40; ++i)
        parabola.push_back(100 * i * i);
    for (float basis : {0.3f, 1.0f}) {
        db::DbCurve g2 = curve(parabola);
        ASSERT_EQ(run("грд2", g2, {basis}), 0);
        const int h = basis < 0.5f ? 1 : 5;
        for (int i = h; i < 40 - h; ++i)
            EXPECT_EQ(g2.values[std::size_t(i)], 2000 * i) << basis << " " << i;
    }
    db::DbCurve tooShort = curve(ramp(11, 0, 1));
    EXPECT_EQ(run("грд2", tooShort, {1.0f}), ProcMsg::BaseTooLarge);
    EXPECT_EQ(run("грд1", tooShort, {1.0f}), ProcMsg::BaseTooLarge);

    // Integration of a constant 1.0 on a 0.1 m step.
    db::DbCurve one = curve(std::vector<std::int32_t>(50, 10000));
    ASSERT_EQ(run("интг", one, {0.0f}), 0);
    EXPECT_EQ(one.values, ramp(50, 0, 1000));
    db::DbCurve start = curve({10000, 10000});
    ASSERT_EQ(run("интг", start, {2.5f}), 0);
    EXPECT_EQ(start.values, (std::vector<std::int32_t>{25000, 26000}));
    db::DbCurve single = curve({777});
    ASSERT_EQ(run("интг", single, {1.0f}), 0);
    EXPECT_EQ(single.values, std::vector<std::int32_t>{10000});
}

TEST(Derivatives, Envelope)
{
    const struct {
        float minMax;
        std::vector<std::int32_t> in, out;
    } cases[] = {
        // A monotonic curve becomes the line from its first to its last value.
        {1.0f, {0, 100, 150, 400, 1000}, {0, 250, 500, 750, 1000}},
        {0.0f, {0, 100, 150, 400, 1000}, {0, 250, 500, 750, 1000}},
        {1.0f, {0, 1000, 0, 1000, 0}, {0, 1000, 1000, 1000, 0}},
        {0.0f, {0, 1000, 0, 1000, 0}, {0, 0, 0, 0, 0}},
        {1.0f, {5}, {5}},
        {1.0f, {}, {}},
    };
    for (const auto &k : cases) {
        db::DbCurve c = curve(k.in);
        ASSERT_EQ(run("огиб", c, {k.minMax}), 0);
        EXPECT_EQ(c.values, k.out);
    }
}
