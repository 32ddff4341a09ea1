// The text form and the check pass, flow control, the run on its worker
// thread and the curve variables' temporary files.
#include "Q7Fixture.h"

#include "base/Messages.h"
#include "base/PendingError.h"
#include "q7lang/FileStatements.h"
#include "q7lang/Interpreter.h"
#include "q7lang/ProgramRun.h"
#include "q7lang/Q7Texts.h"
#include "q7lang/Statements.h"

#include <QFile>
#include <thread>

using namespace kvelt;
using namespace kvelt::q7test;
namespace Msg = kvelt::q7lang::Q7Msg;

namespace {

// Every test of this executable reads the English texts and runs with the
// statement families installed.
class Q7TestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // gtest calls this once before the first test, so every expected message text built with
        // msg or msgf in this executable is the English one.
        setInterfaceLanguage(Language::English);
        }
};
// AddGlobalTestEnvironment takes ownership of the environment created with new, and the pointer is
// kept only so the registration runs during static initialisation.
const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new Q7TestEnvironment);

TEST(Q7Text, LinesAreReadAsTheLanguageReadsThem)
{
    // The leading blanks and tab are dropped and the text is cut at the first ';', but the blank
    // just before ';' is kept, giving "X = 5 ".
    EXPECT_EQ(statementText(u"   \tX = 5 ; set X"), QStringLiteral("X = 5 "));
    EXPECT_EQ(statementText(u"TRACE a;b\r"), QStringLiteral("TRACE a"));
    EXPECT_EQ(statementText(u"  X = 1\r"), QStringLiteral("X = 1"));
    // A line of 300 characters is cut to its first 255.
    EXPECT_EQ(statementText(QString(300, u'x')).size(), 255);
    // A line that is only a comment gives an empty text rather than the comment.
    EXPECT_EQ(statementText(u"  ; only a comment"), QString());

    // Each pair puts a longer keyword beside a shorter one that is its prefix, such as SHOW_CURVE
    // and SHOW, GET_NUMBER and GET_NUM, or PUT_BUFW and PUT_BUF. This shows that the longest
    // keyword wins, and that IF and CURVE need no blank before what follows them.
    struct {
        const char *text;
        Stmt stmt;
    } const prefixes[] = {{"SHOW_CURVE C1,1", Stmt::ShowCurve}, {"SHOW", Stmt::Show},          {"SHOW_INT", Stmt::ShowInt},
                          {"GET_NUMBER X", Stmt::GetNumber},     {"GET_NUM X", Stmt::GetNum},    {"PUT_BUFW 1,2", Stmt::PutBufw},
                          {"PUT_BUF 1,2", Stmt::PutBuf},         {"IFX = 1", Stmt::If},          {"CURVEX = A[1]", Stmt::Curve},
                          {"ENDIF", Stmt::Endif},                {"ENDFOR", Stmt::Endfor},       {"END_CHECK", Stmt::EndCheck}};
    for (const auto &p : prefixes) {
        const Dispatch d = dispatchOf(QString::fromLatin1(p.text));
        EXPECT_EQ(d.table, Dispatch::Table::Keyword) << p.text;
        EXPECT_EQ(d.index, int(p.stmt)) << p.text;
    }
    // THEN on its own opens no statement and belongs to no table.
    EXPECT_EQ(dispatchOf(u"THEN X").table, Dispatch::Table::None);
    // Words beginning WD_ and XD_ are sent to their own tables instead of the keyword table, even
    // when an '&' follows.
    EXPECT_EQ(dispatchOf(u"WD_SAVE_&_CLOSE x").table, Dispatch::Table::Word);
    EXPECT_EQ(dispatchOf(u"XD_CELL_OUT B2,1").table, Dispatch::Table::Excel);
    // The description tables are checked directly: GET_NUMBER takes five parameters, FLOAT is run
    // in the check pass, and IF is not.
    EXPECT_EQ(desc(Stmt::GetNumber).parameterCount(), 5);
    EXPECT_TRUE(desc(Stmt::Float).checkPass());
    EXPECT_FALSE(desc(Stmt::If).checkPass());
}

TEST(Q7Text, ProgramFilesInUnicodeAndAnsi)
{
    const QString text = QStringLiteral("BEGIN_PROGRAM\nTRACE Привет\n");
    const QByteArray bytes = encodeProgramFile(text);
    // A program is written as UTF-16 little-endian with the FF FE byte-order mark, and its line
    // ends are CR LF in 16-bit units.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_TRUE(bytes.contains(QByteArray("\r\0\n\0", 4)));
    bool ansi = true;
    // Splitting keeps the '\r' at each line end, which statementText removes later, and the
    // Unicode decode clears the ansi flag.
    EXPECT_EQ(splitProgramLines(decodeProgramFile(bytes, &ansi)), QStringList({QStringLiteral("BEGIN_PROGRAM\r"), QStringLiteral("TRACE Привет\r")}));
    EXPECT_FALSE(ansi);
    // An old program in Windows-1251, up to its first zero byte; an odd size
    // is never Unicode.
    EXPECT_EQ(decodeProgramFile(QByteArray("TRACE \xCF\xF0\xE8\0junk", 15), &ansi), QStringLiteral("TRACE При"));
    // The 15 bytes are the literal's 14 characters plus its closing zero, so the size is odd. The
    // text is therefore read as Windows-1251 and stops at the zero after the third Cyrillic byte.
    EXPECT_TRUE(ansi);
    // Three bytes with a byte-order mark are still an odd size, so they are decoded as ANSI and
    // the flag stays set.
    EXPECT_TRUE(decodeProgramFile(QByteArray("\xFF\xFE" "A", 3), &ansi).endsWith(u'A'));
    EXPECT_TRUE(ansi);

    test::TestEnv env;
    QString read;
    // A file that does not exist gives false, and the reason is left as a pending error naming the
    // full path, which the next line takes and compares.
    EXPECT_FALSE(readProgramFile(env.root() + QStringLiteral("/missing.q7prg"), false, &read));
    EXPECT_EQ(takePendingError(), msgf(MsgId::FileNotAvailable, {env.root() + QStringLiteral("/missing.q7prg")}));
}

// The check pass alone is run here, and RunOutcome::line counts from 0, hence the +1 when
// comparing with the 1-based numbers in the table.
TEST(Q7Check, ErrorsOfTheCheckPassNameTheirLine)
{
    struct {
        const char *program;
        int error;
        int line;
    } const cases[] = {
        {"X = 1\nFOO", Msg::UnknownOperator, 2},
        {"FLOAT X\nTHEN X = 1", Msg::UnknownOperator, 2},
        {":L1\nX = 1\n: L 1", Msg::DuplicateLabel, 3},
        {"BEGIN_PROGRAM\nBEGIN_PROGRAM 2", Msg::DuplicateEntry, 2},
        {"BEGIN_PROGRAM 0", Msg::BadInputCount, 1},
        {"BEGIN_PROGRAM 1001", Msg::BadInputCount, 1},
        {"BEGIN_PROGRAM x", Msg::BadInputCount, 1},
        {"STRING 1a", Msg::InvalidName, 1},
        {"FLOAT Ok, Ж", Msg::InvalidName, 1},
        {"CURVE Abcdefghij\nFLOAT Abcdefgh1", Msg::DuplicateName, 2},
        {"FLOAT X\nSTRING Y, X[2]", Msg::DuplicateName, 2},
        {"FLOAT X[0]", Msg::BadArraySize, 1},
        {"FLOAT X[1001]", Msg::BadArraySize, 1},
        {"FLOAT X[99999999999999999999999]", Msg::BadArraySize, 1},
        {"FLOAT X[-5]", Msg::BadArraySize, 1},
        {"STRING A", Msg::ReservedNameA, 1},
    };
    // Each program gets its own host and interpreter, so no declaration or label carries from one
    // case into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        TestHost host;
        Interpreter in(host);
        in.load(programLines(QString::fromUtf8(c.program)));
        const RunOutcome o = in.check();
        EXPECT_EQ(o.errorId, c.error);
        // The duplicate cases show the rules the check keeps. ": L 1" matches ":L1" because blanks
        // in labels are ignored. Abcdefghij and Abcdefgh1 clash because they share their first
        // eight characters. X[2] clashes with the scalar X. Array sizes must lie within 1..1000,
        // with an overflowing number also refused.
        EXPECT_EQ(o.line + 1, c.line);
    }
    // Accepted: the largest array, a statement's arguments (looked at when
    // run), and anything after END_CHECK.
    for (const char *ok : {"FLOAT X[1000]", "TRACE %Nobody%", "CURVE C1, CC[14]\nC1 = CC[1]", "END_CHECK\nFOO BAR", "X = Y = Z"}) {
        TestHost host;
        Interpreter in(host);
        in.load(programLines(QString::fromLatin1(ok)));
        // An errorId of 0 means accepted.
        EXPECT_EQ(in.check().errorId, 0) << ok;
    }
}

TEST(Q7Check, WhatFollowsEndCheckIsNeverDeclared)
{
    RunResult r = runProgram(QStringLiteral("END_CHECK\nGOTO L\n:L\nFLOAT X"));
    EXPECT_EQ(r.error(), Msg::LabelNotFound);
    EXPECT_EQ(r.line(), 2);
    r = runProgram(QStringLiteral("GOTO L\n:L\nEND_CHECK\nFLOAT X\nX = 1"));
    EXPECT_EQ(r.error(), Msg::UnknownName);
    EXPECT_EQ(r.line(), 5);
}

TEST(Q7Flow, StartLineAndEndProgram)
{
    // Without BEGIN_PROGRAM the first line runs; with it, the line after.
    EXPECT_EQ(runProgram(QStringLiteral("TRACE first\nTRACE second")).trace, QStringList({"first", "second"}));
    // TRACE before BEGIN_PROGRAM is skipped, and END_PROGRAM ends the run before the last line.
    EXPECT_EQ(runProgram(QStringLiteral("TRACE before\nBEGIN_PROGRAM\nTRACE after\nEND_PROGRAM\nTRACE never")).trace,
              QStringList({"after"}));
}

TEST(Q7Flow, IfForms)
{
    // With a=1, b=2, c=5 and d=3, "<<" acts as less-than: the first chained IF stops at 5<<3 and
    // the second traces both2. In the false outer block at "IF (x << 0)", the nested IF and ENDIF
    // are skipped as a pair, so the outer ELSE is still found.
    const RunResult r = runProgram(QStringLiteral(
        "FLOAT x, a, b, c, d\n"
        "x = 1\na = 1\nb = 2\nc = 5\nd = 3\n"
        "IF (a << b) IF (c << d) TRACE both\n"
        "IF (a << b) IF (d << c) TRACE both2\n"
        "IF (x == 1) FOO\n"
        "IF (x<<1==2) TRACE never\n"
        "IF (x >= 1) THEN ; a block\n"
        "  TRACE then\n"
        "  IF (x <> 1) THEN\n"
        "    TRACE inner\n"
        "  ELSE\n"
        "    TRACE inner-else\n"
        "  ENDIF\n"
        "ELSE\n"
        "  TRACE else\n"
        "ENDIF\n"
        "IF (x << 0) THEN\n"
        "  IF (x == 1) THEN\n"
        "    TRACE skipped\n"
        "  ENDIF\n"
        "  TRACE skipped too\n"
        "ELSE\n"
        "  TRACE outer-else\n"
        "ENDIF\n"
        "IF (x == 5) THEN\n"
        "  TRACE no\n"
        "ENDIF\n"
        "TRACE end"));
    // The run's message is printed only when the run fails, to explain the failure.
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    EXPECT_EQ(r.trace, QStringList({"both2", "then", "inner-else", "outer-else", "end"}));

    // A THEN block with neither ELSE nor ENDIF is reported on the IF line (2), while an ELSE with
    // no ENDIF is reported on the ELSE line (5). A[3] is past the two inputs that BEGIN_PROGRAM 2
    // declares.
    struct {
        const char *program;
        int error;
        int line;
    } const errors[] = {
        {"FLOAT x\nIF (x=>1) TRACE x", Msg::UnknownCondition, 2},
        {"FLOAT x\nIF () TRACE x", Msg::UnknownCondition, 2},
        {"FLOAT x\nIF x == 1 TRACE x", Msg::MissingChar, 2},
        {"FLOAT x\nIF (x == 1 TRACE x", Msg::MissingChar, 2},
        {"FLOAT x\nIF (x == 1) THEN\nTRACE x", Msg::ElseNotFound, 2},
        {"FLOAT x\nx = 1\nIF (x == 1) THEN\nTRACE x\nELSE\nTRACE y", Msg::EndifNotFound, 5},
        {"BEGIN_PROGRAM 2\nIF (A[3] == 0) TRACE x", Msg::IndexOutOfBounds, 2},
    };
    // runProgram reports lines counting from 1, unlike Interpreter::check above.
    for (const auto &e : errors) {
        const RunResult er = runProgram(QString::fromLatin1(e.program));
        EXPECT_EQ(er.error(), e.error) << e.program;
        EXPECT_EQ(er.line(), e.line) << e.program;
    }
    // An input curve not chosen compares as 0, a chosen one as -1.
    EXPECT_EQ(runProgram(QStringLiteral("BEGIN_PROGRAM 2\nIF (A[2] == 0) TRACE free")).trace, QStringList({"free"}));
}

TEST(Q7Flow, ForLoops)
{
    // The variable ends one step past the limit. The upward loop adds 1+2+3=6 and leaves i at 4,
    // and the downward loop builds 4321 and leaves i at 0. A loop whose start is already beyond
    // its end runs no time at all, so i stays 5, the inner loop never runs and n stays 0.
    const RunResult r = runProgram(QStringLiteral(
        "FLOAT i, j, n, Ar[3]\n"
        "FOR i, 1, 3, 1\n"
        "  n = n + i\n"
        "ENDFOR\n"
        "TRACE up %i% %n%\n"
        "n = 0\n"
        "FOR i, 4, 1, -1\n"
        "  n = n * 10 + i\n"
        "ENDFOR\n"
        "TRACE down %i% %n%\n"
        "n = 0\n"
        "FOR i, 5, 1, 1\n"
        "  FOR j, 1, 2, 1\n"
        "    n = n + 1\n"
        "  ENDFOR\n"
        "ENDFOR\n"
        "TRACE zero %i% %n%\n"
        "FOR Ar[2], 0.5, 1, 0.25\n"
        "  n = n + 1\n"
        "ENDFOR\n"
        "TRACE element %Ar[2]% %n%"));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    ASSERT_EQ(r.trace.size(), 4);
    // simplified() removes the blanks that number formatting may add around the traced values.
    EXPECT_EQ(r.trace[0].simplified(), QStringLiteral("up 4 6"));
    EXPECT_EQ(r.trace[1].simplified(), QStringLiteral("down 0 4321"));
    EXPECT_EQ(r.trace[2].simplified(), QStringLiteral("zero 5 0"));
    // An array element can drive the loop with a fractional step: 0.5, 0.75 and 1.0 give three
    // passes, n goes from 0 to 3, and Ar[2] ends at 1.25.
    EXPECT_EQ(r.trace[3].simplified(), QStringLiteral("element 1.25 3"));

    struct {
        const char *program;
        int error;
        int line;
    } const errors[] = {
        {"FLOAT i\nTRACE x\nFOR i, 1, 3, 1\nTRACE y", Msg::EndforNotFound, 3},
        {"FLOAT i\nFOR i, 1, 3\nENDFOR", Msg::MissingChar, 2},
        {"STRING s\nFOR s, 1, 3, 1\nENDFOR", Msg::TypeMismatch, 2},
        {"FLOAT i\nFOR i, 1, q, 1\nENDFOR", Msg::UnknownName, 2},
    };
    // A FOR without ENDFOR is reported on the FOR line (3), not at the end of the program.
    for (const auto &e : errors) {
        const RunResult er = runProgram(QString::fromLatin1(e.program));
        EXPECT_EQ(er.error(), e.error) << e.program;
        EXPECT_EQ(er.line(), e.line) << e.program;
    }
    // 21 nested loops.
    QString deep = QStringLiteral("FLOAT i\n");
    for (int k = 0; k < 21; ++k)
        deep += QStringLiteral("FOR i, 1, 1, 1\n");
    for (int k = 0; k < 21; ++k)
        deep += QStringLiteral("ENDFOR\n");
    const RunResult d = runProgram(deep);
    EXPECT_EQ(d.error(), Msg::LoopTooDeep);
    EXPECT_EQ(d.line(), 22);
}

TEST(Q7Flow, GotoGosubReturn)
{
    const RunResult r = runProgram(QStringLiteral(
        "FLOAT i\n"
        "i = 3\n"
        "GOSUB Sub_1\n"
        "GOTO Lab_%i\\1.0%\n"
        ":Lab_2\n"
        "TRACE wrong\n"
        ":Lab_3\n"
        "TRACE computed\n"
        "GOTO Very_long_label\n"
        "TRACE skipped\n"
        ":Very_long_label\n"
        "END_PROGRAM\n"
        ":Sub_1\n"
        "TRACE in sub\n"
        "RETURN"));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    EXPECT_EQ(r.trace, QStringList({"in sub", "computed"}));

    // A RETURN with no GOSUB pending is an error on its own line.
    const RunResult top = runProgram(QStringLiteral("TRACE x\nRETURN"));
    EXPECT_EQ(top.error(), Msg::ReturnWithoutGosub);
    EXPECT_EQ(top.line(), 2);
    const RunResult missing = runProgram(QStringLiteral("GOTO Nowhere"));
    EXPECT_EQ(missing.error(), Msg::LabelNotFound);

    // 40 nested calls are allowed, the 41st is not.
    const QString recursion = QStringLiteral("FLOAT n\n:S\nn = n + 1\nIF (n << %1) GOSUB S\nTRACE %n%");
    EXPECT_TRUE(runProgram(recursion.arg(41)).ok());
    const RunResult deep = runProgram(recursion.arg(42));
    EXPECT_EQ(deep.error(), Msg::GosubTooDeep);
    EXPECT_EQ(deep.line(), 4);
}

TEST(Q7Flow, StatementsOfOtherFamiliesGoToTheHost)
{
    // Every family is built into this program: take one statement's handler
    // away for the test, as a build without that family would have it.
    q7lang::setStatementHandler(q7lang::Stmt::Sound, nullptr);
    // A statement with no handler is handed to the host, which records its keyword in skipped, and
    // the run then goes on to the next line.
    TestHost host;
    const RunResult r = runProgram(QStringLiteral("SOUND 440,1\nTRACE done"), {}, host);
    // The handlers are installed again before any expectation, so that a failing check cannot
    // leave SOUND without a handler for the later tests that play tones.
    q7lang::installFileStatements();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(host.skipped, QStringList({"SOUND"}));
    EXPECT_EQ(r.trace, QStringList({"done"}));
}

// ---- curves and their temporary files ------------------------------------------------

class Q7Curves : public ::testing::Test {
protected:
    // Each test gets a fresh well folder and TEMP folder under its own TestEnv root, with one Run
    // holding GK (4 points) and NK (6 points).
    void SetUp() override
    {
        wellDir = env.root() + QStringLiteral("/well");
        tempDir = env.root() + QStringLiteral("/TEMP");
        QDir().mkpath(wellDir);
        QDir().mkpath(tempDir);
        inputs = makeRun(wellDir, {makeCurve(QStringLiteral("GK"), QStringLiteral("GK"), {1, 2, 3, 4}),
                                   makeCurve(QStringLiteral("NK"), QStringLiteral("NK"), {5, 5, 5, 5, 5, 5})});
    }
    // The environment is rebuilt from the fixture's fields on every call, so a test that replaces
    // inputs before calling it runs on the new curves.
    RunEnvironment environment(std::int64_t memory) const
    {
        RunEnvironment e;
        e.tempFolder = tempDir;
        e.wellDir = wellDir;
        e.presetInputs = inputs;
        // A memory of 0 and one of 1 MiB are both used in the tests below, so curves are run both
        // with and without room to be held in memory.
        e.curveMemoryBytes = memory;
        return e;
    }
    test::TestEnv env;
    QString wellDir, tempDir;
    std::vector<InputCurveChoice> inputs;
};

TEST_F(Q7Curves, ScalarAndElementFilesNeverShareAName)
{
    // Both memory settings must leave the same result and an empty TEMP folder once the run ends.
    for (const std::int64_t memory : {std::int64_t(0), std::int64_t(1) << 20}) {
        const RunResult r = runProgram(QStringLiteral("BEGIN_PROGRAM 2\n"
                                                      "CURVE X_000, X[2]\n"
                                                      "FLOAT N\n"
                                                      "X_000 = A[1]\n"
                                                      "X[1] = A[2]\n"
                                                      "N = #чтч[X_000] * 10 + #чтч[X[1]]\n"
                                                      "TRACE %N%\n"
                                                      "N = #чтч[X[2]]"),
                                       environment(memory));
        // 46 is 4*10+6, built from the point counts of GK and NK, which shows that X_000 and X[1]
        // each kept their own curve rather than sharing a file.
        EXPECT_EQ(r.trace, QStringList({"46"})) << memory;
        EXPECT_EQ(r.error(), Msg::CurveUninitialized);
        EXPECT_EQ(r.line(), 8);
        // The file list is printed only if cleanup left something behind.
        EXPECT_TRUE(filesBelow(tempDir).isEmpty()) << filesBelow(tempDir).join(u' ').toStdString();
    }
}

TEST_F(Q7Curves, CurveFunctionsOnShortAndEmptyCurves)
{
    // A curve of no points gives 0 (never its stored minimum); intervals are
    // clipped to the curves; the correlation never reads past the second
    // curve's points and is 0 for a constant curve.
    db::DbCurve empty = makeCurve(QStringLiteral("E"), QStringLiteral("E"), {});
    // A stored minimum of 70000 on a curve with no points must not leak into #min.
    empty.desc.setMinValue(70000);
    // The third and fourth curves are built with other extra arguments to makeCurve, which the
    // #квк cases below rely on. The seven-point H is longer than C.
    inputs = makeRun(wellDir,
                     {makeCurve(QStringLiteral("GK"), QStringLiteral("GK"), {1, 2, 3, 4}), empty,
                      makeCurve(QStringLiteral("C"), QStringLiteral("C"), {1, 2, 3, 4}, 100000, 20),
                      makeCurve(QStringLiteral("K"), QStringLiteral("K"), {5, 5, 5, 5}, 100100),
                      makeCurve(QStringLiteral("H"), QStringLiteral("H"), {1, 2, 3, 4, 5, 6, 7})},
                     QStringLiteral("2023.05.18 10.20"));
    const RunResult r = runProgram(QStringLiteral("BEGIN_PROGRAM 5\n"
                                                  "CURVE G, E, C, K, H\n"
                                                  "FLOAT V\n"
                                                  "G = A[1]\nE = A[2]\nC = A[3]\nK = A[4]\nH = A[5]\n"
                                                  "V = #min[E,0,0] + #max[E,0,0] + #срд[E,0,0] + #знч[E,1000]\nTRACE %V%\n"
                                                  "V = #min[G, 1000, 1000.2]\nTRACE %V%\n"
                                                  "V = #max[G, 0, 0]\nTRACE %V%\n"
                                                  "V = #срд[G, 0, 0]\nTRACE %V%\n"
                                                  "V = #дсп[G, 1000, 1000.3]\nTRACE %V%\n"
                                                  "V = #знч[G, 1000.1] + #знч[G, 999]\nTRACE %V%\n"
                                                  "V = #глб[G, 2.5, 3.5, 1000, 1001]\nTRACE %V%\n"
                                                  "V = #глб[G, 1.5, 3.5, 1001, 1000]\nTRACE %V%\n"
                                                  "V = #квк[H, C, 0, 0]\nTRACE %V%\n"
                                                  "V = #квк[G, K, 0, 0]\nTRACE %V%\n"
                                                  "V = #квк[K, K, 0, 0]\nTRACE %V%\n"
                                                  "V = #нгл[G] + #кгл[G] + #чтч[G]\nTRACE %V%"),
                                   environment(1 << 20));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    // The first value is 0 because each function over the empty curve gives 0.
    const QStringList want = {"0", "1", "4", "2.5", "1.25", "2", "1000.2", "1000.2", "1", "-2", "0", "2004.3"};
    EXPECT_EQ(r.trace, want);
}

TEST_F(Q7Curves, CurveArithmeticAndMethodCalls)
{
    inputs = makeRun(wellDir,
                     {makeCurve(QStringLiteral("GK"), QStringLiteral("GK"), {1, 2, 3, 4}),
                      makeCurve(QStringLiteral("NK"), QStringLiteral("NK"), {10, 20, 30, 40, 50, 60}, 100020)},
                     QStringLiteral("2023.05.19 10.20"));
    // The averaging the runner gives directly, for comparison.
    db::DbCurve direct = makeCurve(QStringLiteral("NK"), QStringLiteral("NK"), {10, 20, 30, 40, 50, 60}, 100020);
    const float basis[1] = {0.3f};
    // The same method is applied directly to a copy of NK with basis 0.3, and a result of 0 is
    // taken as success.
    ASSERT_EQ(processingMethods().apply(processing::MethodId{processing::kGroupOneCurve, 0}, basis, direct, nullptr, {}), 0);
    double sum = 0;
    // Stored points are integers scaled by 0.0001, so the mean is computed from the raw values in
    // the same units the program sees.
    for (std::int32_t v : direct.values)
        sum += v * 0.0001;
    // Six significant digits in 'g' form is the text that the TRACE of #срд is compared against.
    const QString mean = QString::number(sum / double(direct.values.size()), 'g', 6);

    // Arithmetic between a number and a curve works point by point: 2*A[1]-1 turns GK's largest
    // value 4 into 7, 10-A[1] makes the smallest 10-4=6, and -A[1] makes it -4.
    const RunResult r = runProgram(QStringLiteral("BEGIN_PROGRAM 2\n"
                                                  "CURVE W\n"
                                                  "FLOAT V\n"
                                                  "W = A[1] + A[2]\n"
                                                  "V = #чтч[W] * 1000 + #знч[W, 1000.3]\nTRACE %V%\n"
                                                  "W = 2 * A[1] - 1\nV = #max[W, 0, 0]\nTRACE %V%\n"
                                                  "W = 10 - A[1]\nV = #min[W, 0, 0]\nTRACE %V%\n"
                                                  "W = -A[1]\nV = #min[W, 0, 0]\nTRACE %V%\n"
                                                  "W = 12 / A[1]\nV = #знч[W, 1000.2]\nTRACE %V%\n"
                                                  "W = A[1] / 4\nV = #max[W, 0, 0]\nTRACE %V%\n"
                                                  "W = $усрд{A[2], 0.3}\nV = #срд[W, 0, 0]\nTRACE %V%\n"
                                                  "V = #чтч[$сглж{$усрд{A[2], 0.3}, 0.3}]\nTRACE %V%"),
                                   environment(1 << 20));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    // The result of $усрд inside the program must equal the direct application computed above.
    const QStringList want = {"2024", "7", "6", "-4", "4", "1", mean, "6"};
    ASSERT_EQ(r.trace.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(r.trace[i].simplified(), want[i]) << i;

    struct {
        const char *line;
        int error;
    } const errors[] = {
        {"W = A[1] / 0", Msg::DivisionByZero},
        {"W = A[1] + S", Msg::TypeMismatch},
        {"W = $xxxx{A[1]}", Msg::UnknownMethod},
        {"W = $усрд{A[1]}", Msg::MissingParameter},
        {"W = $усрд{2, 1}", Msg::TypeMismatch},
        {"W = $усрд{A[1], S}", Msg::TypeMismatch},
        {"W = $усрд{A[1], 1", Msg::MissingChar},
        {"W = $усрд{A[1], 100}", Msg::MethodFailed},
    };
    // Each bad line follows the same three declarations, so S is a declared STRING and any
    // TypeMismatch comes from using it as a curve or a number.
    for (const auto &e : errors) {
        TestHost host;
        const RunResult x = runProgram(QStringLiteral("BEGIN_PROGRAM 2\nCURVE W\nSTRING S\n") + QString::fromUtf8(e.line),
                                       environment(1 << 20), host);
        EXPECT_EQ(x.error(), e.error) << e.line;
        // For MethodFailed, the method's own message reaches the host as message id 17922 before
        // the run's error.
        if (e.error == Msg::MethodFailed) {
            // The method's own refusal comes first.
            EXPECT_EQ(host.messages.value(0), msg(17922));
        }
    }
}

TEST_F(Q7Curves, AFailedTemporaryCurveEndsTheRun)
{
    // The TEMP folder is a file: no curve file can be written there.
    QFile blocker(env.root() + QStringLiteral("/blocked"));
    // An empty file named "blocked" is created, and then used as the TEMP folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RunEnvironment e = environment(0);
    e.tempFolder = blocker.fileName();
    TestHost host;
    const RunResult r = runProgram(QStringLiteral("BEGIN_PROGRAM 1\nCURVE W\nW = A[1]\nTRACE not reached"), e, host);
    EXPECT_EQ(r.outcome.end, RunOutcome::End::Failed);
    EXPECT_EQ(r.line(), 3);
    EXPECT_EQ(host.messages, QStringList({msg(Msg::TempCurveNotSaved)}));
    EXPECT_TRUE(r.trace.isEmpty());
}

TEST_F(Q7Curves, InputCurvesAndTheirErrors)
{
    RunEnvironment e = environment(1 << 20);
    e.presetInputs.resize(1);
    RunResult r = runProgram(QStringLiteral("BEGIN_PROGRAM 2\nCURVE W\nW = A[1]\nW = A[2]"), e);
    EXPECT_EQ(r.error(), Msg::InputUninitialized);
    EXPECT_EQ(r.line(), 4);
    // An input curve may not be assigned to.
    r = runProgram(QStringLiteral("BEGIN_PROGRAM 1\nCURVE W\nA[1] = A[1]"), e);
    EXPECT_EQ(r.error(), Msg::InputOnLeft);
    // A curve cannot go into a FLOAT, nor a STRING into a curve.
    r = runProgram(QStringLiteral("BEGIN_PROGRAM 1\nFLOAT X\nX = A[1]"), e);
    EXPECT_EQ(r.error(), Msg::TypeMismatch);
    r = runProgram(QStringLiteral("BEGIN_PROGRAM 1\nCURVE W\nSTRING S\nW = S"), e);
    EXPECT_EQ(r.error(), Msg::TypeMismatch);
    // V = W reads a curve that has been declared but never assigned.
    r = runProgram(QStringLiteral("BEGIN_PROGRAM 1\nCURVE W, V\nV = W"), e);
    EXPECT_EQ(r.error(), Msg::CurveUninitialized);
    // The Run file changes under the program (here while a tone sounds):
    // the input curve is read again.
    TestHost host;
    // While SOUND plays, the hook rewrites the first curve in the Run file as {9, 8}. The second
    // #max must read the file again, giving 9 instead of GK's 4.
    host.onTone = [&] {
        db::RunData d;
        ASSERT_TRUE(db::readAllCurves(inputs[0].runDir, &d));
        d.curves[0] = makeCurve(QStringLiteral("GK"), QStringLiteral("GK"), {9, 8});
        ASSERT_TRUE(db::writeAllCurves(inputs[0].runDir, d));
    };
    r = runProgram(QStringLiteral("BEGIN_PROGRAM 1\nFLOAT N\nN = #max[A[1],0,0]\nTRACE %N%\nSOUND 440,0\nN = #max[A[1],0,0]\nTRACE %N%"), e,
                   host);
    EXPECT_EQ(r.trace, QStringList({"4", "9"}));
}

// ---- the worker thread ---------------------------------------------------------

TEST_F(Q7Curves, StopInTheMiddleLeavesNoTemporaryFile)
{
    TestHost host;
    const QStringList lines = programLines(QStringLiteral("BEGIN_PROGRAM 1\n"
                                                          "CURVE W, Arr[3]\n"
                                                          "FLOAT n\n"
                                                          "W = A[1]\n"
                                                          "Arr[2] = W\n"
                                                          "WRITE_STR 1,0,line\n"
                                                          ":Again\n"
                                                          "n = n + 1\n"
                                                          "GOTO Again"));
    // start launches the program on a worker thread and returns an empty pointer when it cannot.
    std::shared_ptr<ProgramRun> run = ProgramRun::start(lines, host, environment(0));
    ASSERT_TRUE(run);
    // A second program cannot start while this one runs.
    TestHost other;
    // Only one program may run at a time, so a second start with another host returns an empty
    // pointer.
    EXPECT_FALSE(ProgramRun::start(lines, other, environment(0)));
    EXPECT_TRUE(ProgramRun::anyRunning());
    // The loop waits up to 5 s for the worker to reach the loop, by which point the three files
    // exist.
    for (int k = 0; k < 500 && run->line() < 7; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(run->line(), 7);
    const QStringList during = filesBelow(tempDir);
    EXPECT_EQ(during.size(), 3) << during.join(u' ').toStdString();   // CRV_W, CRV_Arr-001, TempFile.txt
    // Paused is checked by watching line() stay put across 150 ms after a first 150 ms to let the
    // pause take hold.
    run->pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const int held = run->line();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(run->line(), held);
    EXPECT_EQ(run->state(), RunState::Paused);
    // stop() follows resume() at once, so the worker is not left paused while it is being stopped.
    run->resume();
    run->stop();
    // wait returns false if the worker has not finished within 5000 ms.
    ASSERT_TRUE(run->wait(5000));
    EXPECT_EQ(run->outcome().end, RunOutcome::End::Stopped);
    // A stopped run removes its temporary files, and the one-run guard is released.
    EXPECT_TRUE(filesBelow(tempDir).isEmpty()) << filesBelow(tempDir).join(u' ').toStdString();
    EXPECT_FALSE(ProgramRun::anyRunning());
    // The guard is free again.
    std::shared_ptr<ProgramRun> next = ProgramRun::start(programLines(QStringLiteral("TRACE again")), other, environment(0));
    ASSERT_TRUE(next);
    ASSERT_TRUE(next->wait(5000));
    // The traced text reaches the host's information list with the blank after TRACE still in
    // front.
    EXPECT_EQ(other.information, QStringList({" again"}));
}

TEST_F(Q7Curves, DroppingTheHandleOfARunningProgramDetachesItsHost)
{
    // The host is held on the heap so it can be destroyed while the worker still runs.
    auto host = std::make_unique<TestHost>();
    {
        // The shared pointer is the only handle. Leaving the block drops it while ":L GOTO L" is
        // still looping.
        std::shared_ptr<ProgramRun> run =
            ProgramRun::start(programLines(QStringLiteral(":L\nGOTO L")), *host, environment(0));
        ASSERT_TRUE(run);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The window is gone; the worker stops and frees the run by itself.
    host.reset();
    // The test polls for up to 5 s for the worker to notice and end on its own.
    for (int k = 0; k < 500 && ProgramRun::anyRunning(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ProgramRun::anyRunning());
    EXPECT_TRUE(filesBelow(tempDir).isEmpty());
}

TEST(Q7Sound, TonesAreClampedAndStopInterruptsThem)
{
    TestHost host;
    Interpreter in(host);
    in.load(programLines(QStringLiteral("SOUND 10, 200, 50000, 18\nTRACE after")));
    // Stop while the first tone sounds: it is cut, the second never starts.
    host.onTone = [&] { in.control().set(RunState::Stopped); };
    const auto start = std::chrono::steady_clock::now();
    const RunOutcome o = in.run();
    // The whole run must end well within the length of the tone it cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    // Only the first tone is recorded, and its values are clamped: a frequency of 10 comes out as
    // 37 and a duration of 200 as 5000. Nothing is traced because the run stopped before TRACE.
    EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{37, 5000}}));
    EXPECT_EQ(o.end, RunOutcome::End::Stopped);
    EXPECT_TRUE(host.information.isEmpty());

    TestHost high;
    EXPECT_TRUE(runProgram(QStringLiteral("SOUND 50000, 1, 440, 0"), {}, high).ok());
    // A frequency of 50000 is capped at 32767, a duration of 1 becomes 54, and a duration of 0
    // stays 0.
    EXPECT_EQ(high.tones, (std::vector<std::pair<int, int>>{{32767, 54}, {440, 0}}));
    // Tones are given in pairs, so a third argument with no duration is an error.
    EXPECT_EQ(runProgram(QStringLiteral("SOUND 440, 1, 880")).error(), Msg::MissingChar);
}

} // namespace
