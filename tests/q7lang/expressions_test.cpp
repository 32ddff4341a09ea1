// Expressions, string expressions and the '#' functions, as a program
// sees them: each case assigns and shows the value with TRACE.
#include "Q7Fixture.h"

#include "q7lang/Q7Texts.h"

using namespace kvelt;
using namespace kvelt::q7test;
namespace Msg = kvelt::q7lang::Q7Msg;

namespace {

const char kDeclarations[] =
    "FLOAT X, Y, I, Ar[3]\n"
    "STRING S, T, Sa[2]\n"
    "S = !abc5\n"
    "T = !abcdef\n"
    "Y = 3.14159\n";

// One row of the numeric table. A nonzero error selects the failure branch and leaves shown null.
// Otherwise shown is compared with the first TRACE line.
struct NumberCase {
    const char *expr;
    const char *shown;   // X after the assignment, as "%X\20.9%" shows it, trimmed
    int error;           // or the error number
};

// What "X = expr" leaves, or the error it stops on.
RunResult assignNumber(const QString &expr)
{
    return runProgram(QString::fromLatin1(kDeclarations) + QStringLiteral("X = ") + expr + QStringLiteral("\nTRACE %X\\20.9%"));
}

TEST(Q7Expressions, NumbersFollowTheRewritingRules)
{
    // Worked examples from the table. "2e-1" reads the constant "2e" as 2 and then subtracts 1.
    // #RGB clamps 300 to 255 and -5 to 0, and rounds 127.6 to 128, giving 255 + 0·256 + 128·65536
    // = 8388863. #sin takes degrees, so #pow[2,10] + #sin[30] is 1024 + 0.5. #sqr[#sqr[16]] is 2,
    // because #sqr is a square root here. Ar[0.6] is accepted as element 1 of a 1-based,
    // zero-filled array. #getbuf beyond the buffer reads 0 rather than failing.
    const NumberCase cases[] = {
        // Precedence: '/' then '*' then '-' then '+', each leftmost first.
        {"2 + 3 * 4", "14.000000000", 0},
        {"(2 + 3) * 4", "20.000000000", 0},
        {"8 / 4 / 2", "1.000000000", 0},
        {"10 - 4 - 3", "3.000000000", 0},
        {"10 - 4 + 3", "9.000000000", 0},
        // a * b / c is a * (b / c), in single precision.
        {"3 * 1 / 7", "0.428571463", 0},
        {"-2 * 3", "-6.000000000", 0},
        {"-(2 + 3) * 2", "-10.000000000", 0},
        {"2 * -3", nullptr, Msg::UnknownName},
        {"1 / 0", nullptr, Msg::DivisionByZero},
        {"X / (Y - Y)", nullptr, Msg::DivisionByZero},
        // A constant is read as far as it goes; '-' is always an operator.
        {"5abc", "5.000000000", 0},
        {"2e-1", "1.000000000", 0},
        {"1e39", nullptr, Msg::ConstantOverflow},
        {"S", nullptr, Msg::TypeMismatch},
        {"S + 1", nullptr, Msg::TypeMismatch},
        {"Q + 1", nullptr, Msg::UnknownName},
        {"(1 + 2", nullptr, Msg::MissingChar},
        // More than ten sub-results: the tables grow.
        {"1+1+1+1+1+1+1+1+1+1+1+1+1*2*2", "16.000000000", 0},
        // A typed intermediate token is checked against those in use.
        {"(1 + 1) * \u00FA0", "4.000000000", 0},
        {"\u00FA0 + 1", nullptr, Msg::UnknownName},
        {"\u00FA7 * (1 + 1)", nullptr, Msg::UnknownName},
        // Array elements: the index is checked on the number itself.
        {"Ar[0.6] + 1", "1.000000000", 0},
        {"Ar[0]", nullptr, Msg::IndexOutOfBounds},
        {"Ar[4]", nullptr, Msg::IndexOutOfBounds},
        {"Ar[1e30]", nullptr, Msg::IndexOutOfBounds},
        {"A[1]", nullptr, Msg::IndexOutOfBounds},
        // '#' functions.
        {"#RGB[300, -5, 127.6]", "8388863.000000000", 0},
        {"#int[123.456, -1, 0]", "123.500000000", 0},
        {"#int[123.456, 1, -1]", "120.000000000", 0},
        {"#int[5, 0, 2]", "0.000000000", 0},
        {"#sqr[-4] + #ln[0] * 10", "-1.000000000", 0},
        {"#pow[2, 10] + #sin[30]", "1024.500000000", 0},
        {"#мин2[3, -2] * #мак2[3, -2]", "-6.000000000", 0},
        {"#цифра[3, S]", "10.000000000", 0},
        {"#цифра[4, S]", "5.000000000", 0},
        {"#цифра[9, S]", "10.000000000", 0},
        {"#число[4, S] + 1", "6.000000000", 0},
        {"#sqr[#sqr[16]] + 1", "3.000000000", 0},
        {"#getbuf[5000]", "0.000000000", 0},
        {"#нпф[] + #заб[]", "0.000000000", 0},
        {"#цифра[3, abc5]", nullptr, Msg::UnknownName},
        {"#nope[1]", nullptr, Msg::UnknownFunction},
        {"#sqr[]", nullptr, Msg::MissingParameter},
        {"#sqr[S]", nullptr, Msg::TypeMismatch},
        {"#max[1, 2, 3]", nullptr, Msg::TypeMismatch},
        {"#sqr[2", nullptr, Msg::MissingChar},
        {"#минМас[Y, 1, 3]", nullptr, Msg::UnknownName},
    };
    // Each case is a whole fresh program, so no variable carries over between rows.
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.expr);
        const RunResult r = assignNumber(QString::fromUtf8(c.expr));
        if (c.error) {
            EXPECT_EQ(r.error(), c.error);
            EXPECT_EQ(r.line(), 6);
            EXPECT_TRUE(r.trace.isEmpty());
        } else {
            EXPECT_TRUE(r.ok()) << r.outcome.message.toStdString();
            // trace.value(0) gives an empty string when nothing was traced, so a missing trace
            // shows up as a mismatch rather than a crash.
            EXPECT_EQ(r.trace.value(0), QString::fromLatin1(c.shown));
        }
    }
}

TEST(Q7Expressions, MissingCharacterIsNamedInTheMessage)
{
    const RunResult r = assignNumber(QStringLiteral("(1 + 2"));
    ASSERT_EQ(r.error(), Msg::MissingChar);
    // The message ends with the missing character quoted, here the unclosed ")" of "(1 + 2".
    EXPECT_TRUE(r.messages.last().endsWith(QStringLiteral("In the expression, there is no \")\""))) << r.messages.last().toStdString();
    EXPECT_TRUE(r.messages.last().startsWith(QStringLiteral("ERROR!!! when executing the Q7-program\n\n")));
}

TEST(Q7Expressions, AnIndexThatIsNotANumberIsOutOfBounds)
{
    // inf - inf is NaN: no conversion of it may index the array.
    const RunResult r = runProgram(QStringLiteral("FLOAT N, Ar[3]\nN = #exp[100] - #exp[100]\nN = Ar[N]"));
    EXPECT_EQ(r.error(), Msg::IndexOutOfBounds);
    EXPECT_EQ(r.line(), 3);
}

TEST(Q7Expressions, ArrayFunctionsSortAndSearch)
{
    // Ar holds 4, -1, 7, -1, 2. #минМас and #макМас return positions: the first minimum is at 2
    // and the maximum at 3, so K is 2·10 + 3 = 23. The range 0..99 is accepted beyond the array's
    // five cells. Sorting 2..4 with flag 1 gives -1, -1, 7 (ascending). Sorting 1..5 with flag 0
    // puts 7 first and -1 last (descending).
    const RunResult r = runProgram(QStringLiteral(
        "FLOAT Ar[5], K\n"
        "Ar[1] = 4\nAr[2] = -1\nAr[3] = 7\nAr[4] = -1\nAr[5] = 2\n"
        "K = #минМас[Ar, 1, 5] * 10 + #макМас[Ar, 0, 99]\n"
        "TRACE %K%\n"
        "K = #сорМас[Ar, 2, 4, 1] + #сорМас[Ar, 3, 3, 0] * 10\n"
        "TRACE %K% %Ar[1]% %Ar[2]% %Ar[3]% %Ar[4]% %Ar[5]%\n"
        "K = #сорМас[Ar, 1, 5, 0]\n"
        "TRACE %Ar[1]% %Ar[5]%"));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    EXPECT_EQ(r.trace.value(0), QStringLiteral("23"));
    // simplified() removes the field padding that TRACE adds around each number.
    EXPECT_EQ(r.trace.value(1).simplified(), QStringLiteral("10 4 -1 -1 7 2"));
    EXPECT_EQ(r.trace.value(2).simplified(), QStringLiteral("7 -1"));
}

// One row of the string table. A nonzero error selects the failure branch; otherwise value is the
// expected S, without the angle brackets.
struct StringCase {
    const char *assignment;   // the text after "S = !"
    const char *value;        // S afterwards
    int error;
};

TEST(Q7Expressions, StringInsertionsAndFormats)
{
    const StringCase cases[] = {
        {"Value %Y\\6.2%\\0", "Value   3.14", 0},
        {"%Y%", "  3.14159", 0},
        {"%Y\\8.4%|", "  3.1416|", 0},
        {"%Y\\1.0%", "3", 0},
        {"$T(2,3)$", "bc", 0},
        {"$T(0,99)$", "abcdef", 0},
        {"$T(5,2)$", "", 0},
        {"[$T\\ 8$]", "[  abcdef]", 0},
        {"[$T\\8$]", "[abcdef  ]", 0},
        {"$T\\3$", "abc", 0},
        {"$Sa[1]$-", "-", 0},
        {"100%%, $$5", "100%, $5", 0},
        {"ends here\\0 not here", "ends here", 0},
        {"a;b", "a", 0},
        {"abc$T", nullptr, Msg::MissingChar},
        {"%Y", nullptr, Msg::MissingChar},
        {"$T(2,3$", nullptr, Msg::MissingChar},
        {"$Q$", nullptr, Msg::UnknownName},
        {"$Y$", nullptr, Msg::TypeMismatch},
        {"%T%", nullptr, Msg::TypeMismatch},
        {"$Sa[3]$", nullptr, Msg::IndexOutOfBounds},
    };
    for (const StringCase &c : cases) {
        SCOPED_TRACE(c.assignment);
        // The angle brackets in the TRACE make leading and trailing spaces visible in the
        // comparison.
        const RunResult r = runProgram(QString::fromLatin1(kDeclarations) + QStringLiteral("S = !") + QString::fromLatin1(c.assignment) +
                                       QStringLiteral("\nTRACE <$S$>"));
        // Only the error number is checked here, not the line.
        if (c.error) {
            EXPECT_EQ(r.error(), c.error);
        } else {
            ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
            EXPECT_EQ(r.trace.value(0), QStringLiteral("<") + QString::fromLatin1(c.value) + QStringLiteral(">"));
        }
    }
}

TEST(Q7Expressions, StringResultIsCutToItsLength)
{
    // Enough copies of the ten-character T are joined to pass 255 characters, so the first
    // assignment is cut. "$S$$S$" then doubles the cut value, and that result is cut again. TRACE
    // with no space before "$S$" shows exactly S.
    const RunResult r = runProgram(QStringLiteral("STRING S, T\nT = !0123456789\n"
                                                  "S = !$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$$T$\n"
                                                  "S = !$S$$S$\nTRACE$S$"));
    ASSERT_TRUE(r.ok());
    // 255 is the limit both cuts must land on.
    EXPECT_EQ(r.trace.value(0).size(), 255);
}

} // namespace
