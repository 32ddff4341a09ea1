// Run files Q7.q7log: round trips, the damaged-file table, legacy
// conversion, and the curve operations with their questions.
#include "db/DbNames.h"
#include "db/DbTexts.h"
#include "db/RunFile.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "common/FormatConformance.h"
#include "common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::db;

namespace {

// Builds a curve of n values i*7 - 3 (n = 5 gives -3, 4, 11, 18, 25) starting at depth top with
// the given step; updateFromValues is called once the values are filled.
DbCurve makeCurve(const QString &name, const QString &mnem, int n, std::int32_t top = 10000, std::uint32_t step = 10)
{
    DbCurve c;
    c.desc.setName(name);
    c.desc.setMnemonic(mnem);
    c.desc.setTop(top);
    c.desc.setStep(step);
    for (int i = 0; i < n; ++i)
        c.values.push_back(i * 7 - 3);
    c.updateFromValues();
    return c;
}

// Builds RunData with start offset 3723, the recorded flag, Down type and tool Tool-7, modules of
// kModuleSize bytes each filled with 'A' + i, and one GK curve per count, named Curve 0, Curve 1
// and so on.
RunData makeRun(int modules, std::initializer_list<int> counts)
{
    RunData d;
    research::SInfoLog h;
    h.setStartOffset(3723); // 01.02.03
    h.setFlags(research::SInfoLog::kRecorded);
    h.setType(research::RunType::Down);
    d.info.setRunHeader(h);
    d.info.setToolName(QStringLiteral("Tool-7"));
    d.info.setToolIndex(-1);
    for (int i = 0; i < modules; ++i) {
        QByteArray m(kModuleSize, char('A' + i));
        d.modules.push_back(m);
    }
    int k = 0;
    for (int n : counts)
        d.curves.push_back(makeCurve(QStringLiteral("Curve %1").arg(k++), QStringLiteral("GK"), n));
    return d;
}

} // namespace

TEST(RunFile, RoundTripKeepsEveryByte)
{
    test::TestEnv env;
    const QString run = env.root() + QStringLiteral("/01.02.03");
    QDir().mkpath(run);
    RunData d = makeRun(2, {5, 0, 3});
    QByteArray reserved = d.curves[0].desc.raw();
    // A byte past kReserved is set so the round trip must keep descriptor bytes that have no
    // field.
    reserved[SCrvW::kReserved + 8] = 'r'; // reserved bytes survive
    d.curves[0].desc.setRaw(reserved);
    // High flag bits set here must be written and read back unchanged.
    d.curves[0].desc.setFlags(0xC0000000u);
    ASSERT_TRUE(writeAllCurves(run, d));
    const QByteArray bytes = test::readFileBytes(runFilePath(run));
    EXPECT_EQ(bytes.size(), runFileSize(2, {5, 0, 3}));
    // 32 + 348 leading bytes, 2 modules of 176, a 4-byte separator, 3 descriptors of 172, a
    // separator, then each curve's values plus its 4-byte separator (5, 0 and 3 values): 380 + 352
    // + 4 + 516 + 4 + 24 + 4 + 16 = 1300 bytes.
    EXPECT_EQ(bytes.size(), 32 + 348 + 2 * 176 + 4 + 3 * 172 + 4 + (5 * 4 + 4) + 4 + (3 * 4 + 4));

    RunData back;
    ASSERT_TRUE(readAllCurves(run, &back));
    ASSERT_EQ(back.curves.size(), 3u);
    EXPECT_EQ(back.modules, d.modules);
    EXPECT_EQ(back.info.curveCount(), 3u);
    EXPECT_EQ(back.info.toolName(), QStringLiteral("Tool-7"));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.curves[i].values, d.curves[i].values);
        EXPECT_EQ(back.curves[i].desc.raw(), d.curves[i].desc.raw());
    }
    // Writing what was read gives the same bytes.
    ASSERT_TRUE(writeAllCurves(run, back));
    EXPECT_EQ(test::readFileBytes(runFilePath(run)), bytes);
    // The write leaves no file with a trailing underscore beside the Run file.
    EXPECT_FALSE(QFileInfo::exists(runFilePath(run) + QLatin1Char('_')));

    DbCurve one;
    bool found = false;
    // With index -1 the curve is found by name.
    ASSERT_TRUE(readCurve(run, QStringLiteral("Curve 2"), -1, &one, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(one.values, d.curves[2].values);
    // With an empty name the index picks the curve, here the first.
    ASSERT_TRUE(readCurve(run, {}, 0, &one, &found));
    EXPECT_EQ(one.desc.name(), QStringLiteral("Curve 0"));
    // A missing name is not an error: the call succeeds and only found turns false.
    ASSERT_TRUE(readCurve(run, QStringLiteral("missing"), -1, &one, &found));
    EXPECT_FALSE(found);

    SRunInfoW info;
    std::vector<QByteArray> mods;
    ASSERT_TRUE(readRunInfo(run, false, &info, &mods));
    EXPECT_EQ(mods.size(), 2u);
    // A recorded Down header displays as 01.02, with no E suffix.
    EXPECT_EQ(runDisplayNameOfHeader(info.header()), QStringLiteral("01.02"));
}

TEST(RunFile, EmptyRunIsHeaderInformationAndTwoSeparators)
{
    test::TestEnv env;
    const QString run = env.root() + QStringLiteral("/00.00.00");
    QDir().mkpath(run);
    ASSERT_TRUE(writeAllCurves(run, makeRun(0, {})));
    // 32 + 348 + 4 + 4 = 388 bytes for a run with no modules and no curves.
    EXPECT_EQ(test::readFileBytes(runFilePath(run)).size(), 32 + 348 + 4 + 4);
    // The list starts with one stale entry to show the read replaces its contents instead of
    // appending.
    std::vector<SCrvW> list{SCrvW()};
    ASSERT_TRUE(readCurveList(run, &list));
    EXPECT_TRUE(list.empty());
}

// Every damaged file is refused as a whole with the reader's message, and
// the file is left as it was.
TEST(RunFile, DamagedFilesAreRefusedAndLeftUnchanged)
{
    test::TestEnv env;
    const QString run = env.root() + QStringLiteral("/00.00.10");
    QDir().mkpath(run);
    ASSERT_TRUE(writeAllCurves(run, makeRun(1, {4, 2})));
    const QByteArray good = test::readFileBytes(runFilePath(run));
    // The first descriptor starts after 32 + 348 bytes, one 176-byte module and a 4-byte
    // separator, at 560.
    const qsizetype descPos = 32 + 348 + 176 + 4;

    // Offsets traced from 560: module separator at 556, curve count at 172, module count at 376,
    // value count at 644, bottom at 652, step at 660; descriptors end at 904, and the first
    // curve's 4 values end at 904 + 4 + 16 = 924, where its separator sits.
    const std::vector<test::Damage> damages = {
        test::droppedTail(1),
        {"last separator missing", [](QByteArray b) { b.chop(4); return b; }},
        test::byteAt(32 + 348 + 176, 0),                       // module separator
        test::byteAt(descPos + 2 * 172 + 4 + 16, 1),           // value separator
        test::u32At(32 + 140, 0xFFFFFFFFu),                    // curve count
        test::u32At(32 + 344, 0x7FFFFFFFu),                    // module count
        test::i32At(descPos + 84, 0x7FFFFFFF),                 // value count
        test::i32At(descPos + 84, -1),
        test::u32At(descPos + 100, 0),                         // step 0 with 4 values
        test::i32At(descPos + 92, getI32(good, descPos + 92) + 1), // bottom not top + (n-1) step
        test::truncatedTo(32),
        test::truncatedTo(0),
    };

    RunData all;
    std::vector<SCrvW> list;
    SRunInfoW info;
    const QString path = runFilePath(run);
    // Each reader is run against every damaged copy; readRunInfo passes the quiet flag on, and its
    // message is RunInfoNotAvailable instead of RunNotReadable.
    test::expectDamagedRefused({path, [&](bool) { return readAllCurves(run, &all); }, {}, msg(DbMsg::RunNotReadable), false}, good, damages);
    test::expectDamagedRefused({path, [&](bool) { return readCurveList(run, &list); }, {}, msg(DbMsg::RunNotReadable), false}, good, damages);
    test::expectDamagedRefused({path, [&](bool quiet) { return readRunInfo(run, quiet, &info); }, {}, msg(DbMsg::RunInfoNotAvailable)}, good, damages);
    // The writers refuse to patch a damaged file too.
    test::expectDamagedRefused({path, [&](bool) { return updateCurveDescriptor(run, 0, SCrvW()); }, {}, msg(DbMsg::CurveInfoNotWritten), false},
                               good, damages);
    // saveProcessedCurve must also refuse each damaged copy and leave its bytes exactly as
    // written.
    for (const test::Damage &d : damages) {
        SCOPED_TRACE(d.what);
        const QByteArray bad = d.apply(good);
        ASSERT_TRUE(test::writeFileBytes(runFilePath(run), bad));
        EXPECT_FALSE(saveProcessedCurve(run, makeCurve(QStringLiteral("X"), QStringLiteral("GK"), 3)));
        clearPendingError();
        EXPECT_EQ(test::readFileBytes(runFilePath(run)), bad);
    }

    // The round trip of the good file keeps every byte.
    RunData back;
    test::expectRoundTripKeepsEveryByte(
        {path, [&](bool) { return readAllCurves(run, &back); }, [&] { return writeAllCurves(run, back); }, msg(DbMsg::RunNotReadable)}, good);
}

TEST(RunFile, StepZeroIsValidForASingleValue)
{
    test::TestEnv env;
    const QString run = env.root() + QStringLiteral("/00.00.11");
    QDir().mkpath(run);
    RunData d = makeRun(0, {});
    // One value at top 5000 with step 0 is accepted, since its bottom equals its top.
    d.curves.push_back(makeCurve(QStringLiteral("Point"), QStringLiteral("T"), 1, 5000, 0));
    ASSERT_TRUE(writeAllCurves(run, d));
    std::vector<SCrvW> list;
    ASSERT_TRUE(readCurveList(run, &list));
    // Two values with step 0 cannot be written.
    d.curves.push_back(makeCurve(QStringLiteral("Bad"), QStringLiteral("T"), 2, 5000, 0));
    // One bad curve makes the whole write fail, even with the valid Point curve in the same run.
    EXPECT_FALSE(writeAllCurves(run, d));
    EXPECT_EQ(takePendingError(), msg(DbMsg::RunNotWritten));
}

TEST(RunFile, LegacyFileIsConvertedToTheExactSizeAndOtherReadersRefuseIt)
{
    test::TestEnv env;
    const QString run = env.root() + QStringLiteral("/00.01.00");
    // Legacy: 312 information, no modules, separator, 2 x 132, separator, values.
    QByteArray b;
    ByteWriter w(&b);
    // kLegacyRunInfoSize bytes begin with the run header; curve count, tool index, cp1251 tool
    // name and module count go at their SRunInfoA offsets.
    QByteArray info(kLegacyRunInfoSize, '\0');
    research::SInfoLog h;
    h.setStartOffset(60);
    info.replace(0, h.kSize, h.raw());
    setU32(info, SRunInfoA::kCurveCount, 2);
    setI32(info, SRunInfoA::kToolIndex, 4);
    info.replace(SRunInfoA::kToolName, 6, encodeCp1251(QStringLiteral("Прибор")));
    setU32(info, SRunInfoA::kModuleCount, 1);
    w.bytes(info);
    // A legacy module is 64 bytes with a cp1251 name.
    QByteArray module(64, '\0');
    module.replace(0, 6, encodeCp1251(QStringLiteral("Модуль")));
    w.bytes(module);
    writeSeparator(w);
    const int counts[2] = {3, 0};
    for (int i = 0; i < 2; ++i) {
        QByteArray a(kLegacyCurveSize, '\0');
        a.replace(SCrvA::kMnemonic, 2, "GK");
        a.replace(SCrvA::kName, 6, encodeCp1251(QStringLiteral("Гамма%1").arg(i)));
        setU32(a, SCrvA::kFlags, 0xC0000005u);
        setI32(a, SCrvA::kCount, counts[i]);
        setI32(a, SCrvA::kTop, 100);
        // Bottom is top + (count - 1) * 10, so 120 for three values, and the empty curve keeps
        // bottom at its top, 100.
        setI32(a, SCrvA::kBottom, 100 + (counts[i] ? counts[i] - 1 : 0) * 10);
        setU32(a, SCrvA::kStep, 10);
        a[SCrvA::kMaximum + 12] = 'x'; // legacy reserved bytes are not carried over
        w.bytes(a);
    }
    writeSeparator(w);
    // Each curve's values are followed by a separator, the empty curve too.
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < counts[i]; ++k)
            w.i32(k + 1);
        writeSeparator(w);
    }
    ASSERT_TRUE(test::writeFileBytes(runFilePath(run), b));

    std::vector<SCrvW> list;
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    // readCurveList does not convert: it fails with RunNotReadable and shows one RunNotConverted
    // message naming the run path.
    EXPECT_FALSE(readCurveList(run, &list));
    EXPECT_EQ(takePendingError(), msg(DbMsg::RunNotReadable));
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].text, msgf(DbMsg::RunNotConverted, {run}));

    SRunInfoW ri;
    std::vector<QByteArray> modules;
    // The quiet readRunInfo converts the file in place and returns the tool data and the single
    // module.
    ASSERT_TRUE(readRunInfo(run, true, &ri, &modules));
    ASSERT_EQ(modules.size(), 1u);
    // The module name written in cp1251 now reads as UTF-16 from the converted module.
    EXPECT_EQ(getUtf16(modules[0], 0, 36), QStringLiteral("Модуль"));
    // Converted size: 32 + 348 + 176 + 4 + 344 + 4 + (12 + 4) + 4 = 928 bytes.
    EXPECT_EQ(test::readFileBytes(runFilePath(run)).size(), 32 + 348 + 1 * 176 + 4 + 2 * 172 + 4 + (3 * 4 + 4) + 4);
    EXPECT_EQ(ri.toolName(), QStringLiteral("Прибор"));
    EXPECT_EQ(ri.toolIndex(), 4);
    EXPECT_FALSE(QFileInfo::exists(runFilePath(run) + QLatin1Char('_')));
    RunData all;
    ASSERT_TRUE(readAllCurves(run, &all));
    ASSERT_EQ(all.curves.size(), 2u);
    EXPECT_EQ(all.curves[0].desc.name(), QStringLiteral("Гамма0"));
    // Low flag bits are cleared on conversion: 0xC0000005 becomes 0xC0000000.
    EXPECT_EQ(all.curves[0].desc.flags(), 0xC0000000u);
    EXPECT_EQ(all.curves[0].values, (std::vector<std::int32_t>{1, 2, 3}));
    // All bytes from kReserved to the end of the descriptor are zero.
    EXPECT_EQ(all.curves[0].desc.raw().mid(SCrvW::kReserved), QByteArray(SCrvW::kSize - SCrvW::kReserved, '\0'));
}

TEST(RunFile, AddOrReplaceAsksAndNoLeavesTheFileUnchanged)
{
    test::TestEnv env;
    const QString run = env.root() + QStringLiteral("/01.02.03");
    QDir().mkpath(run);
    ASSERT_TRUE(writeAllCurves(run, makeRun(0, {4})));
    const QByteArray before = test::readFileBytes(runFilePath(run));
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    // Same name as the existing curve, with nine values instead of four.
    DbCurve same = makeCurve(QStringLiteral("Curve 0"), QStringLiteral("GK"), 9);

    // No to the overwrite question makes the call fail with OutputCurveNotSaved naming the curve
    // and the run display name 01.02, and the file keeps its bytes.
    ui.answers = {Answer::No};
    EXPECT_FALSE(addOrReplaceCurve(run, same));
    EXPECT_EQ(takePendingError(), msgf(DbMsg::OutputCurveNotSaved, {QStringLiteral("Curve 0"), QStringLiteral("01.02")}));
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].text, msgf(DbMsg::OverwriteCurveQuestion, {QStringLiteral("Curve 0"), QStringLiteral("01.02")}));
    EXPECT_EQ(test::readFileBytes(runFilePath(run)), before);

    ui.answers = {Answer::Yes};
    ASSERT_TRUE(addOrReplaceCurve(run, same));
    // A curve with a new name is appended after the existing one.
    ASSERT_TRUE(saveProcessedCurve(run, makeCurve(QStringLiteral("New"), QStringLiteral("PS"), 2)));
    std::vector<SCrvW> list;
    ASSERT_TRUE(readCurveList(run, &list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].count(), 9); // replaced in place
    EXPECT_EQ(list[1].name(), QStringLiteral("New"));

    // Removing by name leaves one curve, New.
    ASSERT_TRUE(removeCurveFromRun(run, QStringLiteral("Curve 0")));
    ASSERT_TRUE(readCurveList(run, &list));
    ASSERT_EQ(list.size(), 1u);
}

TEST(RunFile, CreateRunNeverReplacesAnExistingRun)
{
    test::TestEnv env;
    const QString res = env.root() + QStringLiteral("/2009.03.17 10.05");
    QDir().mkpath(res);
    ASSERT_TRUE(createRun(res, QStringLiteral("00.10.00"), makeRun(0, {3})));
    const QByteArray before = test::readFileBytes(runFilePath(res + QStringLiteral("/00.10.00")));
    // Creating over a run that has a Run file fails with RunExists and the file keeps its bytes.
    EXPECT_FALSE(createRun(res, QStringLiteral("00.10.00"), makeRun(0, {7, 7})));
    EXPECT_EQ(takePendingError(), msgf(DbMsg::RunExists, {QStringLiteral("00.10.00")}));
    EXPECT_EQ(test::readFileBytes(runFilePath(res + QStringLiteral("/00.10.00"))), before);
    // An existing empty folder is accepted.
    QDir().mkpath(res + QStringLiteral("/00.20.00"));
    EXPECT_TRUE(createRun(res, QStringLiteral("00.20.00"), makeRun(0, {})));
}

TEST(RunFile, UpdatingADescriptorKeepsTheValuesAndTheirDepths)
{
    test::TestEnv env;
    const QString run = env.root() + QStringLiteral("/01.00.00");
    QDir().mkpath(run);
    ASSERT_TRUE(writeAllCurves(run, makeRun(1, {4, 2})));
    std::vector<SCrvW> list;
    ASSERT_TRUE(readCurveList(run, &list));
    SCrvW d = list[1];
    d.setName(QStringLiteral("Renamed"));
    d.setMnemonic(QStringLiteral("PS"));
    d.setCount(1000); // not the descriptor's to change
    // The update takes fields such as name and mnemonic but keeps the stored value count, 2, and
    // the values' depths.
    ASSERT_TRUE(updateCurveDescriptor(run, 1, d));
    ASSERT_TRUE(readCurveList(run, &list));
    EXPECT_EQ(list[1].name(), QStringLiteral("Renamed"));
    EXPECT_EQ(list[1].mnemonic(), QStringLiteral("PS"));
    EXPECT_EQ(list[1].count(), 2);

    SRunInfoW info;
    ASSERT_TRUE(readRunInfo(run, false, &info));
    info.setCurveCount(99);
    research::SInfoLog h = info.runHeader();
    h.setRunNumber(7);
    info.setRunHeader(h);
    // On write the curve count is taken from the file: 99 is ignored and 2 is stored, while the
    // run number 7 is kept.
    ASSERT_TRUE(writeRunInfo(run, info));
    ASSERT_TRUE(readRunInfo(run, false, &info));
    EXPECT_EQ(info.curveCount(), 2u);
    EXPECT_EQ(info.runHeader().runNumber(), 7);
}

TEST(RunFile, AverageVelocityAndDuration)
{
    // With equal times the result is 0 instead of a division by zero.
    EXPECT_EQ(averageVelocity(1000, 101000, 200, 200, 1), 0);
    // Distance 101000 - 1000 = 100000 over times 1400 - 200 = 1200 gives 100000 * 720 / 1200 =
    // 60000.
    EXPECT_EQ(averageVelocity(1000, 101000, 200, 1400, 1), 100000 * 720 / 1200);
    // The last argument sets the sign of the result.
    EXPECT_EQ(averageVelocity(1000, 101000, 200, 1400, -1), -(100000 * 720 / 1200));
    SRunInfoW info;
    info.setFirstFrameTime(200);
    info.setLastFrameTime(1400);
    // A frame-time span of 1200 counts as 60 seconds.
    EXPECT_EQ(info.durationSeconds(), 60);
}

TEST(DbNames, TimeAndDisplayNames)
{
    // 3723 s = 1 h 2 min 3 s.
    EXPECT_EQ(runName(3723), QStringLiteral("01.02.03"));
    // 99 hours still fits the two-digit hour field.
    EXPECT_EQ(runName(99 * 3600 + 59 * 60 + 59), QStringLiteral("99.59.59"));
    // With true the E suffix follows hours and minutes.
    EXPECT_EQ(runDisplayName(3723, true), QStringLiteral("01.02E"));
    // A negative duration gets a (-) prefix before its absolute value; hours are not zero-padded,
    // as 5.00.07 shows.
    EXPECT_EQ(durationText(-61), QStringLiteral("(-) 0.01.01"));
    EXPECT_EQ(durationText(3600 * 5 + 7), QStringLiteral("5.00.07"));
    const QDateTime t(QDate(2009, 3, 17), QTime(10, 5, 59));
    // The seconds of 10:05:59 are dropped from the research name.
    EXPECT_EQ(researchName(t), QStringLiteral("2009.03.17 10.05"));
    EXPECT_TRUE(parseResearchName(QStringLiteral("2009.03.17 10.05")).isValid());
    // A one-digit month does not parse, like the 2009.3.17 folder the research list leaves out.
    EXPECT_FALSE(parseResearchName(QStringLiteral("2009.3.17 10.05")).isValid());
    research::SInfoLog h;
    h.setStartOffset(3723);
    h.setFlags(research::SInfoLog::kRecorded);
    h.setType(research::RunType::Up);
    EXPECT_EQ(runDisplayNameOfHeader(h.raw()), QStringLiteral("01.02"));
    // An Up run has direction -1.
    EXPECT_EQ(headerDirection(h.raw()), -1);
    h.setType(research::RunType::Point);
    // A Point run shows the E suffix even with the recorded flag set.
    EXPECT_EQ(runDisplayNameOfHeader(h.raw()), QStringLiteral("01.02E"));
}
