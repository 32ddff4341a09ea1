// kvelt-cli q7: checking and running Q7-programs without the program window.
#include "cli/Cli.h"

#include "app/AppContext.h"
#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/DbNames.h"
#include "db/DbTexts.h"
#include "db/RunFile.h"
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
    "      message boxes go to stderr.\n"
    "      A dialog of the program (ACTIV_DIALOG, GET_NUM) takes one line per control, in the order\n"
    "      the program added them, then OK or Cancel: an edit field its text; a check box 1 or 0\n"
    "      (yes/no); a list or drop-down list the number of the line selected, from 0 (-1 none), or\n"
    "      the line's text; an empty line leaves a check box or list as shown. Too few lines: Cancel.\n"
    "      The dialog and the values taken are printed on stderr.";

std::atomic<bool> g_interrupted{false};

void onInterrupt(int) { g_interrupted.store(true); }

// The input curve given as "RUNDIR:CURVE": the Run folder and the curve's
// name (or mnemonic).
std::optional<q7lang::InputCurveChoice> inputCurveOf(const QString &given, QString *problem)
{
    const qsizetype colon = given.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) {
        *problem = QStringLiteral("an input curve is given as RUNDIR:CURVE, not \"%1\"").arg(given);
        return std::nullopt;
    }
    const QString runDir = QFileInfo(given.left(colon)).absoluteFilePath();
    const QString name = given.mid(colon + 1);
    db::SRunInfoW info;
    std::vector<db::SCrvW> curves;
    if (!db::readRunInfo(runDir, false, &info) || !db::readCurveList(runDir, &curves)) {
        *problem = hasPendingError() ? takePendingError() : msg(db::DbMsg::RunInfoNotAvailable);
        return std::nullopt;
    }
    // The curve of that name, or else the first of that mnemonic.
    const db::SCrvW *found = nullptr;
    for (const db::SCrvW &c : curves)
        if (!found && c.name() == name)
            found = &c;
    for (const db::SCrvW &c : curves)
        if (!found && c.mnemonic() == name)
            found = &c;
    if (found) {
        q7lang::InputCurveChoice choice;
        choice.record.setHead(found->head(), false);
        choice.record.setResearchName(QFileInfo(QFileInfo(runDir).absolutePath()).fileName());
        choice.record.setRunName(QFileInfo(runDir).fileName());
        choice.record.setRunLabel(db::runDisplayNameOfHeader(info.header()));
        choice.runDir = runDir;
        return choice;
    }
    *problem = QStringLiteral("the Run %1 has no curve \"%2\"").arg(runDir, name);
    return std::nullopt;
}

// The command line's host: message boxes to stderr, answers from a file.
class CliHost : public q7lang::ProgramHost {
public:
    std::deque<QString> answers;
    std::vector<q7lang::InputCurveChoice> inputs;
    QString wellDir;

    void message(const QString &text, MsgIcon) override { err(text); }

    // Without an answer a question is cancelled (No where it has no Cancel).
    Answer ask(const QString &text, bool withCancel, MsgIcon, Answer) override
    {
        err(text);
        Answer a = withCancel ? Answer::Cancel : Answer::No;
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
        err(QStringLiteral("q7: line %1, message %2").arg(line + 1).arg(errorId));
    }

    bool showDialog(q7lang::ProgramDialog &d) override
    {
        using q7lang::ControlKind;
        err(QStringLiteral("q7: dialog \"%1\"").arg(d.title.trimmed()));
        bool complete = true;
        for (q7lang::DialogControl &c : d.controls) {
            if (answers.empty()) {
                complete = false;
                break;
            }
            const QString a = next();
            if (!c.enter(a))
                err(QStringLiteral("q7: \"%1\" is no answer for this control; it is left as shown").arg(a));
            const char *kind = c.kind == ControlKind::Number ? "number" : c.kind == ControlKind::String ? "text"
                               : c.kind == ControlKind::Check  ? "check"
                               : c.kind == ControlKind::List   ? "list"
                                                               : "combo";
            err(QStringLiteral("  %1 \"%2\": %3").arg(QLatin1String(kind), c.label.trimmed(), c.stateText()));
        }
        bool ok = complete && next().trimmed().compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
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
        if (s.isEmpty() || isCancel(s) || !QFileInfo(s).isDir())
            return {};
        wellDir = QFileInfo(s).absoluteFilePath();
        return wellDir;
    }

    std::optional<q7lang::InputCurveChoice> chooseInputCurve(const q7lang::InputCurveRequest &r) override
    {
        if (r.number >= 1 && size_t(r.number) <= inputs.size())
            return inputs[size_t(r.number - 1)];
        const QString s = next();
        if (s.isEmpty() || isCancel(s))
            return std::nullopt;
        QString problem;
        std::optional<q7lang::InputCurveChoice> c = inputCurveOf(s, &problem);
        if (!c)
            err(problem);
        return c;
    }

    std::optional<q7lang::RunChoice> chooseRun(const QString &, const QString &prompt) override
    {
        if (!prompt.isEmpty())
            err(prompt);
        const QString s = next();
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
        std::optional<research::ResearchInfo> info = research::readResearchInfo(well, s, false);
        if (!info) {
            err(takePendingError());
            return std::nullopt;
        }
        return q7lang::ResearchChoice{s, *info};
    }

    bool openPlotting(q7lang::PlottingHandOver &&h) override
    {
        err(QStringLiteral("q7: the Plotting \"%1\" is not shown (no program window)").arg(h.name));
        return false;
    }

    void tone(int, int) override
    {
        if (isatty(STDERR_FILENO))
            std::fputc('\a', stderr);
    }

    void statementWithoutHandler(const QString &keyword, const QString &) override
    {
        err(QStringLiteral("q7: %1 needs the program window; skipped").arg(keyword));
    }

private:
    static bool isCancel(const QString &s) { return s.compare(QLatin1String("cancel"), Qt::CaseInsensitive) == 0; }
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
    if (!q7lang::readProgramFile(path, false, &text))
        return false;
    *lines = q7lang::splitProgramLines(text);
    return true;
}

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
        for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            host.answers.push_back(line);
        }
        if (!host.answers.empty() && host.answers.back().isEmpty())
            host.answers.pop_back();
    }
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
    if (!refs.loadInformation(app.dbPath(), programDataDir()))
        clearPendingError();

    q7lang::RunEnvironment env;
    env.programFolder = programDataDir();
    env.tempFolder = app.tempFolder();
    if (a.has(QStringLiteral("--well-dir"))) {
        const QFileInfo well(a.option(QStringLiteral("--well-dir")));
        if (!well.isDir()) {
            err(QStringLiteral("the well folder %1 does not exist").arg(well.filePath()));
            return kUsage;
        }
        env.wellDir = well.absoluteFilePath();
    }
    CQ7PrgBuf buffer;
    buffer.load(joinPath(programDataDir(), QStringLiteral("Q7.buf")));
    env.programBuffer = &buffer;
    env.conditions = refs.conditions();
    env.presetInputs = host.inputs;

    std::shared_ptr<q7lang::ProgramRun> run = q7lang::ProgramRun::start(lines, host, std::move(env));
    if (!run) {
        err(msg(q7lang::Q7Msg::AnotherRunning));
        return kRefused;
    }
    g_interrupted.store(false);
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
