// Two-curve methods: sewing, arithmetic, correlation and failure repair.
#include "ProcessingFixtures.h"
#include "processing/ProcessingTexts.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace kvelt;
using namespace kvelt::processing;
using namespace kvelt::processing::test;

namespace {

std::vector<std::int32_t> peak(int n, int at, double width = 4.0)
{
    std::vector<std::int32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::int32_t(100000 * std::exp(-(i - at) * (i - at) / (2 * width * width))));
    return v;
}

// Runs a two-curve method and checks that the second curve is only read.
int run2(const char *method, db::DbCurve &c1, const db::DbCurve &c2, std::initializer_list<float> params)
{
    const db::DbCurve before = c2;
    const int r = run(method, c1, params, &c2);
    EXPECT_EQ(c2.desc.raw(), before.desc.raw());
    EXPECT_EQ(c2.values, before.values);
    return r;
}

} // namespace

TEST(TwoCurve, SewCurves)
{
    const db::DbCurve c1 = curve(ramp(10, 1, 1), 1000);
    // An interval inside curve 1 replaces that part and keeps the length.
    db::DbCurve inside = c1;
    ASSERT_EQ(run2("сшив", inside, curve(ramp(10, 100, 1), 1000), {10.2f, 10.4f}), 0);
    EXPECT_EQ(inside.values, (std::vector<std::int32_t>{1, 2, 102, 103, 104, 6, 7, 8, 9, 10}));
    EXPECT_EQ(inside.desc.maxValue(), 104);
    // An interval that touches the bottom appends; curve 2 wins at the shared point.
    db::DbCurve append = c1;
    ASSERT_EQ(run2("сшив", append, curve(ramp(5, 500, 1), 1090), {0.0f, 9999.9f}), 0);
    EXPECT_EQ(append.values, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 500, 501, 502, 503, 504}));
    EXPECT_EQ(append.desc.top(), 1000);
    EXPECT_EQ(append.desc.bottom(), 1130);
    // And above the top it prepends.
    db::DbCurve prepend = c1;
    ASSERT_EQ(run2("сшив", prepend, curve({-7, -8, -9}, 980), {0.0f, 9999.9f}), 0);
    EXPECT_EQ(prepend.desc.top(), 980);
    EXPECT_EQ(prepend.values.size(), 12u);
    EXPECT_EQ(prepend.values[2], -9);

    db::DbCurve c = c1;
    EXPECT_EQ(run2("сшив", c, curve({1, 2}, 1200), {0.0f, 9999.9f}), ProcMsg::NoSewIntersection);
    EXPECT_EQ(run2("сшив", c, curve(ramp(10, 0, 1), 1000), {10.5f, 10.5f}), ProcMsg::BadInterval);
    // A second curve on a coarser step is shorter than the range indexed
    // with curve 1's step.
    EXPECT_EQ(run2("сшив", c, curve(ramp(5, 0, 1), 1000, 20), {0.0f, 9999.9f}), ProcMsg::BadInterval);
    EXPECT_EQ(c.values, c1.values);
}

TEST(TwoCurve, Arithmetic)
{
    const db::DbCurve c1 = curve({10000, 20000, -30000, 5000, 0}, 1000);
    const db::DbCurve c2 = curve({20000, 0, 0, 10000}, 1010);
    const struct {
        float what, limit;
        std::vector<std::int32_t> out;
    } cases[] = {
        {1.0f, 1000.0f, {40000, -30000, 5000, 10000}},
        {2.0f, 1000.0f, {0, -30000, 5000, -10000}},
        {2.6f, 1000.0f, {40000, 0, 0, 0}},
        // A zero divisor gives +L for a dividend that is not negative.
        {4.0f, 1000.0f, {10000, -10000000, 10000000, 0}},
        {4.0f, 0.5f, {5000, -5000, 5000, 0}},
        {7.0f, 1000.0f, {20000, -30000, 5000, 0}},
    };
    for (const auto &k : cases) {
        db::DbCurve c = c1;
        ASSERT_EQ(run2("ариф", c, c2, {k.what, k.limit}), 0) << k.what;
        EXPECT_EQ(c.values, k.out) << k.what;
        EXPECT_EQ(c.desc.top(), 1010);
        EXPECT_EQ(c.desc.bottom(), 1040);
    }
    db::DbCurve c = c1;
    EXPECT_EQ(run2("ариф", c, curve({5}, 1040), {1.0f, 1000.0f}), ProcMsg::NoIntersection);
    EXPECT_EQ(run2("ариф", c, curve(ramp(3, 0, 1), 1000, 20), {1.0f, 1000.0f}), ProcMsg::BadInterval);
    EXPECT_EQ(c.values, c1.values);
}

TEST(TwoCurve, DepthMatchingFindsTheShift)
{
    // Curve 2 holds the same peak 0.5 m deeper: curve 1 moves down 0.5 m.
    for (const char *method : {"кор1", "кор2", "корп"}) {
        SCOPED_TRACE(method);
        db::DbCurve c1 = curve(peak(120, 60), 100000);
        c1.desc.setOffset(-20);
        ASSERT_EQ(run2(method, c1, curve(peak(120, 65), 100000), {1.0f, 0.0f, 9999.9f}), 0);
        EXPECT_EQ(c1.desc.top(), 100050);
        EXPECT_EQ(c1.desc.bottom(), 101240);
        EXPECT_EQ(c1.desc.offset(), 30);
        EXPECT_EQ(c1.values, peak(120, 60));

        db::DbCurve same = curve(peak(120, 60), 100000);
        ASSERT_EQ(run2(method, same, curve(peak(120, 60), 100000), {1.0f, 0.0f, 9999.9f}), 0);
        EXPECT_EQ(same.desc.top(), 100000);

        db::DbCurve c = curve(peak(120, 60), 100000);
        EXPECT_EQ(run2(method, c, curve(peak(120, 60), 100000), {0.0f, 0.0f, 9999.9f}), ProcMsg::BadInterval);
        // A second curve on a coarser step cannot hold the compared points.
        EXPECT_EQ(run2(method, c, curve(peak(40, 20), 100000, 30), {1.0f, 0.0f, 9999.9f}), ProcMsg::BadInterval);
        EXPECT_EQ(c.desc.top(), 100000);
    }
    // Correlation 1 needs at least 3 compared points.
    db::DbCurve c = curve(peak(120, 60), 100000);
    EXPECT_EQ(run2("кор1", c, curve(peak(120, 60), 100000), {1.0f, 1001.0f, 1001.1f}), ProcMsg::BadInterval);
    EXPECT_EQ(run2("кор2", c, curve(peak(120, 60), 100000), {1.0f, 1001.0f, 1001.1f}), 0);
}

TEST(TwoCurve, CorrelationDependenceAndCrossCorrelation)
{
    std::mt19937 rng(5);
    std::vector<std::int32_t> noise(103);
    for (auto &v : noise)
        v = std::int32_t(rng() % 20000);
    // The default basis 5.0 reads 5.1: windows of 51 points and at least
    // 10.2 m of common interval.
    db::DbCurve d = curve(noise, 100000);
    ASSERT_EQ(run2("корз", d, curve(noise, 100000), {5.0f, 0.0f, 9999.9f}), 0);
    ASSERT_EQ(d.values.size(), 103u);
    for (std::size_t k = 0; k < 103; ++k)
        EXPECT_EQ(d.values[k], k >= 25 && k <= 77 ? 10000 : 0) << k;
    EXPECT_EQ(d.desc.minValue(), 0);
    EXPECT_EQ(d.desc.maxValue(), 10000);
    db::DbCurve shortCurve = curve(std::vector<std::int32_t>(noise.begin(), noise.begin() + 102), 100000);
    EXPECT_EQ(run2("корз", shortCurve, curve(noise, 100000), {5.0f, 0.0f, 9999.9f}), ProcMsg::BadInterval);

    // The model slid along curve 1 peaks where curve 1 holds it.
    const std::vector<std::int32_t> model = {0, 0, 3000, 8000, 10000, 10000, 8000, 3000, 0, 0};
    std::vector<std::int32_t> y(60, 0);
    for (std::size_t i = 0; i < model.size(); ++i)
        y[30 + i] = model[i] + 100;
    db::DbCurve x = curve(y, 5000);
    ASSERT_EQ(run2("ковк", x, curve(model, 0), {0.0f, 9999.9f}), 0);
    ASSERT_EQ(x.values.size(), 60u);
    EXPECT_EQ(x.values[35], 10000); // window start 30 + half the model
    EXPECT_EQ(x.desc.maxValue(), 10000);
    EXPECT_EQ(std::count(x.values.begin(), x.values.end(), 10000), 1);
    db::DbCurve c = curve(y, 5000);
    EXPECT_EQ(run2("ковк", c, curve({10000}, 0), {0.0f, 9999.9f}), ProcMsg::BadInterval);
    EXPECT_EQ(run2("ковк", c, curve(model, 0), {50.0f, 51.0f}), ProcMsg::BadInterval);
}

TEST(TwoCurve, Troubleshooting)
{
    std::vector<std::int32_t> broken = ramp(30, 0, 100);
    for (int i = 10; i <= 13; ++i)
        broken[std::size_t(i)] = 99999;
    std::vector<std::int32_t> failures(30, 0);
    for (int i = 10; i <= 13; ++i)
        failures[std::size_t(i)] = 10000;
    failures[12] = 20000; // a sum of failures curves
    db::DbCurve c = curve(broken, 1000);
    ASSERT_EQ(run2("устр", c, curve(failures, 1000), {0.0f, 9999.9f}), 0);
    EXPECT_EQ(c.values, ramp(30, 0, 100));
    EXPECT_EQ(c.desc.maxValue(), 2900);

    db::DbCurve none = curve(broken, 1000);
    EXPECT_EQ(run2("устр", none, curve(std::vector<std::int32_t>(30, 5000), 1000), {0.0f, 9999.9f}), ProcMsg::FailuresMinimum);
    std::vector<std::int32_t> weak(30, 0);
    weak[11] = 5000;
    ASSERT_EQ(run2("устр", none, curve(weak, 1000), {0.0f, 9999.9f}), 0);
    EXPECT_EQ(none.values, broken);
    EXPECT_EQ(run2("устр", none, curve(failures, 1000), {10.5f, 10.5f}), ProcMsg::BadInterval);
    EXPECT_EQ(run2("устр", none, curve(ramp(10, 0, 0), 1000, 30), {0.0f, 9999.9f}), ProcMsg::BadInterval);
}
