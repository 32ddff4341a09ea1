/*
 * Turns a Run record's frames into database curves sampled on a fixed depth grid, and stores them
 * as a new Run or merges them into an existing one. convertRunRecord drives the work: it lists the
 * Research's Runs and asks about merging. It then takes the reading choices from the saved
 * Converting Parameters and the hooks, and sets the emulation step of a point Run. Finally it
 * builds the series, computes the curves and stores them. FrameWalk presents every Run in depth
 * order and, for a point Run, derives depths from frame times.
 */
#include "db/RunConversion.h"

#include "app/AppContext.h"
#include "app/refs/CurveNames.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"
#include "db/DbLists.h"
#include "db/DbNames.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kvelt::db {

namespace {

const char *const kConvertingParameters = "Converting Parameters";

// Floor division (marks may lie at negative depths).
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // Division truncates toward zero, so a remainder with differing signs leaves the quotient one
    // too high; e.g. -7 / 2 gives -3, which is lowered to -4.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Gives the smallest multiple of a not below d; e.g. with a 5, d 7 gives 10 and d -7 gives -5.
std::int64_t ceilToStep(std::int64_t d, std::int64_t a) { return -floorDiv(-d, a) * a; }

// ((dc - s) vp + (s - dp) vc) / (dc - dp) + 0.5, rounded down (so a
// sample on a frame takes the frame's value, negative ones included),
// clamped to 32 bits; dc > dp.
std::int32_t interpolate(std::int64_t dp, std::int64_t vp, std::int64_t dc, std::int64_t vc, std::int64_t s)
{
    // Doubling both sides turns the +0.5 into + (dc - dp), so everything stays in integers, and
    // 128 bits keep the products from overflowing. E.g. dp 10, vp 100, dc 20, vc 200, s 15 give
    // num 3010, den 20, v 150.
    const __int128 num = 2 * (__int128(dc - s) * vp + __int128(s - dp) * vc) + (dc - dp);
    const __int128 den = 2 * __int128(dc - dp);
    __int128 v = num / den;
    if (num % den != 0 && num < 0)
        --v;
    return std::int32_t(std::clamp<__int128>(v, INT32_MIN, INT32_MAX));
}

// Shifting left as unsigned and then arithmetically right keeps the low 31 bits, sign-extended.
std::int32_t natValue(std::int32_t word) { return std::int32_t(std::uint32_t(word) << 1) >> 1; }

// The same shifts keep the low 21 bits as a signed depth.
std::int32_t markDepth(std::int32_t word) { return std::int32_t(std::uint32_t(word) << 11) >> 11; }

// A word counts as a mark when either of its two top bits is set.
bool isMark(std::int32_t word) { return std::uint32_t(word) > 0x3FFFFFFFu; }

// The frames in depth order with their (emulated) depths.
class FrameWalk {
public:
    // A negative run type walks the rows last to first, and type 0 is a point Run whose depths
    // come from times. The step is kept at least 1 so depth() never divides by zero.
    FrameWalk(const ConversionFrames &f, int runType, int step)
        : m_f(f), m_up(runType < 0), m_point(runType == 0), m_step(std::max(step, 1))
    {
        if (f.count > 0) {
            m_d0 = f.rows[0];
            m_t0 = f.rows[1];
        }
    }
    std::int64_t count() const { return m_f.count; }
    // Index k counts in walk order; for an up Run it maps to stored row count - 1 - k.
    const std::int32_t *row(std::int64_t k) const { return m_f.rows + (m_up ? m_f.count - 1 - k : k) * m_f.width; }
    std::int64_t depth(std::int64_t k) const
    {
        const std::int32_t *r = row(k);
        // E.g. d0 100, t0 50, r[1] 57 and step 3 give 100 + floor(7 / 3) = 102.
        if (m_point)
            return m_d0 + floorDiv(std::int64_t(r[1]) - m_t0, m_step);
        return r[0];
    }
    bool point() const { return m_point; }

private:
    ConversionFrames m_f;
    bool m_up, m_point;
    std::int64_t m_step;
    std::int64_t m_d0 = 0, m_t0 = 0;
};

// Readings sit after the frame header words. A Marks series takes no value here, because its curve
// is built from the mark words.
std::int64_t seriesValue(const ConversionSeries &s, const std::int32_t *row)
{
    switch (s.source) {
    case ConversionSeries::Source::Reading: return row[research::kFrameHeaderWords + s.reading];
    case ConversionSeries::Source::Time: return row[research::kFrameTime];
    // The frame's value is used only after natValue keeps its low 31 bits sign-extended, so it is
    // never taken whole.
    case ConversionSeries::Source::Nat: return natValue(row[research::kFrameNat]);
    case ConversionSeries::Source::Marks: return 0;
    }
    return 0;
}

void finishCurve(const ConversionSeries &s, std::int64_t top, std::vector<std::int32_t> &&values, std::vector<DbCurve> *out)
{
    DbCurve c;
    c.desc.setMnemonic(s.mnemonic);
    c.desc.setName(s.name);
    c.desc.setTop(std::int32_t(std::clamp<std::int64_t>(top, INT32_MIN, INT32_MAX)));
    c.desc.setStep(kConversionStep);
    c.values = std::move(values);
    c.updateFromValues();
    out->push_back(std::move(c));
}

} // namespace

// Each series is sampled from its first non-negative depth, rounded up to the step, down to the
// deepest depth. Only frames above depth 0 at the start of the walk are skipped. Returns false
// when the span is too long or progress is cancelled; out then holds the curves finished so far.
bool computeConversionCurves(const ConversionFrames &frames, int runType, int emulationStep,
                             const std::vector<ConversionSeries> &series, std::vector<DbCurve> *out, Progress *progress)
{
    out->clear();
    const FrameWalk walk(frames, runType, emulationStep);
    const std::int64_t n = walk.count();
    constexpr std::int64_t a = kConversionStep;
    std::int64_t k0 = 0;
    while (k0 < n && walk.depth(k0) < 0)
        ++k0;
    std::int64_t deepest = k0 < n ? walk.depth(k0) : 0;
    for (std::int64_t k = k0; k < n; ++k)
        deepest = std::max(deepest, walk.depth(k));
    // Every series spans the same depths shifted by its offset.
    if (k0 < n && (deepest - walk.depth(k0)) / a + 1 > kMaxConvertedSamples)
        return false;
    // The grid of offset 0, shared by the pseudo-curves ("MK" marks it).
    const std::int64_t gridTop = k0 < n ? ceilToStep(walk.depth(k0), a) : 0;
    // E.g. a step of 10 and depths from 3 to 27 give gridTop 10 and count 2 (10 and 20). The count
    // is zero without usable frames or when all of them lie above gridTop.
    const std::int64_t gridCount = k0 < n && deepest >= gridTop ? (deepest - gridTop) / a + 1 : 0;
    if (progress)
        progress->setRange(std::int64_t(series.size()));

    // Cancellation is checked once per series, before that series is computed.
    for (size_t si = 0; si < series.size(); ++si) {
        const ConversionSeries &s = series[si];
        if (progress) {
            progress->setValue(std::int64_t(si));
            if (progress->cancelled())
                return false;
        }
        if (s.source == ConversionSeries::Source::Marks) {
            if (walk.point())
                continue;
            std::vector<std::int32_t> values(size_t(gridCount), 0);
            const std::int64_t last = gridTop + (gridCount - 1) * a;
            for (std::int64_t k = 0; k < n && gridCount > 0; ++k) {
                const std::int32_t w = walk.row(k)[research::kFrameMark];
                if (!isMark(w))
                    continue;
                const std::int64_t m = markDepth(w);
                if (m < gridTop || m > last)
                    continue;
                const std::int64_t q = floorDiv(m, a);
                // The mark snaps to the nearer grid line, and a tie goes to the lower value; e.g.
                // with step 10, 25 gives 20, 26 gives 30 and -4 gives 0.
                const std::int64_t at = q * a + (m - q * a > a / 2 ? a : 0);
                values[size_t((at - gridTop) / a)] = 10000;
            }
            finishCurve(s, gridTop, std::move(values), out);
            continue;
        }
        // A point Run ignores reading depth offsets, since its depths are emulated.
        const std::int64_t offset = walk.point() ? 0 : s.offset;
        std::vector<std::int32_t> values;
        std::int64_t top = 0;
        if (k0 < n) {
            top = ceilToStep(walk.depth(k0) + offset, a);
            values.reserve(size_t(std::max<std::int64_t>(0, (deepest + offset - top) / a + 1)));
            std::int64_t sample = top;
            std::int64_t dp = 0, vp = 0;
            // runMax holds the largest value since the last emitted sample and restarts from
            // kLmmFloor after each one.
            std::int64_t runMax = kLmmFloor;
            const bool time = s.source == ConversionSeries::Source::Time;
            for (std::int64_t k = k0; k < n; ++k) {
                const std::int64_t dc = walk.depth(k) + offset;
                const std::int64_t vc = seriesValue(s, walk.row(k));
                runMax = std::max(runMax, vc);
                // Every grid line down to this frame's depth is filled before the next frame, so
                // one frame can fill several lines; a frame above the last filled line adds none.
                while (sample <= dc) {
                    std::int64_t v;
                    // A maximum series takes the largest value since the previous sample instead
                    // of interpolating.
                    if (s.maximum)
                        v = std::max(runMax, vc);
                    else if (k == k0)
                        v = vc; // the first sample on the first frame
                    else
                        v = interpolate(dp, vp, dc, vc, sample);
                    if (time)
                        v *= 500; // ticks of 1/20 s to seconds in value units
                    values.push_back(std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)));
                    runMax = kLmmFloor;
                    sample += a;
                }
                dp = dc;
                vp = vc;
            }
        }
        finishCurve(s, top, std::move(values), out);
    }
    if (progress)
        progress->setValue(std::int64_t(series.size()));
    return true;
}

// Divides the duration of the stored frames by kEmulationTicksPerStep, rounds up and clamps to
// 1..kMaxEmulationStep; e.g. 100 ticks per step and 250 ticks give 3. No frames, or a duration
// that is not positive, give 1.
int initialEmulationStep(const ConversionFrames &f)
{
    if (f.count <= 0)
        return 1;
    const std::int64_t duration = std::int64_t(f.rows[(f.count - 1) * f.width + research::kFrameTime]) - f.rows[research::kFrameTime];
    const std::int64_t d = duration > 0 ? (duration + kEmulationTicksPerStep - 1) / kEmulationTicksPerStep : 1;
    return int(std::clamp<std::int64_t>(d, 1, kMaxEmulationStep));
}

// For a negative run type the first frame is the bottom and the last one the top. Each module goes
// into modules with its slots cleared.
SRunInfoW conversionRunInfo(const research::SInfoPrlW &rec, int emulationStep, std::vector<QByteArray> *modules)
{
    SRunInfoW info;
    info.setHeader(rec.log.fileBytes());
    info.setToolIndex(rec.assembly.info.toolIndex());
    info.setToolName(rec.assembly.info.tool().name());
    if (modules) {
        modules->clear();
        for (const research::SDesModSW &m : rec.assembly.modules) {
            research::SDesModSW e = m;
            e.clearSlots();
            modules->push_back(e.raw());
        }
    }
    const std::int64_t n = rec.frames.count();
    if (n == 0)
        return info;
    const std::int32_t *first = rec.frames.row(0), *last = rec.frames.row(n - 1);
    const int type = rec.log.runType();
    const std::int32_t top = type < 0 ? last[research::kFrameDepth] : first[research::kFrameDepth];
    const std::int32_t bottom = type < 0 ? first[research::kFrameDepth] : last[research::kFrameDepth];
    info.setTop(top);
    info.setBottom(bottom);
    info.setFirstFrameTime(first[research::kFrameTime]);
    info.setLastFrameTime(last[research::kFrameTime]);
    if (type == 0)
        info.setVelocity(std::int32_t(std::lround(720.0 / std::max(emulationStep, 1))));
    else
        info.setVelocity(averageVelocity(top, bottom, first[research::kFrameTime], last[research::kFrameTime], type));
    return info;
}

// ---------------------------------------------------------------- "Converting Parameters"

ConvertingParameters ConvertingParameters::load()
{
    ConvertingParameters p;
    const std::optional<QByteArray> raw = SettingsStore::instance().read(SettingsRoot::Station, QString::fromLatin1(kConvertingParameters));
    if (!raw || raw->size() % SConvParamW::kSize != 0 || raw->size() / SConvParamW::kSize > kMaxEntries)
        return p;
    for (qsizetype at = 0; at < raw->size(); at += SConvParamW::kSize)
        p.m_entries.emplace_back(raw->mid(at, SConvParamW::kSize));
    return p;
}

bool ConvertingParameters::save() const
{
    QByteArray raw;
    for (const SConvParamW &e : m_entries)
        raw += e.raw();
    // The count is recorded before the write, whatever the write's outcome.
    AppContext::instance().measureInfo().setConvertingParamCount(std::uint32_t(m_entries.size()));
    return SettingsStore::instance().write(SettingsRoot::Station, QString::fromLatin1(kConvertingParameters), raw);
}

SConvParamW *ConvertingParameters::find(const QString &mnemonic)
{
    for (SConvParamW &e : m_entries)
        if (e.mnemonic() == mnemonic)
            return &e;
    return nullptr;
}

// An unseen mnemonic is added switched on, so new readings are converted by default; true is
// returned even when a full list cannot take it.
bool ConvertingParameters::convert(const QString &mnemonic)
{
    if (SConvParamW *e = find(mnemonic))
        return e->convert();
    setConvert(mnemonic, true);
    return true;
}

void ConvertingParameters::setConvert(const QString &mnemonic, bool on)
{
    SConvParamW *e = find(mnemonic);
    if (!e) {
        if (int(m_entries.size()) >= kMaxEntries)
            return;
        m_entries.emplace_back();
        e = &m_entries.back();
        e->setMnemonic(mnemonic);
    }
    e->setConvert(on);
}

// ---------------------------------------------------------------- the command

namespace {

bool failed() { return raiseError(msg(ConvMsg::Failed)); }

// Appends ' 2', ' 3' and so on until the name is unused, cutting the base to stay within
// kCurveNameMax; e.g. with 'GR' and 'GR 2' taken, 'GR' becomes 'GR 3'.
QString uniqueName(const QString &name, std::set<QString> &used)
{
    QString n = name;
    for (int i = 2; used.count(n); ++i) {
        const QString suffix = QLatin1Char(' ') + QString::number(i);
        n = name.left(kCurveNameMax - int(suffix.size())) + suffix;
    }
    used.insert(n);
    return n;
}

} // namespace

namespace {

// The series of a conversion: the selected readings, "TTT", "NAT" and for
// moving Runs "MK".
std::vector<ConversionSeries> conversionSeries(const research::SInfoPrlW &rec, const std::vector<ReadingChoice> &choices,
                                               const CurveNamesTable &names, int type)
{
    std::vector<ConversionSeries> series;
    std::set<QString> used;
    // Readings keep record order. A reading is taken when the first choice with its mnemonic is
    // marked convert, and LMM readings become maximum series.
    for (int i = 0; i < rec.readingCount(); ++i) {
        const research::SDesParSW &p = rec.reading(i);
        const QString mnemonic = p.mnemonic();
        const auto c = std::find_if(choices.begin(), choices.end(), [&](const ReadingChoice &x) { return x.mnemonic == mnemonic; });
        if (c == choices.end() || !c->convert)
            continue;
        ConversionSeries s;
        s.source = ConversionSeries::Source::Reading;
        s.reading = i;
        s.offset = p.depthOffset();
        s.maximum = mnemonic == QLatin1String("LMM");
        s.mnemonic = mnemonic;
        s.name = uniqueName(c->curveName, used);
        series.push_back(s);
    }
    // Pseudo-curves come after the readings, and only when the curve-name reference has their
    // mnemonic; MK is left out for a point Run.
    const std::pair<const char *, ConversionSeries::Source> pseudo[] = {
        {"TTT", ConversionSeries::Source::Time}, {"NAT", ConversionSeries::Source::Nat}, {"MK", ConversionSeries::Source::Marks}};
    for (const auto &[mnemonic, source] : pseudo) {
        const SCurveName *entry = names.find(QString::fromLatin1(mnemonic));
        if (!entry || (source == ConversionSeries::Source::Marks && type == 0))
            continue;
        ConversionSeries s;
        s.source = source;
        s.mnemonic = QString::fromLatin1(mnemonic);
        s.name = uniqueName(entry->name, used);
        series.push_back(s);
    }

    return series;
}

// Stores the converted curves: a new Run, or the curves merged into the
// existing one (a curve of the same name replaced). data->curves is what
// the Run holds afterwards.
bool storeConvertedCurves(const QString &researchDir, const QString &name, bool exists, CListLog *runs, std::vector<DbCurve> curves,
                          RunData *data)
{
    const QString runDir = joinPath(researchDir, name);
    bool ok;
    // Merging reads every existing curve, replaces each by name or appends it, and writes them all
    // back together; when the read fails, data->curves is not changed.
    if (!exists) {
        data->curves = std::move(curves);
        ok = createRun(researchDir, name, *data, runs);
    } else {
        RunData existing;
        ok = readAllCurves(runDir, &existing);
        if (ok) {
            for (DbCurve &c : curves) {
                auto it = std::find_if(existing.curves.begin(), existing.curves.end(),
                                       [&](const DbCurve &e) { return e.desc.name() == c.desc.name(); });
                if (it != existing.curves.end())
                    *it = std::move(c);
                else
                    existing.curves.push_back(std::move(c));
            }
            ok = writeAllCurves(runDir, existing);
            data->curves = std::move(existing.curves);
        }
    }
    return ok;
}

} // namespace

ConversionResult convertRunRecord(const QString &researchDir, const research::SInfoPrlW &rec, bool interactive,
                                  const ConversionHooks &hooks, const CurveNamesTable &names, ConversionReport *report,
                                  Progress *progress)
{
    // 1. The Runs of the Research.
    CListLog runs;
    if (!runs.build(researchDir) || rec.frames.count() == 0) {
        failed();
        return ConversionResult::Failed;
    }
    // frames only points at rec's rows, so rec must outlive its use below.
    const ConversionFrames frames{rec.frames.data(), rec.frames.count(), rec.frames.width()};
    const int type = rec.log.runType();
    const QString name = rec.log.name();
    const QString shortName = runDisplayName(rec.log.startOffset(), type == 0);

    // 4. An existing Run is merged into, interactively after the question.
    const bool exists = runs.indexOf(name) >= 0;
    // The default answer is No; without interaction an existing Run is merged without asking.
    if (exists && interactive && !askYesNo(msgf(ConvMsg::AlreadyInResearch, {shortName}), Answer::No))
        return ConversionResult::Cancelled;

    // 5. The reading selection, by mnemonic, stored back.
    ConvertingParameters params = ConvertingParameters::load();
    std::vector<ReadingChoice> choices;
    // Only mnemonics the reference knows are offered, each one once, with the starting flag taken
    // from the saved parameters.
    for (int i = 0; i < rec.readingCount(); ++i) {
        const QString mnemonic = rec.reading(i).mnemonic();
        const SCurveName *entry = names.find(mnemonic);
        if (!entry || std::any_of(choices.begin(), choices.end(), [&](const ReadingChoice &c) { return c.mnemonic == mnemonic; }))
            continue;
        choices.push_back({mnemonic, entry->name, params.convert(mnemonic)});
    }
    if (interactive && hooks.selectReadings && !hooks.selectReadings(choices))
        return ConversionResult::Cancelled;
    // The flags are saved before converting, so they stay saved even when the conversion later
    // fails or is cancelled.
    for (const ReadingChoice &c : choices)
        params.setConvert(c.mnemonic, c.convert);
    params.save();

    // 6. The emulation step of a Run at a point.
    int step = 1;
    if (type == 0) {
        const int initial = initialEmulationStep(frames);
        step = initial;
        if (interactive && hooks.emulationStep) {
            const std::int64_t duration = std::int64_t(frames.rows[(frames.count - 1) * frames.width + research::kFrameTime])
                - frames.rows[research::kFrameTime];
            const std::optional<int> chosen = hooks.emulationStep({initial, duration});
            if (!chosen)
                return ConversionResult::Cancelled;
            // The chosen step never goes below the initial one.
            step = std::clamp(*chosen, initial, kMaxEmulationStep);
        }
    }

    const std::vector<ConversionSeries> series = conversionSeries(rec, choices, names, type);

    RunData data;
    data.info = conversionRunInfo(rec, step, &data.modules);
    std::vector<DbCurve> curves;
    // A cancelled progress gives Cancelled; any other false, such as too many samples, gives
    // Failed.
    if (!computeConversionCurves(frames, type, step, series, &curves, progress)) {
        if (progress && progress->cancelled())
            return ConversionResult::Cancelled;
        failed();
        return ConversionResult::Failed;
    }
    // At least one curve must hold values.
    if (std::none_of(curves.begin(), curves.end(), [](const DbCurve &c) { return !c.values.empty(); })) {
        failed();
        return ConversionResult::Failed;
    }

    // 7. Store: a new Run, or the curves merged into the existing one.
    const bool ok = storeConvertedCurves(researchDir, name, exists, &runs, std::move(curves), &data);
    if (!ok) {
        // The storage error is replaced by the general conversion failure.
        clearPendingError();
        failed();
        return ConversionResult::Failed;
    }
    if (report) {
        report->runName = name;
        report->merged = exists;
        // Moving Runs report 0 as their emulation step.
        report->emulationStep = type == 0 ? step : 0;
        report->curves.clear();
        for (const DbCurve &c : data.curves)
            report->curves.push_back(c.desc);
    }
    // 8.
    if (interactive)
        showInformation(msgf(ConvMsg::Converted, {shortName}));
    return ConversionResult::Converted;
}

// Converts each named record without questions. For a record that fails to load or convert, the
// pending error is shown and the next record follows. The summary is shown even when none was
// converted.
int convertAllRunRecords(const QString &researchDir, const QStringList &names, const CurveNamesTable &curveNames)
{
    int converted = 0;
    for (const QString &name : names) {
        const std::unique_ptr<research::SInfoPrlW> rec = research::loadRunRecord(researchDir, name, false);
        if (!rec || convertRunRecord(researchDir, *rec, false, {}, curveNames) != ConversionResult::Converted) {
            showPendingErrorBox();
            continue;
        }
        ++converted;
    }
    showInformation(msg(research::ResMsg::AllConverted));
    return converted;
}

} // namespace kvelt::db
