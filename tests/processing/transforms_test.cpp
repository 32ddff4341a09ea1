// Point transforms, interval edits, model curves and least-squares fits.
#include "ProcessingFixtures.h"
#include "processing/ProcessingTexts.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kvelt;
using namespace kvelt::processing;
using namespace kvelt::processing::test;

namespace {
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
} // namespace

TEST(PointTransforms, ValuesMinimumAndMaximum)
{
    const struct {
        const char *method;
        std::vector<float> params;
        std::vector<std::int32_t> in;
        std::vector<std::int32_t> out; // empty with a refusal
        int refusal = 0;
    } cases[] = {
        {"лнпр", {2.0f, 1.0f}, {0, 10000, -5000}, {10000, 30000, 0}},
        // Inverse: a zero gives +L; results beyond +-L are limited before the
        // conversion.
        {"обрт", {1.0f, 1000.0f}, {0, 20000, -5000, 1, -1}, {10000000, 5000, -20000, 10000000, -10000000}},
        {"обрт", {-2.0f, 1.0f}, {0, 40000}, {10000, -5000}},
        {"плмс", {0.1f, -1.0f, 1.0f}, {30000, -30000, 5000}, {12000, -11999, 5000}},
        {"плмс", {0.1f, 1.0f, 1.0f}, {1}, {}, ProcMsg::BadMinMax},
        // Values on the band limits are in the band.
        {"лфун", {0.0f, -1.0f, 1.0f}, {10000, -10000, 20000, -10001}, {0, 0, 10000, 10000}},
        {"лфун", {1.0f, -1.0f, 1.0f}, {10000, -10000, 20000, -10001}, {10000, 10000, 0, 0}},
        {"лфун", {1.0f, 2.0f, -1.0f}, {1}, {}, ProcMsg::BadMinMax},
        {"плфн", {1.0f, -1.0f, 1.0f}, {20000, -30000, 500}, {10000, -10000, 500}},
        {"плфн", {0.0f, -1.0f, 1.0f}, {20000, -30000, 500}, {20000, -30000, 0}},
        {"модл", {}, {-5, 5, kMin32}, {5, 5, kMax32}},
        {"корн", {-1.0f}, {40000, 20000, -1}, {20000, 14142, -10000}},
        {"степ", {2.0f, 1000.0f}, {30000, -20000}, {90000, 40000}},
        {"степ", {2.0f, 5.0f}, {30000, -30000}, {50000, 50000}},
        {"степ", {3.0f, 5.0f}, {-30000}, {-50000}},
        // Outside the domain (a negative value to a fractional power, the
        // logarithm of a negative value) the stored value is 0.
        {"степ", {0.5f, 1000.0f}, {-40000, 40000}, {0, 20000}},
        {"логр", {10.0f, 1000.0f}, {1000000, 0, -5}, {20000, -10000000, 0}},
        {"логр", {0.1f, 1000.0f}, {1000000, 0}, {-20000, 10000000}},
        {"логр", {1.0f, 1000.0f}, {5}, {}, ProcMsg::BadLogBase},
        {"логр", {0.0f, 1000.0f}, {5}, {}, ProcMsg::BadLogBase},
        {"логр", {-2.0f, 1000.0f}, {5}, {}, ProcMsg::BadLogBase},
        {"логн", {1000.0f}, {0, 10000}, {-10000000, 0}},
        {"покз", {2.0f, 1000.0f}, {30000, -10000}, {80000, 5000}},
        {"покз", {0.0f, 1000.0f}, {5}, {}, ProcMsg::BadExpBase},
        {"эксп", {1000.0f}, {0, 1000000000}, {10000, 10000000}},
        {"син_", {}, {300000, 2000000, -900000}, {5000, 10000, -10000}},
        {"кос_", {}, {600000, 0, -2000000}, {5000, 10000, 0}},
        {"асин", {}, {5000, 20000}, {300000, 900000}},
        {"акос", {}, {-10000, 20000, 5000}, {1800000, 0, 600000}},
        // Saw: every = 1 touches 0, 2, 4; every = -0.5 gives k = 1.
        {"пила", {1.0f, 1.0f}, {0, 0, 0, 0, 0}, {10000, 0, 10000, 0, 10000}},
        {"пила", {1.0f, -0.5f}, {0, 0, 0}, {10000, 10000, 10000}},
        {"пила", {1.0f, 1.0f}, {kMax32, 0}, {kMax32, 0}},
        {"пила", {1.0f, -1.0f}, {0}, {}, ProcMsg::BadSawEvery},
    };
    for (const auto &k : cases) {
        db::DbCurve c = curve(k.in);
        const auto id = findMethod(QString::fromUtf8(k.method));
        ASSERT_TRUE(id);
        const int res = applyCall(prepareCall(*id, k.params), c);
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(k.method)).arg(k.params.empty() ? 0.0 : k.params[0]).toStdString());
        if (k.refusal) {
            EXPECT_EQ(res, k.refusal);
            EXPECT_EQ(c.values, k.in);
            continue;
        }
        ASSERT_EQ(res, 0);
        EXPECT_EQ(c.values, k.out);
        if (std::string(k.method) != "лнпр") {
            EXPECT_EQ(c.desc.minValue(), *std::min_element(k.out.begin(), k.out.end()));
            EXPECT_EQ(c.desc.maxValue(), *std::max_element(k.out.begin(), k.out.end()));
        }
    }
}

TEST(PointTransforms, RulesOfTheirOwnForMinimumAndMaximum)
{
    // Linear transformation maps the stored extremes; a negative
    // coefficient swaps them.
    db::DbCurve c = curve({0, 10000, -5000});
    ASSERT_EQ(run("лнпр", c, {-1.0f, 0.0f}), 0);
    EXPECT_EQ(c.values, (std::vector<std::int32_t>{0, -10000, 5000}));
    EXPECT_EQ(c.desc.minValue(), -10000);
    EXPECT_EQ(c.desc.maxValue(), 5000);

    // Normalization uses the stored extremes; a constant curve is left alone.
    db::DbCurve n = curve({0, 1, 3});
    ASSERT_EQ(run("норм", n, {1.0f}), 0);
    EXPECT_EQ(n.values, (std::vector<std::int32_t>{0, 3333, 10000}));
    EXPECT_EQ(n.desc.maxValue(), 10000);
    db::DbCurve wide = curve({kMin32, 0, kMax32});
    ASSERT_EQ(run("норм", wide, {2.0f}), 0);
    EXPECT_EQ(wide.values, (std::vector<std::int32_t>{0, 10000, 20000}));
    db::DbCurve flat = curve({7, 7, 7});
    ASSERT_EQ(run("норм", flat, {1.0f}), 0);
    EXPECT_EQ(flat.values, (std::vector<std::int32_t>{7, 7, 7}));
    EXPECT_EQ(run("норм", flat, {0.5f}), ProcMsg::BadNormalization);
}

TEST(IntervalEdits, DepthsAndValues)
{
    // Depth offset: 0.04 m on a 0.1 m step moves nothing, 0.05 m a whole step.
    for (const auto &[p, moved] : std::vector<std::pair<float, int>>{{0.04f, 0}, {0.05f, 10}, {-0.05f, -10}, {1.26f, 130}}) {
        db::DbCurve c = curve({1, 2, 3}, 1000);
        c.desc.setOffset(5);
        ASSERT_EQ(run("смещ", c, {p}), 0);
        EXPECT_EQ(c.desc.top(), 1000 + moved) << p;
        EXPECT_EQ(c.desc.bottom(), 1020 + moved) << p;
        EXPECT_EQ(c.desc.offset(), 5 + moved) << p;
    }
    db::DbCurve far = curve({1}, 2147483000);
    EXPECT_EQ(run("смещ", far, {100.0f}), ProcMsg::BadInterval);

    // Interpolation strictly inside [from, to]; one step apart nothing changes.
    db::DbCurve i = curve({0, 7, 9, 100, 40, 5}, 1000);
    ASSERT_EQ(run("интр", i, {10.0f, 10.4f}), 0);
    EXPECT_EQ(i.values, (std::vector<std::int32_t>{0, 10, 20, 30, 40, 5}));
    db::DbCurve j = curve({0, 7, 9}, 1000);
    ASSERT_EQ(run("интр", j, {10.0f, 10.1f}), 0);
    EXPECT_EQ(j.values, (std::vector<std::int32_t>{0, 7, 9}));
    EXPECT_EQ(run("интр", j, {10.1f, 10.1f}), ProcMsg::BadInterval);

    // Spacing cut: beyond both ends keeps everything; from = to is refused.
    db::DbCurve s = curve({1, 2, 3, 4, 5}, 1000);
    ASSERT_EQ(run("вырз", s, {0.0f, 9999.9f}), 0);
    EXPECT_EQ(s.values, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    ASSERT_EQ(run("вырз", s, {10.1f, 10.3f}), 0);
    EXPECT_EQ(s.values, (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(s.desc.top(), 1010);
    EXPECT_EQ(s.desc.bottom(), 1030);
    EXPECT_EQ(s.desc.minValue(), 2);
    EXPECT_EQ(run("вырз", s, {10.2f, 10.2f}), ProcMsg::BadInterval);
    // A curve off the step's grid keeps bottom = top + (n - 1) x step.
    db::DbCurve off = curve({1, 2, 3, 4, 5}, 1005);
    ASSERT_EQ(run("вырз", off, {10.1f, 10.3f}), 0);
    EXPECT_EQ(off.values, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(off.desc.top(), 1005);
    EXPECT_EQ(off.desc.bottom(), 1025);

    // Curve elongation adds points on the curve's grid and merges the value
    // into the extremes; it never shortens.
    db::DbCurve e = curve({1, 2, 3}, 1000);
    ASSERT_EQ(run("удлн", e, {-1.0f, 9.8f, 10.5f}), 0);
    EXPECT_EQ(e.values, (std::vector<std::int32_t>{-10000, -10000, 1, 2, 3, -10000, -10000, -10000}));
    EXPECT_EQ(e.desc.top(), 980);
    EXPECT_EQ(e.desc.bottom(), 1050);
    EXPECT_EQ(e.desc.minValue(), -10000);
    EXPECT_EQ(e.desc.maxValue(), 3);
    db::DbCurve same = curve({1, 2, 3}, 1000);
    ASSERT_EQ(run("удлн", same, {5.0f, 10.05f, 10.1f}), 0);
    EXPECT_EQ(same.values, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(same.desc.maxValue(), 3);
    db::DbCurve offGrid = curve({1, 2}, 1005);
    ASSERT_EQ(run("удлн", offGrid, {0.0f, 9.8f, 10.3f}), 0);
    EXPECT_EQ(offGrid.values, (std::vector<std::int32_t>{0, 0, 1, 2, 0}));
    EXPECT_EQ(offGrid.desc.top(), 985);
    EXPECT_EQ(offGrid.desc.bottom(), 1025);
    db::DbCurve huge = curve({1}, 0, 1);
    EXPECT_EQ(run("удлн", huge, {0.0f, 0.0f, 9999999.0f}), ProcMsg::BadInterval);

    // Insert constant: inclusive, from = to allowed, wholly outside refused.
    db::DbCurve k = curve({1, 2, 3, 4}, 1000);
    ASSERT_EQ(run("вств", k, {0.5f, 10.1f, 10.2f}), 0);
    EXPECT_EQ(k.values, (std::vector<std::int32_t>{1, 5000, 5000, 4}));
    ASSERT_EQ(run("вств", k, {0.0f, 10.3f, 10.3f}), 0);
    EXPECT_EQ(k.values, (std::vector<std::int32_t>{1, 5000, 5000, 0}));
    EXPECT_EQ(k.desc.minValue(), 0);
    EXPECT_EQ(run("вств", k, {1.0f, 5.0f, 9.0f}), ProcMsg::BadInterval);
    EXPECT_EQ(run("вств", k, {1.0f, 11.0f, 12.0f}), ProcMsg::BadInterval);
}

TEST(ModelCurves, PerforationLineAndModel)
{
    // Intervals 1500.00-1510.00 m and 1520.00-1525.00 m on a 0.1 m step.
    MethodContext ctx;
    ctx.perforations = {{150000, 151000}, {152000, 152500}, {0, 0}, {7000, 7000}};
    db::DbCurve p = curve({9, 9, 9}, 3);
    p.desc.setOffset(40);
    ASSERT_EQ(run("перф", p, {1.0f}, nullptr, ctx), 0);
    EXPECT_EQ(p.desc.top(), 145000);
    EXPECT_EQ(p.desc.bottom(), 157500);
    ASSERT_EQ(p.values.size(), 1251u);
    for (std::size_t i = 0; i < p.values.size(); ++i) {
        const bool inside = (i >= 500 && i <= 600) || (i >= 700 && i <= 750);
        ASSERT_EQ(p.values[i], inside ? 10000 : 0) << i;
    }
    EXPECT_EQ(p.desc.offset(), 0);
    EXPECT_EQ(p.desc.minValue(), 0);
    EXPECT_EQ(p.desc.maxValue(), 10000);
    // No valid interval, or only intervals outside 0..9999.99 m.
    db::DbCurve q = curve({1, 2});
    EXPECT_EQ(run("перф", q, {1.0f}), ProcMsg::NoPerforations);
    MethodContext bad;
    bad.perforations = {{-5000, 100}, {200, 2000000}, {300, 200}};
    EXPECT_EQ(run("перф", q, {1.0f}, nullptr, bad), ProcMsg::NoPerforations);
    EXPECT_EQ(q.values, (std::vector<std::int32_t>{1, 2}));

    // Draw straight line: value = a x depth (m) + b; extremes at the ends.
    db::DbCurve l = curve({0, 0, 0}, 1000);
    ASSERT_EQ(run("прям", l, {1.0f, 0.5f}), 0);
    EXPECT_EQ(l.values, (std::vector<std::int32_t>{105000, 106000, 107000}));
    EXPECT_EQ(l.desc.minValue(), 105000);
    EXPECT_EQ(l.desc.maxValue(), 107000);
    ASSERT_EQ(run("прям", l, {-1.0f, 0.0f}), 0);
    EXPECT_EQ(l.desc.minValue(), -102000);
    EXPECT_EQ(l.desc.maxValue(), -100000);

    // Model building 1 / 0.5 / 1 / 0.5 / 1 m on a 0.1 m step: 40 points.
    db::DbCurve m = curve({5}, 777);
    ASSERT_EQ(run("модк", m, {1.0f, 0.5f, 1.0f, 0.5f, 1.0f}), 0);
    std::vector<std::int32_t> model(10, 0);
    for (int v : {0, 2000, 4000, 6000, 8000})
        model.push_back(v);
    model.insert(model.end(), 10, 10000);
    for (int v : {10000, 8000, 6000, 4000, 2000})
        model.push_back(v);
    model.insert(model.end(), 10, 0);
    EXPECT_EQ(m.values, model);
    EXPECT_EQ(m.desc.top(), 0);
    EXPECT_EQ(m.desc.bottom(), 390);
    EXPECT_EQ(m.desc.minValue(), 0);
    EXPECT_EQ(m.desc.maxValue(), 10000);
    // A negative length counts as 0; a plateau alone has minimum 1.0.
    db::DbCurve neg = curve({5});
    ASSERT_EQ(run("модк", neg, {-3.0f, 0.0f, 0.3f, -1.0f, 0.0f}), 0);
    EXPECT_EQ(neg.values, (std::vector<std::int32_t>{10000, 10000, 10000}));
    EXPECT_EQ(neg.desc.minValue(), 10000);
    EXPECT_EQ(neg.desc.maxValue(), 10000);
    db::DbCurve huge = curve({5}, 0, 1);
    EXPECT_EQ(run("модк", huge, {9e6f, 9e6f, 9e6f, 9e6f, 9e6f}), ProcMsg::BadInterval);
}

TEST(LeastSquares, FitsAndTheirRefusals)
{
    for (const char *method : {"мнкс", "мнкч"}) {
        SCOPED_TRACE(method);
        // Degree 1 on zeros gives zeros.
        db::DbCurve z = curve(std::vector<std::int32_t>(30, 0), 150000);
        ASSERT_EQ(run(method, z, {1.0f, 0.0f, 9999.9f}), 0);
        EXPECT_EQ(z.values, std::vector<std::int32_t>(30, 0));

        // A parabola fitted over part of the curve replaces every value, also
        // outside the interval (x in metres from depth 0).
        std::vector<std::int32_t> y, expected;
        for (int i = 0; i < 40; ++i) {
            const double x = i * 0.1;
            expected.push_back(std::int32_t(std::lround((2.0 - 1.5 * x + 0.25 * x * x) * 10000)));
            y.push_back(i < 10 || i > 30 ? 99999 : expected.back());
        }
        db::DbCurve p = curve(y, 0);
        ASSERT_EQ(run(method, p, {2.0f, 1.0f, 3.0f}), 0);
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(p.values[i], expected[i], 1) << i;

        db::DbCurve c = curve(ramp(10, 0, 100), 1000);
        EXPECT_EQ(run(method, c, {0.4f, 0.0f, 9999.9f}), ProcMsg::BadDegree);
        EXPECT_EQ(run(method, c, {10.0f, 0.0f, 9999.9f}), ProcMsg::BadDegree); // degree >= points
        EXPECT_EQ(run(method, c, {2.0f, 10.0f, 10.1f}), ProcMsg::BadDegree);
        EXPECT_EQ(run(method, c, {1.0f, 10.3f, 10.3f}), ProcMsg::BadInterval);
        EXPECT_EQ(c.values, ramp(10, 0, 100));
    }
    // Powers of depths of 1500 m beyond double range: no coefficients.
    db::DbCurve deep = curve(ramp(200, 0, 37), 150000);
    EXPECT_EQ(run("мнкс", deep, {60.0f, 0.0f, 9999.9f}), ProcMsg::NoCoefficients);
    EXPECT_EQ(deep.values, ramp(200, 0, 37));
}
