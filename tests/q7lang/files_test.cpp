// Buffers, Run information and text files, on a private program folder and
// working well.
#include "Q7Fixture.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "db/DbLists.h"
#include "db/demo/DemoDatabase.h"
#include "q7lang/FileStatements.h"
#include "q7lang/Q7Texts.h"

#include <QDirIterator>
#include <QFile>

using namespace kvelt;
using namespace kvelt::q7test;
namespace Msg = kvelt::q7lang::Q7Msg;

namespace {

// Each test gets its own root with a program folder (holding dict and TEMP subfolders) and a
// separate well folder. Runs see these folders through environment().
class Q7Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = env.root() + QStringLiteral("/program");
        well = env.root() + QStringLiteral("/well");
        QDir().mkpath(program + QStringLiteral("/dict"));
        QDir().mkpath(well);
        QDir().mkpath(program + QStringLiteral("/TEMP"));
        // The buffer is loaded before any run. It is passed to runs by pointer, so after a run the
        // test reads the run's writes directly through buffer.value().
        buffer.load(program + QStringLiteral("/Q7.buf"));
    }
    // Tests that need a different well or presets take a copy of this environment and change the
    // copy.
    RunEnvironment environment()
    {
        RunEnvironment e;
        e.programFolder = program;
        e.tempFolder = program + QStringLiteral("/TEMP");
        e.wellDir = well;
        e.programBuffer = &buffer;
        return e;
    }
    // ASSERT_TRUE inside a void helper returns only from the helper. The test itself goes on.
    void write(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(writeFileAtomic(path, bytes)); }
    RunResult run(const QString &text) { return runProgram(text, environment()); }

    test::TestEnv env;
    QString program, well;
    CQ7PrgBuf buffer;
};

TEST_F(Q7Files, Buffers)
{
    // PUT_BUF cells 999 and 0 are the two ends of the 1000 program cells. PUT_BUFW cell 499 is the
    // last of the 500 well cells. X is 1.5 + 2 - 7 = -3.5.
    RunResult r = run(QStringLiteral("PUT_BUF 999,1.5\nPUT_BUF 0, 2\nPUT_BUFW 499, -7\nFLOAT X\nX = #getbuf[999] + #getbuf[0] + #getbfw[499]\nTRACE %X%"));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    EXPECT_EQ(r.trace, QStringList({"-3.5"}));
    EXPECT_EQ(buffer.value(999), 1.5f);
    // The well buffer is written back when the run ends: 500 cells.
    QByteArray wellBuf;
    ASSERT_TRUE(readWholeFile(well + QStringLiteral("/Q7.buf"), &wellBuf));
    // 500 cells of four bytes make 2000 bytes. Cell 499 starts at byte 1996.
    ASSERT_EQ(wellBuf.size(), 2000);
    EXPECT_EQ(getF32(wellBuf, 499 * 4), -7.0f);

    // Refusals: 1000 and -1 fall outside 0..999, and 500 falls outside 0..499 for the well buffer.
    // A missing value, an extra empty field and an undeclared name each stop the statement.
    struct {
        const char *program;
        int error;
    } const errors[] = {
        {"PUT_BUF 1000,1.5", Msg::BadBufferCell},
        {"PUT_BUF -1,1.5", Msg::BadBufferCell},
        {"PUT_BUFW 500,1", Msg::BadBufferCell},
        {"PUT_BUF 5", Msg::MissingChar},
        {"PUT_BUF 5,,", Msg::MissingChar},
        {"PUT_BUF 5, Q", Msg::UnknownName},
    };
    for (const auto &e : errors)
        EXPECT_EQ(run(QString::fromLatin1(e.program)).error(), e.error) << e.program;

    // Without a working well the user is asked; cancelled, it is 56370.
    RunEnvironment noWell = environment();
    // Clearing wellDir makes the run ask the host for a well. A TestHost without wellOnRequest
    // answers with none.
    noWell.wellDir.clear();
    TestHost host;
    r = runProgram(QStringLiteral("PUT_BUFW 1,1"), noWell, host);
    EXPECT_EQ(r.error(), Msg::NoWorkingWell);
    EXPECT_EQ(host.wellRequests, 1);
    // #getbfw reads 0 then; a well chosen when asked serves the whole run.
    TestHost reader;
    // A fresh host that offers no well. Without a well, #getbfw still yields 0 rather than an
    // error, so X is 0 + 1.
    r = runProgram(QStringLiteral("FLOAT X\nX = #getbfw[499] + 1\nTRACE %X%"), noWell, reader);
    EXPECT_EQ(r.trace, QStringList({"1"}));
    TestHost chooser;
    chooser.wellOnRequest = well;
    // The chosen well holds the Q7.buf written earlier in this test, so cell 499 reads -7. Both
    // #getbfw and PUT_BUFW need the well, yet the host is asked only once.
    r = runProgram(QStringLiteral("FLOAT X\nX = #getbfw[499]\nPUT_BUFW 1, X\nTRACE %X%"), noWell, chooser);
    EXPECT_EQ(r.trace, QStringList({"-7"}));
    EXPECT_EQ(chooser.wellRequests, 1);
}

TEST_F(Q7Files, TextFilesInBothEncodings)
{
    // A trailing CRLF and a file without one both count three lines, and the empty file counts
    // zero.
    write(well + QStringLiteral("/crlf.txt"), "one\r\ntwo\r\nthree\r\n");
    write(well + QStringLiteral("/open.txt"), "one\r\ntwo\r\nthree");
    write(well + QStringLiteral("/empty.txt"), "");
    write(well + QStringLiteral("/unicode.txt"), test::utf16File(QStringLiteral("Глубина\r\nПласт ABC 2\r\nABC3")));
    // Bytes after a NUL are appended to the CP1251 file. The first line still reads as "Скважина".
    write(well + QStringLiteral("/ansi.txt"), encodeCp1251(QStringLiteral("Скважина\r\nКуст")) + QByteArray("\0ignored", 8));
    write(program + QStringLiteral("/dict/const.dic"), "k=1\r\n");
    write(program + QStringLiteral("/outside.txt"), "x\r\n");
    const RunResult r = run(QStringLiteral(
        "FLOAT N, M, K, X\n"
        "STRING S, T, L[2]\n"
        "GET_SIZE N, crlf.txt\n"
        "GET_SIZE M, open.txt\n"
        "GET_SIZE K, empty.txt\n"
        "TRACE %N% %M% %K%\n"
        "GET_SIZE N, dict\\const.dic\n"
        "GET_SIZE M, const.dic\n"
        "GET_SIZE K, dict\\..\\..\\outside.txt\n"
        "TRACE %N% %M% %K%\n"
        "READ_STR S, 2,, unicode.txt\n"
        "READ_STR T, 1,, ansi.txt\n"
        "TRACE $S$|$T$\n"
        "X = 0\n"
        "READ_STR S, X,, unicode.txt,ABC\n"
        "TRACE %X% $S$\n"
        "READ_STR S, X,, unicode.txt,ABC\n"
        "TRACE %X% $S$\n"
        "READ_STR S, X,, unicode.txt,ABC\n"
        "TRACE %X% [$S$]\n"
        "READ_TEXT L, N, 1, 0, open.txt\n"
        "TRACE %N% $L[3]$\n"
        "READ_TEXT L, N, 2, 3, unicode.txt\n"
        "TRACE %N% $L[1]$ $L[2]$ $L[3]$\n"
        "READ_STR S, 7,, open.txt\n"
        "TRACE [$S$]"));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    const QStringList want = {"3         3         0",
                              "1         0         0",
                              "Пласт ABC 2|Скважина",
                              "2 Пласт ABC 2",
                              "3 ABC3",
                              "0 []",
                              "3 three",
                              "3 лу ла BC",
                              "[]"};
    ASSERT_EQ(r.trace.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(r.trace[i].simplified(), want[i].simplified()) << i;
}

TEST_F(Q7Files, ReadStrExpressionsAndErrors)
{
    write(well + QStringLiteral("/f.txt"), "Name $S$\r\n%X%\r\n");
    // With "$" in the third field, the line read is expanded as a string expression using current
    // variables. "Name $S$" becomes "Name well", and "%X%" becomes "2".
    RunResult r = run(QStringLiteral("FLOAT X\nSTRING S, T\nS = !well\nX = 2\nREAD_STR T, 1, $, f.txt\nTRACE $T$\nREAD_STR T, X, $, f.txt\nTRACE $T$"));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    EXPECT_EQ(r.trace, QStringList({"Name well", "2"}));
    // Refusals: line number 0, a missing empty field, a numeric target, a non-array READ_TEXT
    // target and a missing file name. The file name is itself expanded, so $Q$ there is an unknown
    // name.
    struct {
        const char *program;
        int error;
    } const errors[] = {
        {"STRING S\nREAD_STR S,0,,f.txt", Msg::BadLineNumber},
        {"STRING S\nREAD_STR S,1,f.txt", Msg::MissingChar},
        {"FLOAT S\nREAD_STR S,1,,f.txt", Msg::TypeMismatch},
        {"STRING S\nREAD_TEXT S,N,1,0,f.txt", Msg::NotStringArray},
        {"STRING S[2]\nFLOAT N\nREAD_TEXT S,N,1,0", Msg::MissingChar},
        {"STRING S\nREAD_STR S,1,,$Q$", Msg::UnknownName},
    };
    for (const auto &e : errors)
        EXPECT_EQ(run(QString::fromLatin1(e.program)).error(), e.error) << e.program;
}

TEST_F(Q7Files, WriteStrAndWriteText)
{
    // WRITE_STR first, last, text collects lines, with last 0 meaning "to the end". So 3,5 gives
    // "cde" and 3,0 gives "cdefg". The text after the second comma is kept with its leading space.
    // N is unset, so "\4.1" shows " 0.0". The second WRITE_TEXT finds no collected lines and
    // writes no file. A folder in the name places the file under the program folder.
    const RunResult r = run(QStringLiteral(
        "FLOAT N\n"
        "WRITE_STR 3,5,abcdefg\n"
        "WRITE_STR 3,0,abcdefg\n"
        "WRITE_STR 1,0,\n"
        "WRITE_STR 1, 0, Значение %N\\4.1%\n"
        "WRITE_TEXT out.txt\n"
        "WRITE_TEXT again.txt\n"
        "WRITE_STR 1,0,second\n"
        "WRITE_TEXT dict\\second.txt\n"
        "GET_SIZE N, out.txt\n"
        "TRACE %N%"));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    // out.txt holds the four collected lines.
    EXPECT_EQ(r.trace, QStringList({"4"}));
    QByteArray out;
    ASSERT_TRUE(readWholeFile(well + QStringLiteral("/out.txt"), &out));
    // The file is written as UTF-16 with CRLF after every line, including the last.
    EXPECT_EQ(out, test::utf16File(QStringLiteral("cde\r\ncdefg\r\n\r\n Значение  0.0\r\n")));
    EXPECT_FALSE(QFileInfo::exists(well + QStringLiteral("/again.txt")));
    EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("/dict/second.txt")));
    // The output text of the run is gone with the run.
    EXPECT_TRUE(filesBelow(program + QStringLiteral("/TEMP")).isEmpty());
}

TEST_F(Q7Files, RunInformationOfADemoRun)
{
    const QString db = env.root() + QStringLiteral("/db");
    // Builds the demo database, then takes the Run folder of the first Q7.q7log found, and the
    // first curve of that Run as input 1.
    db::DemoSummary summary;
    QString error;
    ASSERT_TRUE(db::buildDemoDatabase(db, &summary, &error)) << error.toStdString();
    // The first Run of the demo database and its first curve.
    QString runDir;
    QDirIterator it(db, {QStringLiteral("Q7.q7log")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    runDir = QFileInfo(it.next()).absolutePath();
    db::SRunInfoW info;
    std::vector<QByteArray> modules;
    std::vector<db::SCrvW> curves;
    ASSERT_TRUE(db::readRunInfo(runDir, true, &info, &modules));
    ASSERT_TRUE(db::readCurveList(runDir, &curves));
    ASSERT_FALSE(curves.empty());
    InputCurveChoice input;
    input.record.setHead(curves[0].head(), false);
    // The research and run names come from the folder names: the parent of the Run folder, and the
    // Run folder itself.
    input.record.setResearchName(QFileInfo(QFileInfo(runDir).absolutePath()).fileName());
    input.record.setRunName(QFileInfo(runDir).fileName());
    input.record.setRunLabel(db::runDisplayNameOfHeader(info.header()));
    input.runDir = runDir;

    RunEnvironment e = environment();
    // The well is two levels above the Run folder.
    e.wellDir = QFileInfo(QFileInfo(runDir).absolutePath()).absolutePath();
    e.presetInputs = {input};
    // The first GET_INFO_LOG leaves its empty V field alone, so V stays -1. B is not assigned and
    // stays empty. The second call fills V with the velocity and B with the run label.
    const RunResult r = runProgram(QStringLiteral("BEGIN_PROGRAM 2\n"
                                                  "FLOAT V, M\n"
                                                  "STRING R, L, B, T, F, N\n"
                                                  "V = -1\n"
                                                  "GET_INFO_LOG 1,, R, L,\n"
                                                  "TRACE %V%|$R$|$L$|$B$\n"
                                                  "GET_INFO_LOG 1, V,,, B\n"
                                                  "TRACE %V%|$B$\n"
                                                  "GET_TOOL 1, T, M\n"
                                                  "TRACE $T$|%M%\n"
                                                  "GET_MODULE 1, 1, F, N\n"
                                                  "TRACE $F$|$N$"),
                                   e);
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    ASSERT_EQ(r.trace.size(), 4);
    EXPECT_EQ(r.trace[0].simplified(), QStringLiteral("-1|%1|%2|").arg(input.record.researchName(), input.record.runName()));
    EXPECT_EQ(r.trace[1].simplified(), QStringLiteral("%1|%2").arg(info.velocity()).arg(input.record.runLabel()));
    // The module count is formatted in width 9 and then simplified, to match how TRACE pads
    // numbers.
    EXPECT_EQ(r.trace[2].simplified(), QStringLiteral("%1|%2").arg(info.toolName()).arg(info.moduleCount(), 9).simplified());
    ASSERT_GE(modules.size(), 1u);
    const research::SDesModSW m(modules[0]);
    // This row is compared trimmed rather than simplified, because the module name may contain
    // runs of blanks.
    EXPECT_EQ(r.trace[3], (m.factoryNumber() + QStringLiteral("|") + m.module().name()).trimmed());

    // Conditions of the Run: the pair of entries of the Conditions list and
    // the start relative to the Research ("h.mm ").
    const research::SInfoLog header(info.header());
    const int c = header.conditions();
    // The list gets 2c + 2 entries. GET_REGIME picks the pair at indices 2c and 2c + 1 for the
    // Run's condition number c; for c = 1 that is entries 2 and 3.
    for (int k = 0; k < 2 * c + 2; ++k)
        e.conditions.append(QStringLiteral("entry %1").arg(k));
    db::CListRes researches;
    ASSERT_TRUE(researches.build(e.wellDir));
    const qint64 d = researches.start(researches.indexOf(input.record.researchName())).secsTo(header.startTime().toDateTime());
    ASSERT_GE(d, 0);
    // The start is shown as hours.minutes after the Research start, with the minutes padded to two
    // digits. For example, d = 3900 seconds gives "1.05".
    const QString start = QStringLiteral("%1.%2").arg(d / 3600).arg((d % 3600) / 60, 2, 10, QLatin1Char('0'));
    const RunResult regime = runProgram(QStringLiteral("BEGIN_PROGRAM 1\nFLOAT C, N\nSTRING R, D, S\n"
                                                       "GET_REGIME 1, C, N, R, D, S\nTRACE %C\\1.0%|%N\\1.0%|$R$|$D$|$S$|"),
                                        e);
    ASSERT_TRUE(regime.ok()) << regime.outcome.message.toStdString();
    EXPECT_EQ(regime.trace.value(0), QStringLiteral("%1|%2|entry %3|entry %4|%5 |")
                                         .arg(c)
                                         .arg(header.runNumber())
                                         .arg(2 * c)
                                         .arg(2 * c + 1)
                                         .arg(start));

    // BEGIN_PROGRAM 2 declares two inputs but only one is preset. Input 2 is therefore
    // uninitialized and input 3 is out of bounds. Module 99 does not exist.
    struct {
        const char *line;
        int error;
    } const errors[] = {
        {"GET_INFO_LOG 1, V, R, L", Msg::MissingChar},
        {"GET_INFO_LOG 3,,,,", Msg::IndexOutOfBounds},
        {"GET_INFO_LOG 2,,,,", Msg::InputUninitialized},
        {"GET_REGIME 1,V,M,R,L", Msg::MissingChar},
        {"GET_MODULE 1, 99, F, N", Msg::BadModuleNumber},
    };
    for (const auto &er : errors) {
        const RunResult x = runProgram(QStringLiteral("BEGIN_PROGRAM 2\nFLOAT V, M\nSTRING R, L, F, N\n") + QString::fromLatin1(er.line), e);
        EXPECT_EQ(x.error(), er.error) << er.line;
    }
    // A Run whose information cannot be read.
    QFile::remove(runDir + QStringLiteral("/Q7.q7log"));
    // GET_TOOL runs before T and M are declared, yet the expected error is that the Run
    // information cannot be read. That read failure is reported first.
    EXPECT_EQ(runProgram(QStringLiteral("BEGIN_PROGRAM 1\nGET_TOOL 1, T, M\nSTRING T\nFLOAT M"), e).error(), Msg::RunInfoNotRead);
}

TEST(Q7TextFiles, DamagedAndOddFilesReadSafely)
{
    test::TestEnv env;
    QStringList lines;
    // A missing file returns false and leaves the list empty.
    EXPECT_FALSE(readTextFileLines(env.root() + QStringLiteral("/none.txt"), &lines));
    EXPECT_TRUE(lines.isEmpty());
    // An odd-sized file with the Unicode mark is single-byte text.
    const QString odd = env.writeFile(QStringLiteral("odd.txt"), QByteArray("\xFF\xFE" "a\r\nbc", 7));
    ASSERT_TRUE(readTextFileLines(odd, &lines));
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("bc"));
}

} // namespace
