#pragma once
// Running Q7-programs in tests: a recording host, a Run folder with curves,
// and a helper that runs a program text and returns what it showed.

#include "common/TestEnv.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "q7lang/Interpreter.h"
#include "q7lang/ProgramText.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace kvelt::q7test {

using namespace kvelt::q7lang;

class TestHost : public ProgramHost {
public:
    QStringList messages;      // every message box, in order
    QStringList information;   // TRACE texts (information icon)
    QStringList skipped;       // statements without a handler
    std::vector<std::pair<int, int>> tones;
    QString wellOnRequest;     // the working well chosen when asked
    int wellRequests = 0;
    // Called before each tone (a test may stop the run there).
    std::function<void()> onTone;

    void message(const QString &text, MsgIcon icon) override
    {
        messages << text;
        if (icon == MsgIcon::Information)
            information << text;
    }
    Answer ask(const QString &, bool, MsgIcon, Answer preset) override { return preset; }
    QString chooseWorkingWell() override
    {
        ++wellRequests;
        return wellOnRequest;
    }
    void tone(int hertz, int ms) override
    {
        tones.emplace_back(hertz, ms);
        if (onTone)
            onTone();
    }
    void statementWithoutHandler(const QString &keyword, const QString &) override { skipped << keyword; }
};

struct RunResult {
    RunOutcome outcome;
    QStringList messages;
    QStringList trace;   // TRACE texts, trimmed

    bool ok() const { return outcome.end == RunOutcome::End::Finished; }
    int error() const { return outcome.errorId; }
    int line() const { return outcome.line + 1; }   // from 1, as the editor shows it
};

// A program from its lines ("\n" between them).
inline QStringList programLines(const QString &text) { return splitProgramLines(text); }

inline RunResult runProgram(const QString &text, RunEnvironment env, TestHost &host)
{
    Interpreter in(host);
    in.setEnvironment(std::move(env));
    in.load(programLines(text));
    RunResult r;
    r.outcome = in.run();
    r.messages = host.messages;
    for (const QString &t : host.information)
        r.trace << t.trimmed();
    return r;
}

inline RunResult runProgram(const QString &text, RunEnvironment env = {})
{
    TestHost host;
    return runProgram(text, std::move(env), host);
}

// A curve of `values` (in physical units) from `top` cm at `step` cm.
inline db::DbCurve makeCurve(const QString &name, const QString &mnemonic, std::vector<double> values, std::int32_t top = 100000,
                             std::uint32_t step = 10)
{
    db::DbCurve c;
    c.desc.setName(name);
    c.desc.setMnemonic(mnemonic);
    c.desc.setTop(top);
    c.desc.setStep(step);
    for (double v : values)
        c.values.push_back(std::int32_t(std::lround(v * 10000)));
    c.updateFromValues();
    return c;
}

// Writes a Run folder <wellDir>/<research>/<run> with the curves and
// returns the input curve choices for them, in order.
inline std::vector<InputCurveChoice> makeRun(const QString &wellDir, const std::vector<db::DbCurve> &curves,
                                             const QString &research = QStringLiteral("2023.05.17 10.20"),
                                             const QString &run = QStringLiteral("00.10.00"))
{
    const QString researchDir = wellDir + QLatin1Char('/') + research;
    QDir().mkpath(researchDir);
    db::RunData data;
    data.info.setVelocity(1234);
    data.info.setToolName(QStringLiteral("Tool-7"));
    data.curves = curves;
    EXPECT_TRUE(db::createRun(researchDir, run, data));
    std::vector<InputCurveChoice> out;
    for (const db::DbCurve &c : curves) {
        InputCurveChoice ch;
        ch.record.setHead(c.desc.head(), false);
        ch.record.setResearchName(research);
        ch.record.setRunName(run);
        ch.record.setRunLabel(QStringLiteral("00.10"));
        ch.runDir = researchDir + QLatin1Char('/') + run;
        out.push_back(ch);
    }
    return out;
}

// The files left in a folder and its subfolders.
inline QStringList filesBelow(const QString &dir)
{
    QStringList out;
    QDir d(dir);
    for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (fi.isDir())
            out << filesBelow(fi.absoluteFilePath());
        else
            out << fi.absoluteFilePath();
    }
    return out;
}

} // namespace kvelt::q7test
