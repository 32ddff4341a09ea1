/*
 * Synthesises the demo production-logging string: graduation blocks built from the same code
 * functions that later encode each frame, the tool's assembly carrying them, and binary run
 * records of simulated passes. demoString builds the assembly and groups each module's blocks into
 * its graduation file, and writeDemoGraduations writes those files. writeDemoRunRecord drives a
 * simulated winch over the pass. For each frame it asks the DemoModel for every reading's value,
 * turns it into a code in fillChannels and streams the frame to a RunRecordWriter.
 */
#include "db/demo/DemoRunRecords.h"

#include "base/PendingError.h"
#include "base/Messages.h"
#include "research/AssemblyBuild.h"
#include "research/RunRecord.h"
#include "tools/ToolTexts.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <random>

namespace kvelt::db {

namespace {

// What each reading of the production-logging string delivers for a value
// (the code of its channel), in reading order:
// GR, LMM, TEM, DTM (with TEM), PRS (with TP), TP, FLM, RPM.
double gammaCode(double uRh) { return 40 + 1500 * uRh / (1 + 0.002 * uRh); }
// The collar code is linear: -50 gives 0 and +50 gives 2000.
double collarCode(double mV) { return 1000 + 20 * mV; }
// At 0 the code is 1000 and at 100 about 1385.1. The block below uses three points, so its
// polynomial can follow the square term.
double platinumCode(double c) { return 1000 * (1 + 3.9083e-3 * c - 5.775e-7 * c * c); }
// The code also depends on the temperature code, so its graduation has a second argument. A
// difference of 1 adds 200.
double differentialCode(double dT, double temperatureCode) { return 500 + 200 * dT + 0.01 * (temperatureCode - 1000); }
// The pressure gauge's frequency falls with pressure and drifts with its
// temperature; its own temperature channel sees a little of the pressure.
double gaugeTau(double c) { return (c - 20) / 60; }
// At 20 gaugeTau is 0 and 40 MPa gives 8000. At 80 the term adds 30 - 0.9·mpa.
double pressureCode(double mpa, double c) { return 20000 - 300 * mpa + (30 - 0.9 * mpa) * gaugeTau(c); }
double gaugeTemperatureCode(double mpa, double c) { return 5000 + 2 * mpa + 1500 * gaugeTau(c); }
// For example, a flow of 100 gives a code of 85.
double flowCode(double m3d) { return 5 + 0.8 * m3d; }

// Builds a one-argument block from (value, code) pairs with zero second coordinates. Points are
// numbered in list order and then sorted by code.
tools::SGradBlock oneCode(std::initializer_list<std::pair<double, double>> valueCode, tools::GradMethod method)
{
    tools::SGradBlock b;
    int i = 0;
    for (auto [v, code] : valueCode)
        b.setPoint(i++, {float(v), 0, float(code), 0});
    b.setPointCount(i);
    b.setMethod(int(method));
    b.sortByCode();
    return b;
}

// Builds a two-argument block from full points; unlike oneCode it sets no method and does not
// sort.
tools::SGradBlock twoCode(std::initializer_list<tools::GradPoint> points)
{
    tools::SGradBlock b;
    int i = 0;
    for (const tools::GradPoint &p : points)
        b.setPoint(i++, p);
    b.setPointCount(i);
    return b;
}

// One block per reading, in the reading order listed above; demoString assigns them by index, so
// this order must match the assembly's readings.
std::vector<tools::SGradBlock> stringGraduations()
{
    using tools::GradMethod;
    std::vector<tools::SGradBlock> g;
    g.push_back(oneCode({{0, gammaCode(0)}, {2, gammaCode(2)}, {5, gammaCode(5)}, {10, gammaCode(10)}, {20, gammaCode(20)},
                         {40, gammaCode(40)}},
                        GradMethod::Spline));
    g.push_back(oneCode({{-50, collarCode(-50)}, {50, collarCode(50)}}, GradMethod::Polynomial));
    g.push_back(oneCode({{0, platinumCode(0)}, {50, platinumCode(50)}, {100, platinumCode(100)}}, GradMethod::Polynomial));
    auto dtm = [](double dT, double c) {
        const double b = platinumCode(c);
        return tools::GradPoint{float(dT), float(c), float(differentialCode(dT, b)), float(b)};
    };
    // The DTM points pair each difference with the temperature code at the same temperature,
    // exactly as fillChannels computes it.
    g.push_back(twoCode({dtm(0, 0), dtm(1, 0), dtm(0, 100)}));
    auto prs = [](double p, double c) {
        return tools::GradPoint{float(p), float(c), float(pressureCode(p, c)), float(gaugeTemperatureCode(p, c))};
    };
    // These are the four corners of 0..40 MPa by 20..80; (40, 20) has codes 8000 and 5080.
    g.push_back(twoCode({prs(0, 20), prs(40, 20), prs(0, 80), prs(40, 80)}));
    g.push_back(oneCode({{20, gaugeTemperatureCode(0, 20)}, {80, gaugeTemperatureCode(0, 80)}}, GradMethod::Polynomial));
    g.push_back(oneCode({{0, flowCode(0)}, {20, flowCode(20)}, {100, flowCode(100)}}, GradMethod::Linear));
    g.push_back(tools::SGradBlock()); // RPM: the code itself
    // The fixed time stamp keeps repeated builds byte-identical.
    const SystemTime made = SystemTime::fromDateTime(QDateTime(QDate(2024, 2, 1), QTime(9, 30)));
    for (size_t i = 0; i < g.size(); ++i) {
        g[i].setTime(made);
        // Blocks 3 and 4, DTM and PRS, are the two-argument ones.
        tools::computeCoefficients(g[i], i == 3 || i == 4);
    }
    return g;
}

void putWord(QByteArray &b, std::uint32_t v)
{
    char w[4];
    // Words are written little-endian whatever the host order.
    qToLittleEndian<quint32>(v, w);
    b.append(w, 4);
}

} // namespace

DemoString demoString(const tools::Tool &tool)
{
    DemoString s;
    s.tool = tool;
    std::vector<int> modules;
    for (size_t m = 0; m < tool.modules.size(); ++m) {
        modules.push_back(int(m));
        // For example, module 0 gets 17 with 'a' and module 3 gets 140 with 'a' again.
        s.factoryNumbers << tools::factoryNumberText(17 + 41 * int(m), QChar(u'a' + int(m % 3)));
    }
    s.assembly = research::buildAssembly(tool, 0, modules, s.factoryNumbers);
    std::vector<tools::SGradBlock> blocks = stringGraduations();
    // Blocks go to readings by position; readings past the eighth get none from this list.
    for (size_t i = 0; i < s.assembly.readings.size() && i < blocks.size(); ++i)
        s.assembly.readings[i].setGradBlock(blocks[i]);
    for (const research::SDesModSW &m : s.assembly.modules) {
        tools::GradFile f;
        // Each module's file holds the blocks of its own contiguous reading range, in reading
        // order.
        for (int i = m.firstReading(); i < m.firstReading() + m.readingCount(); ++i)
            f.blocks.push_back(s.assembly.readings[size_t(i)].gradBlock());
        s.graduations.push_back(f);
    }
    return s;
}

bool writeDemoGraduations(const QString &gradDir, const DemoString &s)
{
    // This expects one factory number and one graduation file per assembly module, as demoString
    // builds them. The first failed write ends the loop.
    for (size_t m = 0; m < s.assembly.modules.size(); ++m)
        if (!tools::writeGradFile(gradDir, s.tool.name(), s.assembly.modules[m].module().name(), s.factoryNumbers[qsizetype(m)],
                                  s.graduations[m]))
            return false;
    return true;
}

namespace {

// The record's view: one strip each for the main readings.
research::BlankView demoRecordView()
{
    research::BlankView view;
    const char *shown[] = {"GR", "LMM", "TEM", "PRS", "FLM"};
    int left = 1;
    for (const char *m : shown) {
        research::SINF_CRVW e;
        e.setName(QString::fromLatin1(m));
        e.setMnemonic(QString::fromLatin1(m));
        e.setLeft(left++);
        e.setWidth(1);
        view.entries.push_back(e);
    }
    // After the loop `left` is 6, one past the last strip.
    view.head.setScreenStrips(left);
    view.fitHeaderToEntries();
    return view;
}

// The channel values of one frame at depth `cm`: each reading's code goes
// to the channel that feeds it (noise drawn in reading order).
void fillChannels(const DemoString &s, const DemoModel &model, std::int32_t cm, std::mt19937 &gen, std::normal_distribution<double> &noise,
                  std::vector<float> *channels)
{
    auto at = [&](const research::SDesParSW &p, const char *mnemonic) {
        // Each reading is sampled at the frame depth plus its own depth offset, so sensors set
        // apart along the string see a feature at different frame depths.
        return model(QString::fromLatin1(mnemonic), (cm + p.depthOffset()) / 100.0);
    };
    // Channels that no reading feeds stay zero.
    std::fill(channels->begin(), channels->end(), 0.0f);
    for (const research::SDesModSW &m : s.assembly.modules) {
        for (int i = m.firstReading(); i < m.firstReading() + m.readingCount(); ++i) {
            const research::SDesParSW &p = s.assembly.readings[size_t(i)];
            const QString mn = p.mnemonic();
            double code = 0;
            if (mn == QLatin1String("GR")) {
                const double gr = at(p, "GR");
                code = gammaCode(std::max(0.05, gr + 0.08 * std::sqrt(std::max(gr, 0.1)) * noise(gen)));
            } else if (mn == QLatin1String("LMM")) {
                code = collarCode(at(p, "LMM") + 0.3 * noise(gen));
            } else if (mn == QLatin1String("TEM")) {
                // TEM, DTM, PRS and TP draw no noise.
                code = platinumCode(at(p, "TEM"));
            } else if (mn == QLatin1String("DTM")) {
                code = differentialCode(at(p, "DTM"), platinumCode(at(p, "TEM")));
            } else if (mn == QLatin1String("PRS")) {
                code = pressureCode(at(p, "PRS"), at(p, "TEM"));
            } else if (mn == QLatin1String("TP")) {
                code = gaugeTemperatureCode(at(p, "PRS"), at(p, "TEM"));
            } else if (mn == QLatin1String("FLM") || mn == QLatin1String("RPM")) {
                const double flow = std::max(0.0, at(p, "FLM") + 0.2 * noise(gen));
                // FLM and RPM each draw their own noise. RPM's code is three times the flow, and
                // its empty block leaves it as read.
                code = mn == QLatin1String("FLM") ? flowCode(flow) : 3 * flow;
            }
            const size_t c = size_t(m.firstChannel() + p.channelNumber());
            // Channel indices past the channel count are dropped.
            if (c < channels->size())
                (*channels)[c] = float(code);
        }
    }
}

} // namespace

bool writeDemoRunRecord(const QString &researchDir, const QDateTime &researchStart, const DemoString &s,
                        const DemoPass &pass, const DemoModel &model, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    research::SInfoLog log;
    log.setStartOffset(pass.offsetSeconds);
    log.setStartTime(SystemTime::fromDateTime(researchStart.addSecs(pass.offsetSeconds)));
    log.setConditions(pass.condition);
    log.setRunNumber(pass.runNumber);
    log.setFlags(research::SInfoLog::kRecorded);
    log.setRunType(pass.runType);

    const research::BlankView view = demoRecordView();

    const QString path = research::runRecordPath(researchDir, research::runRecordName(pass.offsetSeconds));
    research::RunRecordWriter w;
    if (!w.open(path, log, s.assembly))
        return raiseError(msgf(tools::ToolMsg::FileCannotBeCreated, {path}));

    // Frames every 0.1 s (2 ticks).
    constexpr int kTicks = 2;
    // A point pass uses `speed` as its duration in seconds. A moving pass takes interval over
    // speed, so 1000 m at 600 m/h gives 6000 s.
    const double seconds = pass.runType == 0 ? pass.speed : std::abs(pass.bottom - pass.top) / pass.speed * 3600;
    // Ticks are 1/20 s and each frame spans two, giving 10 frames per second: 6000 s gives 60000
    // frames.
    const std::int64_t frames = std::int64_t(seconds * 20 / kTicks);
    // An upward pass starts at the bottom, and runType also serves as the direction sign of depth.
    const double start = pass.runType < 0 ? pass.bottom : pass.top;
    const double dir = pass.runType;
    double depth = start, speed = pass.runType == 0 ? 0 : pass.speed / 3600.0;
    double previous = depth;
    QByteArray chunk;
    std::vector<float> channels(s.assembly.channels.size());
    for (std::int64_t f = 0; f < frames; ++f) {
        if (f > 0) {
            // The winch keeps the planned speed, with small changes.
            const double planned = pass.speed / 3600.0;
            // The speed moves 5% of the way back to the plan each frame, plus a small random kick.
            // The 20% floor keeps depth from reversing.
            speed = pass.runType == 0 ? 0 : std::max(0.2 * planned, speed + 0.05 * (planned - speed) + 0.002 * noise(gen));
            depth += dir * speed * kTicks / 20.0;
        }
        const std::int32_t cm = std::int32_t(std::lround(depth * 100));
        std::int32_t mark = 0;
        // Magnetic marks on the cable every 20 m.
        if (pass.runType != 0) {
            const double lo = std::min(previous, depth), hi = std::max(previous, depth);
            const double m = std::floor(hi / 20.0) * 20.0;
            // The mark goes on the frame whose move crossed a multiple of 20 m. The range excludes
            // lo and includes hi, so a boundary is not counted twice, and frame 0 never carries a
            // mark.
            if (f > 0 && m > lo && m <= hi)
                mark = std::int32_t(0x40000000u | (std::uint32_t(std::lround(m * 100)) & 0x1FFFFFu));
        }
        previous = depth;
        fillChannels(s, model, cm, gen, noise, &channels);
        const double tension = model(QStringLiteral("NAT"), cm / 100.0) + 0.05 * noise(gen);
        // Each frame is four header words (depth in cm, elapsed ticks, mark, and the NAT value
        // ×10000 with the top bit set), then one word per channel.
        for (std::int32_t word : {cm, std::int32_t(f * kTicks), mark,
                                  std::int32_t(0x80000000u | (std::uint32_t(std::lround(tension * 10000)) & 0x7FFFFFFFu))})
            putWord(chunk, std::uint32_t(word));
        for (float c : channels)
            putWord(chunk, std::bit_cast<std::uint32_t>(c));
        // The buffer is flushed once it reaches 1 MiB and is cleared only after a successful
        // append.
        if (chunk.size() >= (1 << 20) && !w.append(chunk.constData(), chunk.size()))
            return raiseError(msgf(tools::ToolMsg::FileCannotBeCreated, {path}));
        if (chunk.size() >= (1 << 20))
            chunk.clear();
    }
    // The remainder is appended even when empty, then finish writes the record view.
    if (!w.append(chunk.constData(), chunk.size()) || !w.finish(view))
        return raiseError(msgf(tools::ToolMsg::FileCannotBeCreated, {path}));
    return true;
}

} // namespace kvelt::db
