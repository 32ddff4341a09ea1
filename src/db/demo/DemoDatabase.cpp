#include "db/demo/DemoDatabase.h"
#include "app/ExamplePrograms.h"
#include "db/demo/DemoRunRecords.h"
#include "db/DbNames.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "db/WellFile.h"
#include "db/DbOps.h"
#include "app/refs/ReferenceData.h"
#include "app/refs/ReferenceText.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "research/ResearchRecords.h"
#include "tools/ToolBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <random>

namespace kvelt::db {

namespace {

// ------------------------------------------------------------ randomness

class Rng {
public:
    explicit Rng(std::uint32_t seed) : m_gen(seed) {}
    double uniform() { return (double(m_gen()) + 0.5) / 4294967296.0; }
    double uniform(double a, double b) { return a + (b - a) * uniform(); }
    // Box-Muller on the engine's raw output (the engine is fixed by the
    // standard, so the sequence is the same everywhere).
    double normal()
    {
        if (m_haveSpare) {
            m_haveSpare = false;
            return m_spare;
        }
        const double u1 = uniform(), u2 = uniform();
        const double r = std::sqrt(-2.0 * std::log(u1));
        m_spare = r * std::sin(2 * M_PI * u2);
        m_haveSpare = true;
        return r * std::cos(2 * M_PI * u2);
    }

private:
    std::mt19937 m_gen;
    bool m_haveSpare = false;
    double m_spare = 0;
};

// ------------------------------------------------------------ formation

enum Lith { Shale, WaterSand, OilSand, Limestone, Coal };

struct Layer {
    double top, bottom; // m
    Lith lith;
    double gr, res, sp, cal; // uR/h, ohm.m, mV, mm
};

struct Formation {
    std::vector<Layer> layers;
    const Layer &at(double depth) const
    {
        auto it = std::upper_bound(layers.begin(), layers.end(), depth, [](double d, const Layer &l) { return d < l.bottom; });
        return it == layers.end() ? layers.back() : *it;
    }
};

Formation makeFormation(Rng &rng, double top, double bottom)
{
    Formation f;
    double d = top;
    while (d < bottom) {
        const double u = rng.uniform();
        Layer l{};
        l.lith = u < 0.45 ? Shale : u < 0.65 ? WaterSand : u < 0.78 ? OilSand : u < 0.96 ? Limestone : Coal;
        const double thickness = l.lith == Coal ? rng.uniform(0.4, 1.5) : l.lith == Shale ? rng.uniform(3, 30) : rng.uniform(1.5, 14);
        l.top = d;
        l.bottom = std::min(bottom, d + thickness);
        switch (l.lith) {
        case Shale: l.gr = rng.uniform(11, 17); l.res = rng.uniform(2, 5); l.sp = rng.uniform(-3, 3); l.cal = rng.uniform(228, 262); break;
        case WaterSand: l.gr = rng.uniform(3.5, 6); l.res = rng.uniform(1.2, 3); l.sp = rng.uniform(-55, -35); l.cal = rng.uniform(208, 214); break;
        case OilSand: l.gr = rng.uniform(3, 5.5); l.res = rng.uniform(12, 45); l.sp = rng.uniform(-45, -25); l.cal = rng.uniform(208, 213); break;
        case Limestone: l.gr = rng.uniform(1.8, 3.5); l.res = rng.uniform(25, 120); l.sp = rng.uniform(-15, -5); l.cal = rng.uniform(214, 218); break;
        case Coal: l.gr = rng.uniform(1, 2.5); l.res = rng.uniform(80, 300); l.sp = rng.uniform(-8, 0); l.cal = rng.uniform(225, 240); break;
        }
        f.layers.push_back(l);
        d = l.bottom;
    }
    return f;
}

// Moving average with a triangular window of `half` samples each side: the
// vertical response of a tool.
std::vector<double> smooth(const std::vector<double> &v, int half)
{
    if (half <= 0)
        return v;
    std::vector<double> out(v.size());
    const auto n = std::int64_t(v.size());
    for (std::int64_t i = 0; i < n; ++i) {
        double s = 0, w = 0;
        for (int k = -half; k <= half; ++k) {
            const std::int64_t j = std::clamp<std::int64_t>(i + k, 0, n - 1);
            const double wk = half + 1 - std::abs(k);
            s += v[size_t(j)] * wk;
            w += wk;
        }
        out[size_t(i)] = s / w;
    }
    return out;
}

// A few telemetry dropouts: the converted curve is interpolated across them.
void dropouts(Rng &rng, std::vector<double> &v, int count)
{
    if (v.size() < 200)
        return;
    for (int g = 0; g < count; ++g) {
        const size_t len = size_t(rng.uniform(8, 40));
        const size_t a = size_t(rng.uniform(50, double(v.size() - len - 50)));
        const size_t b = a + len;
        for (size_t i = a + 1; i < b; ++i)
            v[i] = v[a] + (v[b] - v[a]) * double(i - a) / double(b - a);
    }
}

void spikes(Rng &rng, std::vector<double> &v, double rate, double amplitude)
{
    for (double &x : v)
        if (rng.uniform() < rate)
            x += (rng.uniform() < 0.5 ? -1 : 1) * amplitude * rng.uniform(0.5, 1.0);
}

// ------------------------------------------------------------ curves

struct CurveSpec {
    QString mnemonic;
    QString name;
};

DbCurve makeCurve(const QString &name, const QString &mnemonic, std::int32_t topCm, const std::vector<double> &physical)
{
    DbCurve c;
    c.desc.setName(name);
    c.desc.setMnemonic(mnemonic);
    c.desc.setTop(topCm);
    c.desc.setStep(10);
    c.values.reserve(physical.size());
    for (double x : physical)
        c.values.push_back(roundSaturate<std::int32_t>(x * 10000.0));
    c.updateFromValues();
    return c;
}

struct RunPlan {
    std::int32_t offsetSeconds;
    int condition;   // pair number in "Conditions"
    int runNumber;
    int direction;   // +1 down, -1 up, 0 point
    double top, bottom; // m
    double speed;    // m/h
    bool cased;
    QStringList mnemonics;
};

struct Names {
    Language lang;
    const ReferenceData *refs;
    QString curveName(const QString &mnem) const
    {
        const QString n = refs->curveNames().nameOf(mnem);
        return n;
    }
};

// The curves of one Run from the formation, in physical units.
std::vector<DbCurve> runCurves(const Formation &f, const RunPlan &p, const std::vector<double> &collars, std::uint32_t seed, const Names &names)
{
    Rng rng(seed);
    const std::int32_t topCm = std::int32_t(std::lround(p.top * 100));
    const int n = int(std::lround((p.bottom - p.top) * 10)) + 1;
    std::vector<double> depth(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        depth[size_t(i)] = (topCm + i * 10) / 100.0;

    std::vector<DbCurve> out;
    for (const QString &m : p.mnemonics) {
        std::vector<double> v(static_cast<size_t>(n));
        if (m == QLatin1String("GR")) {
            for (int i = 0; i < n; ++i)
                v[size_t(i)] = f.at(depth[size_t(i)]).gr * (p.cased ? 0.85 : 1.0);
            v = smooth(v, 4);
            for (double &x : v)
                x = std::max(0.2, x + std::sqrt(x) * 0.35 * rng.normal());
            spikes(rng, v, 0.0008, 12);
            for (double &x : v)
                x = std::max(0.1, x);
        } else if (m == QLatin1String("ILR") || m == QLatin1String("RS1")) {
            for (int i = 0; i < n; ++i)
                v[size_t(i)] = std::log(f.at(depth[size_t(i)]).res);
            v = smooth(v, m == QLatin1String("ILR") ? 8 : 5);
            for (double &x : v)
                x = std::exp(x) * (1 + 0.03 * rng.normal());
            spikes(rng, v, 0.0005, 60);
            for (double &x : v)
                x = std::max(0.2, x);
        } else if (m == QLatin1String("SP")) {
            double drift = 0;
            for (int i = 0; i < n; ++i) {
                drift += 0.002 * rng.normal();
                v[size_t(i)] = f.at(depth[size_t(i)]).sp;
            }
            v = smooth(v, 10);
            drift = 0;
            for (double &x : v) {
                drift += 0.01 * rng.normal();
                x += 12 + drift + 0.4 * rng.normal();
            }
        } else if (m == QLatin1String("CAL")) {
            for (int i = 0; i < n; ++i)
                v[size_t(i)] = p.cased ? 150.3 : f.at(depth[size_t(i)]).cal;
            v = smooth(v, 3);
            for (double &x : v)
                x += 0.8 * rng.normal();
            spikes(rng, v, 0.0004, 25);
        } else if (m == QLatin1String("TEM")) {
            for (int i = 0; i < n; ++i) {
                const double d = depth[size_t(i)];
                double t = 4.5 + 0.0295 * d;
                if (p.cased) // inflow below the perforations cools the column a little
                    t -= 0.6 * std::exp(-std::pow((d - (p.top + p.bottom) / 2) / 15.0, 2));
                v[size_t(i)] = t;
            }
            for (double &x : v)
                x += 0.015 * rng.normal();
        } else if (m == QLatin1String("LMM")) {
            for (int i = 0; i < n; ++i) {
                double x = 0.3 * rng.normal();
                for (double c : collars) {
                    const double dz = depth[size_t(i)] - c;
                    if (std::abs(dz) < 0.4)
                        x += 45 * std::sin(dz / 0.4 * M_PI) * std::exp(-dz * dz / 0.02);
                }
                v[size_t(i)] = x;
            }
        } else if (m == QLatin1String("TTT")) {
            // Seconds since the Run's start: the cable moves at about the
            // planned speed with small changes.
            double t = 0;
            const double vms = p.speed / 3600.0;
            for (int k = 0; k < n; ++k) {
                const int i = p.direction < 0 ? n - 1 - k : k;
                if (k > 0)
                    t += 0.1 / std::max(0.01, vms * (1 + 0.08 * rng.normal()));
                v[size_t(i)] = t;
            }
            out.push_back(makeCurve(names.curveName(m), m, topCm, v));
            continue;
        }
        dropouts(rng, v, 2);
        out.push_back(makeCurve(names.curveName(m), m, topCm, v));
    }
    return out;
}

research::SDesModSW moduleEntry(const tools::Module &m, int index, int firstReading, int firstChannel, int factory)
{
    QByteArray raw = m.rec.raw().left(144);
    raw.resize(176, '\0');
    research::SDesModSW e(raw);
    e.setWord(144, std::uint32_t(index));
    e.setText(148, 6, QString::asprintf("%04d", factory));
    e.setBits(160, 0, 9, std::uint32_t(firstReading));
    e.setBits(160, 10, 10, 1);
    e.setBits(160, 16, 25, std::uint32_t(firstChannel));
    return e;
}

struct WellPlan {
    int field;
    QString number, pad;
    std::uint32_t seed;
};

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text.isEmpty() ? takePendingError() : text;
    return false;
}

} // namespace

bool buildDemoDatabase(const QString &dirIn, DemoSummary *summary, QString *error, const QString &gradDir)
{
    const QString dir = QFileInfo(dirIn).absoluteFilePath();
    if (!QDir().mkpath(dir))
        return failWith(error, QStringLiteral("cannot create %1").arg(dir));
    if (!QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        return failWith(error, QStringLiteral("%1 is not empty").arg(dir));
    DemoSummary sum;

    // The default "Information" of both languages goes into the root: they
    // name the same fields (the folders), so both interfaces show the same
    // database. Curve names and the texts of the Research records are those
    // of the interface language the database is built in.
    const Language lang = interfaceLanguage();
    bool ok = true;
    QTemporaryDir tmp;
    QString infoPath, namesPath;
    for (Language l : {Language::English, Language::Russian}) {
        const char *suffix = l == Language::English ? "en" : "ru";
        QFile info(QStringLiteral(":/defaults/information.%1.txt").arg(QLatin1String(suffix)));
        QFile names(QStringLiteral(":/defaults/curve-names.%1.txt").arg(QLatin1String(suffix)));
        if (!info.open(QIODevice::ReadOnly) || !names.open(QIODevice::ReadOnly))
            return failWith(error, QStringLiteral("default reference files are missing"));
        const QString infoFile = joinPath(dir, informationFileName(l));
        const QString namesFile = joinPath(tmp.path(), curveNamesFileName(l));
        if (!writeFileAtomic(infoFile, encodeReferenceText(QString::fromUtf8(info.readAll())))
            || !writeFileAtomic(namesFile, encodeReferenceText(QString::fromUtf8(names.readAll()))))
            return failWith(error, QStringLiteral("cannot write %1").arg(infoFile));
        if (l == lang) {
            infoPath = infoFile;
            namesPath = namesFile;
        }
    }
    {
        ReferenceData refs;
        if (!refs.loadInformationFile(infoPath) || !refs.loadCurveNames(namesPath))
            return failWith(error, {});
        const Names nm{lang, &refs};
        const tools::CToolBD toolBase = tools::defaultToolBase(lang);
        const QStringList fields = refs.fields().items();
        if (fields.size() < 2 || toolBase.tools.empty())
            return failWith(error, QStringLiteral("default reference files are incomplete"));
        sum.fields += 2;
        // The production-logging string of the run records, with the tool
        // description file and its graduation files when a graduations
        // folder is given.
        const DemoString string = demoString(toolBase.tools[0]);
        if (!gradDir.isEmpty()
            && (!QDir().mkpath(gradDir) || !tools::installDefaultToolFile(gradDir) || !writeDemoGraduations(gradDir, string)))
            return failWith(error, {});

        const WellPlan wells[] = {
            {0, QStringLiteral("101"), QStringLiteral("12"), 1001},
            {0, QStringLiteral("105R"), QStringLiteral("12"), 1005},
            {1, QStringLiteral("17a"), QStringLiteral("3"), 2017},
        };
        for (const WellPlan &wp : wells) {
            const QString fieldDir = joinPath(dir, fields[wp.field]);
            QDir().mkpath(fieldDir);
            if (!createWell(fieldDir, SWellIdW::make(wp.number, wp.pad))) {
                ok = failWith(error, {});
                break;
            }
            ++sum.wells;
            const QString wellDir = joinPath(fieldDir, wp.number);
            Rng wr(wp.seed);
            const double top = std::round(wr.uniform(1400, 1600));
            const double bottom = top + 1000;
            const Formation formation = makeFormation(wr, top - 20, bottom + 20);

            // Two Researches: the open hole after drilling, the cased hole later.
            const QDateTime start1(QDate(2024, 3 + wp.field, 10 + int(wp.seed % 7)), QTime(8 + int(wp.seed % 5), 15 + int(wp.seed % 30)));
            const QDateTime start2 = start1.addDays(23).addSecs(3 * 3600 + 17 * 60);
            const int researches = wp.number == QLatin1String("105R") ? 1 : 2;
            for (int r = 0; r < researches; ++r) {
                const bool cased = r == 1;
                const QDateTime start = cased ? start2 : start1;
                const QString resName = researchName(start);
                if (!QDir().mkpath(joinPath(wellDir, resName))) {
                    ok = failWith(error, QStringLiteral("cannot create %1").arg(resName));
                    break;
                }
                research::ResearchInfo ri;
                ri.setStartTime(research::SystemTime::fromDateTime(start));
                ri.setField(fields[wp.field]);
                ri.setWell(wp.number);
                ri.setPad(wp.pad);
                ri.setText(8328, 32, refs.wellTypes().at(cased ? 2 : 1));
                ri.setText(8392, 64, refs.loggingTypes().at(cased ? 7 : 0));
                ri.setText(8648, 36, refs.customers().at(int(wp.seed % 3)));
                ri.setText(8720, 36, refs.operatives().at(int(wp.seed % 4) + r));
                const auto cm = [](double m) { return std::uint32_t(std::lround(m * 100)); };
                ri.setWord(132, 168);             // casing diameter, mm
                ri.setWord(136, cm(bottom + 15)); // casing end
                ri.setWord(140, cased ? 73 : 0);  // tubing
                ri.setWord(144, cased ? cm(top + 600) : 0);
                ri.setWord(148, cm(bottom + 30)); // bottom-hole
                ri.setWord(152, cased ? cm(top + 590) : 0);
                ri.setWord(156, 750);             // rotary table excess 7.5 m
                ri.setWord(8792, std::uint32_t(std::int32_t(-1250)));
                ri.setWord(8796, cased ? 3850 : 0);
                ri.setWord(8800, cased ? 5120 : 0);
                ri.setWord(8804, cased ? 4275 : 0);
                ri.setWord(8808, cased ? 1830 : 0);
                // Perforations and starting collars (cm, decimetre multiples).
                const double p1 = std::round((top + 640) * 10) / 10, p2 = std::round((top + 705) * 10) / 10;
                if (cased) {
                    ri.setWord(32, cm(p1));
                    ri.setWord(36, cm(p1 + 6.4));
                    ri.setWord(40, cm(p2));
                    ri.setWord(44, cm(p2 + 3.8));
                }
                const double c0 = std::round((top + 612.3) * 10) / 10;
                ri.setWord(112, cm(c0));
                ri.setWord(116, cm(c0 + 10.2));
                ri.setWord(120, cm(c0 + 20.5));
                if (!writeResearchRecord(wellDir, resName, ri)) {
                    ok = failWith(error, {});
                    break;
                }
                ++sum.researches;

                std::vector<double> collars;
                for (double c = c0 - 600; c < bottom + 20; c += 10.2 + 0.1 * std::fmod(c, 3.0))
                    collars.push_back(c);

                // The first well gets a production-logging Research whose
                // passes are still run records, to be converted.
                if (cased && wp.number == QLatin1String("101")) {
                    const QDateTime start3 = start.addDays(12).addSecs(2 * 3600 + 40 * 60);
                    const QString name3 = researchName(start3);
                    research::ResearchInfo ri3 = ri;
                    ri3.setStartTime(research::SystemTime::fromDateTime(start3));
                    if (!QDir().mkpath(joinPath(wellDir, name3)) || !writeResearchRecord(wellDir, name3, ri3)) {
                        ok = failWith(error, {});
                        break;
                    }
                    ++sum.researches;
                    const Formation &fm = formation;
                    const double perf1 = p1, perf2 = p2;
                    const DemoModel model = [&fm, &collars, perf1, perf2](const QString &m, double d) -> double {
                        auto temperature = [&](double z) { return 4.5 + 0.0295 * z - 0.6 * std::exp(-std::pow((z - perf1 - 3.2) / 15.0, 2)); };
                        if (m == QLatin1String("GR")) {
                            double sumV = 0, sumW = 0; // the tool's vertical response
                            for (int k = -4; k <= 4; ++k) {
                                const double w = 5 - std::abs(k);
                                sumV += fm.at(d + 0.1 * k).gr * 0.85 * w;
                                sumW += w;
                            }
                            return sumV / sumW;
                        }
                        if (m == QLatin1String("LMM")) {
                            double x = 0;
                            for (double c : collars) {
                                const double dz = d - c;
                                if (std::abs(dz) < 0.4)
                                    x += 45 * std::sin(dz / 0.4 * M_PI) * std::exp(-dz * dz / 0.02);
                            }
                            return x;
                        }
                        if (m == QLatin1String("TEM"))
                            return temperature(d);
                        if (m == QLatin1String("DTM"))
                            return temperature(d + 0.5) - temperature(d - 0.5);
                        if (m == QLatin1String("PRS"))
                            return 5.19 + 0.0098 * 1.05 * d;
                        if (m == QLatin1String("FLM")) {
                            const double total = 42.75;
                            if (d < perf1)
                                return total;
                            if (d < perf1 + 6.4)
                                return total * (0.4 + 0.6 * (perf1 + 6.4 - d) / 6.4);
                            if (d < perf2)
                                return total * 0.4;
                            if (d < perf2 + 3.8)
                                return total * 0.4 * (perf2 + 3.8 - d) / 3.8;
                            return 0.0;
                        }
                        if (m == QLatin1String("NAT"))
                            return 6 + 0.0035 * d;
                        return 0.0;
                    };
                    const DemoPass passes[] = {
                        {10 * 60, 1, top + 560, top + 760, 600, 1, 1},
                        {35 * 60 + 20, -1, top + 560, top + 760, 900, 1, 2},
                        {52 * 60 + 40, 0, std::round((p1 + 3) * 10) / 10, 0, 120, 1, 3},
                    };
                    std::uint32_t k3 = 0;
                    for (const DemoPass &pass : passes) {
                        if (!writeDemoRunRecord(joinPath(wellDir, name3), start3, string, pass, model, wp.seed * 97 + k3++)) {
                            ok = failWith(error, {});
                            break;
                        }
                        ++sum.runRecords;
                    }
                    if (!ok)
                        break;
                }

                std::vector<RunPlan> plans;
                if (!cased) {
                    plans.push_back({25 * 60 + 12, 0, 1, -1, top, bottom, 1200, false,
                                     {QStringLiteral("GR"), QStringLiteral("ILR"), QStringLiteral("SP"), QStringLiteral("CAL"), QStringLiteral("TEM"), QStringLiteral("TTT")}});
                    plans.push_back({1 * 3600 + 52 * 60 + 40, 0, 2, -1, bottom - 150, bottom, 600, false,
                                     {QStringLiteral("GR"), QStringLiteral("ILR"), QStringLiteral("TTT")}});
                    plans.push_back({2 * 3600 + 31 * 60 + 5, 0, 3, 0, bottom - 2, bottom - 2, 0, false, {QStringLiteral("TEM")}});
                } else {
                    plans.push_back({14 * 60 + 30, 1, 1, 1, top + 500, bottom, 900, true,
                                     {QStringLiteral("GR"), QStringLiteral("LMM"), QStringLiteral("TEM"), QStringLiteral("TTT")}});
                    plans.push_back({1 * 3600 + 8 * 60, 3, 1, -1, top + 560, top + 760, 400, true,
                                     {QStringLiteral("GR"), QStringLiteral("LMM"), QStringLiteral("TEM"), QStringLiteral("TTT")}});
                }
                const tools::Tool &tool = toolBase.tools[cased ? 0 : std::min<size_t>(1, toolBase.tools.size() - 1)];
                int k = 0;
                for (const RunPlan &p : plans) {
                    RunData run;
                    // The Run header as recording writes it.
                    QByteArray h(140, '\0');
                    const std::int32_t durationTicks = p.direction == 0 ? 20 * 180 : std::int32_t(std::lround((p.bottom - p.top) / p.speed * 3600 * 20));
                    setU32(h, 8, std::uint32_t(durationTicks / 2)); // frames, 10 a second
                    setI32(h, 72, p.offsetSeconds);
                    research::SystemTime::fromDateTime(start.addSecs(p.offsetSeconds)).write(h, 76);
                    setI32(h, 92, p.condition);
                    setI32(h, 96, p.runNumber);
                    setU32(h, 100, research::SInfoLog::kRecorded | std::uint32_t(p.direction & 3));
                    run.info.setHeader(h);
                    const std::int32_t first = p.offsetSeconds * 20 + 40;
                    run.info.setFirstFrameTime(first);
                    run.info.setLastFrameTime(first + durationTicks);
                    const std::int32_t topCm = std::int32_t(std::lround(p.top * 100)), bottomCm = std::int32_t(std::lround(p.bottom * 100));
                    run.info.setTop(topCm);
                    run.info.setBottom(bottomCm);
                    run.info.setVelocity(averageVelocity(topCm, bottomCm, first, first + durationTicks, p.direction));
                    run.info.setToolIndex(cased ? 0 : 1);
                    run.info.setToolName(tool.name());
                    int firstReading = 0, firstChannel = 0;
                    for (size_t mi = 0; mi < tool.modules.size(); ++mi) {
                        const tools::Module &mod = tool.modules[mi];
                        run.modules.push_back(moduleEntry(mod, int(mi), firstReading, firstChannel, 1000 + int(wp.seed % 977) + int(mi) * 37).raw());
                        firstReading += int(mod.readings.size());
                        firstChannel += int(mod.channels.size());
                    }
                    run.curves = runCurves(formation, p, collars, wp.seed * 31 + std::uint32_t(r * 7 + k), nm);
                    if (!createRun(joinPath(wellDir, resName), runName(p.offsetSeconds), run)) {
                        ok = failWith(error, {});
                        break;
                    }
                    ++sum.runs;
                    sum.curves += int(run.curves.size());
                    ++k;
                }
                if (!ok)
                    break;
            }
            if (!ok)
                break;
        }
    }
    // The example Q7-programs, to be opened from the database as well.
    if (ok && !installExamplePrograms(joinPath(dir, QString::fromLatin1(kExampleProgramsFolder))))
        return failWith(error, QStringLiteral("cannot write the example programs into %1").arg(dir));
    if (summary)
        *summary = sum;
    return ok;
}

} // namespace kvelt::db
