// Q7-programs: a loop of simple statements, and a '$' call against a direct
// call of the same processing method.
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "db/demo/DemoDatabase.h"
#include "processing/Runner.h"
#include "q7lang/Init.h"
#include "q7lang/Interpreter.h"
#include "q7lang/ProgramText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace kvelt;
using namespace kvelt::q7lang;

namespace {

class QuietHost : public ProgramHost {
public:
    void message(const QString &, MsgIcon) override {}
};

RunOutcome runText(const QString &text, RunEnvironment env = {})
{
    QuietHost host;
    Interpreter in(host);
    in.setEnvironment(std::move(env));
    in.load(splitProgramLines(text));
    return in.run();
}

// 1,000,000 iterations of a FOR loop whose body holds two arithmetic
// assignments, a string insertion and a one-line IF with an assignment:
// 6 statements per iteration (ENDFOR included), the IF's assignment
// running in one iteration of two.
void BM_LoopOfSimpleStatements(benchmark::State &state)
{
    init();
    const QString program = QStringLiteral(
        "FLOAT i, x, y, z\n"
        "STRING S\n"
        "FOR i, 1, 1000000, 1\n"
        "  x = x + 1\n"
        "  y = x * 2 - i / 4\n"
        "  S = !step %i%\n"
        "  IF (y >> 750000) z = z + 1\n"
        "ENDFOR\n");
    constexpr double kIterations = 1000000;
    constexpr double kStatements = kIterations * 5.5;
    for (auto _ : state) {
        const RunOutcome o = runText(program);
        if (o.end != RunOutcome::End::Finished)
            state.SkipWithError("the program did not run to its end");
    }
    state.counters["iterations/s"] = benchmark::Counter(kIterations, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["statements/s"] = benchmark::Counter(kStatements, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoopOfSimpleStatements)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A 100,000-point input curve in a Run of its own.
struct InputRun {
    QTemporaryDir dir;
    db::DbCurve curve;
    InputCurveChoice choice;
    InputRun()
    {
        curve.desc.setName(QStringLiteral("GR"));
        curve.desc.setMnemonic(QStringLiteral("GR"));
        curve.desc.setTop(100000);
        curve.desc.setStep(10);
        curve.values.resize(100000);
        for (size_t i = 0; i < curve.values.size(); ++i)
            curve.values[i] = std::int32_t(100000 + 50000 * std::sin(double(i) * 0.01) + double((i * 7919) % 2003));
        curve.updateFromValues();
        const QString research = dir.path() + QStringLiteral("/2024.01.01 10.00");
        QDir().mkpath(research);
        db::RunData data;
        data.curves.push_back(curve);
        db::createRun(research, QStringLiteral("00.10.00"), data);
        choice.record.setHead(curve.desc.raw.left(db::SCrvW::kHeadSize), false);
        choice.record.setResearchName(QStringLiteral("2024.01.01 10.00"));
        choice.record.setRunName(QStringLiteral("00.10.00"));
        choice.runDir = research + QStringLiteral("/00.10.00");
        QDir().mkpath(dir.path() + QStringLiteral("/TEMP"));
    }
};

// W = $усрд{A[1], 1} run N times by a program (N = 100, and N = 1 for what
// a run costs besides the calls: its start, the first read of A[1] from the
// Run file, its cleanup); the time per call.
void BM_MethodCallFromProgram(benchmark::State &state)
{
    init();
    InputRun input;
    RunEnvironment env;
    env.tempFolder = input.dir.path() + QStringLiteral("/TEMP");
    env.presetInputs = {input.choice};
    const double calls = double(state.range(0));
    const QString program =
        QStringLiteral("BEGIN_PROGRAM 1\nCURVE W\nFLOAT i\nFOR i, 1, %1, 1\n  W = $усрд{A[1], 1}\nENDFOR\n").arg(state.range(0));
    for (auto _ : state) {
        const RunOutcome o = runText(program, env);
        if (o.end != RunOutcome::End::Finished)
            state.SkipWithError("the program did not run to its end");
    }
    state.counters["s/call"] = benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MethodCallFromProgram)->Arg(100)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same method called directly 100 times, each on a fresh copy of the
// curve (as the program's call works on a copy of A[1]).
void BM_MethodCallDirect(benchmark::State &state)
{
    InputRun input;
    const processing::SMetInGrph call = processing::prepareCall(processing::MethodId{processing::kGroupOneCurve, 0}, std::vector<float>{1.0f});
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) {
            db::DbCurve c = input.curve;
            if (processing::applyCall(call, c) != 0)
                state.SkipWithError("the method refused the curve");
            benchmark::DoNotOptimize(c.values.data());
        }
    }
    state.counters["s/call"] = benchmark::Counter(100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MethodCallDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The shale-index example from its start to the hand-over of its Plotting,
// on a Run of the demo database (about 1000 m at 10 cm): the group's Run,
// the two inputs taken, smoothing, minimum and maximum, the index, the
// curve saved into the Run and three curves prepared with their values.
class HandOverHost : public QuietHost {
public:
    RunChoice run;
    int handOvers = 0;
    std::optional<RunChoice> chooseRun(const QString &, const QString &) override { return run; }
    bool openPlotting(PlottingHandOver &&) override
    {
        ++handOvers;
        return false;
    }
};

void BM_ShaleIndexExampleToHandOver(benchmark::State &state)
{
    init();
    QTemporaryDir dir;
    QString error;
    const QString root = dir.path() + QStringLiteral("/db");
    if (!db::buildDemoDatabase(root, nullptr, &error)) {
        state.SkipWithError("no demo database");
        return;
    }
    QString runDir;
    QDirIterator it(root, {QString::fromLatin1(db::kRunFileName)}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext() && runDir.isEmpty()) {
        const QString d = QFileInfo(it.next()).absolutePath();
        std::vector<db::SCrvW> curves;
        if (!db::readCurveList(d, &curves))
            continue;
        int found = 0;
        for (const db::SCrvW &c : curves)
            found |= (c.mnemonic() == QLatin1String("GR") ? 1 : 0) | (c.mnemonic() == QLatin1String("ILR") ? 2 : 0);
        if (found == 3)
            runDir = d;
    }
    QFile f(QStringLiteral(":/q7programs/Shale index.q7prg"));
    if (runDir.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no Run with GR and ILR, or no example");
        return;
    }
    const QStringList lines = splitProgramLines(QString::fromUtf8(f.readAll()));
    RunEnvironment env;
    env.programFolder = dir.path();
    env.tempFolder = dir.path() + QStringLiteral("/TEMP");
    QDir().mkpath(env.tempFolder);
    env.wellDir = QFileInfo(QFileInfo(runDir).absolutePath()).absolutePath();
    env.plotting.fromApplication = true;
    std::vector<SCurveName> names(2);
    names[0].name = QStringLiteral("Gamma ray");
    names[0].mnemonic = QStringLiteral("GR");
    names[1].name = QStringLiteral("Induction resistivity");
    names[1].mnemonic = QStringLiteral("ILR");
    env.plotting.curveNames.setEntries(std::move(names));
    HandOverHost host;
    host.run = RunChoice{QFileInfo(QFileInfo(runDir).absolutePath()).fileName(), QFileInfo(runDir).fileName()};
    for (auto _ : state) {
        Interpreter in(host);
        in.setEnvironment(env);
        in.load(lines);
        const RunOutcome o = in.run();
        if (o.end != RunOutcome::End::Finished)
            state.SkipWithError("the example did not run to its end");
    }
    state.counters["hand-overs"] = host.handOvers;
}
BENCHMARK(BM_ShaleIndexExampleToHandOver)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
