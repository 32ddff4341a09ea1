/*
 * Looks up processing methods, builds their call records and runs them. findMethod gives a
 * MethodId; prepareCall turns that id and the raw values into an SMetInGrph with the basis
 * converted; applyCall checks the record and the curves, then hands them to the descriptor's
 * function. apply wraps applyCall with an error box. Refusals are ProcMsg numbers, and 0 means
 * success.
 */
#include "processing/Runner.h"

#include "base/UserInteraction.h"
#include "processing/MethodKit.h"

#include <cmath>
#include <new>

namespace kvelt::processing {

std::optional<MethodId> findMethod(QStringView russianShortName)
{
    // The table holds group 1 before group 2, so its order is the lookup order.
    const auto table = methodTable();
    // A linear scan over UTF-8 decoded names; methodOfRow maps the matching row to its group and
    // index.
    for (int row = 0; row < int(table.size()); ++row)
        if (QString::fromUtf8(table[std::size_t(row)].shortRu) == russianShortName)
            return methodOfRow(row);
    return std::nullopt;
}

int convertBasis(float &value)
{
    // Example: 0.25 gives x = 2.5, which truncates to 2 and is made odd as 3, so the value becomes
    // 0.3 and 3 points are returned.
    float x = value * 10.0f;
    if (!(x >= 0.0f)) // NaN and negatives
        x = 0.0f;
    if (x > 255.0f)
        x = 255.0f;
    unsigned n = unsigned(x);
    if (n % 2 == 0)
        ++n;
    if (n < 3)
        n = 3;
    if (n > 255)
        n = 255;
    value = float(n) / 10.0f;
    return int(n);
}

SMetInGrph prepareCall(MethodId id, std::span<const float> values)
{
    SMetInGrph call;
    const MethodDescriptor *d = methodDescriptor(id);
    if (!d)
        return call;
    call.setIndex(id.index);
    call.setParamCount(int(d->paramCount));
    call.setGroup(id.group);
    call.params.resize(d->paramCount);
    for (std::uint32_t i = 0; i < d->paramCount; ++i) {
        // The descriptor's count wins: given two values for a three-parameter method, the third
        // takes its default.
        float v = i < values.size() ? values[i] : d->params[i].defaultValue;
        // The rounded value is stored as well, so the record holds the converted metres next to
        // the point count.
        if (d->params[i].name == Param::Basis)
            call.setBasePoints(convertBasis(v));
        call.params[i] = v;
    }
    return call;
}

int checkCurve(const db::DbCurve &curve)
{
    const std::int64_t n = detail::count(curve);
    if (curve.desc.count() < 0 || std::int64_t(curve.desc.count()) != n)
        return ProcMsg::BadInterval;
    if (n > 1 && detail::stepOf(curve) <= 0)
        return ProcMsg::BadInterval;
    // With one point this requires bottom to equal top; the step matters only from the second
    // point.
    if (n >= 1 && detail::bottom(curve) != detail::lastDepth(detail::top(curve), n, detail::stepOf(curve)))
        return ProcMsg::BadInterval;
    return 0;
}

void recomputeMinMax(db::DbCurve &curve) { detail::recompute(curve); }

namespace {

bool hasBasis(const MethodDescriptor &d)
{
    for (std::uint32_t i = 0; i < d.paramCount; ++i)
        if (d.params[i].name == Param::Basis)
            return true;
    return false;
}

} // namespace

int applyCall(const SMetInGrph &call, db::DbCurve &curve, const db::DbCurve *second, const MethodContext &context)
{
    const MethodDescriptor *d = methodDescriptor(call.method());
    // The record is checked against its descriptor again, since a record need not come from
    // prepareCall.
    if (!d || std::uint32_t(call.paramCount()) != d->paramCount || call.params.size() < d->paramCount)
        return ProcMsg::BadInterval;
    if (hasBasis(*d)) {
        const int b = call.basePoints();
        // This is the same rule that convertBasis produces: odd and within 3..255.
        if (b < 3 || b > 255 || b % 2 == 0)
            return ProcMsg::BadInterval;
    }
    if (call.group() == kGroupTwoCurve && !second)
        return ProcMsg::BadInterval;
    if (const int r = checkCurve(curve))
        return r;
    if (call.group() == kGroupTwoCurve)
        if (const int r = checkCurve(*second))
            return r;
    try {
        // One-curve methods get a null second curve even when one was passed.
        return d->function(MethodArgs{call, curve, call.group() == kGroupTwoCurve ? second : nullptr, context});
    } catch (const std::bad_alloc &) {
        // Methods allocate their results before they touch the curve.
        return ProcMsg::NotEnoughMemory;
    }
}

bool apply(const SMetInGrph &call, db::DbCurve &curve, const db::DbCurve *second, const MethodContext &context)
{
    const int r = applyCall(call, curve, second, context);
    if (r != 0)
        interaction().message(msg(r), MsgIcon::Error);
    return r == 0;
}

} // namespace kvelt::processing
