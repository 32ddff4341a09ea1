// Conversion of run records into database Runs: the sampling of frames on
// the 10 cm grid as a pure function (first sample, "LMM" over a jump,
// upward Runs with marks, Runs at a point), the Run information, and the
// whole command from a synthesised record to the curves of Q7.q7log.
#include "common/RunRecordFixture.h"
#include "common/TestEnv.h"

#include "app/refs/CurveNames.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbLists.h"
#include "db/RunConversion.h"
#include "research/SInfoPrlW.h"
#include "tools/GradFile.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace kvelt;
using namespace kvelt::db;
using kvelt::test::TestEnv;

namespace {

// Frames of the decoded layout: depth, time, mark, NAT, then readings.
struct Rows {
    int readings = 1;
    std::vector<std::int32_t> data;
    void add(std::int32_t depth, std::int32_t time, std::vector<std::int32_t> values, std::int32_t mark = 0, std::int32_t nat = 0)
    {
        data.insert(data.end(), {depth, time, mark, nat});
        values.resize(size_t(readings));
        data.insert(data.end(), values.begin(), values.end());
    }
    ConversionFrames frames() const
    {
        const int width = readings + 4;
        return {data.data(), std::int64_t(data.size()) / width, width};
    }
};

ConversionSeries reading(int i, int offset = 0, bool lmm = false)
{
    ConversionSeries s;
    s.source = ConversionSeries::Source::Reading;
    s.reading = i;
    s.offset = offset;
    s.maximum = lmm;
    s.mnemonic = lmm ? QStringLiteral("LMM") : QStringLiteral("R%1").arg(i);
    s.name = s.mnemonic;
    return s;
}

ConversionSeries pseudo(ConversionSeries::Source source, const char *mnemonic)
{
    ConversionSeries s;
    s.source = source;
    s.mnemonic = s.name = QString::fromLatin1(mnemonic);
    return s;
}

std::vector<DbCurve> convert(const Rows &rows, int runType, int step, std::vector<ConversionSeries> series)
{
    std::vector<DbCurve> out;
    EXPECT_TRUE(computeConversionCurves(rows.frames(), runType, step, series, &out));
    return out;
}

} // namespace

TEST(ConversionCurves, FirstSampleOnTheGridAndInterpolation)
{
    Rows r;
    r.add(100, 0, {1000});
    r.add(105, 2, {1050});
    r.add(112, 4, {1120});
    r.add(120, 6, {1200});
    const std::vector<DbCurve> c = convert(r, 1, 1, {reading(0), reading(0, 3), pseudo(ConversionSeries::Source::Time, "TTT")});
    // The first sample falls on the first frame and takes its value.
    EXPECT_EQ(c[0].desc.top(), 100);
    EXPECT_EQ(c[0].desc.step(), 10u);
    EXPECT_EQ(c[0].values, (std::vector<std::int32_t>{1000, 1100, 1200}));
    EXPECT_EQ(c[0].desc.minValue(), 1000);
    EXPECT_EQ(c[0].desc.maxValue(), 1200);
    EXPECT_EQ(c[0].desc.bottom(), 120);
    // Offset 3: depths 103..123, first sample 110 between 108 (1050) and 115 (1120).
    EXPECT_EQ(c[1].desc.top(), 110);
    EXPECT_EQ(c[1].values, (std::vector<std::int32_t>{1070, 1170}));
    // TTT: the interpolated time x 500; 110 lies between times 2 and 4 at 5/7.
    EXPECT_EQ(c[2].values, (std::vector<std::int32_t>{0, 3 * 500, 6 * 500}));
}

TEST(ConversionCurves, JumpWithLmmFoldsTheFrameIntoEverySample)
{
    Rows r;
    r.readings = 2;
    r.add(100, 0, {5, 100});
    r.add(102, 1, {9, 102});
    r.add(125, 2, {50, 125});
    r.add(128, 3, {3, 128});
    r.add(131, 4, {7, 131});
    const std::vector<DbCurve> c = convert(r, 1, 1, {reading(0, 0, true), reading(1)});
    // 100: the first frame; 110 and 120 both come from the frame at 125;
    // 130 from the frames at 128 and 131.
    EXPECT_EQ(c[0].values, (std::vector<std::int32_t>{5, 50, 50, 7}));
    EXPECT_EQ(c[1].values, (std::vector<std::int32_t>{100, 110, 120, 130}));
}

TEST(ConversionCurves, UpwardRunWithMarks)
{
    // Recorded from 200 cm up to 100 cm, 5 cm a frame; marks at 145
    // (halfway: the shallower sample 140) and 156 (one cm past half: 160).
    Rows up, down;
    for (int d = 200; d >= 100; d -= 5) {
        const std::int32_t mark = d == 150 ? std::int32_t(0x40000000 | 145) : d == 160 ? std::int32_t(0x7FE00000u | 156) : 0;
        up.add(d, 200 - d, {d * 3}, mark);
    }
    for (int d = 100; d <= 200; d += 5)
        down.add(d, d - 100, {d * 3});
    const std::vector<ConversionSeries> series{reading(0), pseudo(ConversionSeries::Source::Marks, "MK")};
    const std::vector<DbCurve> a = convert(up, -1, 1, series);
    const std::vector<DbCurve> b = convert(down, 1, 1, series);
    EXPECT_EQ(a[0].desc.top(), 100);
    EXPECT_EQ(a[0].values, b[0].values);
    ASSERT_EQ(a[1].values.size(), 11u);
    std::vector<std::int32_t> marks(11, 0);
    marks[4] = 10000; // 140
    marks[6] = 10000; // 160
    EXPECT_EQ(a[1].values, marks);
    EXPECT_EQ(a[1].desc.maxValue(), 10000);
}

TEST(ConversionCurves, RunAtAPointOnTheEmulatedDepth)
{
    // d = 3: the depth grows 1 cm every 3 ticks from the first frame's 500.
    Rows r;
    for (int t = 0; t <= 60; t += 2)
        r.add(500, 1000 + t, {t}, t == 30 ? 0x40000000 | 505 : 0);
    std::vector<DbCurve> c = convert(r, 0, 3, {reading(0), pseudo(ConversionSeries::Source::Time, "TTT"),
                                                pseudo(ConversionSeries::Source::Marks, "MK")});
    ASSERT_EQ(c.size(), 2u); // no "MK" at a point
    EXPECT_EQ(c[0].desc.top(), 500);
    // 510 is reached at t = 30 exactly; 520 at t = 60.
    EXPECT_EQ(c[0].values, (std::vector<std::int32_t>{0, 30, 60}));
    EXPECT_EQ(c[1].values, (std::vector<std::int32_t>{1000 * 500, 1030 * 500, 1060 * 500}));
    // A step of 0 counts as 1.
    c = convert(r, 0, 0, {reading(0)});
    EXPECT_EQ(c[0].values.size(), 7u);
}

TEST(ConversionCurves, EdgesOfTheInput)
{
    Rows negative;
    negative.add(-50, 0, {1});
    negative.add(-10, 1, {2});
    std::vector<DbCurve> c = convert(negative, 1, 1, {reading(0)});
    EXPECT_TRUE(c[0].values.empty());

    // Leading negative depths are skipped; TTT saturates instead of wrapping.
    Rows r;
    r.add(-5, 0, {1});
    r.add(7, INT32_MAX - 1, {2});
    r.add(20, INT32_MAX, {3}, 0, std::int32_t(0x80000000u | 0x40000000u | 5u));
    c = convert(r, 1, 1, {reading(0), pseudo(ConversionSeries::Source::Time, "TTT"), pseudo(ConversionSeries::Source::Nat, "NAT")});
    EXPECT_EQ(c[0].desc.top(), 10);
    EXPECT_EQ(c[1].values, (std::vector<std::int32_t>{INT32_MAX, INT32_MAX}));
    // NAT: the low 31 bits sign-extended from bit 30.
    EXPECT_EQ(c[2].values.back(), -(0x40000000 - 5));

    // A damaged depth far down is refused instead of sized.
    Rows spike;
    spike.add(0, 0, {1});
    spike.add(INT32_MAX, 1, {1});
    std::vector<DbCurve> out;
    EXPECT_FALSE(computeConversionCurves(spike.frames(), 1, 1, {reading(0)}, &out));
}

// ---------------------------------------------------------------- the command

namespace {

CurveNamesTable curveNames()
{
    CurveNamesTable t;
    std::vector<SCurveName> e;
    for (const auto &[m, n] : {std::pair{"GR", "Gamma ray"}, {"TEM", "Temperature"}, {"PRS", "Pressure"}, {"LMM", "Collar locator"},
                               {"TTT", "Time"}, {"NAT", "Cable tension"}, {"MK", "Magnetic marks"}}) {
        SCurveName c;
        c.mnemonic = QString::fromLatin1(m);
        c.name = QString::fromLatin1(n);
        e.push_back(c);
    }
    t.setEntries(e);
    return t;
}

// The formation seen by every reading at its measuring point.
double gammaAt(double cm) { return 4 + 3 * std::sin(cm / 700.0) + cm / 10000.0; }
double temperatureAt(double cm) { return 20 + cm * 0.003; }

// A record from 1000 cm to 2000 cm (or back up) at irregular steps; the codes
// are what the graduations turn into the formation values: GR's code is
// 10 x gamma (g = x / 10), TEM's code the temperature at its point 20 cm
// above the frame depth.
std::unique_ptr<research::SInfoPrlW> synthesised(const TestEnv &env, int runType, QString *researchDir)
{
    research::RunRecordHead h = kvelt::test::sampleHead(runType, 3930);
    QByteArray frames;
    std::int32_t t = 0;
    int i = 0;
    for (double d = 1000; d <= 2000; d += 1.5 + (i++ % 5)) {
        const std::int32_t depth = runType < 0 ? 3000 - std::int32_t(d) : std::int32_t(d);
        frames += kvelt::test::frame(depth, t, 0, std::int32_t(0x80000000u | 777u),
                                     {float(10 * gammaAt(depth)), float(temperatureAt(depth + 20))});
        t += 2;
    }
    *researchDir = QDir(env.root()).filePath(QStringLiteral("2024.03.10 08.15"));
    QDir().mkpath(*researchDir);
    const QString path = research::runRecordPath(*researchDir, h.name());
    writeFileAtomic(path, research::runRecordBytes(h, frames));
    return research::loadRunRecord(*researchDir, h.name(), false);
}

} // namespace

TEST(RunConversion, RecordToCurvesOfTheFormation)
{
    TestEnv env;
    QString resDir;
    const std::unique_ptr<research::SInfoPrlW> rec = synthesised(env, 1, &resDir);
    ASSERT_NE(rec, nullptr) << takePendingError().toStdString();
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    ConversionReport report;
    ASSERT_EQ(convertRunRecord(resDir, *rec, false, {}, curveNames(), &report), ConversionResult::Converted)
        << takePendingError().toStdString();
    EXPECT_TRUE(ui.events.empty()); // noninteractive: no message

    RunData run;
    ASSERT_TRUE(readAllCurves(QDir(resDir).filePath(QStringLiteral("01.05.30")), &run));
    QStringList names;
    for (const DbCurve &c : run.curves)
        names << c.desc.name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Gamma ray"), QStringLiteral("Temperature"), QStringLiteral("Pressure"),
                                  QStringLiteral("Collar locator"), QStringLiteral("Time"), QStringLiteral("Cable tension"),
                                  QStringLiteral("Magnetic marks")}));
    const DbCurve &gr = run.curves[0], &tem = run.curves[1], &nat = run.curves[5];
    EXPECT_EQ(gr.desc.top(), 1000);
    EXPECT_EQ(tem.desc.top(), 1020); // the measuring point 20 cm
    for (size_t i = 0; i < gr.values.size(); ++i)
        ASSERT_NEAR(gr.values[i] / 10000.0, gammaAt(1000 + 10.0 * double(i)), 2e-3) << i;
    for (size_t i = 0; i < tem.values.size(); ++i)
        ASSERT_NEAR(tem.values[i] / 10000.0, temperatureAt(1020 + 10.0 * double(i)), 1e-3) << i;
    EXPECT_EQ(nat.desc.minValue(), 777);
    EXPECT_EQ(nat.desc.maxValue(), 777);
    EXPECT_EQ(run.info.top(), rec->frames.row(0)[0]);
    EXPECT_EQ(run.info.toolName(), QStringLiteral("PT"));
    EXPECT_EQ(run.modules.size(), 1u);
    EXPECT_GT(run.info.velocity(), 0);
    EXPECT_EQ(run.info.header(), rec->log.fileBytes());

    // Converting again merges: the curves are replaced, not duplicated,
    // and a curve the Run had of its own stays.
    DbCurve own = run.curves[0];
    own.desc.setName(QStringLiteral("Processed"));
    ASSERT_TRUE(saveProcessedCurve(QDir(resDir).filePath(QStringLiteral("01.05.30")), own));
    ASSERT_EQ(convertRunRecord(resDir, *rec, false, {}, curveNames(), &report), ConversionResult::Converted);
    EXPECT_TRUE(report.merged);
    RunData again;
    ASSERT_TRUE(readAllCurves(QDir(resDir).filePath(QStringLiteral("01.05.30")), &again));
    EXPECT_EQ(again.curves.size(), 8u);
}

TEST(RunConversion, QuestionsSelectionAndRefusals)
{
    TestEnv env;
    QString resDir;
    const std::unique_ptr<research::SInfoPrlW> rec = synthesised(env, -1, &resDir);
    ASSERT_NE(rec, nullptr);
    const QString runFile = QDir(resDir).filePath(QStringLiteral("01.05.30/Q7.q7log"));
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);

    // The selection dialog deselects PRS; the flag is stored.
    ConversionHooks hooks;
    hooks.selectReadings = [](std::vector<ReadingChoice> &choices) {
        EXPECT_EQ(choices.size(), 4u);
        for (ReadingChoice &c : choices)
            c.convert = c.mnemonic != QLatin1String("PRS");
        return true;
    };
    ConversionReport report;
    ASSERT_EQ(convertRunRecord(resDir, *rec, true, hooks, curveNames(), &report), ConversionResult::Converted) << takePendingError().toStdString();
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].text, msgf(ConvMsg::Converted, {QStringLiteral("01.05")}));
    EXPECT_EQ(report.curves.size(), 6u);
    ConvertingParameters stored = ConvertingParameters::load();
    EXPECT_FALSE(stored.convert(QStringLiteral("PRS")));
    EXPECT_TRUE(stored.convert(QStringLiteral("GR")));

    // The Run exists: 16902, No (the default) writes nothing.
    QByteArray before;
    ASSERT_TRUE(readWholeFile(runFile, &before));
    ui.events.clear();
    EXPECT_EQ(convertRunRecord(resDir, *rec, true, hooks, curveNames()), ConversionResult::Cancelled);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, ScriptedInteraction::Event::Question);
    EXPECT_EQ(ui.events[0].text, msgf(ConvMsg::AlreadyInResearch, {QStringLiteral("01.05")}));
    QByteArray after;
    ASSERT_TRUE(readWholeFile(runFile, &after));
    EXPECT_EQ(after, before);
    // Cancel in the selection: silent, nothing written.
    ui.events.clear();
    ui.answers.push_back(Answer::Yes);
    ConversionHooks cancel;
    cancel.selectReadings = [](std::vector<ReadingChoice> &) { return false; };
    EXPECT_EQ(convertRunRecord(resDir, *rec, true, cancel, curveNames()), ConversionResult::Cancelled);
    EXPECT_EQ(ui.events.size(), 1u);
    EXPECT_FALSE(hasPendingError());
    ASSERT_TRUE(readWholeFile(runFile, &after));
    EXPECT_EQ(after, before);

    // A record of no frames is refused with 16899.
    research::SInfoPrlW empty;
    empty.log = rec->log;
    empty.assembly = rec->assembly;
    EXPECT_EQ(convertRunRecord(resDir, empty, false, {}, curveNames()), ConversionResult::Failed);
    EXPECT_EQ(takePendingError(), msg(ConvMsg::Failed));
}

TEST(RunConversion, RunInformation)
{
    research::SInfoPrlW rec;
    rec.log.setRunType(-1);
    rec.log.setStartOffset(60);
    rec.assembly = kvelt::test::sampleAssembly();
    ASSERT_TRUE(rec.frames.allocate(2, 8, research::DecodedFrames::Storage::Heap));
    const std::int32_t rows[2][8] = {{2000, 200, 0, 0}, {1000, 200, 0, 0}};
    for (int f = 0; f < 2; ++f)
        std::copy(rows[f], rows[f] + 8, rec.frames.row(f));
    std::vector<QByteArray> modules;
    SRunInfoW info = conversionRunInfo(rec, 1, &modules);
    // Upwards: the first depth from the last frame; equal times: velocity 0.
    EXPECT_EQ(info.top(), 1000);
    EXPECT_EQ(info.bottom(), 2000);
    EXPECT_EQ(info.velocity(), 0);
    rec.frames.row(1)[1] = 1400;
    info = conversionRunInfo(rec, 1, &modules);
    EXPECT_EQ(info.velocity(), -(1000 * 720 / 1200));
    rec.log.setRunType(0);
    info = conversionRunInfo(rec, 3, &modules);
    EXPECT_EQ(info.velocity(), 240);
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0], rec.assembly.modules[0].raw());
    EXPECT_EQ(initialEmulationStep({rec.frames.data(), 2, 8}), 1);
}

TEST(RunConversion, ConvertAllReportsOnceAndGoesOn)
{
    TestEnv env;
    QString resDir;
    ASSERT_NE(synthesised(env, 1, &resDir), nullptr);
    // A second record, and a third that does not read.
    research::RunRecordHead h = kvelt::test::sampleHead(0, 7200);
    QByteArray frames;
    for (int t = 0; t < 40; t += 2)
        frames += kvelt::test::frame(500, t, 0, 0, {10.0f, 20.0f});
    writeFileAtomic(research::runRecordPath(resDir, h.name()), research::runRecordBytes(h, frames));
    writeFileAtomic(research::runRecordPath(resDir, QStringLiteral("03.00.00")), QByteArray(100, '\0'));
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    const QStringList names{QStringLiteral("01.05.30"), QStringLiteral("03.00.00"), QStringLiteral("02.00.00")};
    EXPECT_EQ(convertAllRunRecords(resDir, names, curveNames()), 2);
    ASSERT_EQ(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[0].icon, MsgIcon::Error);
    EXPECT_EQ(ui.events[1].text, msg(research::ResMsg::AllConverted));
    CListLog runs;
    ASSERT_TRUE(runs.build(resDir));
    EXPECT_EQ(runs.count(), 2);
}
