// kvelt-cli q7: checking and running Q7-programs without the program window.
#include "cli/Cli.h"

#include "app/AppContext.h"
#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/DbNames.h"
#include "db/DbTexts.h"
#include "db/InputCurveFilter.h"
#include "db/RunFile.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/PlnFile.h"
#include "q7lang/CurveStatements.h"
#include "q7lang/Interpreter.h"
#include "q7lang/ProgramRun.h"
#include "q7lang/ProgramText.h"
#include "q7lang/Q7Texts.h"
#include "research/ResearchInfoFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <deque>
#include <unistd.h>

namespace kvelt::cli {

namespace {

const char kUsageText[] =
    "  kvelt-cli q7 check FILE.q7prg [--lang en|ru]\n"
    "  kvelt-cli q7 run FILE.q7prg [--well-dir WELLDIR] [--input RUNDIR:CURVE]... [--answers FILE] [--lang en|ru]\n"
    "      (CURVE: a curve's name, or else its mnemonic)\n"
    "      Runs the program as its window would: input curves A[1], A[2], ... from --input in order,\n"
    "      dialogs and questions answered by the lines of the answers file in the order asked\n"
    "      (yes/no/cancel, a folder, RUNDIR:CURVE, RESEARCH/RUN), otherwise as Cancel;\n"
    "      an input curve's RUNDIR may be given below the working well, and inside BEGIN_GROUP\n"
    "      the curve's name alone names a curve of the group's Run; SET_RES takes a Research\n"
    "      folder name. PLANSHET, SHOW and SHOW_INT write their Plotting as a .q7pln where the\n"
    "      program names it instead of opening a window; message boxes go to stderr.\n"
    "      A dialog of the program (ACTIV_DIALOG, GET_NUM) takes one line per control, in the order\n"
    "      the program added them, then OK or Cancel: an edit field its text; a check box 1 or 0\n"
    "      (yes/no); a list or drop-down list the number of the line selected, from 0 (-1 none), or\n"
    "      the line's text; an empty line leaves a check box or list as shown. Too few lines: Cancel.\n"
    "      The dialog and the values taken are printed on stderr.";

// Set by the SIGINT handler and read by the wait loop in q7Run; it is atomic so the store made in
// the handler is seen by the loop.
std::atomic<bool> g_interrupted{false};

// The handler only sets the flag; the run is stopped from the wait loop, not from inside the
// handler.
void onInterrupt(int) { g_interrupted.store(true); }

// The input curve given as "RUNDIR:CURVE": the Run folder and the curve's
// name (or mnemonic).
std::optional<q7lang::InputCurveChoice> inputCurveOf(const QString &given, QString *problem)
{
    // The last colon splits the text, so a RUNDIR that contains a colon itself keeps it. Text with
    // no colon, or one at position 0, is refused.
    const qsizetype colon = given.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) {
        *problem = QStringLiteral("an input curve is given as RUNDIR:CURVE, not \"%1\"").arg(given);
        return std::nullopt;
    }
    // A relative RUNDIR is made absolute against the current directory.
    const QString runDir = QFileInfo(given.left(colon)).absoluteFilePath();
    const QString name = given.mid(colon + 1);
    std::vector<db::SCrvW> curves;
    if (!db::readCurveList(runDir, &curves)) {
        *problem = hasPendingError() ? takePendingError() : msg(db::DbMsg::RunInfoNotAvailable);
        return std::nullopt;
    }
    // The curve of that name, or else the first of that mnemonic.
    const db::SCrvW *found = nullptr;
    // Two passes, so a name match anywhere in the list beats an earlier mnemonic match. Within a
    // pass the first match is kept: for curves named "a" (mnemonic GK) and "GK", the text "GK"
    // picks the second.
    for (const db::SCrvW &c : curves)
        if (!found && c.name() == name)
            found = &c;
    for (const db::SCrvW &c : curves)
        if (!found && c.mnemonic() == name)
            found = &c;
    if (found) {
        // problem is filled only when inputCurveChoiceOf gives nothing; the choice, empty or not,
        // is returned as is.
        std::optional<q7lang::InputCurveChoice> choice = q7lang::inputCurveChoiceOf(runDir, *found);
        if (!choice)
            *problem = hasPendingError() ? takePendingError() : msg(db::DbMsg::RunInfoNotAvailable);
        return choice;
    }
    *problem = QStringLiteral("the Run %1 has no curve \"%2\"").arg(runDir, name);
    return std::nullopt;
}

// The command line's host: message boxes to stderr, answers from a file.
class CliHost : public q7lang::ProgramHost {
public:
    // Lines of the answers file, taken front first by next(): one per question, and one per dialog
    // control plus the OK line.
    std::deque<QString> answers;
    // The curves given by --input, in order; inputs[0] answers A[1].
    std::vector<q7lang::InputCurveChoice> inputs;
    // Set by chooseWorkingWell when an answer names an existing folder.
    QString wellDir;

    // The icon is ignored; every message goes to stderr.
    void message(const QString &text, MsgIcon) override { err(text); }

    // Without an answer a question is cancelled (No where it has no Cancel).
    Answer ask(const QString &text, bool withCancel, MsgIcon, Answer) override
    {
        err(text);
        // An empty, missing or unrecognised answer keeps this default: Cancel when the question
        // offers it, otherwise No. The default passed in by the caller is not used.
        Answer a = withCancel ? Answer::Cancel : Answer::No;
        // Answers are compared in lower case, so "Y", "yes" and "YES" all mean Yes.
        const QString s = next().toLower();
        if (s == QLatin1String("yes") || s == QLatin1String("y"))
            a = Answer::Yes;
        else if (s == QLatin1String("no") || s == QLatin1String("n"))
            a = Answer::No;
        err(QStringLiteral("  -> %1").arg(a == Answer::Yes ? QStringLiteral("Yes") : a == Answer::No ? QStringLiteral("No") : QStringLiteral("Cancel")));
        return a;
    }

    void reportError(int errorId, const QString &text, int line) override
    {
        err(text);
        // line is zero-based and printed plus one; errorId follows it as a number.
        err(QStringLiteral("q7: line %1, message %2").arg(line + 1).arg(errorId));
    }

    bool showDialog(q7lang::ProgramDialog &d) override
    {
        using q7lang::ControlKind;
        err(QStringLiteral("q7: dialog \"%1\"").arg(d.title.trimmed()));
        bool complete = true;
        // Each control takes the next answer, in the order the controls are listed. If the answers
        // run out before the last control, the dialog ends incomplete and is cancelled.
        for (q7lang::DialogControl &c : d.controls) {
            if (answers.empty()) {
                complete = false;
                break;
            }
            const QString a = next();
            // An answer the control refuses still uses up its line; the control keeps its shown
            // state.
            if (!c.enter(a))
                err(QStringLiteral("q7: \"%1\" is no answer for this control; it is left as shown").arg(a));
            const char *kind = c.kind == ControlKind::Number ? "number" : c.kind == ControlKind::String ? "text"
                               : c.kind == ControlKind::Check  ? "check"
                               : c.kind == ControlKind::List   ? "list"
                                                               : "combo";
            err(QStringLiteral("  %1 \"%2\": %3").arg(QLatin1String(kind), c.label.trimmed(), c.stateText()));
        }
        // After the controls, one more line must read "ok" in any case, spaces trimmed. A missing
        // line reads as empty and so cancels.
        bool ok = complete && next().trimmed().compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
        // A number question also needs a number actually entered; OK without one is turned into
        // Cancel.
        if (ok && d.form == q7lang::ProgramDialog::Form::NumberQuestion && !d.enteredNumber()) {
            err(msg(q7lang::Q7Msg::NotANumber));
            ok = false;
        }
        err(ok ? QStringLiteral("  -> OK") : QStringLiteral("  -> Cancel"));
        return ok;
    }

    QString chooseWorkingWell() override
    {
        const QString s = next();
        // The answer must be an existing folder. Empty, "cancel" or any other text returns an
        // empty string, and wellDir is left unchanged.
        if (s.isEmpty() || isCancel(s) || !QFileInfo(s).isDir())
            return {};
        wellDir = QFileInfo(s).absoluteFilePath();
        return wellDir;
    }

    // An input curve: --input for A[n] when given, else the next answer,
    // "RUNDIR:CURVE" (RUNDIR may be given below the working well) or, inside
    // a group, the curve's name in the group's Run. The curve must fit the
    // request as the curves dialog would list it.
    std::optional<q7lang::InputCurveChoice> chooseInputCurve(const q7lang::InputCurveRequest &r) override
    {
        // r.number is one-based, so A[2] takes inputs[1]. Numbers past the --input list, or below
        // 1, are read from the answers instead.
        if (r.number >= 1 && size_t(r.number) <= inputs.size())
            return inputs[size_t(r.number - 1)];
        if (!r.prompt.isEmpty())
            err(r.prompt);
        QString s = next();
        if (s.isEmpty() || isCancel(s))
            return std::nullopt;
        // Inside a group, a bare name such as "GK" becomes "<groupRunDir>:GK".
        if (!s.contains(QLatin1Char(':')) && !r.groupRunDir.isEmpty())
            s = r.groupRunDir + QLatin1Char(':') + s;
        const qsizetype colon = s.lastIndexOf(QLatin1Char(':'));
        // A relative RUNDIR is first tried below the working well. If pathBelow gives nothing or
        // no folder, the text is kept and inputCurveOf resolves it against the current directory.
        if (colon > 0 && !QFileInfo(s.left(colon)).isAbsolute() && !r.wellDir.isEmpty()) {
            const QString below = q7lang::pathBelow(r.wellDir, s.left(colon));
            if (!below.isEmpty() && QFileInfo(below).isDir())
                s = below + s.mid(colon);
        }
        QString problem;
        std::optional<q7lang::InputCurveChoice> c = inputCurveOf(s, &problem);
        if (!c) {
            err(problem);
            return std::nullopt;
        }
        // The chosen curve must also pass the same type and pattern test the curves dialog uses;
        // otherwise the request ends with nothing chosen.
        if (!db::curveFitsInput(c->record.mnemonic(), c->record.name(), r.type, r.pattern, referenceData().curveNames())) {
            err(QStringLiteral("q7: the curve \"%1\" is not among the curves offered for A[%2]").arg(c->record.name()).arg(r.number));
            return std::nullopt;
        }
        return c;
    }

    std::optional<q7lang::RunChoice> chooseRun(const QString &, const QString &prompt) override
    {
        if (!prompt.isEmpty())
            err(prompt);
        const QString s = next();
        // RESEARCH/RUN is split at the first slash or backslash: "res1/run2" gives Research "res1"
        // and Run "run2". An answer without one chooses nothing.
        const qsizetype slash = s.indexOf(QRegularExpression(QStringLiteral("[\\\\/]")));
        if (s.isEmpty() || isCancel(s) || slash < 0)
            return std::nullopt;
        return q7lang::RunChoice{s.left(slash), s.mid(slash + 1)};
    }

    std::optional<q7lang::ResearchChoice> chooseResearch(const QString &well) override
    {
        const QString s = next();
        if (s.isEmpty() || isCancel(s))
            return std::nullopt;
        // The Research named by the answer is read from the well folder passed in; if reading
        // fails, its pending error is printed.
        std::optional<research::ResearchInfo> info = research::readResearchInfo(well, s, false);
        if (!info) {
            err(takePendingError());
            return std::nullopt;
        }
        return q7lang::ResearchChoice{s, *info};
    }

    // Without a window the Plotting is written where the program names it
    // (viewing-only ones too), and the program goes on.
    bool openPlotting(q7lang::PlottingHandOver &&h) override
    {
        // An empty path means the Plotting's folder and name give no place for the file.
        const QString path = q7lang::plottingPath(h.folder, h.name, msg(q7lang::Q7Msg::FromInterpreter));
        if (path.isEmpty()) {
            err(QStringLiteral("q7: the Plotting \"%1\" has no place in the working well; not written").arg(h.name));
            return false;
        }
        plotting::PlnFileData data;
        data.view.head = h.plotting.head;
        data.view.entries = std::move(h.plotting.entries);
        data.curves = std::move(h.plotting.curves);
        data.primitives = std::move(h.plotting.primitives);
        if (h.research)
            data.researchName = h.research->folder;
        // Any earlier pending error is cleared, so an error shown after the write comes from
        // mkpath or the write itself.
        clearPendingError();
        if (!QDir().mkpath(h.folder) || !plotting::writePlottingFile(path, data)) {
            err(hasPendingError() ? takePendingError() : msgf(MsgId::FileNotAvailable, {path}));
            return false;
        }
        err(QStringLiteral("q7: Plotting written to %1").arg(path));
        return false;
    }

    void tone(int, int) override
    {
        // The bell is written only when stderr is a terminal, so redirected output gets no BEL
        // bytes.
        if (isatty(STDERR_FILENO))
            std::fputc('\a', stderr);
    }

    void statementWithoutHandler(const QString &keyword, const QString &) override
    {
        // Statements the command line cannot carry out are reported and skipped, and the program
        // goes on.
        err(QStringLiteral("q7: %1 needs the program window; skipped").arg(keyword));
    }

private:
    static bool isCancel(const QString &s) { return s.compare(QLatin1String("cancel"), Qt::CaseInsensitive) == 0; }
    // Returns an empty string once the answers run out, so every caller treats that like a blank
    // answer.
    QString next()
    {
        if (answers.empty())
            return {};
        QString s = answers.front();
        answers.pop_front();
        return s;
    }
};

bool loadProgram(const QString &path, QStringList *lines)
{
    QString text;
    // The file text is split into lines for the Interpreter only when the read succeeds.
    if (!q7lang::readProgramFile(path, false, &text))
        return false;
    *lines = q7lang::splitProgramLines(text);
    return true;
}

// Checks the program without running it. The first error is printed through CliHost::reportError,
// in the same form a run uses.
int q7Check(const QStringList &rest)
{
    Args a(rest, {}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("q7");
    QStringList lines;
    if (!loadProgram(a.positional()[0], &lines))
        return refused();
    CliHost host;
    q7lang::Interpreter in(host);
    in.load(lines);
    const q7lang::RunOutcome o = in.check();
    if (o.end == q7lang::RunOutcome::End::Error) {
        host.reportError(o.errorId, o.message, o.line);
        return kRefused;
    }
    return kOk;
}

int q7Run(const QStringList &rest)
{
    Args a(rest, {}, {QStringLiteral("--lang"), QStringLiteral("--well-dir"), QStringLiteral("--input"), QStringLiteral("--answers")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("q7");
    QStringList lines;
    if (!loadProgram(a.positional()[0], &lines))
        return refused();

    CliHost host;
    if (a.has(QStringLiteral("--answers"))) {
        QFile f(a.option(QStringLiteral("--answers")));
        if (!f.open(QIODevice::ReadOnly)) {
            raiseError(msgf(MsgId::FileNotAvailable, {f.fileName()}));
            return refused();
        }
        // Lines ending in CR LF lose the CR. Empty lines are kept, since an empty answer leaves a
        // check box or list as shown.
        for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            host.answers.push_back(line);
        }
        // A final newline leaves one empty last element, which is dropped; only that one is
        // removed.
        if (!host.answers.empty() && host.answers.back().isEmpty())
            host.answers.pop_back();
    }
    // Every --input is resolved before anything runs, and the first one that fails refuses the
    // command.
    for (const QString &given : a.options(QStringLiteral("--input"))) {
        QString problem;
        std::optional<q7lang::InputCurveChoice> c = inputCurveOf(given, &problem);
        if (!c) {
            err(problem);
            return kRefused;
        }
        host.inputs.push_back(*c);
    }

    AppContext &app = AppContext::instance();
    app.loadSettings();
    app.prepareTempFolder();
    ReferenceData &refs = referenceData();
    // A failed information load does not stop the run; its pending error is only cleared.
    if (!refs.loadInformation(app.dbPath(), programDataDir()))
        clearPendingError();
    // The curve-type reference names the curves a program saves and shows.
    installDefaultReferenceFiles(programDataDir());
    // The curve names must load, because the curves a program saves and shows are named through
    // them.
    if (!refs.loadCurveNames(joinPath(programDataDir(), curveNamesFileName()))) {
        err(takePendingError());
        return kRefused;
    }

    q7lang::RunEnvironment env;
    env.programFolder = programDataDir();
    env.tempFolder = app.tempFolder();
    // --well-dir is optional, but when given it must be an existing folder.
    if (a.has(QStringLiteral("--well-dir"))) {
        const QFileInfo well(a.option(QStringLiteral("--well-dir")));
        if (!well.isDir()) {
            err(QStringLiteral("the well folder %1 does not exist").arg(well.filePath()));
            return kUsage;
        }
        env.wellDir = well.absoluteFilePath();
    }
    CQ7PrgBuf buffer;
    // Q7.buf is loaded before the run and saved after it, whatever the outcome.
    buffer.load(joinPath(programDataDir(), QStringLiteral("Q7.buf")));
    env.programBuffer = &buffer;
    env.conditions = refs.conditions();
    env.presetInputs = host.inputs;

    // start returns null when another program run is already active.
    std::shared_ptr<q7lang::ProgramRun> run = q7lang::ProgramRun::start(lines, host, std::move(env));
    if (!run) {
        err(msg(q7lang::Q7Msg::AnotherRunning));
        return kRefused;
    }
    g_interrupted.store(false);
    // SIGINT is redirected only for the length of the run. Ctrl+C asks the run to stop, and the
    // loop keeps waiting until the run ends. The previous handler is put back afterwards.
    auto previous = std::signal(SIGINT, onInterrupt);
    while (!run->wait(100))
        if (g_interrupted.load())
            run->stop();
    std::signal(SIGINT, previous);
    buffer.save();

    const q7lang::RunOutcome o = run->outcome();
    switch (o.end) {
    case q7lang::RunOutcome::End::Finished:
        return kOk;
    case q7lang::RunOutcome::End::Stopped:
        // Stopped and Failed print the one-based line; Error prints nothing more here. Every
        // outcome except Finished gives kRefused.
        err(QStringLiteral("q7: stopped at line %1").arg(o.line + 1));
        return kRefused;
    case q7lang::RunOutcome::End::Failed:
        err(QStringLiteral("q7: line %1").arg(o.line + 1));
        return kRefused;
    case q7lang::RunOutcome::End::Error:
        return kRefused;
    }
    return kRefused;
}

int q7Command(const QStringList &args)
{
    if (args.isEmpty())
        return usage("q7");
    if (args[0] == QLatin1String("check"))
        return q7Check(args.mid(1));
    if (args[0] == QLatin1String("run"))
        return q7Run(args.mid(1));
    return usage("q7");
}

Command c("q7", kUsageText, q7Command);

} // namespace

} // namespace kvelt::cli
