// Run records: decoding and converting a Run of 1,000,000 frames at 0.05 s
// (16 measurable Readings of four modules with polynomial, spline,
// piecewise linear and two-code graduations; 4000 m at 0.4 cm a frame).
#include "app/refs/CurveNames.h"
#include "base/Paths.h"
#include "base/SettingsStore.h"
#include "db/RunConversion.h"
#include "research/AssemblyBuild.h"
#include "research/SInfoPrlW.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <sys/resource.h>

using namespace kvelt;

namespace {

// The frame count BigRecord writes; the decode benchmark checks every opened record against it,
// and all three frames/s rates use it.
constexpr std::int64_t kFrames = 1'000'000;
// Module-major order: index m * 4 + c names channel c of module m. The conversion series and the
// names table index this same array.
const char *const kMnemonics[16] = {"GR", "NGR", "NNT", "NNE", "TEM", "DTM", "PRS", "FLM",
                                    "SP", "RS1", "RS2", "RS3", "CAL", "LMM", "INC", "AZI"};

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes. It is the process's
// peak so far, so it also counts the record build and every earlier benchmark.
double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The shape is chosen by i % 4: readings 0, 4, 8 and 12 get the polynomial, 1, 5, 9 and 13 the
// spline, 2, 6, 10 and 14 the linear one, and the rest the two-code block.
tools::SGradBlock graduation(int i)
{
    tools::SGradBlock b;
    switch (i % 4) {
    // For k = 0..3 the points are (0, 0), (2, 100), (6, 200), (12, 300) in the first and third
    // fields.
    case 0: // cubic polynomial through four points
        for (int k = 0; k < 4; ++k)
            b.setPoint(k, {float(k * k + k), 0, float(100 * k), 0});
        b.setPointCount(4);
        break;
    case 1: // spline
        for (int k = 0; k < 6; ++k)
            b.setPoint(k, {float(std::sqrt(k * 10.0)), 0, float(50 * k), 0});
        b.setPointCount(6);
        b.setMethod(int(tools::GradMethod::Spline));
        break;
    case 2: // piecewise linear
        for (int k = 0; k < 5; ++k)
            b.setPoint(k, {float(3 * k), 0, float(70 * k), 0});
        b.setPointCount(5);
        b.setMethod(int(tools::GradMethod::Linear));
        break;
    // Reached for i % 4 == 3, the same readings for which computeCoefficients is called with its
    // two-code flag true.
    default: // two-code plane with the reading before it
        b.setPoint(0, {1, 0, 0, 0});
        b.setPoint(1, {3, 0, 1, 0});
        b.setPoint(2, {4, 0, 0, 1});
        b.setPointCount(3);
        break;
    }
    return b;
}

// The record on disk: 4 modules of 4 channels and 4 readings.
struct BigRecord {
    // Owns the whole tree, home, config and the record, which are removed when the static
    // BigRecord is destroyed.
    QTemporaryDir dir;
    QString researchDir, name;
    BigRecord()
    {
        // A private program folder (TEMP of the decoded frames) and settings.
        qputenv("KVELT_HOME", QFile::encodeName(dir.path() + QStringLiteral("/home")));
        qputenv("KVELT_CONFIG_DIR", QFile::encodeName(dir.path() + QStringLiteral("/config")));
        // Called only after both variables point into the temporary folder.
        SettingsStore::reset();
        researchDir = dir.path() + QStringLiteral("/2024.03.10 08.15");
        QDir().mkpath(researchDir);
        tools::Tool tool;
        tool.rec.setName(QStringLiteral("BENCH"));
        // Channel numbers are 1-based while the basic channel index is 0-based. Measure points 0,
        // 10, 20 and 30 match the series offsets 10 * (i % 4).
        for (int m = 0; m < 4; ++m) {
            tools::Module mod;
            mod.rec.setName(QStringLiteral("M%1").arg(m));
            for (int c = 0; c < 4; ++c) {
                tools::SDesChnW ch;
                ch.setNumber(c + 1);
                mod.channels.push_back(ch);
                tools::SDesParW p;
                p.setMnemonic(QString::fromLatin1(kMnemonics[m * 4 + c]));
                p.setBasicChannel(c);
                p.setAdditional(c == 3 ? 3 : 0);
                p.setMeasurePoint(10 * c);
                mod.readings.push_back(p);
            }
            tool.modules.push_back(mod);
        }
        research::Assembly a = research::buildAssembly(tool, 0, {0, 1, 2, 3}, {});
        // The same index i picks the graduation shape and, through kMnemonics, the series that
        // reads this reading.
        for (size_t i = 0; i < a.readings.size(); ++i) {
            tools::SGradBlock b = graduation(int(i));
            tools::computeCoefficients(b, i % 4 == 3);
            a.readings[i].setGradBlock(b);
        }
        research::SInfoLog log;
        log.setStartOffset(600);
        log.setRunType(1);
        log.setFlags(log.flags() | research::SInfoLog::kRecorded);
        name = log.name();
        research::RunRecordWriter w;
        w.open(research::runRecordPath(researchDir, name), log, a);
        QByteArray chunk;
        // 80 bytes a frame: four 32-bit words (16 bytes) and 16 floats (64 bytes). The buffer is
        // flushed after exactly 65,536 frames, which is 5,242,880 bytes.
        const std::int64_t width = 16 + 4 * 16;
        chunk.reserve(int(width * 65536));
        for (std::int64_t f = 0; f < kFrames; ++f) {
            // 0.05 s frames at 288 m/h: 0.4 cm a frame, 4000 m in all.
            const std::int32_t words[4] = {std::int32_t(100000 + f * 2 / 5), std::int32_t(f), 0,
                                           std::int32_t(0x80000000u | std::uint32_t(f % 5000))};
            for (std::int32_t v : words) {
                char b[4];
                qToLittleEndian<qint32>(v, b);
                chunk.append(b, 4);
            }
            for (int c = 0; c < 16; ++c) {
                char b[4];
                // Each channel is a sine between 50 and 250, shifted by c radians, and is stored
                // as its float bits in little-endian order.
                qToLittleEndian<quint32>(std::bit_cast<std::uint32_t>(float(150 + 100 * std::sin(0.001 * double(f) + c))), b);
                chunk.append(b, 4);
            }
            if (chunk.size() >= width * 65536) {
                w.append(chunk.constData(), chunk.size());
                chunk.clear();
            }
        }
        // Writes the 16,960 frames left after 15 full flushes.
        w.append(chunk.constData(), chunk.size());
        w.finish({});
    }
};

BigRecord &record()
{
    // Built on the first call from whichever benchmark runs first, before that benchmark's timed
    // loop.
    static BigRecord r;
    return r;
}

CurveNamesTable names()
{
    std::vector<SCurveName> e;
    for (const char *m : kMnemonics) {
        SCurveName c;
        c.mnemonic = QString::fromLatin1(m);
        c.name = QStringLiteral("Curve ") + c.mnemonic;
        e.push_back(c);
    }
    // Three entries whose name is their own mnemonic, added after the 16 readings.
    for (const char *m : {"TTT", "NAT", "MK"}) {
        SCurveName c;
        c.mnemonic = c.name = QString::fromLatin1(m);
        e.push_back(c);
    }
    CurveNamesTable t;
    t.setEntries(e);
    return t;
}

// Opening a record: the checks and the decoding of every frame, into the
// mapped "Prl" file of TEMP (argument 1) or into heap memory (0).
void BM_DecodeRunRecord(benchmark::State &state)
{
    BigRecord &r = record();
    // Arg(1) selects mapped storage and Arg(0) selects heap storage.
    const auto storage = state.range(0) ? research::DecodedFrames::Storage::Mapped : research::DecodedFrames::Storage::Heap;
    for (auto _ : state) {
        auto rec = research::openRunRecordFile(research::runRecordPath(r.researchDir, r.name), r.name, storage);
        if (!rec || rec->frames.count() != kFrames)
            state.SkipWithError("the record did not open");
        benchmark::DoNotOptimize(rec);
    }
    // kIsRate divides by the elapsed time, which is wall time because of UseRealTime.
    state.counters["frames/s"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(BM_DecodeRunRecord)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sampling on the 10 cm grid only (the pure function), 16 readings and the
// pseudo-curves.
void BM_ComputeConversionCurves(benchmark::State &state)
{
    BigRecord &r = record();
    auto rec = research::openRunRecordFile(research::runRecordPath(r.researchDir, r.name), r.name);
    std::vector<db::ConversionSeries> series;
    for (int i = 0; i < 16; ++i) {
        db::ConversionSeries s;
        s.reading = i;
        s.offset = 10 * (i % 4);
        // Only reading 13 ("LMM") is marked as a maximum.
        s.maximum = QString::fromLatin1(kMnemonics[i]) == QLatin1String("LMM");
        s.mnemonic = s.name = QString::fromLatin1(kMnemonics[i]);
        series.push_back(s);
    }
    // Each of the three pseudo-curve series sets only its source.
    for (auto src : {db::ConversionSeries::Source::Time, db::ConversionSeries::Source::Nat, db::ConversionSeries::Source::Marks}) {
        db::ConversionSeries s;
        s.source = src;
        series.push_back(s);
    }
    // Borrows rec's frame buffer, so rec must outlive the loop.
    const db::ConversionFrames frames{rec->frames.data(), rec->frames.count(), rec->frames.width()};
    for (auto _ : state) {
        std::vector<db::DbCurve> curves;
        if (!db::computeConversionCurves(frames, 1, 1, series, &curves))
            state.SkipWithError("conversion refused");
        benchmark::DoNotOptimize(curves);
    }
    state.counters["frames/s"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(BM_ComputeConversionCurves)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole command: decoded record to a new database Run on disk.
void BM_ConvertRunRecord(benchmark::State &state)
{
    BigRecord &r = record();
    auto rec = research::openRunRecordFile(research::runRecordPath(r.researchDir, r.name), r.name);
    const CurveNamesTable table = names();
    for (auto _ : state) {
        // The output of the previous iteration is removed outside the timing, so each conversion
        // writes into a fresh folder.
        state.PauseTiming();
        QDir(joinPath(r.researchDir, r.name)).removeRecursively();
        state.ResumeTiming();
        if (db::convertRunRecord(r.researchDir, *rec, false, {}, table) != db::ConversionResult::Converted)
            state.SkipWithError("conversion failed");
    }
    state.counters["frames/s"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(BM_ConvertRunRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
