// The method table, the call record, the basis conversion and the runner's
// entry checks, with every method run on degenerate and inconsistent curves.
#include "ProcessingFixtures.h"
#include "processing/MethodKit.h"
#include "processing/ProcessingTexts.h"

#include "base/UserInteraction.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kvelt;
using namespace kvelt::processing;
using namespace kvelt::processing::test;

TEST(ProcessingTable, RowsNamesAndHelp)
{
    // One descriptor per method. Each Russian short name has at most 4 characters and appears
    // once, no method takes more than 5 parameters, and every row has a function.
    const auto table = methodTable();
    ASSERT_EQ(table.size(), std::size_t(kMethodCount));
    QSet<QString> shortRu;
    for (const MethodDescriptor &d : table) {
        const QString s = QString::fromUtf8(d.shortRu);
        EXPECT_LE(s.size(), 4) << d.nameEn;
        EXPECT_FALSE(shortRu.contains(s)) << d.nameEn;
        shortRu.insert(s);
        EXPECT_LE(d.paramCount, 5u);
        EXPECT_TRUE(d.function);
    }
    const MethodDescriptor *avrg = methodDescriptor({1, 0});
    EXPECT_TRUE(avrg->help(Language::English).startsWith(QStringLiteral("   Format:  $AVRG( , 1.0)\n\n")));
    EXPECT_TRUE(avrg->help(Language::Russian).startsWith(QStringLiteral("   Формат:  $усрд( , 1.0)\n\n")));
    EXPECT_TRUE(methodDescriptor({2, 0})->help(Language::English).startsWith(QStringLiteral("   Format:  $SEWC( , , 0.0, 9999.9)")));
    EXPECT_TRUE(methodDescriptor({1, 14})->help(Language::English).startsWith(QStringLiteral("   Format:  $MODL( )")));
    // Group 1 reaches index 36 and group 2 index 7; {1, 37}, {2, 8} and group 3 have no descriptor
    // below.
    EXPECT_EQ(methodName({1, 35}, Language::English), QStringLiteral("Model building"));
    EXPECT_EQ(paramName(Param::NumberOfDots, Language::Russian), QStringLiteral("число точек"));
    // The Count parameter has no English name.
    EXPECT_EQ(paramName(Param::Count, Language::English), QString());
    EXPECT_EQ(methodDescriptor({1, 37}), nullptr);
    EXPECT_EQ(methodDescriptor({2, 8}), nullptr);
    EXPECT_EQ(methodDescriptor({3, 0}), nullptr);
}

TEST(ProcessingRunner, FindByRussianShortName)
{
    const struct {
        const char *name;
        std::optional<MethodId> id;
    } cases[] = {
        {"усрд", MethodId{1, 0}}, {"модл", MethodId{1, 14}}, {"модк", MethodId{1, 35}},
        {"вств", MethodId{1, 36}}, {"сшив", MethodId{2, 0}}, {"устр", MethodId{2, 7}},
        {"MODL", std::nullopt}, {"AVRG", std::nullopt}, {"", std::nullopt}, {"уср", std::nullopt},
    };
    // Only the full Russian short names match. English names, the empty string and a prefix such
    // as "уср" give no method.
    for (const auto &c : cases)
        EXPECT_EQ(findMethod(QString::fromUtf8(c.name)), c.id) << c.name;
}

TEST(ProcessingRunner, BasisConversion)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        int points;
        float out;
    } cases[] = {
        {0.0f, 3, 0.3f}, {100.0f, 255, 25.5f}, {0.2f, 3, 0.3f}, {0.4f, 5, 0.5f}, {1.0f, 11, 1.1f},
        {0.6f, 7, 0.7f}, {5.0f, 51, 5.1f}, {1.4f, 15, 1.5f}, {25.4f, 255, 25.5f},
        {std::nanf(""), 3, 0.3f}, {-1.0f, 3, 0.3f}, {-inf, 3, 0.3f}, {1e30f, 255, 25.5f}, {inf, 255, 25.5f},
    };
    // Every case fits one rule: the point count is the smallest odd number not below 10 × value,
    // kept within 3..255, and the value is rewritten as points / 10. So 1.0 gives 11 and 1.1, and
    // 25.4 gives 255. NaN and negative values give 3; huge and infinite ones give 255.
    for (const auto &c : cases) {
        float v = c.in;
        EXPECT_EQ(convertBasis(v), c.points) << c.in;
        EXPECT_EQ(v, c.out) << c.in;
    }
    // A converted value converts to itself: Microprograms convert their
    // stored values again before every run.
    for (int n = 3; n <= 255; n += 2) {
        // Division by the float 10 yields exactly the value convertBasis writes, so the float
        // comparison is exact.
        float v = float(n) / 10.0f;
        EXPECT_EQ(convertBasis(v), n);
        EXPECT_EQ(v, float(n) / 10.0f);
    }
}

TEST(ProcessingRunner, PrepareCall)
{
    const SMetInGrph avrg = prepareCall({1, 0});
    // The word packs the parameter count from bit 28 (1 here) and the base points from bit 16 (11
    // here). The default 1.0 is stored converted to 1.1.
    EXPECT_EQ(avrg.word(), (1u << 28) | (11u << 16));
    ASSERT_EQ(avrg.params.size(), 1u);
    EXPECT_EQ(avrg.params[0], 1.1f);

    const float given[] = {2.0f, 0.4f, 7.0f, 8.0f};
    // {1, 2} takes two parameters, and the second is a basis: 0.4 becomes 0.5, which is 5 points.
    const SMetInGrph flt1 = prepareCall({1, 2}, given); // extra values dropped
    EXPECT_EQ(flt1.params, (std::vector<float>{2.0f, 0.5f}));
    EXPECT_EQ(flt1.basePoints(), 5);
    EXPECT_EQ(flt1.paramCount(), 2);

    const SMetInGrph sew = prepareCall({2, 0}, std::vector<float>{12.5f});
    // Bit 31 marks the two-curve group, and the count 2 sits from bit 28. The missing second value
    // is filled with its default 9999.9.
    EXPECT_EQ(sew.word(), 0x80000000u | (2u << 28));
    EXPECT_EQ(sew.params, (std::vector<float>{12.5f, 9999.9f}));
    EXPECT_EQ(sew.group(), kGroupTwoCurve);

    const SMetInGrph cord = prepareCall({2, 5});
    // The default basis 5.1 is stored as 51 points.
    EXPECT_EQ(cord.basePoints(), 51);
    EXPECT_EQ(cord.params[0], 5.1f);
    EXPECT_EQ(cord.index(), 5);
}

TEST(ProcessingRunner, RefusesMalformedCallsAndCurves)
{
    db::DbCurve good = curve(ramp(20, 0, 100));
    // A record whose parameter count is not the method's.
    SMetInGrph bad = prepareCall({1, 8});
    // The word now claims 1 parameter while the record holds 2 values.
    bad.setParamCount(1);
    EXPECT_EQ(applyCall(bad, good), ProcMsg::BadInterval);
    // Values missing.
    SMetInGrph shortValues = prepareCall({1, 8});
    shortValues.params.resize(1);
    EXPECT_EQ(applyCall(shortValues, good), ProcMsg::BadInterval);
    // A basis method without a valid point count.
    SMetInGrph noBase = prepareCall({1, 0});
    // An even count such as 4 is not a valid basis.
    noBase.setBasePoints(4);
    EXPECT_EQ(applyCall(noBase, good), ProcMsg::BadInterval);
    // A two-curve method without its second curve; an index beyond the group.
    EXPECT_EQ(applyCall(prepareCall({2, 1}), good), ProcMsg::BadInterval);
    SMetInGrph beyond;
    // A default record with index 40 lies beyond every group.
    beyond.setIndex(40);
    EXPECT_EQ(applyCall(beyond, good), ProcMsg::BadInterval);

    // Inconsistent curves are refused by every caller's entry check.
    db::DbCurve stepZero = curve(ramp(5, 0, 1), 1000, 0);
    db::DbCurve wrongBottom = curve(ramp(5, 0, 1));
    wrongBottom.desc.setBottom(wrongBottom.desc.bottom() + 1);
    db::DbCurve wrongCount = curve(ramp(5, 0, 1));
    wrongCount.desc.setCount(6);
    // With 3 points, bottom = top + 2 × 2^31, which a 32-bit signed depth from top 0 cannot hold.
    db::DbCurve hugeStep = curve(ramp(3, 0, 1), 0, 0x80000000u);
    for (const db::DbCurve *c : {&stepZero, &wrongBottom, &wrongCount, &hugeStep})
        EXPECT_EQ(checkCurve(*c), ProcMsg::BadInterval);
    // A curve with no values, or with one value and step 0, has no extent to disagree with, so it
    // passes.
    EXPECT_EQ(checkCurve(curve({})), 0);
    EXPECT_EQ(checkCurve(curve({5}, 1000, 0)), 0);
    // The same check runs on the path through run(), for the main curve and for a two-curve
    // method's second curve.
    EXPECT_EQ(run("мнкс", stepZero), ProcMsg::BadInterval);
    EXPECT_EQ(run("ариф", good, {}, &wrongBottom), ProcMsg::BadInterval);
}

// Every method with its defaults on empty, one-point and step-0 curves, and
// on a long realistic curve: no fault; a refusal leaves the curve exactly as
// it was; a success leaves a consistent curve (n, bottom, minimum and
// maximum as the rule of the method says).
TEST(ProcessingRunner, EveryMethodOnEveryShapeOfCurve)
{
    std::vector<std::int32_t> wave;
    // 400 points of a sine between 20000 and 80000, plus a spike of 40000 on every 37th point.
    for (int i = 0; i < 400; ++i)
        wave.push_back(std::int32_t(50000 + 30000 * std::sin(i * 0.07) + (i % 37 == 0 ? 40000 : 0)));
    const std::vector<db::DbCurve> shapes = {
        curve({}), curve({}, 0, 0), curve({12345}), curve({12345}, 5000, 0), curve({-3, 7}),
        curve(wave, 150000, 10), curve(wave, 149995, 10),
    };
    MethodContext ctx;
    // Both perforation intervals lie inside the wave's depth range 150000..153990.
    ctx.perforations = {{150100, 150500}, {150700, 150900}};
    const auto table = methodTable();
    for (int row = 0; row < int(table.size()); ++row) {
        const MethodId id = methodOfRow(row);
        const SMetInGrph call = prepareCall(id);
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            db::DbCurve c = shapes[k];
            // Two-curve methods get a copy of the same shape as their second curve.
            const db::DbCurve &second = shapes[k];
            const int r = applyCall(call, c, &second, ctx);
            SCOPED_TRACE(QStringLiteral("%1 on shape %2").arg(QString::fromUtf8(table[std::size_t(row)].nameEn)).arg(k).toStdString());
            if (r != 0) {
                EXPECT_EQ(c.desc.raw(), shapes[k].desc.raw());
                EXPECT_EQ(c.values, shapes[k].values);
                EXPECT_GT(r, 17920);
            } else {
                EXPECT_EQ(checkCurve(c), 0);
            }
        }
    }
}

TEST(ProcessingRunner, ApplyShowsTheRefusal)
{
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    setInterfaceLanguage(Language::English);
    db::DbCurve c = curve({1, 2, 3});
    // Three points are fewer than Averaging's 11, so apply shows the refusal text as an error
    // message and returns false.
    EXPECT_FALSE(apply(prepareCall({1, 0}), c));
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].text, QStringLiteral("The base is too large for this curve"));
    EXPECT_EQ(ui.events[0].icon, MsgIcon::Error);
    // A success shows nothing, and the event count stays at 1.
    EXPECT_TRUE(apply(prepareCall({1, 14}), c));
    EXPECT_EQ(ui.events.size(), 1u);
}
