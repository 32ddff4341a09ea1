// Input curves, saved and shown curves, the prepared Plotting and its
// hand-over, PUT_CRV and the LAS file of a program, on a private well.
#include "Q7Fixture.h"

#include "base/AtomicFile.h"
#include "db/InputCurveFilter.h"
#include "q7lang/CurveStatements.h"
#include "q7lang/Q7Texts.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <thread>

using namespace kvelt;
using namespace kvelt::q7test;
namespace Msg = kvelt::q7lang::Q7Msg;

namespace {

// Same research and Run names as the defaults of makeRun, so a test can compare a curve's Run name
// with them and answer a Run choice with them.
const QString kResearch = QStringLiteral("2023.05.17 10.20");
const QString kRun = QStringLiteral("00.10.00");

// A host that keeps what the program hands over and answers the database
// choices from its fields.
class CurvesHost : public TestHost {
public:
    // Every hand-over in the order the program made it. onPlotting gets a reference to the last
    // element, which stays valid only until the next push_back.
    std::vector<PlottingHandOver> plottings;
    std::vector<InputCurveRequest> inputRequests;
    // When left empty, chooseInputCurve returns no choice, as a cancelled dialog would; the same
    // holds for the Run and research answers.
    std::optional<InputCurveChoice> inputAnswer;
    std::optional<RunChoice> runAnswer;
    std::optional<ResearchChoice> researchAnswer;
    // Called inside openPlotting (the hand-over tests act as the user there).
    std::function<bool(PlottingHandOver &)> onPlotting;

    // Without onPlotting the host answers false, meaning nothing was shown; the quiet-host test
    // relies on this letting the program go on.
    bool openPlotting(PlottingHandOver &&h) override
    {
        plottings.push_back(std::move(h));
        return onPlotting ? onPlotting(plottings.back()) : false;
    }
    // The request is recorded before answering, so a test can check its fields even when the
    // answer is empty.
    std::optional<InputCurveChoice> chooseInputCurve(const InputCurveRequest &r) override
    {
        inputRequests.push_back(r);
        return inputAnswer;
    }
    std::optional<RunChoice> chooseRun(const QString &, const QString &) override { return runAnswer; }
    std::optional<ResearchChoice> chooseResearch(const QString &) override { return researchAnswer; }
};

// Each test gets a fresh TestEnv root with a program folder (and its TEMP), and a well holding one
// Run of three curves.
class Q7CurveStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = env.root() + QStringLiteral("/program");
        well = env.root() + QStringLiteral("/well");
        QDir().mkpath(program + QStringLiteral("/TEMP"));
        QDir().mkpath(well);
        // Values are in physical units and are stored multiplied by 10000, so Gamma holds 10000 to
        // 40000. Gamma_old shares the GK mnemonic so the input filters have two GK curves to tell
        // apart.
        inputs = makeRun(well, {makeCurve(QStringLiteral("Gamma"), QStringLiteral("GK"), {1, 2, 3, 4}),
                                makeCurve(QStringLiteral("Resistivity"), QStringLiteral("RES"), {10, 20, 30, 40}),
                                makeCurve(QStringLiteral("Gamma_old"), QStringLiteral("GK"), {5, 5, 5, 5})});
        // makeRun gives all three choices the same Run folder, so runDir is that folder.
        runDir = inputs[0].runDir;
    }
    // Only the first two curves are preset, as A[1] and A[2]; the third is reached only through
    // INPUT_CURVE in the input tests.
    RunEnvironment environment()
    {
        RunEnvironment e;
        e.programFolder = program;
        e.tempFolder = program + QStringLiteral("/TEMP");
        e.wellDir = well;
        e.presetInputs = {inputs[0], inputs[1]};
        e.plotting.fromApplication = true;
        std::vector<SCurveName> names;
        // The curve name table maps mnemonics to names: SAVE_CURVE with type SHI names its curve
        // "Shale index", and a caption "?DVL" becomes "Deviation".
        for (const auto &[name, mnemonic] : {std::pair{"Gamma", "GK"}, {"Resistivity", "RES"}, {"Shale index", "SHI"}, {"Deviation", "DVL"}}) {
            SCurveName n;
            n.name = QString::fromLatin1(name);
            n.mnemonic = QString::fromLatin1(mnemonic);
            names.push_back(n);
        }
        e.plotting.curveNames.setEntries(std::move(names));
        return e;
    }
    // Runs `body` after two input curves and two curve variables X1 = A[1],
    // X2 = A[2] are set up.
    RunResult run(const QString &body, CurvesHost &h)
    {
        return runProgram(QStringLiteral("BEGIN_PROGRAM 2\nCURVE X1, X2\nFLOAT F\nSTRING S\nX1 = A[1]\nX2 = A[2]\n") + body, environment(), h);
    }
    RunResult run(const QString &body)
    {
        CurvesHost h;
        return run(body, h);
    }
    // Reads the Run back from disk, so the checks see what the statements wrote, not the
    // interpreter's own copies.
    std::vector<db::DbCurve> runCurves()
    {
        db::RunData d;
        EXPECT_TRUE(db::readAllCurves(runDir, &d));
        return d.curves;
    }

    test::TestEnv env;
    QString program, well, runDir;
    std::vector<InputCurveChoice> inputs;
};

TEST_F(Q7CurveStatements, SaveCurveStoresUnderTheTypeNameInTheInputsRun)
{
    // X1 doubled replaces the recorded "Gamma" without a question; a suffix
    // and a type make a new curve; the Run keeps the others.
    RunResult r = run(QStringLiteral("X1 = X1 * 2\nSAVE_CURVE X1,1,,\nSAVE_CURVE X2 , 1,_s,SHI"));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    const std::vector<db::DbCurve> curves = runCurves();
    // Three original curves plus "Shale index_s". The doubled X1 replaced Gamma in place at index
    // 0 rather than being appended.
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(curves[0].desc.name(), QStringLiteral("Gamma"));
    // 1, 2, 3, 4 doubled and scaled by 10000.
    EXPECT_EQ(curves[0].values, (std::vector<std::int32_t>{20000, 40000, 60000, 80000}));
    EXPECT_EQ(curves[3].desc.name(), QStringLiteral("Shale index_s"));
    EXPECT_EQ(curves[3].desc.mnemonic(), QStringLiteral("SHI"));
    // X2 was set from A[2], which is Resistivity at index 1.
    EXPECT_EQ(curves[3].values, curves[1].values);
    EXPECT_EQ(curves[3].desc.flags() & (1u << 30), 0u);

    struct {
        const char *line;
        int error;
    } const errors[] = {
        {"SAVE_CURVE ,1,,", Msg::UnknownName},
        {"SAVE_CURVE X1,1,", Msg::MissingChar},
        {"SAVE_CURVE X1,1,,ZZZ", Msg::BadCurveType},
        {"SAVE_CURVE X1,3,,", Msg::IndexOutOfBounds},
        {"SAVE_CURVE A[1],1,,", Msg::InputOnLeft},
        {"SAVE_SHOW_CURVE X1,1,,,,20,0,1,1", Msg::MissingChar},
    };
    // Each bad line runs alone after the prefix, with a fresh host from run(body).
    for (const auto &e : errors)
        EXPECT_EQ(run(QString::fromUtf8(e.line)).error(), e.error) << e.line;
}

TEST_F(Q7CurveStatements, DisplayParametersPlaceTheCurve)
{
    // The Run file's bytes are taken before, to show that SAVE_SHOW_CURVE with an empty curve name
    // writes nothing.
    QByteArray before;
    ASSERT_TRUE(readWholeFile(db::runFilePath(runDir), &before));
    CurvesHost h;
    // A[1] itself, scale 20, offset -5, strips 3 and 4 of level 1; nothing saved.
    RunResult r = run(QStringLiteral("SAVE_SHOW_CURVE ,1,,,,20,-5,3,2,1\nPLANSHET"), h);
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    QByteArray after;
    ASSERT_TRUE(readWholeFile(db::runFilePath(runDir), &after));
    EXPECT_EQ(after, before);
    ASSERT_EQ(h.plottings.size(), 1u);
    const PreparedPlotting &p = h.plottings[0].plotting;
    ASSERT_EQ(p.entries.size(), 1u);
    const research::SINF_CRVW &e = p.entries[0];
    EXPECT_EQ(e.name(), QStringLiteral("Gamma"));
    EXPECT_EQ(e.mnemonic(), QStringLiteral("GK"));
    // Strips and levels count from 1 in the program and from 0 in the entry: strip 3 becomes left
    // 2, level 1 becomes 0. Scale 20 and offset -5 are stored times 10000.
    EXPECT_EQ(e.left(), 2);
    EXPECT_EQ(e.width(), 2);
    EXPECT_EQ(e.level(), 0);
    EXPECT_EQ(e.scale(), 200000);
    EXPECT_EQ(e.offset(), -50000);
    EXPECT_EQ(e.colour(), 0xC00000u);   // the level's colour
    ASSERT_EQ(p.curves.size(), 1u);
    // The shown curve is A[1] itself, Gamma's 1 to 4 scaled by 10000.
    EXPECT_EQ(p.curves[0].values, (std::vector<std::int32_t>{10000, 20000, 30000, 40000}));
    EXPECT_EQ(p.curves[0].runName(), kRun);

    // The parameters after the caption are scale, offset, left strip, width and level, then an
    // optional colour. The expected offsets trace the rounding: with scale 1, 12.34 gives 123000;
    // with scale 50, 12.34 gives 120000 and -12.5 gives -130000. Level 2 takes colour 0x000080,
    // and #RGB[1, 2, 3] puts red in the low byte.
    struct {
        const char *lines;
        int error;
        std::int32_t offset;   // of the last entry, when no error
        const char *caption;
        std::uint32_t colour;
    } const cases[] = {
        {"SHOW_CURVE X1,,1,12.34,1,1,1", 0, 123000, "Gamma", 0xC00000},
        {"SHOW_CURVE X1,,50,12.34,1,1,1", 0, 120000, "Gamma", 0xC00000},
        {"SHOW_CURVE X1,,50,-12.5,1,1,1", 0, -130000, "Gamma", 0xC00000},
        {"SHOW_CURVE X1,,50,30,1,1,1", Msg::BadOffset, 0, "", 0},
        {"SHOW_CURVE X1,,0,1234,1,1,2", 0, 12340000, "Gamma", 0x000080},
        {"SHOW_CURVE X1,,10000,0,1,1,1", Msg::BadScale, 0, "", 0},
        {"SHOW_CURVE X1,,-1,0,1,1,1", Msg::BadScale, 0, "", 0},
        {"SHOW_CURVE X1,?DVL,0,0,1,1,1", 0, 0, "Deviation", 0xC00000},
        {"SHOW_CURVE X1,  My caption,0,0,1,1,1", 0, 0, "My caption", 0xC00000},
        {"SHOW_CURVE X1,,0,0,1,1,1, #RGB[1, 2, 3]", 0, 0, "Gamma", 1 + 2 * 256 + 3 * 65536},
        {"SHOW_CURVE X1,,0,0,1,1,1,255+256", 0, 0, "Gamma", 511},
        {"SHOW_CURVE X1,,0,0,1,1,1,S", Msg::TypeMismatch, 0, "", 0},
        {"SHOW_CURVE X1,,0,0,1,1", Msg::MissingChar, 0, "", 0},
        {"SHOW_CURVE ,,0,0,1,1,1", Msg::UnknownName, 0, "", 0},
        {"SHOW_CURVE X3,,0,0,1,1,1", Msg::UnknownName, 0, "", 0},
        // A run of commas is one separator.
        {"SHOW_CURVE X1,,0,,0,1,,1,1", 0, 0, "Gamma", 0xC00000},
        // Places: the range, and a strip taken earlier on the same level.
        {"SHOW_CURVE X1,,0,0,0,1,1", Msg::PlaceTaken, 0, "", 0},
        {"SHOW_CURVE X1,,0,0,51,2,1", Msg::PlaceTaken, 0, "", 0},
        {"SHOW_CURVE X1,,0,0,50,2,1", 0, 0, "Gamma", 0xC00000},
        {"SHOW_CURVE X1,,0,0,1,0,1", Msg::PlaceTaken, 0, "", 0},
        {"SHOW_CURVE X1,,0,0,1,1,9", Msg::PlaceTaken, 0, "", 0},
        {"SHOW_CURVE X1,,0,0,2,1,1\nSHOW_CURVE X2,,0,0,2,1,1", Msg::PlaceTaken, 0, "", 0},
        {"SHOW_CURVE X1,,0,0,2,3,1\nSHOW_CURVE X2,,0,0,4,1,1", Msg::PlaceTaken, 0, "", 0},
        {"SHOW_CURVE X1,,0,0,2,1,1\nSHOW_CURVE X2,,0,0,2,1,2", 0, 0, "Resistivity", 0x000080},
    };
    // Each case gets a fresh host. SHOW is appended so that a run without error hands the prepared
    // Plotting over exactly once.
    for (const auto &c : cases) {
        CurvesHost host;
        const RunResult x = run(QString::fromUtf8(c.lines) + QStringLiteral("\nSHOW"), host);
        EXPECT_EQ(x.error(), c.error) << c.lines;
        // On an error the program stops before SHOW, so no Plotting may have been handed over.
        if (c.error) {
            EXPECT_TRUE(host.plottings.empty()) << c.lines;
            continue;
        }
        ASSERT_EQ(host.plottings.size(), 1u) << c.lines;
        const research::SINF_CRVW &last = host.plottings[0].plotting.entries.back();
        EXPECT_EQ(last.offset(), c.offset) << c.lines;
        EXPECT_EQ(last.name(), QString::fromUtf8(c.caption)) << c.lines;
        EXPECT_EQ(last.colour(), c.colour) << c.lines;
        EXPECT_TRUE(last.mnemonic().isEmpty()) << c.lines;   // only in the Plotting
    }

    // An error of the display parameters keeps the curve saved.
    EXPECT_EQ(run(QStringLiteral("SAVE_SHOW_CURVE X2,1,_k,,,0,0,1,1,9")).error(), Msg::PlaceTaken);
    // The new curve is named after input 1 with the suffix _k, although X2 holds A[2]. It is last
    // in the Run even though PlaceTaken ended the program.
    EXPECT_EQ(runCurves().back().desc.name(), QStringLiteral("Gamma_k"));
}

TEST_F(Q7CurveStatements, HandedOverPlottingGetsACompleteLayout)
{
    CurvesHost h;
    // Curves on strip 1 (where the depth column is) and strip 2 of level 3.
    RunResult r = run(QStringLiteral("SHOW_CURVE X1,,0,0,1,2,1\nSHOW_CURVE X2,,0,0,4,1,3\n"
                                     "PLN_PRIMITIVE 3, 1000.5 , 1001.25,,<П1>\nPLN_PRIMITIVE 1,1000,,255,text\nSHOW_INT R\\L\\Result\n"
                                     "SHOW_CURVE X1,,0,0,1,1,1\nSHOW"),
                      h);
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    // SHOW_INT hands over first and SHOW second; the third SHOW_CURVE goes only into the second.
    ASSERT_EQ(h.plottings.size(), 2u);
    const PlottingHandOver &o = h.plottings[0];
    EXPECT_EQ(o.kind, PlottingHandOver::Kind::ShowInt);
    EXPECT_TRUE(o.viewingOnly() && o.depthPicking());
    // The text R\L\Result is split into a folder below the well and a name.
    EXPECT_EQ(o.folder, well + QStringLiteral("/R/L"));
    EXPECT_EQ(o.name, QStringLiteral("Result"));
    const research::SBlnViewHeadW &head = o.plotting.head;
    // Two entries before SHOW_INT: X1 on strip 1 of level 2 and X2 on strip 4 of level 3, so three
    // levels and four strips. Without SET_GRAPHICS the head shows one screen strip and five
    // divisions.
    EXPECT_EQ(head.count(), 2u);
    EXPECT_EQ(head.levels(), 3);
    EXPECT_EQ(head.depthPos(), 2);        // the nearest strip free on every level
    EXPECT_EQ(head.strips(), 4);
    EXPECT_EQ(head.screenStrips(), 1);
    EXPECT_EQ(head.divisions(), 5);
    ASSERT_EQ(o.plotting.primitives.size(), 2u);
    // Primitive type 3 in the program is stored as 2. The depths 1000.5 and 1001.25 m become
    // 100050 and 100125 cm, and an empty colour gives 0xFF0000.
    EXPECT_EQ(o.plotting.primitives[0].type(), 2);
    EXPECT_EQ(o.plotting.primitives[0].top(), 100050);
    EXPECT_EQ(o.plotting.primitives[0].bottom(), 100125);
    EXPECT_EQ(o.plotting.primitives[0].colour(), 0xFF0000u);
    EXPECT_EQ(o.plotting.primitives[1].colour(), 255u);
    EXPECT_EQ(o.plotting.primitives[1].text, QStringLiteral("text"));
    // The prepared Plotting is empty again after a hand-over.
    EXPECT_EQ(h.plottings[1].plotting.entries.size(), 1u);
    EXPECT_TRUE(h.plottings[1].plotting.primitives.empty());
    EXPECT_EQ(h.plottings[1].plotting.head.strips(), 2);

    // SET_GRAPHICS: the depth strip must be free of prepared curves.
    CurvesHost g;
    r = run(QStringLiteral("SHOW_CURVE X1,,0,0,2,1,1\nSET_GRAPHICS 3, 4, 6, 1000.5, 500\nPLANSHET"), g);
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    // Depth strip 3, counted from 1, is stored as 2, and 1000.5 m becomes a start depth of 100050
    // cm. The test expects scale code 2 for a scale of 500.
    EXPECT_EQ(g.plottings[0].plotting.head.depthPos(), 2);
    EXPECT_EQ(g.plottings[0].plotting.head.screenStrips(), 4);
    EXPECT_EQ(g.plottings[0].plotting.head.divisions(), 6);
    EXPECT_EQ(g.plottings[0].startDepth, 100050);
    EXPECT_EQ(g.plottings[0].depthScaleCode, 2);
    // The start depth and the scale are kept for the next run without SET_GRAPHICS.
    CurvesHost k;
    ASSERT_TRUE(run(QStringLiteral("SET_GRAPHICS 3, 4, 6, 1000.5, 777\nPLANSHET"), k).ok());
    // With 777 the test expects the same code 2 as after 500.
    EXPECT_EQ(k.plottings[0].depthScaleCode, 2);

    // Depth strip 1 is taken by X1 on level 1. The curve at strip 1, width 3, level 2 covers
    // strips 1 to 3, so strip 3 is taken. 52 is past the last strip, since strips 50 and 51 were
    // accepted for a curve earlier. Zero screen strips and 11 or 1 divisions are refused.
    struct {
        const char *lines;
        int error;
    } const errors[] = {
        {"SHOW_CURVE X1,,0,0,1,1,1\nSET_GRAPHICS 1,4,5,100", Msg::BadDepthStrip},
        {"SHOW_CURVE X1,,0,0,1,3,2\nSET_GRAPHICS 3,4,5,100", Msg::BadDepthStrip},
        {"SET_GRAPHICS 52,4,5,100", Msg::BadDepthStrip},
        {"SET_GRAPHICS 1,0,5,100", Msg::BadParameters},
        {"SET_GRAPHICS 1,4,11,100", Msg::BadParameters},
        {"SET_GRAPHICS 1,4,1,100", Msg::BadParameters},
        {"SET_GRAPHICS 1,4,5", Msg::MissingChar},
        {"PLN_PRIMITIVE 9,100,,,x", Msg::BadPrimitiveType},
        {"PLN_PRIMITIVE 2,,,,x", Msg::BadDepth},
        {"PLN_PRIMITIVE 2,100,,x", Msg::MissingChar},
    };
    for (const auto &e : errors)
        EXPECT_EQ(run(QString::fromUtf8(e.lines)).error(), e.error) << e.lines;
}

TEST_F(Q7CurveStatements, PlottingPathRule)
{
    struct {
        const char *text;
        const char *folder;   // below the well; nullptr: refused
        const char *name;
    } const cases[] = {
        {"R\\L\\Result", "/R/L", "Result"},
        {"Research\\Name", "/Research", "Name"},
        {"Result", "", "Result"},
        {"", "", ""},
        {"R\\L\\", "/R/L", ""},
        {"..\\Result", nullptr, ""},
        {"R\\..\\..\\Result", nullptr, ""},
        {"R\\\\Result", nullptr, ""},
        {"R\\..", nullptr, ""},
        {"/etc/passwd", nullptr, ""},
    };
    // Segments are separated by backslashes. "..", the empty segment of a doubled backslash and a
    // slash path are each refused. An empty text gives the well itself and an empty name.
    for (const auto &c : cases) {
        const PlottingPlace p = plottingPlace(well, QString::fromUtf8(c.text));
        EXPECT_EQ(p.valid, c.folder != nullptr) << c.text;
        if (!c.folder)
            continue;
        EXPECT_EQ(p.folder, well + QString::fromUtf8(c.folder)) << c.text;
        EXPECT_EQ(p.name, QString::fromUtf8(c.name)) << c.text;
    }
    // plottingPath appends .q7pln, takes the third argument when the name is empty, and gives an
    // empty path without a folder.
    EXPECT_EQ(plottingPath(well + QStringLiteral("/R/L"), QStringLiteral("Result"), QStringLiteral("T")), well + QStringLiteral("/R/L/Result.q7pln"));
    EXPECT_EQ(plottingPath(well, QString(), QStringLiteral("Title")), well + QStringLiteral("/Title.q7pln"));
    EXPECT_TRUE(plottingPath(QString(), QStringLiteral("Result"), QStringLiteral("T")).isEmpty());
}

TEST_F(Q7CurveStatements, PutCrv)
{
    CurvesHost h;
    // Top 1000 m, step 10 cm: 1000.04 m is 100004 cm, on the grid 100000;
    // 1000.26 m is 100026 cm, on the grid 100030 (index 3). Values round half
    // away from zero and widen the range.
    RunResult r = run(QStringLiteral("PUT_CRV X1, 1000.04, -7.00006\nPUT_CRV X1,1000.26,99\nSHOW_CURVE X1,,0,0,1,1,1\nSHOW"), h);
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    // The only shown curve is X1, which started as Gamma's 10000 to 40000. Indices 1 and 2 keep
    // 20000 and 30000.
    const plotting::SCrvPlnW &c = h.plottings[0].plotting.curves[0];
    // -7.00006 times 10000 is -70000.6, which rounds to -70001; 99 becomes 990000.
    EXPECT_EQ(c.values, (std::vector<std::int32_t>{-70001, 20000, 30000, 990000}));
    EXPECT_EQ(c.minValue(), -70001);
    EXPECT_EQ(c.maxValue(), 990000);

    struct {
        const char *line;
        int error;
    } const errors[] = {
        {"PUT_CRV A[1],100,5", Msg::InputCurveNotAllowed},
        {"PUT_CRV X1,1000,300000", Msg::ConstantOverflow},
        {"PUT_CRV X1,1000,-300000", Msg::ConstantOverflow},
        {"PUT_CRV X1,999.94,1", Msg::BadDepth},
        {"PUT_CRV X1,1000.36,1", Msg::BadDepth},
        {"PUT_CRV F,1000,1", Msg::TypeMismatch},
        {"PUT_CRV X1,1000", Msg::MissingChar},
    };
    // 300000 times 10000 exceeds the int32 maximum of 2147483647. 999.94 m is 99994 cm, on the
    // grid 99990, above the top. 1000.36 m lands on 100040, index 4, past the last of four points.
    // After the loop, 214748 gives 2147480000, which fits.
    for (const auto &e : errors)
        EXPECT_EQ(run(QString::fromUtf8(e.line)).error(), e.error) << e.line;
    // 214748 units fit; the value is kept, not wrapped.
    EXPECT_TRUE(run(QStringLiteral("PUT_CRV X1,1000,214748")).ok());
}

TEST_F(Q7CurveStatements, InputCurvesAndGroups)
{
    // The table names Gamma under GK, so with empty filters Gamma fits and Gamma_old does not. The
    // suffix _old admits Gamma_old, "*" admits any name, and Gamma never fits RES.
    EXPECT_TRUE(db::curveFitsInput("GK", "Gamma", "", "", environment().plotting.curveNames));
    EXPECT_FALSE(db::curveFitsInput("GK", "Gamma_old", "", "", environment().plotting.curveNames));
    EXPECT_TRUE(db::curveFitsInput("GK", "Gamma_old", "GK", "_old", environment().plotting.curveNames));
    EXPECT_TRUE(db::curveFitsInput("GK", "Anything", "", "*", environment().plotting.curveNames));
    EXPECT_FALSE(db::curveFitsInput("RES", "Gamma", "GK", "*", environment().plotting.curveNames));
    EXPECT_FALSE(db::curveFitsInput("ZZ", "Gamma", "", "", environment().plotting.curveNames));

    RunEnvironment e = environment();
    // Without presets every A[i] must come from INPUT_CURVE, so the dialog and the group logic are
    // exercised.
    e.presetInputs.clear();
    // The dialog is asked with the request's fields; Cancel without '$' is 56332.
    {
        CurvesHost h;
        h.inputAnswer = inputs[2];
        // The pattern reaches the request untrimmed, and a blank optional field makes the input
        // required.
        const RunResult r = runProgram(QStringLiteral("BEGIN_PROGRAM 2\nSTRING S\nINPUT_CURVE 2, _old ,GK, ,Choose gamma\nGET_NAME S, 2\nTRACE <$S$>"), e, h);
        ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
        ASSERT_EQ(h.inputRequests.size(), 1u);
        EXPECT_EQ(h.inputRequests[0].number, 2);
        EXPECT_EQ(h.inputRequests[0].pattern, QStringLiteral(" _old "));
        EXPECT_EQ(h.inputRequests[0].type, QStringLiteral("GK"));
        EXPECT_FALSE(h.inputRequests[0].optional);
        EXPECT_EQ(h.inputRequests[0].prompt, QStringLiteral("Choose gamma"));
        EXPECT_EQ(h.inputRequests[0].wellDir, well);
        EXPECT_EQ(r.trace, QStringList({"<Gamma>"}));
    }
    // The host gives no answer here. A required input fails at INPUT_CURVE, an optional one ('$')
    // fails only where A[1] is used, input 3 is outside the two that BEGIN_PROGRAM 2 declares, and
    // SET_RES without a research answer fails.
    struct {
        const char *lines;
        int error;
    } const errors[] = {
        {"INPUT_CURVE 1,*,,,", Msg::InputUninitialized},
        {"INPUT_CURVE 1,*,,$,\nX = A[1]", Msg::InputUninitialized},
        {"INPUT_CURVE 3,*,,,", Msg::IndexOutOfBounds},
        {"INPUT_CURVE 1,*,,", Msg::MissingChar},
        {"SET_RES", Msg::ResearchNotSelected},
    };
    for (const auto &x : errors) {
        CurvesHost h;
        EXPECT_EQ(runProgram(QStringLiteral("BEGIN_PROGRAM 2\nCURVE X\n") + QString::fromUtf8(x.lines), e, h).error(), x.error) << x.lines;
    }

    // In a group a single fitting curve is taken without the dialog, and an
    // optional input that nothing fits is left unchosen.
    CurvesHost g;
    g.runAnswer = RunChoice{kResearch, kRun};
    RunResult r = runProgram(QStringLiteral("BEGIN_PROGRAM 2\nCURVE X\nBEGIN_GROUP Pick a Run\nINPUT_CURVE 1,,RES,,\n"
                                            "INPUT_CURVE 2,_none,,$,\nEND_GROUP\nX = A[1]\nSAVE_CURVE X,1,_copy,\nX = A[2]"),
                             e, g);
    EXPECT_EQ(r.error(), Msg::InputUninitialized);
    EXPECT_EQ(r.line(), 9);
    EXPECT_TRUE(g.inputRequests.empty());
    EXPECT_EQ(runCurves().back().desc.name(), QStringLiteral("Resistivity_copy"));
    // Two fitting curves: the dialog is shown on the group's Run.
    CurvesHost two;
    // Gamma and Gamma_old both fit GK, so the dialog is asked, with the group's Run folder from
    // runAnswer.
    two.runAnswer = RunChoice{kResearch, kRun};
    two.inputAnswer = inputs[0];
    ASSERT_TRUE(runProgram(QStringLiteral("BEGIN_PROGRAM 1\nBEGIN_GROUP\nINPUT_CURVE 1,*,GK,,"), e, two).ok());
    ASSERT_EQ(two.inputRequests.size(), 1u);
    EXPECT_EQ(two.inputRequests[0].groupRunDir, runDir);

    // SET_WW keeps the previous well when cancelled; without one it is 56370.
    RunEnvironment none = e;
    none.wellDir.clear();
    CurvesHost w;
    EXPECT_EQ(runProgram(QStringLiteral("SET_WW"), none, w).error(), Msg::NoWorkingWell);
    EXPECT_EQ(runProgram(QStringLiteral("SET_WW"), e, w).error(), 0);
}

TEST_F(Q7CurveStatements, HandOverIsASynchronisation)
{
    // The worker pauses itself before the host takes the Plotting, waits in
    // the pause until the Plotting is continued, and a pause the user set
    // meanwhile is kept.
    CurvesHost h;
    // Shared by the worker running the program, the window threads closing each Plotting, and this
    // thread checking the state.
    RunControl control;
    std::atomic<int> continued{0};
    std::atomic<bool> statePausedInHost{false};
    // Filled on the worker thread from onTone and read here, hence the mutex.
    std::vector<std::pair<int, int>> order;   // (tone, continued at that time)
    std::mutex orderMutex;
    h.onTone = [&] {
        std::lock_guard<std::mutex> l(orderMutex);
        order.emplace_back(int(order.size()), continued.load());
    };
    std::thread window;
    int handOvers = 0;
    // Runs on the worker inside openPlotting, and records whether the run is paused in a hand-over
    // at that moment. The previous window is joined first, because assigning to a joinable
    // std::thread calls std::terminate.
    h.onPlotting = [&](PlottingHandOver &) {
        statePausedInHost = control.state() == RunState::Paused && control.inHandOver();
        ++handOvers;
        if (window.joinable())
            window.join();
        // Only the second hand-over (SHOW) simulates the user pausing again before the Plotting
        // closes.
        const bool userPausesAgain = handOvers == 2;
        window = std::thread([&, userPausesAgain] {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            if (userPausesAgain)
                control.set(RunState::Paused);    // the user's own pause (Continue, then Pause)
            continued.fetch_add(1);
            control.endHandOver();               // the Plotting closes
        });
        return true;
    };
    Interpreter in(h);
    RunEnvironment env = environment();
    in.setEnvironment(env);
    in.setControl(&control);
    in.load(programLines(QStringLiteral("BEGIN_PROGRAM 2\nPLANSHET\nSOUND 440,1\nSHOW\nSOUND 440,1")));
    RunOutcome outcome;
    // The program hands over at PLANSHET, plays tone 0, hands over at SHOW and plays tone 1.
    std::thread worker([&] { outcome = in.run(); });
    // The second hand-over's Plotting closes while the user's pause holds.
    for (int i = 0; i < 200 && continued.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Waits up to 200 times 10 ms for both windows, then 50 ms more. One tone only shows the
    // user's pause outlasted the second endHandOver.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(control.state(), RunState::Paused);
    {
        std::lock_guard<std::mutex> l(orderMutex);
        EXPECT_EQ(order.size(), 1u);
    }
    // Releasing the pause lets the second tone play and the program finish.
    control.set(RunState::Running);
    worker.join();
    if (window.joinable())
        window.join();
    EXPECT_EQ(outcome.end, RunOutcome::End::Finished);
    EXPECT_TRUE(statePausedInHost);
    ASSERT_EQ(order.size(), 2u);
    // Tone 0 saw one closed window, so the line after PLANSHET waited for its Plotting.
    EXPECT_EQ(order[0].second, 1);   // the line after PLANSHET ran after its Plotting closed
    EXPECT_EQ(order[1].second, 2);

    // A host that shows nothing lets the program go on; a user's pause stays.
    RunControl c2;
    CurvesHost quiet;
    // This host sets the pause itself and returns false, showing nothing. The program is not held
    // by a hand-over, but the pause holds it before SOUND.
    quiet.onPlotting = [&](PlottingHandOver &) {
        c2.set(RunState::Paused);
        return false;
    };
    Interpreter in2(quiet);
    in2.setEnvironment(environment());
    in2.setControl(&c2);
    in2.load(programLines(QStringLiteral("BEGIN_PROGRAM 2\nPLANSHET\nSOUND 440,1")));
    // outcome is reused; the first worker was joined above, so nothing else writes it.
    std::thread w2([&] { outcome = in2.run(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(c2.state(), RunState::Paused);
    EXPECT_TRUE(quiet.tones.empty());
    c2.set(RunState::Running);
    w2.join();
    EXPECT_EQ(quiet.tones.size(), 1u);
}

TEST_F(Q7CurveStatements, LasFileWritesThePreparedCurves)
{
    const QString blank = env.root() + QStringLiteral("/blank.txt");
    // A minimal LAS template with CRLF line ends, holding only Version and Curve sections.
    ASSERT_TRUE(writeFileAtomic(blank, QByteArray("~Version\r\n VERS. 2.0 :\r\n NULL. -999.25 :\r\n~Curve\r\n")));
    RunEnvironment e = environment();
    e.plotting.lasBlankPath = blank;
    CurvesHost h;
    // LAS_FILE out writes out.las in the well folder. The checks look only for the data section,
    // the top depth of 1000.0 m and Resistivity's last value, 40.000.
    RunResult r = runProgram(QStringLiteral("BEGIN_PROGRAM 2\nCURVE X1\nX1 = A[2]\nLAS_CURVE X1, GK\nLAS_CURVE X1,RES,?SHI\nLAS_FILE out"), e, h);
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    QByteArray las;
    ASSERT_TRUE(readWholeFile(well + QStringLiteral("/out.las"), &las)) << "the LAS file is written";
    EXPECT_TRUE(las.contains("~Ascii Log Data"));
    EXPECT_TRUE(las.contains("1000.0"));
    EXPECT_TRUE(las.contains("40.000"));
    // An unknown type mnemonic is refused at LAS_CURVE, before any file is written.
    EXPECT_EQ(runProgram(QStringLiteral("BEGIN_PROGRAM 2\nCURVE X1\nX1 = A[2]\nLAS_CURVE X1, ZZ"), e, h).error(), Msg::BadCurveType);
}

} // namespace
