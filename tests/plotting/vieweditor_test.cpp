// The graphical view editor's rules on the strip cell map, the editing of
// scale, offset and shift by hand, and the editor's work on a document.
#include "PlotFixtures.h"

#include "plotting/ViewEditor.h"

#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::plotting;
using namespace kvelt::plotting::test;

namespace {

// The name E<left>.<level> tells entries apart in failure output; a vector word of 0 gives a plain
// entry.
SINF_CRVW entry(int left, int width, int level, std::uint32_t vector = 0)
{
    SINF_CRVW e;
    e.setName(QStringLiteral("E%1.%2").arg(left).arg(level));
    e.setLeft(left);
    e.setWidth(width);
    e.setLevel(level);
    e.setVectorWord(vector);
    return e;
}

// Depth column at 0; A: strip 1 on level 0; B: strips 3..5 on level 0;
// C: strip 10 on level 1.
BlankView layout()
{
    BlankView v;
    v.entries = {entry(1, 1, 0), entry(3, 3, 0), entry(10, 1, 1)};
    v.fitHeaderToEntries();
    return v;
}

// Indexes into layout().entries.
constexpr int A = 0, B = 1, C = 2;

} // namespace

// findEntryStrip keeps searching in the direction of the move, past taken strips, and returns -1
// when the move is refused or no move is made; the last usable strip is 50, so a 3-wide entry
// cannot start past 48.
TEST(ViewEditorRules, MovesSearchInTheDirectionOfTheMove)
{
    struct Case {
        const char *what;
        int entry, wanted, expected;
    };
    const Case strips[] = {
        {"free strip taken at once", A, 2, 2},
        {"over B to the first free strip on the right", A, 3, 6},
        {"B to 48: 48..50 free", B, 48, 48},
        {"B to 50: 50 + 3 > 51, nothing further right", B, 50, -1},
        {"B left onto A, then the depth column: refused", B, 1, -1},
        {"A onto the depth column", A, 0, -1},
        {"C on level 1 to 5", C, 5, 5},
        {"no move", A, 1, -1},
    };
    const BlankView v = layout();
    for (const Case &c : strips) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findEntryStrip(v, c.entry, c.wanted), c.expected);
    }

    // The extra entry takes strip 1 on level 2, so moving A up to level 2 skips on to level 3.
    BlankView blocked = layout();
    blocked.entries.push_back(entry(1, 1, 2)); // over A on level 2
    const Case levels[] = {
        {"A up one level", A, 1, 1},
        {"A to level 2, taken: on to 3", A, 2, 3},
        {"C down to level 0", C, 0, 0},
        {"level 7 is the last", A, 7, 7},
    };
    for (const Case &c : levels) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findEntryLevel(blocked, c.entry, c.wanted), c.expected);
    }

    // With the depth column on strip 6 and B on 3..5, moving the column to 4 lands on B, so the
    // search goes on left to strip 2.
    BlankView moved = layout();
    moved.head.setDepthPos(6);
    moved.entries[B].setLeft(3);
    const struct {
        const char *what;
        const BlankView &view;
        int wanted, expected;
    } depth[] = {
        {"right to a free strip", v, 2, 2},
        {"right over B", v, 3, 6},
        {"right onto C's strip (taken on level 1)", v, 10, 11},
        {"left over B", moved, 4, 2},
        {"beyond the last cell", v, 60, 50},
    };
    for (const auto &c : depth) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findDepthColumnStrip(c.view, c.wanted), c.expected);
    }
}

TEST(ViewEditorRules, WidthAndDrag)
{
    BlankView v = layout();
    // The high bit marks a vector, and the low bits give the 4 components that limit its width.
    v.entries.push_back(entry(20, 1, 0, 0x80000000u | 4)); // a vector of 4 components
    v.entries.push_back(entry(49, 1, 2));
    // Indexes of the two entries just appended.
    const int vec = 3, edge = 4;
    const struct {
        const char *what;
        int entry, width;
        bool allowed;
    } widths[] = {
        {"narrower always", B, 1, true},        {"B wider into a free cell", B, 4, true},
        {"A wider onto B", A, 3, false},         {"A wider into a free cell", A, 2, true},
        {"more than 10 strips", C, 11, false},   {"vector to its 4 components", vec, 4, true},
        {"vector beyond its components", vec, 5, false}, {"49 + 3 > 51", edge, 3, false},
        {"49 + 2 = 51", edge, 2, true},          {"width 0", A, 0, false},
    };
    // A plain entry is limited to 10 strips and a vector to its component count; no entry may pass
    // strip 51, and a width of 0 is refused.
    for (const auto &c : widths) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(widthAllowed(v, c.entry, c.width), c.allowed);
    }
    // A vector entry whose word claims 0 or more than 51 components.
    EXPECT_EQ(maxEntryWidth(entry(0, 1, 0, 0x80000000u)), 1);
    EXPECT_EQ(maxEntryWidth(entry(0, 1, 0, 0x80000000u | 0xFFFF)), 51);

    // The third argument is the level and the fourth the left strip; a drag to the same level and
    // strip as before is refused, while a drag that only partly covers its own cells is allowed.
    EXPECT_FALSE(dragAllowed(v, B, 0, 50)) << "50 + 3 > 51";
    EXPECT_FALSE(dragAllowed(v, B, 0, 3)) << "its own place";
    EXPECT_FALSE(dragAllowed(v, B, 0, 0)) << "over A and the depth column";
    EXPECT_TRUE(dragAllowed(v, B, 0, 4)) << "partly over its own cells";
    EXPECT_TRUE(dragAllowed(v, B, 1, 3));
}

// After the level-2 entry is removed, C on level 1 gives 2 levels, and C at strip 10 gives 11
// strips.
TEST(ViewEditorRules, RefreshRecomputesTheHeaderCounts)
{
    BlankView v = layout();
    v.entries.push_back(entry(7, 2, 2));
    v.fitHeaderToEntries();
    ASSERT_EQ(v.head.levels(), 3);
    v.entries.pop_back(); // the only entry on level 3
    refreshHeaderCounts(v);
    EXPECT_EQ(v.head.levels(), 2);
    EXPECT_EQ(v.head.strips(), 11);

    // Strip counts of 0 or 1 never survive: one strip besides the depth column.
    BlankView empty;
    empty.head.setStrips(0);
    empty.head.setLevels(0);
    refreshHeaderCounts(empty);
    EXPECT_EQ(empty.head.strips(), 2);
    EXPECT_EQ(empty.head.levels(), 1);
    empty.head.setDepthPos(20);
    refreshHeaderCounts(empty);
    EXPECT_EQ(empty.head.strips(), 21);
}

// Results are stored times 10000: the offset is rounded and limited to half the scale, and with
// scale 1 the limit is 0.5. A scale of 0 with values is derived from the min and max, here 3.2 ..
// 47.9 giving 45 and 3; with no values both stay 0. Scales are capped at 10000, and scales below 1
// do not stay: -5 becomes 1, and 0.3 with values -10 .. 90 becomes 100 with offset -10.
TEST(ViewEditorRules, ScaleOffsetAndShiftByHand)
{
    const struct {
        double scale, offset;
        bool hasValues;
        std::int32_t min, max;
        std::int32_t wantScale, wantOffset;
    } cases[] = {
        {45, 3, false, 0, 0, 450000, 30000},
        {1, 0.34, false, 0, 0, 10000, 3000},        // rounded to 0.1
        {1, 0.8, false, 0, 0, 10000, 5000},         // limited to 0.5
        {1, -0.26, false, 0, 0, 10000, -3000},      // keeps its sign
        {20, 15, false, 0, 0, 200000, 100000},      // limited to scale div 2
        {21, 15, false, 0, 0, 210000, 100000},
        {20, -7.6, false, 0, 0, 200000, -80000},
        {0, 5, true, 32000, 479000, 450000, 30000}, // automatic: 3.2 .. 47.9
        {0, 5, false, 0, 0, 0, 0},                  // no values: chosen later
        {0.3, 0, true, -100000, 900000, 1000000, -100000},
        {20000, 0, false, 0, 0, 100000000, 0},      // at most 10000
        {-5, 0, false, 0, 0, 10000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " / " << c.offset);
        const ScaleOffset so = scaleOffsetByHand(c.scale, c.offset, c.hasValues, c.min, c.max);
        EXPECT_EQ(so.scale, c.wantScale);
        EXPECT_EQ(so.offset, c.wantOffset);
    }
    // The shift is taken times 100 and rounded to a multiple of the step, with halves going away
    // from zero: 1.3 gives 130, that is 6.5 steps of 20, so 140; -5 with step 10 goes to -10; a
    // step of 0 leaves 37 as it is.
    EXPECT_EQ(shiftByHand(1.234, 10), 120);
    EXPECT_EQ(shiftByHand(-0.05, 10), -10);
    EXPECT_EQ(shiftByHand(0.37, 0), 37);
    EXPECT_EQ(shiftByHand(1.3, 20), 140);
}

// In Curves mode the editor works on the document in place: each successful edit sets the modified
// flag and emits changed.
TEST(ViewEditor, CurvesModeEditsAPlottingInPlace)
{
    CQ7PlnDoc doc;
    doc.addCurve(makeCurve(QStringLiteral("GR"), QStringLiteral("Gamma"), 100000, 10, ramp(100, 0, 1000)), -1, plainSettings());
    doc.addCurve(makeCurve(QStringLiteral("ILR"), QStringLiteral("Resistivity"), 100000, 10, ramp(100, 0, 500)), -1, plainSettings());
    doc.setModified(false);
    AddCurveSettings s = plainSettings();
    ViewEditor ed(&doc, ViewEditor::Mode::Curves, s);
    int changed = 0;
    QObject::connect(&doc, &CQ7PlnDoc::changed, [&] { ++changed; });

    doc.view().entries[0].setColour(0x123456);
    ASSERT_TRUE(ed.moveToLevel(0, 1));
    // Moving the entry to a new level replaces its colour with that level's colour and adds a
    // level to the header.
    EXPECT_EQ(doc.view().entries[0].colour(), s.levelColours[1]) << "a new level gives the level's colour";
    EXPECT_EQ(doc.view().head.levels(), 2);
    EXPECT_TRUE(doc.isModified());
    EXPECT_GE(changed, 1);

    ASSERT_TRUE(ed.moveToStrip(1, 5));
    EXPECT_EQ(doc.view().entries[1].left(), 5);
    EXPECT_GE(doc.view().head.strips(), 6) << "the view shows the strip it was moved to";

    // Moving an entry in the list moves its curve with it.
    ASSERT_TRUE(ed.exchange(0, 1));
    // exchange swaps the curves as well as the view entries.
    EXPECT_EQ(doc.curves()[0].name(), QStringLiteral("Resistivity"));
    EXPECT_EQ(doc.view().entries[0].mnemonic(), QStringLiteral("ILR"));

    EXPECT_TRUE(ed.setShift(0, 2.5));
    EXPECT_EQ(doc.view().entries[0].shift(), 250);
    // The shift of 2.5 is stored as 250; the depth range top stays 100000 because the other curve
    // is not shifted.
    EXPECT_EQ(doc.depthRange().top, 100000) << "the other curve still starts at 1000 m";

    // Entries of a Plotting belong to its curves: none added, renamed or
    // removed here.
    EXPECT_EQ(ed.addEntry(QStringLiteral("SP"), QStringLiteral("SP"), 0, 0), -1);
    EXPECT_FALSE(ed.rename(0, QStringLiteral("X")));
    EXPECT_FALSE(ed.remove(0));
    EXPECT_EQ(doc.curves().size(), 2u);
}

TEST(ViewEditor, BlankModeAddsRenamesAndRemovesEntries)
{
    CQ7PlnDoc layoutDoc;
    AddCurveSettings s = plainSettings();
    ViewEditor ed(&layoutDoc, ViewEditor::Mode::Blank, s);
    // The arguments are name, mnemonic, table scale and vector word; each added entry also adds a
    // curve to the layout document, which is why there are two curves below.
    const int gr = ed.addEntry(QStringLiteral("Gamma ray"), QStringLiteral("GR"), 0, 0);
    const int vec = ed.addEntry(QStringLiteral("Waveform"), QStringLiteral("WF"), 40, 0x80000000u | 4);
    ASSERT_EQ(gr, 0);
    ASSERT_EQ(vec, 1);
    const SINF_CRVW &g = *ed.entry(gr);
    EXPECT_EQ(g.scale(), 100 * 10000) << "a table scale of 0 gives 100";
    EXPECT_EQ(g.left(), 1) << "the first free cell after the depth column";
    EXPECT_EQ(g.colour(), s.levelColours[0]);
    EXPECT_EQ(ed.entry(vec)->vectorWord(), 0x80000000u | 4);
    EXPECT_EQ(ed.entry(vec)->scale(), 40 * 10000);
    EXPECT_TRUE(ed.setWidth(vec, 4));
    EXPECT_FALSE(ed.setWidth(vec, 5));
    ASSERT_EQ(layoutDoc.curves().size(), 2u);

    // The name is trimmed and the mnemonic is left unchanged.
    EXPECT_TRUE(ed.rename(gr, QStringLiteral("  GR natural  ")));
    EXPECT_EQ(ed.entry(gr)->name(), QStringLiteral("GR natural"));
    EXPECT_EQ(ed.entry(gr)->mnemonic(), QStringLiteral("GR")) << "the mnemonic is kept";
    EXPECT_FALSE(ed.setShift(gr, 1.0)) << "no shift in a Blank";

    // Removing the entry also drops its curve, and the later entry moves to index 0.
    EXPECT_TRUE(ed.remove(gr));
    EXPECT_EQ(ed.entryCount(), 1);
    EXPECT_EQ(layoutDoc.curves().size(), 1u);
    EXPECT_EQ(ed.entry(0)->mnemonic(), QStringLiteral("WF"));
}

TEST(ViewEditor, RefusesEverythingOnceItsDocumentIsGone)
{
    auto doc = std::make_unique<CQ7PlnDoc>();
    doc->addCurve(makeCurve(QStringLiteral("GR"), QStringLiteral("Gamma"), 100000, 10, ramp(10, 0, 1000)), -1, plainSettings());
    ViewEditor ed(doc.get(), ViewEditor::Mode::Curves, plainSettings());
    int closed = 0;
    QObject::connect(&ed, &ViewEditor::documentClosed, [&] { ++closed; });
    // Destroying the document emits documentClosed exactly once; after that the editor reports no
    // entries, refuses every edit, and refresh can still be called.
    doc.reset();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ed.entryCount(), 0);
    EXPECT_EQ(ed.entry(0), nullptr);
    EXPECT_FALSE(ed.moveToStrip(0, 3));
    EXPECT_FALSE(ed.moveDepthColumn(3));
    EXPECT_FALSE(ed.setDivisions(4));
    ed.refresh();
}
