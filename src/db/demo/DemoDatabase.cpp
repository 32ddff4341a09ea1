/*
 * Builds a demo database in an empty folder. It installs the default reference files of both
 * languages, loads those of the interface language, and then creates three wells on two fields.
 * Each well has one or two Researches whose Runs come from runPlans and demoRun, and the first
 * well also gets a Research of run records. A seeded Rng per well drives depths, the formation and
 * curve noise, so the same seeds always give the same data. Errors go through failWith, which
 * falls back to the pending error text, and counts accumulate in a DemoSummary.
 */
#include "db/demo/DemoDatabase.h"
#include "db/demo/DemoFormation.h"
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

using namespace demo;

research::SDesModSW moduleEntry(const tools::Module &m, int index, int firstReading, int firstChannel, int factory)
{
    research::SDesModSW e;
    e.setModule(m.rec);
    e.setModuleIndex(std::uint32_t(index));
    // Four-digit zero-padded text, e.g. 37 gives "0037"; values of 10000 or more get more digits.
    e.setFactoryNumber(QString::asprintf("%04d", factory));
    // firstReading and firstChannel are running totals over the earlier modules, supplied by
    // demoRun.
    e.setFirstReading(firstReading);
    e.setNumeralMonitor(true);
    e.setFirstChannel(firstChannel);
    return e;
}

// field indexes refs.fields().items(); seed feeds the well's Rng and the choices of customer,
// operative, dates and curve seeds.
struct WellPlan {
    int field;
    QString number, pad;
    std::uint32_t seed;
};

bool failWith(QString *error, const QString &text)
{
    // An empty text takes the pending error instead. Always returns false, so callers can write
    // return failWith(...).
    if (error)
        *error = text.isEmpty() ? takePendingError() : text;
    return false;
}

// ------------------------------------------------------------ reference files

// The default "Information" of both languages goes into the root: they name
// the same fields (the folders), so both interfaces show the same database.
// The curve names go into `tmp`. *infoPath and *namesPath are the files of
// the language `lang`.
bool installReferenceFiles(const QString &dir, const QString &tmp, Language lang, QString *infoPath, QString *namesPath, QString *error)
{
    // Both languages are installed whatever lang is, and only the paths of lang are handed back.
    for (Language l : {Language::English, Language::Russian}) {
        const char *suffix = l == Language::English ? "en" : "ru";
        QFile info(QStringLiteral(":/defaults/information.%1.txt").arg(QLatin1String(suffix)));
        QFile names(QStringLiteral(":/defaults/curve-names.%1.txt").arg(QLatin1String(suffix)));
        if (!info.open(QIODevice::ReadOnly) || !names.open(QIODevice::ReadOnly))
            return failWith(error, QStringLiteral("default reference files are missing"));
        const QString infoFile = joinPath(dir, informationFileName(l));
        // The curve-name files go into tmp, which the QTemporaryDir of buildDemoDatabase removes
        // when it goes out of scope.
        const QString namesFile = joinPath(tmp, curveNamesFileName(l));
        if (!writeFileAtomic(infoFile, encodeReferenceText(QString::fromUtf8(info.readAll())))
            || !writeFileAtomic(namesFile, encodeReferenceText(QString::fromUtf8(names.readAll()))))
            return failWith(error, QStringLiteral("cannot write %1").arg(infoFile));
        if (l == lang) {
            *infoPath = infoFile;
            *namesPath = namesFile;
        }
    }
    return true;
}

// ------------------------------------------------------------ Researches

// What a well is built from: its formation, depths and reference data.
struct WellContext {
    // All members are references into buildDemoDatabase's loop locals, so a WellContext is valid
    // only during one well's iteration.
    const WellPlan &plan;
    const QString &wellDir;
    const QString &fieldName;
    const ReferenceData &refs;
    const Names &names;
    const tools::CToolBD &toolBase;
    const DemoString &string;
    const Formation &formation;
    double top, bottom; // m
};

// Depths of the cased hole's perforations and first starting collar, m
// (decimetre multiples).
struct CasedDepths {
    double p1, p2, c0;
};

CasedDepths casedDepths(double top)
{
    // Each depth is rounded to 0.1 m; e.g. top 1500 gives 2140.0, 2205.0 and 2112.3.
    return {std::round((top + 640) * 10) / 10, std::round((top + 705) * 10) / 10, std::round((top + 612.3) * 10) / 10};
}

research::ResearchInfo demoResearchInfo(const WellContext &w, const QDateTime &start, int r, bool cased)
{
    const WellPlan &wp = w.plan;
    const ReferenceData &refs = w.refs;
    research::ResearchInfo ri;
    ri.setStartTime(research::SystemTime::fromDateTime(start));
    ri.setField(w.fieldName);
    ri.setWell(wp.number);
    ri.setPad(wp.pad);
    // cased selects the list entries. The operative index seed % 4 + r reaches up to 4, so the
    // operatives list needs at least five entries.
    ri.setWellType(refs.wellTypes().at(cased ? 2 : 1));
    ri.setResearchType(refs.loggingTypes().at(cased ? 7 : 0));
    ri.setCustomer(refs.customers().at(int(wp.seed % 3)));
    ri.setOperative(refs.operatives().at(int(wp.seed % 4) + r));
    // Metres to whole centimetres, e.g. 12.345 m gives 1235 (lround rounds halves away from zero).
    const auto cm = [](double m) { return std::uint32_t(std::lround(m * 100)); };
    const double top = w.top, bottom = w.bottom;
    ri.setCasingDiameterMm(168);
    ri.setCasingEndCm(cm(bottom + 15));
    ri.setTubeDiameterMm(cased ? 73 : 0);
    ri.setTubeEndCm(cased ? cm(top + 600) : 0);
    ri.setBottomHoleCm(cm(bottom + 30));
    ri.setPackerDepthCm(cased ? cm(top + 590) : 0);
    ri.setRotaryExcessCm(750); // 7.5 m
    ri.setLoopLength(-1250);
    ri.setPressureOperatingX100(cased ? 3850 : 0);
    ri.setPressureShutX100(cased ? 5120 : 0);
    ri.setRateX100(cased ? 4275 : 0);
    ri.setWaterX100(cased ? 1830 : 0);
    const CasedDepths d = casedDepths(top);
    if (cased) {
        ri.setPerforation(0, cm(d.p1), cm(d.p1 + 6.4));
        ri.setPerforation(1, cm(d.p2), cm(d.p2 + 3.8));
    }
    // The starting collars are set for both holes, whereas the perforations only for the cased
    // one.
    ri.setStartingCollar(0, cm(d.c0));
    ri.setStartingCollar(1, cm(d.c0 + 10.2));
    ri.setStartingCollar(2, cm(d.c0 + 20.5));
    return ri;
}

// The production-logging Research of the first well, whose passes are
// still run records, to be converted.
bool writeRunRecordResearch(const WellContext &w, const research::ResearchInfo &cased, const QDateTime &casedStart,
                            const std::vector<double> &collars, DemoSummary *sum, QString *error)
{
    // The start is 12 days, 2 h 40 min after the cased Research, so its time name, and therefore
    // its folder, differs.
    const QDateTime start3 = casedStart.addDays(12).addSecs(2 * 3600 + 40 * 60);
    const QString name3 = researchName(start3);
    research::ResearchInfo ri3 = cased;
    ri3.setStartTime(research::SystemTime::fromDateTime(start3));
    // The folder and the record must exist before writeDemoRunRecord adds run records into the
    // folder.
    if (!QDir().mkpath(joinPath(w.wellDir, name3)) || !writeResearchRecord(w.wellDir, name3, ri3))
        return failWith(error, {});
    ++sum->researches;
    const Formation &fm = w.formation;
    const CasedDepths d = casedDepths(w.top);
    const double perf1 = d.p1, perf2 = d.p2;
    // Gives the value of a curve mnemonic at depth d; unknown mnemonics give 0.
    const DemoModel model = [&fm, &collars, perf1, perf2](const QString &m, double d) -> double {
        auto temperature = [&](double z) { return 4.5 + 0.0295 * z - 0.6 * std::exp(-std::pow((z - perf1 - 3.2) / 15.0, 2)); };
        if (m == QLatin1String("GR")) {
            // Triangular weights 1,2,3,4,5,4,3,2,1 (sum 25) over ±0.4 m in 0.1 m steps.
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
            // Each collar adds one sine-shaped swing within ±0.4 m; collars farther away
            // contribute nothing.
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
            // The full rate above the first perforation falls linearly to 40% across it, holds,
            // then falls to zero across the second.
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
    const double top = w.top;
    const DemoPass passes[] = {
        {10 * 60, 1, top + 560, top + 760, 600, 1, 1},
        {35 * 60 + 20, -1, top + 560, top + 760, 900, 1, 2},
        {52 * 60 + 40, 0, std::round((perf1 + 3) * 10) / 10, 0, 120, 1, 3},
    };
    std::uint32_t k3 = 0;
    for (const DemoPass &pass : passes) {
        // Each pass gets its own seed: seed 1001 gives 97097, 97098 and 97099.
        if (!writeDemoRunRecord(joinPath(w.wellDir, name3), start3, w.string, pass, model, w.plan.seed * 97 + k3++))
            return failWith(error, {});
        ++sum->runRecords;
    }
    return true;
}

// ------------------------------------------------------------ Runs

std::vector<RunPlan> runPlans(bool cased, double top, double bottom)
{
    // Three plans for the open hole and two for the cased hole, all in the depth range of the
    // well.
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
    return plans;
}

// The Run of one plan: its header as recording writes it, its information,
// its modules and its curves.
RunData demoRun(const WellContext &w, const RunPlan &p, const QDateTime &start, const tools::Tool &tool, bool cased,
                const std::vector<double> &collars, std::uint32_t seed)
{
    RunData run;
    research::SInfoLog h;
    // A direction of 0 gets a fixed 3600 ticks (180 s at 20 a second). Otherwise it is the travel
    // time in ticks: 200 m at 1200 m/h is 600 s, or 12000 ticks.
    const std::int32_t durationTicks = p.direction == 0 ? 20 * 180 : std::int32_t(std::lround((p.bottom - p.top) / p.speed * 3600 * 20));
    h.setFrames(std::uint32_t(durationTicks / 2)); // 10 a second
    h.setStartOffset(p.offsetSeconds);
    h.setStartTime(research::SystemTime::fromDateTime(start.addSecs(p.offsetSeconds)));
    h.setConditions(p.condition);
    h.setRunNumber(p.runNumber);
    h.setFlags(research::SInfoLog::kRecorded);
    h.setRunType(p.direction);
    run.info.setRunHeader(h);
    // Frame time starts 2 s (40 ticks) after the Run's offset; e.g. an offset of 1512 s gives
    // 30280.
    const std::int32_t first = p.offsetSeconds * 20 + 40;
    run.info.setFirstFrameTime(first);
    run.info.setLastFrameTime(first + durationTicks);
    const std::int32_t topCm = std::int32_t(std::lround(p.top * 100)), bottomCm = std::int32_t(std::lround(p.bottom * 100));
    run.info.setTop(topCm);
    run.info.setBottom(bottomCm);
    // 200 m (20000 cm) over 12000 ticks gives 20000 * 720 / 12000 = 1200, back to the plan's m/h.
    run.info.setVelocity(averageVelocity(topCm, bottomCm, first, first + durationTicks, p.direction));
    run.info.setToolIndex(cased ? 0 : 1);
    run.info.setToolName(tool.name());
    int firstReading = 0, firstChannel = 0;
    for (size_t mi = 0; mi < tool.modules.size(); ++mi) {
        const tools::Module &mod = tool.modules[mi];
        // For seed 1001, 1001 % 977 is 24, so the factory numbers are 1024, 1061, 1098, ...
        run.modules.push_back(moduleEntry(mod, int(mi), firstReading, firstChannel, 1000 + int(w.plan.seed % 977) + int(mi) * 37).raw());
        firstReading += int(mod.readings.size());
        firstChannel += int(mod.channels.size());
    }
    run.curves = runCurves(w.formation, p, collars, seed, w.names);
    return run;
}

// One Research of a well (r 0: the open hole after drilling, 1: the cased
// hole later) with its Runs, and for the first well's cased hole the
// Research of run records.
bool writeDemoResearch(const WellContext &w, int r, const QDateTime &start, DemoSummary *sum, QString *error)
{
    // Only r == 1 is the cased hole; any other r builds an open hole.
    const bool cased = r == 1;
    const QString resName = researchName(start);
    if (!QDir().mkpath(joinPath(w.wellDir, resName)))
        return failWith(error, QStringLiteral("cannot create %1").arg(resName));
    const research::ResearchInfo ri = demoResearchInfo(w, start, r, cased);
    if (!writeResearchRecord(w.wellDir, resName, ri))
        return failWith(error, {});
    ++sum->researches;

    std::vector<double> collars;
    // Collars start 600 m above the first starting collar, spaced 10.2 to 10.5 m apart by the fmod
    // term, until 20 m below bottom.
    for (double c = casedDepths(w.top).c0 - 600; c < w.bottom + 20; c += 10.2 + 0.1 * std::fmod(c, 3.0))
        collars.push_back(c);

    // Only well 101's cased Research gets the run-record Research; its failure aborts the whole
    // Research.
    if (cased && w.plan.number == QLatin1String("101") && !writeRunRecordResearch(w, ri, start, collars, sum, error))
        return false;

    // The cased hole uses tool 0, and the open hole tool 1 (or tool 0 when the base has only one).
    // buildDemoDatabase has already rejected an empty base.
    const tools::Tool &tool = w.toolBase.tools[cased ? 0 : std::min<size_t>(1, w.toolBase.tools.size() - 1)];
    int k = 0;
    for (const RunPlan &p : runPlans(cased, w.top, w.bottom)) {
        // Seeds differ per Research and Run: seed * 31 + r * 7 + k.
        const RunData run = demoRun(w, p, start, tool, cased, collars, w.plan.seed * 31 + std::uint32_t(r * 7 + k));
        // The Run name comes from the plan's start offset, so two plans of one Research need
        // different offsets.
        if (!createRun(joinPath(w.wellDir, resName), runName(p.offsetSeconds), run))
            return failWith(error, {});
        ++sum->runs;
        sum->curves += int(run.curves.size());
        ++k;
    }
    return true;
}

} // namespace

bool buildDemoDatabase(const QString &dirIn, DemoSummary *summary, QString *error, const QString &gradDir)
{
    // Made absolute first, so every joined path below is absolute.
    const QString dir = QFileInfo(dirIn).absoluteFilePath();
    if (!QDir().mkpath(dir))
        return failWith(error, QStringLiteral("cannot create %1").arg(dir));
    // Hidden entries count too: a folder with only dotfiles is refused.
    if (!QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        return failWith(error, QStringLiteral("%1 is not empty").arg(dir));
    DemoSummary sum;

    // Curve names and the texts of the Research records are those of the
    // interface language the database is built in.
    const Language lang = interfaceLanguage();
    QTemporaryDir tmp;
    QString infoPath, namesPath;
    if (!installReferenceFiles(dir, tmp.path(), lang, &infoPath, &namesPath, error))
        return false;
    ReferenceData refs;
    if (!refs.loadInformationFile(infoPath) || !refs.loadCurveNames(namesPath))
        return failWith(error, {});
    const Names nm{lang, &refs};
    const tools::CToolBD toolBase = tools::defaultToolBase(lang);
    const QStringList fields = refs.fields().items();
    // Wells use field indices 0 and 1, so at least two fields are required.
    if (fields.size() < 2 || toolBase.tools.empty())
        return failWith(error, QStringLiteral("default reference files are incomplete"));
    sum.fields += 2;
    // The production-logging string of the run records, with the tool
    // description file and its graduation files when a graduations folder
    // is given.
    const DemoString string = demoString(toolBase.tools[0]);
    // Graduation files are written only when gradDir is given, and a failure there stops the
    // build.
    if (!gradDir.isEmpty() && (!QDir().mkpath(gradDir) || !tools::installDefaultToolFile(gradDir) || !writeDemoGraduations(gradDir, string)))
        return failWith(error, {});

    const WellPlan wells[] = {
        {0, QStringLiteral("101"), QStringLiteral("12"), 1001},
        {0, QStringLiteral("105R"), QStringLiteral("12"), 1005},
        {1, QStringLiteral("17a"), QStringLiteral("3"), 2017},
    };
    bool ok = true;
    for (const WellPlan &wp : wells) {
        const QString fieldDir = joinPath(dir, fields[wp.field]);
        // The result is ignored; a folder that cannot be made shows up as a createWell failure.
        QDir().mkpath(fieldDir);
        if (!createWell(fieldDir, SWellIdW::make(wp.number, wp.pad))) {
            ok = failWith(error, {});
            break;
        }
        ++sum.wells;
        const QString wellDir = joinPath(fieldDir, wp.number);
        Rng wr(wp.seed);
        // top is a whole metre in 1400..1600. The formation extends 20 m past both ends so the GR
        // averaging and shifted TEM samples stay inside it.
        const double top = std::round(wr.uniform(1400, 1600));
        const double bottom = top + 1000;
        const Formation formation = makeFormation(wr, top - 20, bottom + 20);
        const WellContext w{wp, wellDir, fields[wp.field], refs, nm, toolBase, string, formation, top, bottom};

        // Two Researches: the open hole after drilling, the cased hole later.
        const QDateTime start1(QDate(2024, 3 + wp.field, 10 + int(wp.seed % 7)), QTime(8 + int(wp.seed % 5), 15 + int(wp.seed % 30)));
        const QDateTime start2 = start1.addDays(23).addSecs(3 * 3600 + 17 * 60);
        // Well 105R gets only the open-hole Research.
        const int researches = wp.number == QLatin1String("105R") ? 1 : 2;
        for (int r = 0; r < researches && ok; ++r)
            ok = writeDemoResearch(w, r, r == 1 ? start2 : start1, &sum, error);
        if (!ok)
            break;
    }
    // The example Q7-programs, to be opened from the database as well.
    if (ok && !installExamplePrograms(joinPath(dir, QString::fromLatin1(kExampleProgramsFolder))))
        return failWith(error, QStringLiteral("cannot write the example programs into %1").arg(dir));
    // Filled even when ok is false, with the counts reached so far.
    if (summary)
        *summary = sum;
    return ok;
}

} // namespace kvelt::db
