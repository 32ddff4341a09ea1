// Curve processing: the sliding windows on a long curve (the cost per point
// must not grow with the base), Gradient 2 with its weights computed once,
// and every one-curve method with its defaults on a 100,000-point curve.
#include "db/RunFile.h"
#include "processing/Runner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace kvelt;
using namespace kvelt::processing;

namespace {

db::DbCurve wellLog(int n)
{
    db::DbCurve c;
    c.desc.setTop(100000);
    c.desc.setStep(10);
    c.values.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        c.values[std::size_t(i)] = std::int32_t(500000 + 300000 * std::sin(i * 0.013) + 40000 * std::sin(i * 0.71) + (i % 997 == 0 ? 200000 : 0));
    c.updateFromValues();
    return c;
}

void perPoint(benchmark::State &state, std::int64_t points)
{
    state.counters["per_point"] = benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One method with the given parameters on a fresh copy of a curve of n points.
void runMethod(benchmark::State &state, MethodId id, std::vector<float> params, int n)
{
    const db::DbCurve base = wellLog(n);
    const SMetInGrph call = prepareCall(id, params);
    for (auto _ : state) {
        state.PauseTiming();
        db::DbCurve c = base;
        state.ResumeTiming();
        if (applyCall(call, c) != 0)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(c.values.data());
    }
    perPoint(state, n);
}

constexpr int kLong = 1'000'000;

void BM_Averaging(benchmark::State &state) { runMethod(state, {1, 0}, {float(state.range(0)) / 10.0f}, kLong); }
BENCHMARK(BM_Averaging)->Arg(3)->Arg(11)->Arg(255)->Unit(benchmark::kMillisecond);

void BM_Smoothing(benchmark::State &state) { runMethod(state, {1, 1}, {float(state.range(0)) / 10.0f}, kLong); }
BENCHMARK(BM_Smoothing)->Arg(11)->Arg(255)->Unit(benchmark::kMillisecond);

// The parameter in tenths of a metre: 0.4 (the default) and 25.5 (m = 254).
void BM_Filter2(benchmark::State &state) { runMethod(state, {1, 3}, {float(state.range(0)) / 10.0f}, kLong); }
BENCHMARK(BM_Filter2)->Arg(4)->Arg(255)->Unit(benchmark::kMillisecond);

void BM_Gradient2(benchmark::State &state) { runMethod(state, {1, 5}, {float(state.range(0)) / 10.0f}, kLong); }
BENCHMARK(BM_Gradient2)->Arg(11)->Arg(255)->Unit(benchmark::kMillisecond);

// The 37 one-curve methods with their defaults, each on a fresh copy of the
// same 100,000-point curve (Perforation with two intervals).
void BM_WholeGroup1Chain(benchmark::State &state)
{
    constexpr int n = 100'000;
    const db::DbCurve base = wellLog(n);
    MethodContext ctx;
    ctx.perforations = {{150000, 151000}, {152000, 152500}};
    std::vector<SMetInGrph> calls;
    for (int i = 0; i < kOneCurveMethods; ++i)
        calls.push_back(prepareCall({1, i}));
    int refused = 0;
    for (auto _ : state) {
        refused = 0;
        for (const SMetInGrph &call : calls) {
            state.PauseTiming();
            db::DbCurve c = base;
            state.ResumeTiming();
            refused += applyCall(call, c, nullptr, ctx) != 0;
            benchmark::DoNotOptimize(c.values.data());
        }
    }
    // Interpolation's default interval is empty: refused at once.
    state.counters["refused"] = refused;
    perPoint(state, n);
}
BENCHMARK(BM_WholeGroup1Chain)->Unit(benchmark::kMillisecond);

// Each one-curve method alone on 100,000 points, to see where the chain's
// time goes.
void BM_Group1Method(benchmark::State &state)
{
    const int index = int(state.range(0));
    state.SetLabel(methodName({1, index}, Language::English).toStdString());
    constexpr int n = 100'000;
    const db::DbCurve base = wellLog(n);
    MethodContext ctx;
    ctx.perforations = {{150000, 151000}, {152000, 152500}};
    const SMetInGrph call = prepareCall({1, index});
    for (auto _ : state) {
        state.PauseTiming();
        db::DbCurve c = base;
        state.ResumeTiming();
        benchmark::DoNotOptimize(applyCall(call, c, nullptr, ctx));
    }
    perPoint(state, n);
}
BENCHMARK(BM_Group1Method)->DenseRange(0, kOneCurveMethods - 1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
