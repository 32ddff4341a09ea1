// The lists of the database tree on small trees made by the tests, and the
// operations that change the tree (create, rename, remove).
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/DbTexts.h"
#include "db/DbOps.h"
#include "db/ResearchDb.h"
#include "db/StartTimeConversion.h"
#include "research/ResearchInfoFile.h"
#include "db/RunFile.h"
#include "db/WellFile.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "common/RunRecordFixture.h"
#include "common/TestEnv.h"
#include "plotting/PlnFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kvelt;
using namespace kvelt::db;

namespace {

// Takes the list by value and sorts that copy, so a test can compare contents whose build order it
// does not assert while the list object itself stays as built.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Creates fieldDir/folder and writes its Q7.q7wel with a well identity whose number is
// numberInFile and pad is "7"; giving a number that differs from folder builds the mismatched
// wells the list must skip. A failed ASSERT here returns from this helper only, so the calling
// test goes on.
void makeWell(const QString &fieldDir, const QString &folder, const QString &numberInFile)
{
    QDir().mkpath(fieldDir + QLatin1Char('/') + folder);
    QByteArray b = SWellIdW::make(numberInFile, QStringLiteral("7")).raw();
    // The writer starts at offset b.size(), so the 32-bit value is appended after the identity
    // record instead of overwriting it; the file is the record plus four bytes.
    ByteWriter w(&b, b.size());
    w.u32(0xFADAFADAu);
    QFile f(fieldDir + QLatin1Char('/') + folder + QStringLiteral("/Q7.q7wel"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

} // namespace

TEST(DbLists, FieldListSkipsForbiddenAndDotNamesAndCreatesFolders)
{
    test::TestEnv env;
    const QString root = env.root() + QStringLiteral("/db");
    QDir().mkpath(root);
    CListFld fields;
    // Seven names go in and only North and South should survive: "A/B" holds a slash, and the
    // empty name, ".", ".." and "Q?" are each refused; each accepted name gets its folder made
    // under root.
    ASSERT_TRUE(fields.build(root, {QStringLiteral("North"), QStringLiteral("A/B"), QString(), QStringLiteral("."),
                                    QStringLiteral(".."), QStringLiteral("Q?"), QStringLiteral("South")}));
    EXPECT_EQ(fields.names(), (QStringList{QStringLiteral("North"), QStringLiteral("South")}));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/North")).isDir());
    // A refused name with a slash must not leave even its first component behind.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/A")));

    // When every given name is refused the build fails with NoFields instead of succeeding with an
    // empty list.
    EXPECT_FALSE(fields.build(root, {QStringLiteral("A/B")}));
    EXPECT_EQ(takePendingError(), msg(DbMsg::NoFields));
    // A root folder that does not exist fails with DatabaseNotAvailable, and the failed build
    // leaves the list empty instead of keeping North and South from the earlier build.
    EXPECT_FALSE(fields.build(root + QStringLiteral("/missing"), {QStringLiteral("North")}));
    EXPECT_EQ(takePendingError(), msg(DbMsg::DatabaseNotAvailable));
    EXPECT_EQ(fields.count(), 0);
}

TEST(DbLists, WellListNeedsAMatchingWellFile)
{
    test::TestEnv env;
    const QString field = env.root() + QStringLiteral("/North");
    makeWell(field, QStringLiteral("101"), QStringLiteral("101"));
    makeWell(field, QStringLiteral("102"), QStringLiteral("999"));  // renamed outside the program
    makeWell(field, QStringLiteral("W3"), QStringLiteral("w3"));    // case differs
    QDir().mkpath(field + QStringLiteral("/empty"));
    // The sixteen-character folder holds a file whose number matches it exactly, yet it is still
    // expected to be left out.
    makeWell(field, QStringLiteral("0123456789ABCDEF"), QStringLiteral("0123456789ABCDEF"));
    ASSERT_TRUE(test::writeFileBytes(field + QStringLiteral("/40/Q7.q7wel"), QByteArray(40, 'a'))); // read as current form: short
    CListWel wells;
    ASSERT_TRUE(wells.build(field));
    // Six folders exist and only 101 is listed: the mismatched number, the different case, the
    // missing file, the sixteen-character name and the 40-byte file each drop out, and none of
    // them makes the build fail.
    EXPECT_EQ(wells.names(), QStringList{QStringLiteral("101")});
    EXPECT_FALSE(wells.build(env.root() + QStringLiteral("/nope")));
    // The error text carries the field path that could not be read.
    EXPECT_EQ(takePendingError(), msgf(DbMsg::FieldNotAccessible, {env.root() + QStringLiteral("/nope")}));
}

TEST(WellFile, LegacyFileIsConvertedInPlace)
{
    test::TestEnv env;
    const QString field = env.root() + QStringLiteral("/Field");
    // The number inside the file differs from the folder: the converted file
    // goes back where it was read.
    QByteArray legacy;
    ByteWriter w(&legacy);
    // With two 16-byte texts and a 4-byte separator the legacy file is 36 bytes long.
    w.cp1251(QStringLiteral("Скв-1"), 16); // the legacy well file: number and pad char[16], separator
    w.cp1251(QStringLiteral("Куст"), 16);
    writeSeparator(w);
    ASSERT_TRUE(test::writeFileBytes(field + QStringLiteral("/folder/Q7.q7wel"), legacy));
    SWellIdW id;
    // Passing false as the third argument lets a failure set a pending error; this read converts
    // the file and returns the identity decoded from cp1251.
    ASSERT_TRUE(readWellFile(field, QStringLiteral("folder"), false, &id));
    EXPECT_EQ(id.number(), QStringLiteral("Скв-1"));
    EXPECT_EQ(id.pad(), QStringLiteral("Куст"));
    // The file grows from the 36 legacy bytes to the 68 bytes of the current form and stays at
    // folder/Q7.q7wel.
    EXPECT_EQ(QFileInfo(field + QStringLiteral("/folder/Q7.q7wel")).size(), 68);
    // Conversion does not move the well into a folder named after the number Скв-1 found inside
    // the file.
    EXPECT_FALSE(QFileInfo::exists(field + QStringLiteral("/Скв-1")));
    SWellIdW again;
    // Reading the converted file again gives an equal identity, so conversion does not alter what
    // the first read returned.
    ASSERT_TRUE(readWellFile(field, QStringLiteral("folder"), false, &again));
    EXPECT_EQ(again, id);

    clearPendingError();
    // With true as the third argument a missing file only returns false and sets no pending error;
    // with false the same failure sets WellInfoNotAvailable.
    EXPECT_FALSE(readWellFile(field, QStringLiteral("none"), true, &id));
    EXPECT_FALSE(hasPendingError());
    EXPECT_FALSE(readWellFile(field, QStringLiteral("none"), false, &id));
    EXPECT_EQ(takePendingError(), msg(DbMsg::WellInfoNotAvailable));
}

TEST(DbLists, RunsRunRecordsCurvesAndDocuments)
{
    test::TestEnv env;
    const QString res = env.root() + QStringLiteral("/2009.03.17 10.05");
    RunData d;
    research::SInfoLog h;
    // 3723 seconds is 1 h 2 min 3 s, the offset that the run name 01.02.03 below stands for.
    h.setStartOffset(3723);
    d.info.setRunHeader(h);
    DbCurve c;
    c.desc.setName(QStringLiteral("GR"));
    c.desc.setStep(10);
    c.values = {1, 2};
    c.updateFromValues();
    d.curves.push_back(c);
    QDir().mkpath(res);
    CListLog runs;
    ASSERT_TRUE(runs.build(res));
    // Passing &runs lets createRun add the new run to the list built just before, so count is 1
    // without a rebuild.
    ASSERT_TRUE(createRun(res, QStringLiteral("01.02.03"), d, &runs));
    EXPECT_EQ(runs.count(), 1);
    // The display name drops the seconds; this header has no type or flags set and gets the E
    // suffix.
    EXPECT_EQ(runs.displayName(0), QStringLiteral("01.02E"));
    QDir().mkpath(res + QStringLiteral("/01.02.0"));     // 7 characters
    QDir().mkpath(res + QStringLiteral("/01.03.00"));    // no Run file
    ASSERT_TRUE(test::writeFileBytes(res + QStringLiteral("/01.04.00/Q7.q7log"), "broken"));
    ASSERT_TRUE(runs.build(res));
    // The rebuild keeps only the real run: the seven-character name, the folder without a Run file
    // and the folder whose Run file holds the word broken are each dropped without failing the
    // build.
    EXPECT_EQ(runs.names(), QStringList{QStringLiteral("01.02.03")});

    // Run record files are listed when their structure reads and their
    // start offset gives their name (the extension in any case).
    ASSERT_TRUE(test::writeFileBytes(res + QStringLiteral("/01.02.03.q7prl"), research::runRecordBytes(test::sampleHead(0, 3723), {})));
    // Offset 7200 is exactly 2 h, matching 02.00.00, and the upper-case extension is still
    // accepted.
    ASSERT_TRUE(test::writeFileBytes(res + QStringLiteral("/02.00.00.Q7PRL"), research::runRecordBytes(test::sampleHead(1, 7200), {})));
    // The structure reads and offset 3723 gives 01.02.03, but the file name 1.02.03 does not spell
    // that out, so it is not listed.
    ASSERT_TRUE(test::writeFileBytes(res + QStringLiteral("/1.02.03.q7prl"), research::runRecordBytes(test::sampleHead(0, 3723), {})));
    // An empty file has no structure to read and is left out.
    ASSERT_TRUE(test::touch(res + QStringLiteral("/03.00.00.q7prl")));
    CListPrl records;
    ASSERT_TRUE(records.build(res));
    EXPECT_EQ(sorted(records.names()), (QStringList{QStringLiteral("01.02.03"), QStringLiteral("02.00.00")}));

    CListCrv curves;
    // The curve names come from the run's Run file, here only the GR curve written by createRun.
    ASSERT_TRUE(curves.build(res + QStringLiteral("/01.02.03")));
    EXPECT_EQ(curves.names(), QStringList{QStringLiteral("GR")});

    const QString run = res + QStringLiteral("/01.02.03");
    // Names starting with ~$ are expected to be left out whatever their extension.
    ASSERT_TRUE(test::touch(run + QStringLiteral("/~$Report.doc")));
    ASSERT_TRUE(test::touch(run + QStringLiteral("/~$Book.xls")));
    ASSERT_TRUE(test::touch(run + QStringLiteral("/~$Sheet.xlsx")));
    ASSERT_TRUE(test::touch(run + QStringLiteral("/Report.DOC")));
    ASSERT_TRUE(test::touch(run + QStringLiteral("/Log.xlsx")));
    ASSERT_TRUE(test::touch(run + QStringLiteral("/Титульный лист.docx")));
    // The program's Plotting check is installed (by the test main, as at
    // start): a damaged Plotting is not listed.
    ASSERT_TRUE(test::writeFileBytes(run + QStringLiteral("/Plot one.q7pln"), plotting::plottingBytes(plotting::PlnFileData{})));
    ASSERT_TRUE(test::touch(run + QStringLiteral("/Damaged.q7pln")));
    // A 64-character base name with a valid .xls extension is also expected to be left out.
    ASSERT_TRUE(test::touch(run + QStringLiteral("/") + QString(64, u'a') + QStringLiteral(".xls")));
    CListOD office;
    ASSERT_TRUE(office.build(run));
    // Exactly three office documents remain; the extension match ignores case, as Report.DOC
    // shows.
    EXPECT_EQ(sorted(office.names()), (QStringList{QStringLiteral("Log.xlsx"), QStringLiteral("Report.DOC"), QStringLiteral("Титульный лист.docx")}));
    // Word documents come before spreadsheets, so the only spreadsheet, Log.xlsx, is last.
    EXPECT_EQ(office.names().last(), QStringLiteral("Log.xlsx")); // Word documents first
    CListShp banner;
    ASSERT_TRUE(banner.build(run));
    // Of the three listed office documents only Титульный лист.docx appears in this list.
    EXPECT_EQ(banner.names(), QStringList{QStringLiteral("Титульный лист.docx")});
    CListPln plottings;
    ASSERT_TRUE(plottings.build(run));
    // The listed name drops the .q7pln extension; the empty Damaged.q7pln fails the installed
    // check.
    EXPECT_EQ(plottings.names(), QStringList{QStringLiteral("Plot one")});
    EXPECT_FALSE(plottings.build(run + QStringLiteral("/missing")));
    EXPECT_EQ(takePendingError(), msg(DbMsg::PlaceNotAccessible));
}

TEST(DbOps, CreateRenameAndRemoveWells)
{
    test::TestEnv env;
    const QString field = env.root() + QStringLiteral("/North");
    QDir().mkpath(field);
    // A well is made from its identity; the folder takes the number, 12 here, and the pad 3 goes
    // into the well file.
    ASSERT_TRUE(createWell(field, SWellIdW::make(QStringLiteral("12"), QStringLiteral("3"))));
    ASSERT_TRUE(createWell(field, SWellIdW::make(QStringLiteral("14"), {})));
    // A second well with number 12 fails even with a different pad, and the message names the
    // number.
    EXPECT_FALSE(createWell(field, SWellIdW::make(QStringLiteral("12"), {})));
    EXPECT_EQ(takePendingError(), msgf(DbMsg::WellNotCreated, {QStringLiteral("12")}));
    // The number ".." is refused too; only the failure is checked, so its pending error is cleared
    // without reading it.
    EXPECT_FALSE(createWell(field, SWellIdW::make(QStringLiteral(".."), {})));
    clearPendingError();

    // Renaming onto an existing well fails and leaves both untouched.
    ASSERT_TRUE(test::touch(field + QStringLiteral("/12/doc.doc")));
    // Number 14 is already taken, so the rename fails with WellNotRenamed and nothing moves.
    EXPECT_FALSE(renameWell(field, QStringLiteral("12"), SWellIdW::make(QStringLiteral("14"), {})));
    EXPECT_EQ(takePendingError(), msg(DbMsg::WellNotRenamed));
    EXPECT_TRUE(QFileInfo::exists(field + QStringLiteral("/12/doc.doc")));
    // checkWellFolder confirms folder 12 still holds a matching well file after the failed rename.
    EXPECT_TRUE(checkWellFolder(field, QStringLiteral("12")));

    // A rename may change number and pad together; the folder moves with everything in it, as
    // doc.doc shows.
    ASSERT_TRUE(renameWell(field, QStringLiteral("12"), SWellIdW::make(QStringLiteral("12a"), QStringLiteral("5"))));
    EXPECT_TRUE(checkWellFolder(field, QStringLiteral("12a")));
    EXPECT_TRUE(QFileInfo::exists(field + QStringLiteral("/12a/doc.doc")));

    // The well file cannot be rewritten: the folder move is rolled back.
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(field + QStringLiteral("/12a")).constData(), 0555);
        // Mode 0555 keeps the folder renamable inside the writable field but lets nothing be
        // created in it; the block runs only for a non-root user, since root ignores the mode.
        EXPECT_FALSE(renameWell(field, QStringLiteral("12a"), SWellIdW::make(QStringLiteral("13"), {})));
        EXPECT_EQ(takePendingError(), msg(DbMsg::WellNotRenamed));
        ::chmod(QFile::encodeName(field + QStringLiteral("/12a")).constData(), 0755);
        // With the mode restored, 12a is again a valid well and no folder 13 is left.
        EXPECT_TRUE(checkWellFolder(field, QStringLiteral("12a")));
        EXPECT_FALSE(QFileInfo::exists(field + QStringLiteral("/13")));
    }

    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    // Answers are used in order, one per question: the first No cancels, the later Yes confirms.
    ui.answers = {Answer::No, Answer::Yes};
    // A refused confirmation gives Cancelled, not a failure, and folder 14 stays.
    EXPECT_EQ(removeWell(field, QStringLiteral("14")), OpResult::Cancelled);
    // The question shown is the RemoveWellQuestion text for 14 passed through confirmationText.
    EXPECT_EQ(ui.events[0].text, confirmationText(msgf(DbMsg::RemoveWellQuestion, {QStringLiteral("14")})));
    EXPECT_TRUE(QFileInfo::exists(field + QStringLiteral("/14")));
    EXPECT_EQ(removeWell(field, QStringLiteral("14")), OpResult::Done);
    EXPECT_FALSE(QFileInfo::exists(field + QStringLiteral("/14")));
}

TEST(DbOps, RemovalNeverFollowsLinksAndClearsReadOnly)
{
    test::TestEnv env;
    const QString outside = env.root() + QStringLiteral("/outside");
    ASSERT_TRUE(test::touch(outside + QStringLiteral("/keep.txt")));
    const QString run = env.root() + QStringLiteral("/res/00.01.00");
    ASSERT_TRUE(test::touch(run + QStringLiteral("/Q7.q7log")));
    ASSERT_TRUE(test::touch(run + QStringLiteral("/sub/ro.txt")));
    ::chmod(QFile::encodeName(run + QStringLiteral("/sub/ro.txt")).constData(), 0444);
    ::chmod(QFile::encodeName(run + QStringLiteral("/sub")).constData(), 0555);
    // A directory link inside the run points at outside, whose keep.txt must survive the removal.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(run + QStringLiteral("/link")).constData()), 0);
    // A second link points straight at the outside file.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("/keep.txt")).constData(),
                        QFile::encodeName(run + QStringLiteral("/filelink")).constData()), 0);
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    ui.answers = {Answer::Yes};
    // One Yes confirms; the run goes even though sub and ro.txt are read-only.
    EXPECT_EQ(removeRun(env.root() + QStringLiteral("/res"), QStringLiteral("00.01.00"), QStringLiteral("00.01")), OpResult::Done);
    EXPECT_FALSE(QFileInfo::exists(run));
    // Neither link was followed: the file they point at is still there.
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));

    // A link given as the object itself is removed, not its target.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(env.root() + QStringLiteral("/res/00.02.00")).constData()), 0);
    // removeTree given the link itself deletes the link and not the folder it names.
    EXPECT_TRUE(removeTree(env.root() + QStringLiteral("/res/00.02.00")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
}

TEST(DbLists, ResearchListNeedsTheExactTimeNameAndAReadableRecord)
{
    test::TestEnv env;
    const QString well = env.root() + QStringLiteral("/North/101");
    QDir().mkpath(well);
    // A failed ASSERT inside the lambda returns from the lambda only, not from the test.
    auto put = [&](const QString &folder, const QDateTime &start) {
        QDir().mkpath(well + QLatin1Char('/') + folder);
        research::ResearchInfo r;
        r.setStartTime(research::SystemTime::fromDateTime(start));
        ASSERT_TRUE(research::writeResearchInfo(well, folder, r));
    };
    // The seconds are 59, but the research name keeps only hours and minutes, 10.05.
    const QDateTime t(QDate(2009, 3, 17), QTime(10, 5, 59));
    put(QStringLiteral("2009.03.17 10.05"), t);
    put(QStringLiteral("2009.3.17 10.05"), t);          // 15 characters
    put(QStringLiteral("2009.03.17 10.06"), t);         // renamed by hand
    QDir().mkpath(well + QStringLiteral("/2010.01.01 00.00")); // no record
    // A record of 100 bytes of 'x' does not read and its folder is left out.
    ASSERT_TRUE(test::writeFileBytes(well + QStringLiteral("/2010.01.02 00.00/Q7.q7res"), QByteArray(100, 'x')));
    CListRes list;
    clearPendingError();
    // Skipped folders are not errors: the build succeeds and sets no pending error.
    ASSERT_TRUE(list.build(well));
    EXPECT_FALSE(hasPendingError());
    EXPECT_EQ(list.names(), QStringList{QStringLiteral("2009.03.17 10.05")});
    // The start time comes from the record: 10:05:59 gives minute 5.
    EXPECT_EQ(list.start(0).time().minute(), 5);
    EXPECT_FALSE(list.build(well + QStringLiteral("/x")));
    // The error names the well path that could not be read.
    EXPECT_EQ(takePendingError(), msgf(DbMsg::WellNotAccessible, {well + QStringLiteral("/x")}));
}

TEST(DbOps, StartTimeConversionRenamesTheResearchAndSkipsATakenName)
{
    test::TestEnv env;
    const QString root = env.root() + QStringLiteral("/db");
    const QString field = root + QStringLiteral("/North");
    QDir().mkpath(field);
    ASSERT_TRUE(createWell(field, SWellIdW::make(QStringLiteral("7"), {})));
    const QString well = field + QStringLiteral("/7");
    TimeZoneBlock zone;
    zone.setBias(-180); // UTC+3, no daylight dates
    zone.setDaylightBias(-60);
    // Writes a research folder named from the UTC start by researchName, with the given zone block
    // in its record.
    auto put = [&](const QDateTime &utc, const TimeZoneBlock &z) {
        research::ResearchInfo r;
        r.setStartTime(research::SystemTime::fromDateTime(utc));
        r.setTimeZoneBlock(z.raw());
        const QString name = researchName(utc);
        QDir().mkpath(well + QLatin1Char('/') + name);
        ASSERT_TRUE(research::writeResearchInfo(well, name, r));
    };
    put(QDateTime(QDate(2020, 1, 5), QTime(7, 30)), zone);      // becomes 10.30
    put(QDateTime(QDate(2020, 1, 6), QTime(7, 30)), zone);      // 10.30 exists already
    // This research already holds 2020.01.06 10.30, the name the 01.06 07.30 one would take after
    // the three-hour shift.
    put(QDateTime(QDate(2020, 1, 6), QTime(10, 30)), TimeZoneBlock());
    put(QDateTime(QDate(2020, 1, 7), QTime(1, 0)), TimeZoneBlock()); // no zone: unchanged

    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    ui.answers = {Answer::Yes};
    StartTimeConversion result;
    ASSERT_TRUE(convertResearchStartTimes(root, {QStringLiteral("North")}, &result));
    EXPECT_EQ(ui.events[0].text, msg(DbMsg::ToDoQuestion));
    // One research is renamed (01.05 07.30 to 10.30) and one skipped for the taken name; the two
    // without a zone block count in neither.
    EXPECT_EQ(result.converted, 1);
    EXPECT_EQ(result.skipped, 1);
    CListRes list;
    ASSERT_TRUE(list.build(well));
    // 2020.01.06 07.30 stays under its UTC name because its target name was taken.
    EXPECT_EQ(sorted(list.names()), (QStringList{QStringLiteral("2020.01.05 10.30"), QStringLiteral("2020.01.06 07.30"),
                                                 QStringLiteral("2020.01.06 10.30"), QStringLiteral("2020.01.07 01.00")}));
    research::ResearchInfo rec;
    ASSERT_TRUE(readResearchRecord(well, QStringLiteral("2020.01.05 10.30"), false, &rec));
    // After conversion the record holds the default zone block, the same as the researches counted
    // in neither total.
    EXPECT_EQ(rec.timeZoneBlock(), TimeZoneBlock().raw());

    // Daylight saving: last Sunday of March 02:00 to last Sunday of October 03:00.
    TimeZoneBlock dst;
    // Bias -60 puts standard time one hour ahead of UTC; the daylight bias adds one more hour in
    // summer.
    dst.setBias(-60);
    dst.setDaylightBias(-60);
    SystemTime ends, begins; // month, day of week, week (5: the last), hour
    ends.month = 10, ends.dayOfWeek = 0, ends.day = 5, ends.hour = 3;
    begins.month = 3, begins.dayOfWeek = 0, begins.day = 5, begins.hour = 2;
    dst.setStandardDate(ends);
    dst.setDaylightDate(begins);
    QDateTime local;
    ASSERT_TRUE(utcToZoneLocal(dst.raw(), QDateTime(QDate(2021, 7, 1), QTime(12, 0)), &local));
    // 1 July lies between the last Sunday of March and the last Sunday of October, so 12:00 UTC
    // becomes 12 + 1 + 1 = 14.
    EXPECT_EQ(local.time().hour(), 14);
    ASSERT_TRUE(utcToZoneLocal(dst.raw(), QDateTime(QDate(2021, 1, 1), QTime(12, 0)), &local));
    // 1 January is outside daylight time, so 12:00 UTC becomes 12 + 1 = 13.
    EXPECT_EQ(local.time().hour(), 13);
    // A default zone block gives no conversion and the call returns false.
    EXPECT_FALSE(utcToZoneLocal(TimeZoneBlock().raw(), QDateTime(QDate(2021, 1, 1), QTime(12, 0)), &local));
}

TEST(WellFile, ANumberThatIsNotANameIsNeverWrittenAsAPath)
{
    test::TestEnv env;
    const QString field = env.root() + QStringLiteral("/F");
    QDir().mkpath(field + QStringLiteral("/x"));
    // Each number either climbs out of the field with .. or holds a slash, and each write fails
    // with WellInfoNotWritten.
    for (const QString &bad : {QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral("a/b")}) {
        EXPECT_FALSE(writeWellFile(field, SWellIdW::make(bad, {})));
        EXPECT_EQ(takePendingError(), msg(DbMsg::WellInfoNotWritten));
    }
    // ../x from the field would reach env.root()/x; no well file appears there.
    EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/x/Q7.q7wel")));
}
