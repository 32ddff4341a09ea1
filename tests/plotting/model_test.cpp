// The Plotting model: placement of added curves, automatic scale, depth
// range, and curves refreshed from the database when a Plotting is opened.
#include "PlotFixtures.h"
#include "common/TestEnv.h"

#include "base/Paths.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "plotting/PlotGeometry.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::plotting;
using namespace kvelt::plotting::test;

namespace {

SCrvPlnW curve(const QString &mnemonic, std::int32_t lo = 0, std::int32_t hi = 100000)
{
    return makeCurve(mnemonic, mnemonic + QStringLiteral(" curve"), 100000, 10, {lo, hi});
}

struct Cell {
    int left, width, level;
};

std::vector<Cell> cells(const CQ7PlnDoc &d)
{
    std::vector<Cell> out;
    for (const SINF_CRVW &e : d.view().entries)
        out.push_back({e.left(), e.width(), e.level()});
    return out;
}

} // namespace

// Three curves of one mnemonic without superposition take strips 1, 2 and 3 on level 0, because
// strip 0 is the depth column. That is also why head.strips() counts 4 and not 3.
TEST(PlnModel, FreeCellScanFillsStripsAfterTheDepthColumn)
{
    CQ7PlnDoc doc;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.addCurve(curve(QStringLiteral("GR")), -1, plainSettings()), i);
    const auto c = cells(doc);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c[size_t(i)].left, i + 1);
        EXPECT_EQ(c[size_t(i)].width, 1);
        EXPECT_EQ(c[size_t(i)].level, 0);
    }
    EXPECT_EQ(doc.view().head.strips(), 4);
    EXPECT_EQ(doc.view().head.count(), 3u);
    // Adding a curve marks the document modified.
    EXPECT_TRUE(doc.isModified());
    // The default scale of the mnemonic, x 10000, and the level's colour.
    EXPECT_EQ(doc.view().entries[0].scale(), 100000);
    EXPECT_EQ(doc.view().entries[0].colour(), plainSettings().levelColours[0]);
}

// With superposition on (plainSettings(true)), a new curve of an already shown mnemonic stacks on
// that entry's cell one level higher and copies its width, scale and offset. Levels run 0..7.
TEST(PlnModel, SuperpositionStacksEightThenFallsBackToTheScan)
{
    CQ7PlnDoc doc;
    AddCurveSettings s = plainSettings(true);
    ASSERT_EQ(doc.addCurve(curve(QStringLiteral("TEM")), -1, s), 0);
    // The first curve's entry gets a wider strip and its own scale/offset.
    doc.view().entries[0].setWidth(2);
    doc.view().entries[0].setScale(70000);
    doc.view().entries[0].setOffset(-20000);
    doc.addCurve(curve(QStringLiteral("GR")), -1, s); // another type: scanned (cell 3)
    // Levels 1..7 each get one TEM curve, all in the cell of entry 0 (left 1, width 2), each
    // coloured from levelColours at its own level.
    for (int level = 1; level < 8; ++level) {
        const int idx = doc.addCurve(curve(QStringLiteral("TEM")), -1, s);
        const SINF_CRVW &e = doc.view().entries[size_t(idx)];
        EXPECT_EQ(e.level(), level);
        EXPECT_EQ(e.left(), 1);
        EXPECT_EQ(e.width(), 2);
        EXPECT_EQ(e.scale(), 70000);
        EXPECT_EQ(e.offset(), -20000);
        EXPECT_EQ(e.colour(), s.levelColours[size_t(level)]);
    }
    // Levels 0..7 are in use, so the head counts 8.
    EXPECT_EQ(doc.view().head.levels(), 8);
    // A ninth curve of the type finds no level above 7: the free-cell scan.
    const int ninth = doc.addCurve(curve(QStringLiteral("TEM")), -1, s);
    // The scan starts after the depth column. TEM holds strips 1 and 2 (left 1, width 2) and GR
    // holds strip 3, so the first free cell on level 0 is 4.
    EXPECT_EQ(doc.view().entries[size_t(ninth)].left(), 4);
    EXPECT_EQ(doc.view().entries[size_t(ninth)].level(), 0);
}

// The second addCurve argument names a preferred entry. Entry 1 sits at strip 2, so the stacked
// curve lands there on level 1 rather than on entry 0 at strip 1.
TEST(PlnModel, SuperpositionTriesThePreferredEntryFirst)
{
    CQ7PlnDoc doc;
    doc.addCurve(curve(QStringLiteral("GR")), -1, plainSettings());
    doc.addCurve(curve(QStringLiteral("GR")), -1, plainSettings());
    const int idx = doc.addCurve(curve(QStringLiteral("GR")), 1, plainSettings(true));
    EXPECT_EQ(doc.view().entries[size_t(idx)].left(), 2);
    EXPECT_EQ(doc.view().entries[size_t(idx)].level(), 1);
}

TEST(PlnModel, FullMapRefusesTheCurve)
{
    CQ7PlnDoc doc;
    // 50 free cells on each of 8 levels.
    for (int i = 0; i < 400; ++i)
        ASSERT_GE(doc.addCurve(curve(QStringLiteral("GR")), -1, plainSettings()), 0) << i;
    // Once every cell is taken, addCurve returns -1 and does not append the curve, so the list
    // stays at 400.
    EXPECT_EQ(doc.addCurve(curve(QStringLiteral("GR")), -1, plainSettings()), -1);
    EXPECT_EQ(doc.curves().size(), 400u);
}

// automaticScale works in units of 1/10000. Each case is written in whole units and multiplied by
// 10000, so 3.2..47.9 goes in as 32000..479000 and the expected scale 45 is compared as 450000.
TEST(PlnModel, AutomaticScale)
{
    struct Case {
        double lo, hi;
        std::int32_t scale, offset;
    };
    const Case cases[] = {
        {3.2, 47.9, 45, 3},
        {-10, 90, 100, -10},
        {5, 5, 1, 0},
        {-0.5, 0.4, 2, 1},
        {0, 200000, 10000, 0},
        {1000, 1040, 40, 0},
    };
    for (const Case &c : cases) {
        const ScaleOffset so = automaticScale(std::int32_t(c.lo * 10000), std::int32_t(c.hi * 10000));
        EXPECT_EQ(so.scale, c.scale * 10000) << c.lo << ".." << c.hi;
        EXPECT_EQ(so.offset, c.offset * 10000) << c.lo << ".." << c.hi;
    }
}

// A defaultScale of 0 for the mnemonic means addCurve must take the scale from the curve's own
// values.
TEST(PlnModel, ZeroScaleBecomesAutomatic)
{
    CQ7PlnDoc doc;
    AddCurveSettings s = plainSettings();
    s.defaultScale = [](const QString &) { return 0; };
    doc.addCurve(makeCurve(QStringLiteral("X"), QStringLiteral("x"), 0, 10, {32000, 479000}), -1, s);
    // Values 32000..479000 are the first automaticScale case, giving 450000 and 30000.
    EXPECT_EQ(doc.view().entries[0].scale(), 450000);
    EXPECT_EQ(doc.view().entries[0].offset(), 30000);
    // Exchange keeps the entry but never leaves a scale of 0.
    doc.view().entries[0].setScale(0);
    // exchangeCurve swaps the curve under entry 0 but keeps the entry. Because its scale is 0, the
    // scale is recomputed from the new values -100000..900000, the second automaticScale case.
    doc.exchangeCurve(0, makeCurve(QStringLiteral("X"), QStringLiteral("y"), 0, 10, {-100000, 900000}));
    EXPECT_EQ(doc.view().entries[0].scale(), 1000000);
    EXPECT_EQ(doc.view().entries[0].offset(), -100000);
    EXPECT_EQ(doc.curves()[0].name(), QStringLiteral("y"));
}

TEST(PlnModel, DepthRangeAndRemoval)
{
    CQ7PlnDoc doc;
    // With no curves, the range defaults to 100000..200000.
    EXPECT_EQ(doc.depthRange().top, 100000);
    EXPECT_EQ(doc.depthRange().bottom, 200000);
    doc.addCurve(makeCurve(QStringLiteral("A"), QStringLiteral("a"), 50000, 10, ramp(101, 0, 1)), -1, plainSettings());
    doc.addCurve(makeCurve(QStringLiteral("B"), QStringLiteral("b"), 60000, 20, ramp(101, 0, 1)), -1, plainSettings());
    // C has top 0 and its last makeCurve argument is false. The expected top of 50000 shows that
    // it takes no part in the range.
    doc.addCurve(makeCurve(QStringLiteral("C"), QStringLiteral("c"), 0, 10, ramp(10, 0, 1), false), -1, plainSettings());
    // The shift is read only when the range is recomputed, hence the explicit call below. B ends
    // at 60000 + 100 steps of 20 = 62000, and the -200 shift brings that to 61800.
    doc.view().entries[1].setShift(-200);
    doc.recomputeDepthRange();
    EXPECT_EQ(doc.depthRange().top, 50000);
    EXPECT_EQ(doc.depthRange().bottom, 60000 + 2000 - 200);
    // Removal drops both the curve and its entry and updates the range. Only A is left to count:
    // 50000 + 100 steps of 10 = 51000.
    ASSERT_TRUE(doc.removeCurve(1));
    EXPECT_EQ(doc.curves().size(), 2u);
    EXPECT_EQ(doc.view().entries.size(), 2u);
    EXPECT_EQ(doc.depthRange().bottom, 51000);
    // An index past the end is refused with false.
    EXPECT_FALSE(doc.removeCurve(5));
}

// Opening a Plotting reloads each curve from the Run in its research folder. The Run's count,
// values, top and extremes replace the saved ones, while the Plotting's flag bits are kept.
TEST(PlnModel, OpenTakesCountsFromTheDatabaseAndChecksFolderNames)
{
    kvelt::test::TestEnv env;
    const QString well = env.root() + QStringLiteral("/well");
    const QString research = QStringLiteral("2024.03.10 09.26");
    // The Run holds the curve with 10 values now; the Plotting was saved
    // when it had 1000.
    db::RunData run;
    db::DbCurve c;
    c.desc.setMnemonic(QStringLiteral("GR"));
    c.desc.setName(QStringLiteral("Gamma"));
    c.desc.setTop(150000);
    c.desc.setStep(10);
    c.values = ramp(10, 0, 100);
    // updateFromValues derives the curve's count and extremes from its values. ramp(10, 0, 100)
    // gives 0..900, hence a maximum of 900 below.
    c.updateFromValues();
    run.curves.push_back(c);
    QDir().mkpath(joinPath(well, research));
    ASSERT_TRUE(db::createRun(joinPath(well, research), QStringLiteral("00.25.12"), run));

    PlnFileData d;
    SCrvPlnW stale = makeCurve(QStringLiteral("GR"), QStringLiteral("Gamma"), 100000, 10, ramp(1000, 0, 1), false);
    stale.setFlags(0x80000000u);
    d.curves.push_back(stale);
    // The copy names ".." as its research folder. The folder-name check must refuse it instead of
    // following it as a path, which leaves that curve not drawable.
    SCrvPlnW escaping = stale;
    escaping.setResearchName(QStringLiteral(".."));
    d.curves.push_back(escaping);
    SINF_CRVW e;
    e.setLeft(1);
    e.setWidth(1);
    e.setScale(10000);
    d.view.entries = {e, e};
    d.view.entries[1].setLeft(2);
    d.researchName = research;
    const QString path = joinPath(well, QStringLiteral("p.q7pln"));
    ASSERT_TRUE(writePlottingFile(path, d));

    CQ7PlnDoc doc;
    // The second argument is the well folder in which research folders are looked up.
    ASSERT_TRUE(doc.open(path, well));
    const SCrvPlnW &got = doc.curves()[0];
    ASSERT_TRUE(got.drawable());
    EXPECT_EQ(got.count(), 10);
    EXPECT_EQ(got.values.size(), 10u);
    EXPECT_EQ(got.top(), 150000);
    EXPECT_EQ(got.maxValue(), 900);
    EXPECT_EQ(got.flags(), 0x80000000u); // the Plotting's own flag bits
    EXPECT_FALSE(doc.curves()[1].drawable());
    EXPECT_EQ(doc.depthRange().top, 150000);
    // Ten values at step 10 span nine steps: 150000 + 90.
    EXPECT_EQ(doc.depthRange().bottom, 150090);
    // Refreshing counts during open does not mark the document modified.
    EXPECT_FALSE(doc.isModified());
}

TEST(PlnModel, FolderNamesFromFiles)
{
    EXPECT_TRUE(db::isResearchFolderName(QStringLiteral("2024.03.10 09.26")));
    EXPECT_FALSE(db::isResearchFolderName(QStringLiteral("../../etc/passw")));
    // A name one digit short is refused, as are names holding "..", "/" or separators.
    EXPECT_FALSE(db::isResearchFolderName(QStringLiteral("2024.03.10 09.2")));
    EXPECT_TRUE(db::isRunFolderName(QStringLiteral("00.25.12")));
    EXPECT_FALSE(db::isRunFolderName(QStringLiteral("..")));
    EXPECT_FALSE(db::isRunFolderName(QStringLiteral("0/.25.12")));
}
