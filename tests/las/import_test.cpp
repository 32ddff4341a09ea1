// The import: columns on the 10 cm grid, the mnemonic table in the
// settings, the Research and Run with their questions and refusals, the
// time curve, the names of imported curves.
#include "las/LasImport.h"
#include "las/LasTexts.h"
#include "las/MnemonicTable.h"

#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"
#include "common/TestEnv.h"
#include "LasFixtures.h"
#include "db/DbNames.h"
#include "db/DbOps.h"
#include "db/RunFile.h"
#include "research/ResearchInfoFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::las;

namespace {

// Builds an unwrapped LAS 2.0 text with STEP 0.1 and NULL -999.25 around the given curve section
// and data rows. By default that is DEPT plus one GR. Parsing must succeed, or the pending error
// is printed.
LasFile parse(const QByteArray &data, const QByteArray &curves = " DEPT.M :\n GR.UR/H :\n", const QByteArray &strt = "1000.0",
              const QByteArray &stop = "1000.3")
{
    const QByteArray text = "~V\n VERS. 2.0 :\n WRAP. NO :\n~W\n STRT.M " + strt + " :\n STOP.M " + stop
        + " :\n STEP.M 0.1 :\n NULL. -999.25 :\n~C\n" + curves + "~A\n" + data;
    LasFile f;
    EXPECT_EQ(parseLas(text, &f), LasRead::Ok) << takePendingError().toStdString();
    return f;
}

// top is in centimetres, values are times 10000, and made records whether columnCurve produced a
// curve at all.
struct Curve {
    std::int32_t top = 0;
    std::vector<std::int32_t> values;
    bool made = false;
};

// c = 0 picks the first curve after the depth. Every curve made must lie on the 10 cm grid, with a
// count matching its values and a bottom of top + 10 × (count - 1).
Curve column(const LasFile &f, int c = 0, bool runningMax = false)
{
    db::DbCurve out;
    Curve r;
    r.made = columnCurve(f, c, runningMax, &out);
    if (r.made) {
        r.top = out.desc.top();
        r.values = out.values;
        EXPECT_EQ(out.desc.step(), 10u);
        EXPECT_EQ(out.desc.count(), std::int32_t(out.values.size()));
        EXPECT_EQ(out.desc.bottom(), r.top + 10 * (out.desc.count() - 1));
    }
    return r;
}

class LasImportTest : public ::testing::Test {
protected:
    // The English language gives the names used below, such as "Gamma ray". Each test gets its own
    // curve names and a well 101 on pad 12 under db/Field.
    void SetUp() override
    {
        setInterfaceLanguage(Language::English);
        names = test::defaultCurveNames(env.root());
        wellDir = test::makeWell(env.root());
    }

    // Imports `file` with the given types into a new or existing Research
    // and Run; the questions take `answers`.
    Outcome import(const LasFile &file, const std::vector<QString> &types, const ResearchChoice &research, const RunChoice &run,
                   ImportSummary *summary, std::deque<Answer> answers = {})
    {
        // The questions consume the answers in order. ScopedInteraction routes them through ui
        // only for the duration of this call.
        ui.answers = std::move(answers);
        ScopedInteraction scoped(&ui);
        QDateTime start;
        // Gives the Research name, its start time, and whether it was created. The Run is then
        // resolved against that start.
        Outcome o = resolveResearch(wellDir, research, QStringLiteral("Field"), QStringLiteral("101"), QStringLiteral("12"),
                                    &summary->research, &start, &summary->researchCreated);
        if (o != Outcome::Done)
            return o;
        QString runName;
        bool create = false;
        std::int64_t offset = 0;
        // Gives the Run name, whether it must be created, and the Run's offset in seconds from the
        // Research start.
        o = resolveRun(joinPath(wellDir, summary->research), start, run, &runName, &create, &offset);
        if (o != Outcome::Done)
            return o;
        return storeCurves(file, types, joinPath(wellDir, summary->research), runName, create, run.info, offset, names, summary)
            ? Outcome::Done
            : Outcome::Failed;
    }

    static ResearchChoice newResearch(const QDateTime &t)
    {
        ResearchChoice c;
        c.create = true;
        c.start = t;
        return c;
    }
    // A direction of -1 means going up, stored below as velocity -600. Condition 2 and number 7
    // reappear in the Run header.
    static RunChoice newRun(const QDateTime &t, int velocity = 600, int direction = -1)
    {
        RunChoice c;
        c.create = true;
        c.info.start = t;
        c.info.velocity = velocity;
        c.info.direction = direction;
        c.info.condition = 2;
        c.info.number = 7;
        return c;
    }

    test::TestEnv env;
    CurveNamesTable names;
    QString wellDir;
    ScriptedInteraction ui;
    const QDateTime t0{QDate(2024, 3, 10), QTime(8, 15)};
};

} // namespace

TEST(LasColumns, GridPointsAreInterpolatedBetweenRows)
{
    // The grid points 1000.1 and 1000.2 lie between the rows at 1000.03 and 1000.27. Linear
    // interpolation gives 1 + 2 × 7/24 = 1.58333 and 1 + 2 × 17/24 = 2.41667, stored as 15833 and
    // 24167. The top is the first grid point, 100010.
    const Curve c = column(parse("1000.03 1\n1000.27 3\n"));
    ASSERT_TRUE(c.made);
    EXPECT_EQ(c.top, 100010);
    EXPECT_EQ(c.values, (std::vector<std::int32_t>{15833, 24167}));
}

TEST(LasColumns, NullsDepthsAndRounding)
{
    const struct {
        const char *name;
        QByteArray data;
        bool made;
        std::int32_t top;
        std::vector<std::int32_t> values;
    } cases[] = {
        {"a grid point on the first row", "1000.0 1\n1000.1 2\n", true, 100000, {10000, 20000}},
        {"leading nulls and negative depths are skipped", "-0.1 5\n1000.0 -999.25\n1000.1 2\n1000.2 3\n", true, 100010,
         {20000, 30000}},
        {"a null in the middle ends the curve", "1000.0 1\n1000.1 2\n1000.2 -999.25\n1000.3 4\n", true, 100000, {10000, 20000}},
        {"rows of the same centimetre: the later is skipped", "1000.001 1\n1000.004 9\n1000.1 2\n", true, 100000, {10000, 20000}},
        {"a row above the previous one is skipped", "1000.0 1\n1000.2 3\n1000.1 100\n1000.3 4\n", true, 100000,
         {10000, 20000, 30000, 40000}},
        {"no grid point between the rows", "1000.01 1\n1000.05 2\n", false, 0, {}},
        {"only nulls", "1000.0 -999.25\n1000.1 -999.25\n", false, 0, {}},
        {"negative values round half away from zero", "1000.0 -1.235\n1000.1 -0.00012\n", true, 100000, {-12350, -1}},
        {"values beyond the stored range saturate", "1000.0 1e30\n", true, 100000, {2147483647}},
    };
    for (const auto &c : cases) {
        const Curve r = column(parse(c.data));
        EXPECT_EQ(r.made, c.made) << c.name;
        EXPECT_EQ(r.top, c.top) << c.name;
        EXPECT_EQ(r.values, c.values) << c.name;
    }
}

TEST(LasColumns, RunningMaximumOfACollarLocator)
{
    // Rows every 5 cm: each grid point takes the largest value read since
    // the previous one.
    const Curve dense = column(parse("1000.00 1\n1000.05 9\n1000.10 2\n1000.15 3\n1000.20 1\n"), 0, true);
    // 1000.1 takes the larger of 9 and 2, and 1000.2 takes the larger of 3 and 1.
    EXPECT_EQ(dense.values, (std::vector<std::int32_t>{10000, 90000, 30000}));
    // Rows every 20 cm: a grid point without a row since the previous one
    // is interpolated.
    const Curve sparse = column(parse("1000.0 1\n1000.2 5\n1000.4 3\n"), 0, true);
    // As the expected values show, 1000.1 and 1000.3 get 5 and 3, the values of the rows below
    // them, not the linear midpoints 3 and 4.
    EXPECT_EQ(sparse.values, (std::vector<std::int32_t>{10000, 50000, 50000, 30000, 30000}));
}

TEST(LasColumns, ImportedCurveNames)
{
    // A name is changed only when it is marked as taken from LAS, or when it is already in the
    // taken list.
    EXPECT_EQ(importedCurveName(QStringLiteral("Gamma ray"), false, {}), QStringLiteral("Gamma ray"));
    EXPECT_EQ(importedCurveName(QStringLiteral("Gamma ray"), true, {}), QStringLiteral("Gamma ray (LAS)"));
    EXPECT_EQ(importedCurveName(QStringLiteral("Gamma ray"), true, {QStringLiteral("Gamma ray (LAS)")}),
              QStringLiteral("Gamma ray (LAS 1)"));
    EXPECT_EQ(importedCurveName(QStringLiteral("Gamma ray"), false, {QStringLiteral("Gamma ray")}), QStringLiteral("Gamma ray (LAS 1)"));
    // A long name is shortened so the suffix fits 35 characters, and every
    // taken number is passed over.
    const QString longName(35, u'X');
    // A 35-character name plus " (LAS)" must be cut to 29 characters. With " (LAS 1)" to " (LAS
    // 9)" it is cut to 27, and from " (LAS 10)" on to 26. All of " (LAS)" and numbers 1 to 12 are
    // already taken.
    QStringList taken{longName.left(29) + QStringLiteral(" (LAS)")};
    for (int i = 1; i <= 12; ++i)
        taken << longName.left(35 - QStringLiteral(" (LAS %1)").arg(i).size()) + QStringLiteral(" (LAS %1)").arg(i);
    const QString n = importedCurveName(longName, true, taken);
    // Number 13 is the first free one: 26 characters plus the 9 of " (LAS 13)" make 35.
    EXPECT_EQ(n, longName.left(26) + QStringLiteral(" (LAS 13)"));
    EXPECT_EQ(n.size(), 35);
}

TEST(LasMnemonicTable, StoredValuesAreCheckedBeforeUse)
{
    SLasToQ7 e;
    e.setMnemonic("GR");
    e.setTypeCode(QStringLiteral("GR"));
    // The raw form of one entry is 28 bytes, as the "size not count x 28" case implies.
    const QByteArray one = e.raw();
    // The count is a 4-byte unsigned value written with setU32.
    const auto count = [](std::uint32_t n) {
        QByteArray b(4, '\0');
        setU32(b, 0, n);
        return b;
    };
    EXPECT_EQ(MnemonicTable::fromBytes(count(2), one + one).entries.size(), 2u);
    const struct {
        const char *name;
        std::optional<QByteArray> count, table;
    } bad[] = {
        {"missing count", std::nullopt, one},
        {"missing table", count(1), std::nullopt},
        {"count of 3 bytes", QByteArray(3, '\1'), one},
        {"size not count x 28", count(2), one},
        {"count that wraps in 32 bits", count(0x80000001u), QByteArray(28, '\0')},
    };
    // Any malformed pair gives an empty table rather than a partial one. For the wrapping case,
    // 0x80000001 × 28 reduced to 32 bits is 28, which matches the 28-byte table, so the count must
    // be checked without that overflow.
    for (const auto &b : bad)
        EXPECT_TRUE(MnemonicTable::fromBytes(b.count, b.table).entries.empty()) << b.name;

    // Texts without their terminators stop one short of their fields.
    QByteArray raw(28, 'A');
    // Every type unit except the last is 'T', and the whole record is 'A' elsewhere, so neither
    // field contains a terminator.
    for (int i = 0; i < SLasToQ7::kTypeUnits; ++i)
        setU16(raw, SLasToQ7::kType + 2 * i, i + 1 < SLasToQ7::kTypeUnits ? u'T' : u'X');
    const MnemonicTable t = MnemonicTable::fromBytes(count(1), raw);
    ASSERT_EQ(t.entries.size(), 1u);
    // The mnemonic stops at 15 of its 'A' bytes, and the type stops before its last unit, so the
    // 'X' is never read.
    EXPECT_EQ(t.entries[0].mnemonic(), QByteArray(15, 'A'));
    EXPECT_EQ(t.entries[0].typeCode(), QStringLiteral("TTT"));
}

TEST(LasMnemonicTable, MarksTheFileAndRoundTripsThroughTheSettings)
{
    test::TestEnv env;
    MnemonicTable t;
    t.setType("SP", QStringLiteral("SP"));
    // Mnemonics from the file that are not yet in the table are appended with an empty type. As
    // the expected two entries show, DEPT and "depth" are not added and the repeated GR is added
    // once.
    t.markFile({"DEPT", "GR", "SP", "depth", "GR"});
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[1].mnemonic(), QByteArray("GR"));
    EXPECT_EQ(t.entries[1].typeCode(), QString());
    // Both entries appear in the marked file, so both indexes are present.
    EXPECT_EQ(t.presentEntries(), (std::vector<int>{0, 1}));
    t.setType("GR", QStringLiteral("GR"));
    ASSERT_TRUE(t.save(SettingsStore::instance()));
    // The count is stored as 4 bytes and the table as 2 × 28 = 56 bytes.
    EXPECT_EQ(SettingsStore::instance().read(SettingsRoot::Station, QStringLiteral("Number of LAS-mnemonics"))->size(), 4);
    EXPECT_EQ(SettingsStore::instance().read(SettingsRoot::Station, QStringLiteral("LAS-mnemonics"))->size(), 56);
    const MnemonicTable back = MnemonicTable::load(SettingsStore::instance());
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.typeOf("GR"), QStringLiteral("GR"));
    EXPECT_EQ(back.typeOf("SP"), QStringLiteral("SP"));
    // An unknown mnemonic has no type.
    EXPECT_EQ(back.typeOf("CALI"), QString());
}

TEST_F(LasImportTest, NewResearchAndRunWithTheirInformationAndATimeCurve)
{
    const LasFile f = parse("1000.0 1\n1000.1 2\n1000.2 3\n1000.3 4\n");
    ImportSummary s;
    ASSERT_EQ(import(f, {QStringLiteral("GR")}, newResearch(t0), newRun(t0.addSecs(1800)), &s), Outcome::Done)
        << takePendingError().toStdString();
    EXPECT_TRUE(s.researchCreated);
    // The Research is named after its start time down to the minute. The Run is named after its
    // offset from the Research, here 30 minutes.
    EXPECT_EQ(s.research, QStringLiteral("2024.03.10 08.15"));
    EXPECT_TRUE(s.runCreated);
    EXPECT_EQ(s.run, QStringLiteral("00.30.00"));

    research::ResearchInfo ri = *research::readResearchInfo(wellDir, s.research, false);
    EXPECT_EQ(ri.well(), QStringLiteral("101"));
    EXPECT_EQ(ri.pad(), QStringLiteral("12"));
    EXPECT_EQ(ri.field(), QStringLiteral("Field"));

    db::RunData run;
    ASSERT_TRUE(db::readAllCurves(joinPath(wellDir, s.research + QStringLiteral("/00.30.00")), &run));
    const research::SInfoLog h(run.info.header());
    EXPECT_EQ(h.startOffset(), 1800);
    EXPECT_EQ(h.conditions(), 2);
    EXPECT_EQ(h.runNumber(), 7);
    EXPECT_EQ(h.runType(), -1);
    EXPECT_EQ(h.startTime().toDateTime(), t0.addSecs(1800));
    EXPECT_EQ(run.info.top(), 100000);
    EXPECT_EQ(run.info.bottom(), 100030);
    EXPECT_EQ(run.info.velocity(), -600);
    // These values match 20 frames per second. The 1800 s offset gives 36000, and the 1.8 s of the
    // Run adds 30 × 720 / 600 = 36.
    EXPECT_EQ(run.info.firstFrameTime(), 36000);
    EXPECT_EQ(run.info.lastFrameTime(), 36000 + 30 * 720 / 600);
    EXPECT_EQ(run.info.toolIndex(), -1);
    ASSERT_EQ(run.curves.size(), 2u);
    // Going up the Run starts at its bottom: 30 cm at 600 m/h is 1.8 s.
    EXPECT_EQ(run.curves[0].desc.mnemonic(), QStringLiteral("TTT"));
    EXPECT_EQ(run.curves[0].desc.name(), QStringLiteral("Time"));
    EXPECT_EQ(run.curves[0].values, (std::vector<std::int32_t>{18000, 12000, 6000, 0}));
    EXPECT_EQ(run.curves[1].desc.mnemonic(), QStringLiteral("GR"));
    EXPECT_EQ(run.curves[1].desc.name(), QStringLiteral("Gamma ray"));
    EXPECT_EQ(run.curves[1].desc.top(), 100000);
    EXPECT_EQ(run.curves[1].values, (std::vector<std::int32_t>{10000, 20000, 30000, 40000}));
    // The range is taken from the stored values.
    EXPECT_EQ(run.curves[1].desc.minValue(), 10000);
    EXPECT_EQ(run.curves[1].desc.maxValue(), 40000);

    // Twice more into the existing Run: " (LAS)", then " (LAS 1)".
    RunChoice existing;
    // The existing Run is named directly. No new Run is created, so no question is asked.
    existing.name = s.run;
    ResearchChoice sameResearch;
    sameResearch.name = s.research;
    // The first re-import finds "Gamma ray" taken, and the second finds "(LAS)" taken as well.
    for (const QString &expected : {QStringLiteral("Gamma ray (LAS)"), QStringLiteral("Gamma ray (LAS 1)")}) {
        ImportSummary again;
        ASSERT_EQ(import(f, {QStringLiteral("GR")}, sameResearch, existing, &again), Outcome::Done);
        EXPECT_FALSE(again.runCreated);
        ASSERT_EQ(again.curves.size(), 1u);
        EXPECT_EQ(again.curves[0].name(), expected);
    }
}

TEST_F(LasImportTest, ATimeColumnGivesTheRunItsTiming)
{
    const QByteArray curves = " DEPT.M :\n TIME.S :\n";
    ImportSummary s;
    // Time growing with depth: a Run downwards, 30 cm in 18 s.
    ASSERT_EQ(import(parse("1000.0 0\n1000.1 6\n1000.2 12\n1000.3 18\n", curves), {QStringLiteral("TTT")}, newResearch(t0),
                     newRun(t0.addSecs(60), 600, -1), &s),
              Outcome::Done);
    db::RunData run;
    ASSERT_TRUE(db::readAllCurves(joinPath(wellDir, s.research + QStringLiteral("/00.01.00")), &run));
    ASSERT_EQ(run.curves.size(), 1u);
    EXPECT_EQ(run.curves[0].desc.mnemonic(), QStringLiteral("TTT"));
    EXPECT_EQ(run.info.firstFrameTime(), 0);
    EXPECT_EQ(run.info.lastFrameTime(), 360);
    // 30 cm in 360 frames gives 30 × 720 / 360 = 60, the same as 0.3 m in 18 s at 60 m/h. Time
    // growing with depth sets run type 1.
    EXPECT_EQ(run.info.velocity(), 30 * 720 / 360);
    EXPECT_EQ(research::SInfoLog(run.info.header()).runType(), 1);

    // Equal first and last times: velocity 0, no division.
    ImportSummary flat;
    // The Research at t0 already exists, so one Yes is needed to go on into it.
    ASSERT_EQ(import(parse("1000.0 5\n1000.1 5\n", curves), {QStringLiteral("TTT")}, newResearch(t0), newRun(t0.addSecs(120)),
                     &flat, {Answer::Yes}),
              Outcome::Done);
    ASSERT_TRUE(db::readAllCurves(joinPath(wellDir, s.research + QStringLiteral("/00.02.00")), &run));
    EXPECT_EQ(run.info.velocity(), 0);
    // 5 s is stored as 50000 and becomes 100 frames, with 500 stored units per frame.
    EXPECT_EQ(run.info.firstFrameTime(), 100);
    EXPECT_EQ(run.info.lastFrameTime(), 100);

    // A time beyond the stored range saturates and still converts.
    ImportSummary huge;
    ASSERT_EQ(import(parse("1000.0 0\n1000.1 1e30\n", curves), {QStringLiteral("TTT")}, newResearch(t0), newRun(t0.addSecs(180)),
                     &huge, {Answer::Yes}),
              Outcome::Done);
    ASSERT_TRUE(db::readAllCurves(joinPath(wellDir, s.research + QStringLiteral("/00.03.00")), &run));
    // The saturated time INT32_MAX is converted to frames, rounded to nearest by adding half of
    // the 500 units before dividing.
    EXPECT_EQ(run.info.lastFrameTime(), (std::int64_t(INT32_MAX) + 250) / 500);
}

TEST_F(LasImportTest, QuestionsAndRefusals)
{
    const LasFile f = parse("1000.0 1\n1000.1 2\n");
    ImportSummary first;
    ASSERT_EQ(import(f, {QStringLiteral("GR")}, newResearch(t0), newRun(t0), &first), Outcome::Done);

    // The Research exists: 18187 asks; No ends the import.
    ImportSummary s;
    // t0 + 30 s falls in the same minute, so it names the same Research as t0.
    EXPECT_EQ(import(f, {QStringLiteral("GR")}, newResearch(t0.addSecs(30)), newRun(t0), &s, {Answer::No}), Outcome::Cancelled);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].text, msg(LasMsg::ResearchExists));
    // Yes goes on into it; the Run exists too: 18188, No ends the import.
    ui.clear();
    EXPECT_EQ(import(f, {QStringLiteral("GR")}, newResearch(t0), newRun(t0), &s, {Answer::Yes, Answer::No}), Outcome::Cancelled);
    ASSERT_EQ(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[1].text, msg(LasMsg::RunExists));
    EXPECT_FALSE(s.researchCreated);
    // Yes, Yes: the curves go into the existing Run.
    s = {};
    // The Run name is taken by the first import's curves, so this curve gets " (LAS)".
    ASSERT_EQ(import(f, {QStringLiteral("GR")}, newResearch(t0), newRun(t0), &s, {Answer::Yes, Answer::Yes}), Outcome::Done);
    ASSERT_EQ(s.curves.size(), 1u);
    EXPECT_EQ(s.curves[0].name(), QStringLiteral("Gamma ray (LAS)"));

    // A Run before its Research, or 99 hours after it, is refused.
    const struct {
        const char *name;
        QDateTime start;
        Outcome outcome;
    } runs[] = {
        {"a second before the Research", t0.addSecs(-1), Outcome::Failed},
        {"99 hours after", t0.addSecs(356400), Outcome::Failed},
        {"99 hours after less a second", t0.addSecs(356399), Outcome::Done},
        {"no time", QDateTime(), Outcome::Failed},
    };
    ResearchChoice same;
    same.name = first.research;
    for (const auto &r : runs) {
        ImportSummary x;
        clearPendingError();
        EXPECT_EQ(import(f, {QStringLiteral("GR")}, same, newRun(r.start), &x), r.outcome) << r.name;
        if (r.outcome == Outcome::Failed) {
            // Every refused Run start leaves the same error.
            EXPECT_EQ(takePendingError(), msg(LasMsg::RunStartInvalid)) << r.name;
        }
    }
    EXPECT_TRUE(QFileInfo::exists(joinPath(wellDir, first.research + QStringLiteral("/98.59.59/Q7.q7log"))));

    // A Research time that cannot name a Research.
    ImportSummary bad;
    // February 30 is not a valid date, so the Research cannot be named. The import stops before
    // any curve types are used.
    EXPECT_EQ(import(f, {}, newResearch(QDateTime(QDate(2024, 2, 30), QTime(8, 0))), newRun(t0), &bad), Outcome::Failed);
    EXPECT_EQ(takePendingError(), msg(LasMsg::ResearchTimeInvalid));
}

TEST_F(LasImportTest, TypesComeFromTheTableAndTheCurveNames)
{
    // Five curves give four types, because the DEPT column gets none.
    const LasFile f = parse("1000.0 1 2 3 4\n", " DEPT.M :\n GR.UR/H :\n SP.MV :\n DEPTH.M :\n XX.M :\n");
    MnemonicTable t;
    t.setType("GR", QStringLiteral("GR"));
    t.setType("SP", QStringLiteral("QQQ")); // not a curve type
    t.setType("DEPTH", QStringLiteral("GR"));
    // Only GR gets a type. SP maps to QQQ, which is not a curve type. DEPTH, although mapped to
    // GR, still gets none. XX is not in the table.
    EXPECT_EQ(columnTypes(f, t, names), (std::vector<QString>{QStringLiteral("GR"), QString(), QString(), QString()}));
}
