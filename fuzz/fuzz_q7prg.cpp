// Q7-program files: the file decoded as the editor and kvelt-cli read it,
// the check pass over its lines, and every line's parts prepared as a run
// prepares them (expressions, string expressions, conditions, targets).
#include "FuzzCommon.h"

#include "base/PendingError.h"
#include "q7lang/Init.h"
#include "q7lang/Interpreter.h"
#include "q7lang/ProgramText.h"

namespace {

using namespace kvelt;
using namespace kvelt::q7lang;

// Shows nothing and chooses nothing.
class QuietHost : public ProgramHost {
public:
    // Discards every message, so running a program never waits on a user.
    void message(const QString &, MsgIcon) override {}
    // Returns the caller's preset answer, so each question is answered as the code proposed
    // without input.
    Answer ask(const QString &, bool, MsgIcon, Answer preset) override { return preset; }
};

void writeSeeds(const QString &dir)
{
    // Seeds go through `encodeProgramFile`, so they are in the form `decodeProgramFile` reads
    // back.
    fuzz::writeSeed(dir, QStringLiteral("expressions.q7prg"),
                    encodeProgramFile(QStringLiteral("BEGIN_PROGRAM 2\nCURVE W, C[3]\nFLOAT X, Ar[5]\nSTRING S, T[2]\n"
                                                     "W = $сглж{A[1], 1} + A[2] * 2\nX = (2 + 3) * #max[W, 1000, 1010] / -4\n"
                                                     "S = !Value %X\\8.2% $T[1](2,3)\\ 5$\\0\n"
                                                     "IF (X << 1) THEN\n  IF (A[2] == 0) GOTO L_%X\\1.0%\nELSE\nENDIF\n"
                                                     "FOR Ar[2], 1, 10, 0.5\nENDFOR\n:L_1\nEND_CHECK\n")));
    fuzz::writeSeed(dir, QStringLiteral("files.q7prg"),
                    encodeProgramFile(QStringLiteral("FLOAT N\nSTRING S[3]\nREAD_TEXT S, N, 1, 0, dict\\const.dic\n"
                                                     "READ_STR S[1], N,, f.txt, ABC\nWRITE_STR 3,5,abcdefg\nSOUND 440,18,880,9\n")));
    // Written as raw bytes with CRLF line ends, bypassing `encodeProgramFile`, so the decoder also
    // gets a seed it did not encode.
    QByteArray ansi("FLOAT X\r\nX = 1\r\nTRACE \xCF\xF0\xE8\r\n");
    fuzz::writeSeed(dir, QStringLiteral("ansi.q7prg"), ansi);
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The comma expression makes the static's initializer call `q7lang::init()` once per process
    // and then yield true.
    static const bool installed = (q7lang::init(), true);
    (void)installed;
    // One decoding and split; the same lines feed `load`, `check` and the per-line compiles below.
    const QStringList lines = splitProgramLines(decodeProgramFile(fuzz::bytes(data, size)));
    QuietHost host;
    Interpreter in(host);
    in.load(lines);
    // `check` runs over the lines just given to `load`.
    in.check();
    for (const QString &line : lines) {
        const QString text = statementText(line);
        // Without `=`, `indexOf` gives -1 and `eq + 1` is 0, so the whole text goes to
        // `compileExpr`. For "X = 1", `eq` is 2 and the expression is " 1".
        const qsizetype eq = text.indexOf(u'=');
        (void)in.compileExpr(QStringView(text).mid(eq + 1));
        (void)in.compileString(text, kMaxLineChars);
        (void)in.compileCondition(text);
        (void)in.compileSimple(withoutBlanks(text));
        (void)in.compileStrTarget(withoutBlanks(text));
    }
    // Errors left pending by the compiles are cleared so they do not carry into the next input.
    clearPendingError();
    return 0;
}
