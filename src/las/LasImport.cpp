/*
 * Imports LAS data into the database. Depths become whole centimetres and values become units of
 * 1/10000, and each typed column is resampled onto the 10 cm grid by columnCurve. resolveResearch
 * and resolveRun pick an existing target, or check and name a new one; only the Research is
 * created right away. storeCurves then either builds a new Run's information record and creates
 * the Run with all its curves in one write, or reads an existing Run, appends the imported curves
 * under names that are not taken, and writes everything back. Failures are raised as pending
 * errors for the caller to show.
 */
#include "las/LasImport.h"
#include "las/LasTexts.h"
#include "las/MnemonicTable.h"

#include "app/refs/CurveNames.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/ResearchDb.h"
#include "research/ResearchInfoFile.h"
#include "research/ResearchRecords.h"

#include <algorithm>
#include <cmath>

namespace kvelt::las {

namespace {

constexpr std::int32_t kGridStep = 10; // cm

// Metres to centimetres, rounded and saturated: 1234.567 m gives 123457.
std::int64_t depthCm(const LasFile &f, std::int64_t row) { return roundSaturate<std::int64_t>(f.depth(row) * 100.0); }
// Rounds up to a multiple of 10 for either sign: 123457 gives 123460, and -123 gives -120.
std::int64_t ceilToGrid(std::int64_t cm) { return cm >= 0 ? (cm + kGridStep - 1) / kGridStep * kGridStep : -(-cm / kGridStep * kGridStep); }
// Rounds down to a multiple of 10: 123457 gives 123450, and -123 gives -130.
std::int64_t floorToGrid(std::int64_t cm) { return cm >= 0 ? cm / kGridStep * kGridStep : -((-cm + kGridStep - 1) / kGridStep * kGridStep); }
// Stored value units of 1/10000: 1.23456 gives 12346.
std::int32_t valueUnits(double v) { return roundSaturate<std::int32_t>(v * 10000.0); }
std::int32_t cm32(double metres) { return roundSaturate<std::int32_t>(metres * 100.0); }

// A curve on the 10 cm grid from its first point and values.
void gridCurve(std::int64_t top, std::vector<std::int32_t> values, db::DbCurve *out)
{
    // The descriptor is reset so nothing from an earlier use remains; the fields derived from the
    // values come from updateFromValues.
    out->desc = db::SCrvW();
    out->desc.setTop(std::int32_t(top));
    out->desc.setStep(kGridStep);
    out->values = std::move(values);
    out->updateFromValues();
}

Outcome failWith(const QString &text)
{
    // Returns Failed so callers can write `return failWith(...)`.
    raiseError(text);
    return Outcome::Failed;
}

} // namespace

std::int64_t wallSeconds(const QDateTime &from, const QDateTime &to)
{
    // Both times are rebuilt as UTC with the same date and clock time, so a daylight-saving jump
    // between them does not change the result.
    const QDateTime a(from.date(), from.time(), Qt::UTC), b(to.date(), to.time(), Qt::UTC);
    return a.secsTo(b);
}

MnemonicTable storedTableForFile(const LasFile &file)
{
    MnemonicTable table = MnemonicTable::load(SettingsStore::instance());
    std::vector<QByteArray> mnemonics;
    for (const LasCurve &c : file.curves)
        mnemonics.push_back(c.mnemonic);
    table.markFile(mnemonics);
    return table;
}

std::vector<QString> columnTypes(const LasFile &file, const MnemonicTable &table, const CurveNamesTable &names)
{
    std::vector<QString> types;
    types.reserve(file.curves.size());
    for (const LasCurve &c : file.curves) {
        // Depth columns never get a type.
        const QString t = isDepthMnemonic(c.mnemonic) ? QString() : table.typeOf(c.mnemonic);
        types.push_back(!t.isEmpty() && names.find(t) ? t : QString());
    }
    return types;
}

bool columnCurve(const LasFile &f, int column, bool runningMax, db::DbCurve *out)
{
    const std::int64_t rows = f.rows();
    std::int64_t i = 0;
    while (i < rows && (f.depth(i) < 0 || f.isNull(f.value(i, column))))
        ++i;
    if (i >= rows)
        return false;
    std::vector<std::int32_t> values;
    std::int64_t prevCm = depthCm(f, i);
    // At most one point per 10 cm down to the last row.
    if (const std::int64_t lastCm = depthCm(f, rows - 1); lastCm > prevCm)
        values.reserve(size_t((lastCm - prevCm) / kGridStep + 2));
    double prevValue = f.value(i, column);
    // The curve starts at the first grid point at or below the first kept row. For example, a row
    // at 123456 cm gives a top of 123460.
    std::int64_t grid = ceilToGrid(prevCm);
    const std::int64_t top = grid;
    // Running maximum of the rows read since the previous grid point.
    double maxSince = prevValue;
    bool rowSince = true;
    // A first row that lies exactly on the grid is stored as it is, with no interpolation.
    if (grid == prevCm) {
        values.push_back(valueUnits(prevValue));
        grid += kGridStep;
        rowSince = false;
    }
    for (++i; i < rows; ++i) {
        const float v = f.value(i, column);
        // A null value ends the curve here instead of being skipped; the later rows are dropped.
        if (f.isNull(v))
            break;
        const std::int64_t cm = depthCm(f, i);
        // Also keeps cm - prevCm positive for the division below.
        if (cm <= prevCm)
            continue;
        // The maximum restarts from this row when a grid point was written since the previous row.
        maxSince = rowSince ? std::max(maxSince, double(v)) : double(v);
        rowSince = true;
        for (; grid <= cm; grid += kGridStep) {
            // Example: prevCm 123456 at 2.0 and cm 123470 at 4.0 give, at grid 123460, 2 + 2 ×
            // 4/14 ≈ 2.571.
            double x = prevValue + (double(v) - prevValue) * double(grid - prevCm) / double(cm - prevCm);
            // Only the first grid point after new rows takes the maximum; further points in the
            // same gap clear rowSince and fall back to interpolation.
            if (runningMax && rowSince)
                x = maxSince;
            rowSince = false;
            values.push_back(valueUnits(x));
        }
        prevCm = cm;
        prevValue = v;
    }
    // Empty, for example, when a single kept row lies between two grid points.
    if (values.empty())
        return false;
    gridCurve(top, std::move(values), out);
    return true;
}

bool synthesizedTimeCurve(const LasFile &f, std::int32_t runTop, std::int32_t runBottom, int direction, int velocity,
                          db::DbCurve *out)
{
    const std::int64_t rows = f.rows();
    std::int64_t first = 0;
    while (first < rows && f.depth(first) < 0)
        ++first;
    if (first >= rows || velocity == 0)
        return false;
    const std::int64_t top = ceilToGrid(depthCm(f, first));
    const std::int64_t bottom = floorToGrid(depthCm(f, rows - 1));
    if (bottom < top)
        return false;
    // m/h to cm/s is ×100/3600, that is /36: 600 m/h is about 16.67 cm/s.
    const double cmPerSecond = std::abs(velocity) / 36.0;
    std::vector<std::int32_t> values;
    values.reserve(size_t((bottom - top) / kGridStep + 1));
    for (std::int64_t d = top; d <= bottom; d += kGridStep) {
        // Going down, the distance counts from the Run's top; going up, from its bottom. For
        // example, 500 cm at 600 m/h is 30 s, stored as 300000.
        const double distance = direction > 0 ? double(d - runTop) : double(runBottom - d);
        values.push_back(valueUnits(distance / cmPerSecond));
    }
    gridCurve(top, std::move(values), out);
    return true;
}

QString importedCurveName(const QString &typeName, bool existingRun, const QStringList &taken)
{
    const auto fit = [](const QString &base, const QString &suffix) {
        // The base is cut so that base plus suffix fits kCurveNameMaxChars; the suffix itself is
        // never cut.
        return base.left(std::max<qsizetype>(0, kCurveNameMaxChars - suffix.size())) + suffix;
    };
    const QString first = existingRun ? fit(typeName, QStringLiteral(" (LAS)")) : typeName.left(kCurveNameMaxChars);
    if (!taken.contains(first))
        return first;
    // Each i gives another name, so one of the first taken.size() + 1 is free.
    for (qsizetype i = 1; i <= taken.size() + 1; ++i) {
        const QString name = fit(typeName, QStringLiteral(" (LAS %1)").arg(i));
        if (!taken.contains(name))
            return name;
    }
    return first; // not reached
}

db::SRunInfoW newRunInformation(const NewRunInfo &run, std::int64_t offsetSeconds, std::int32_t top, std::int32_t bottom)
{
    research::SInfoLog h;
    // The sign of the run type follows the direction, positive meaning downwards.
    h.setRunType(run.direction > 0 ? 1 : -1);
    h.setStartTime(research::SystemTime::fromDateTime(run.start));
    h.setConditions(run.condition);
    h.setRunNumber(run.number);
    h.setStartOffset(clampCast<std::int32_t>(offsetSeconds));
    db::SRunInfoW info;
    info.setHeader(h.raw());
    info.setTop(top);
    info.setBottom(bottom);
    // Stored with the sign of the direction, as for recorded Runs.
    info.setVelocity(clampCast<std::int32_t>(std::int64_t(std::abs(run.velocity)) * (run.direction > 0 ? 1 : -1)));
    // Ticks of 1/20 s: the start offset in seconds × 20.
    const std::int64_t first = offsetSeconds * 20;
    // cm at v m/h takes cm × 36 / v seconds, that is cm × 720 / v ticks. For example, 100000 cm at
    // 600 m/h gives 120000 ticks, which is 6000 s.
    const std::int64_t last = run.velocity != 0 ? first + (std::int64_t(bottom) - top) * 720 / std::abs(run.velocity) : first;
    info.setFirstFrameTime(clampCast<std::int32_t>(first));
    info.setLastFrameTime(clampCast<std::int32_t>(last));
    info.setToolIndex(-1); // no tool measured it
    return info;
}

void takeTimeFromCurve(db::SRunInfoW *info, const db::DbCurve &time)
{
    if (time.values.empty())
        return;
    // Seconds x 10000 to ticks of 1/20 s.
    const auto ticks = [](std::int32_t v) { return std::int32_t((std::int64_t(v) + 250) / 500); };
    const std::int32_t first = ticks(time.values.front());
    const std::int32_t last = ticks(time.values.back());
    // Ordered so that the range is valid whichever way time runs with depth.
    info->setFirstFrameTime(std::min(first, last));
    info->setLastFrameTime(std::max(first, last));
    // Time growing with depth is a Run downwards: the sign of the velocity
    // is the direction.
    const std::int32_t v = db::averageVelocity(info->top(), info->bottom(), first, last, 1);
    info->setVelocity(v);
    // A zero velocity leaves the run type from the dialog unchanged.
    if (v != 0) {
        research::SInfoLog h(info->header());
        h.setRunType(v > 0 ? 1 : -1);
        info->setHeader(h.raw());
    }
}

Outcome resolveResearch(const QString &wellDir, const ResearchChoice &choice, const QString &field, const QString &wellNumber,
                        const QString &pad, QString *name, QDateTime *start, bool *created)
{
    *created = false;
    db::CListRes list;
    if (!list.build(wellDir))
        return Outcome::Failed;
    if (!choice.create) {
        const int i = list.indexOf(choice.name);
        if (i < 0)
            return failWith(msg(research::kMsgResearchInfoNotAvailable));
        *name = choice.name;
        *start = list.start(i);
        return Outcome::Done;
    }
    // Seconds and below are dropped; both the Research name and the start returned are this
    // minute-precision time.
    const QDateTime t(choice.start.date(), QTime(choice.start.time().hour(), choice.start.time().minute()));
    const QString n = db::researchName(t);
    if (!t.isValid() || !db::isResearchFolderName(n))
        return failWith(msg(LasMsg::ResearchTimeInvalid));
    *name = n;
    *start = t;
    if (list.indexOf(n) >= 0)
        return askYesNo(msg(LasMsg::ResearchExists), Answer::Yes) ? Outcome::Done : Outcome::Cancelled;
    if (!db::createResearch(wellDir, t, field, wellNumber, pad))
        return Outcome::Failed;
    *created = true;
    return Outcome::Done;
}

Outcome resolveRun(const QString &researchDir, const QDateTime &researchStart, const RunChoice &choice, QString *name,
                   bool *create, std::int64_t *offsetSeconds)
{
    *create = false;
    db::CListLog list;
    if (!list.build(researchDir))
        return Outcome::Failed;
    if (!choice.create) {
        if (list.indexOf(choice.name) < 0)
            return failWith(msg(LasMsg::RunNotAvailable));
        *name = choice.name;
        return Outcome::Done;
    }
    // The offset is counted on wall-clock times, so a daylight-saving change between the two
    // starts does not shift it.
    const std::int64_t offset = wallSeconds(researchStart, choice.info.start);
    if (!choice.info.start.isValid() || !isValidRunOffset(offset))
        return failWith(msg(LasMsg::RunStartInvalid));
    *offsetSeconds = offset;
    *name = db::runName(offset);
    if (list.indexOf(*name) >= 0)
        return askYesNo(msg(LasMsg::RunExists), Answer::Yes) ? Outcome::Done : Outcome::Cancelled;
    *create = true;
    return Outcome::Done;
}

bool storeCurves(const LasFile &file, const std::vector<QString> &types, const QString &researchDir, const QString &runName,
                 bool createRun, const NewRunInfo &run, std::int64_t offsetSeconds, const CurveNamesTable &names,
                 ImportSummary *summary)
{
    const QString runDir = joinPath(researchDir, runName);
    db::RunData data;
    if (createRun) {
        // STRT and STOP are ordered, so the Run's top is never below its bottom whichever way the
        // file lists depths.
        const std::int32_t a = cm32(file.strt), b = cm32(file.stop);
        data.info = newRunInformation(run, offsetSeconds, std::min(a, b), std::max(a, b));
    } else if (!db::readAllCurves(runDir, &data)) {
        return false;
    }
    // Starts with the existing names and grows with each added curve, so two imported curves of
    // one type get different names.
    QStringList taken;
    for (const db::DbCurve &c : data.curves)
        taken << c.desc.name();
    // Only the curves from this index on are listed in the summary.
    const size_t before = data.curves.size();
    const auto add = [&](db::DbCurve curve, const QString &type) {
        curve.desc.setMnemonic(type);
        curve.desc.setName(importedCurveName(names.nameOf(type), !createRun, taken));
        taken << curve.desc.name();
        data.curves.push_back(std::move(curve));
    };

    const bool timeTied = std::find(types.begin(), types.end(), QLatin1String(kTimeType)) != types.end();
    if (createRun && !timeTied) {
        db::DbCurve time;
        // This needs the top and bottom that newRunInformation has just set.
        if (synthesizedTimeCurve(file, data.info.top(), data.info.bottom(), run.direction, run.velocity, &time))
            add(std::move(time), QString::fromLatin1(kTimeType));
    }
    for (size_t col = 0; col < types.size() && col < file.curves.size(); ++col) {
        if (types[col].isEmpty())
            continue;
        db::DbCurve curve;
        if (!columnCurve(file, int(col), types[col] == QLatin1String(kRunningMaxType), &curve))
            continue;
        if (createRun && types[col] == QLatin1String(kTimeType))
            takeTimeFromCurve(&data.info, curve);
        add(std::move(curve), types[col]);
    }

    // A new Run is created with all its curves in one call; an existing Run has its whole curve
    // set rewritten.
    const bool ok = createRun ? db::createRun(researchDir, runName, data) : db::writeAllCurves(runDir, data);
    if (!ok)
        return false;
    if (summary) {
        summary->run = runName;
        summary->runCreated = createRun;
        for (size_t k = before; k < data.curves.size(); ++k)
            summary->curves.push_back(data.curves[k].desc);
    }
    return true;
}

} // namespace kvelt::las
