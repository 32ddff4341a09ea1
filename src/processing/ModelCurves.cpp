// Model curves: Perforation, Draw straight line and Model building. The
// input values are not used; Perforation and Model building take only the
// curve's step.
#include "processing/MethodKit.h"

#include <cstdint>
#include <vector>

namespace kvelt::processing::methods {

using namespace detail;

namespace {
// Perforation depths outside 0..9999.99 m are not depths of a well.
constexpr std::int64_t kMaxPerforationDepth = 999999;
constexpr std::int64_t kPerforationMargin = 5000; // 50 m above and below
} // namespace

// Replaces the curve with a profile of 0 and v. The profile spans every valid perforation
// interval, widened by the margin and rounded to the curve's step; intervals with reversed or
// out-of-range depths are dropped before anything else.
int perforation(const MethodArgs &a)
{
    std::vector<PerforationInterval> valid;
    for (const PerforationInterval &p : a.context.perforations)
        if (p.top >= 0 && p.top < p.bottom && p.bottom <= kMaxPerforationDepth)
            valid.push_back(p);
    if (valid.empty())
        return ProcMsg::NoPerforations;
    const std::int64_t s = stepOf(a.curve);
    if (s <= 0)
        return ProcMsg::BadInterval;
    std::int64_t T = valid.front().top, Bt = valid.front().bottom;
    for (const PerforationInterval &p : valid) {
        T = std::min<std::int64_t>(T, p.top);
        Bt = std::max<std::int64_t>(Bt, p.bottom);
    }
    // Both ends are rounded to the nearest multiple of the step. With T = 123456 and s = 20 this
    // gives (118456 + 10) / 20 x 20 = 118460, so n counts the depths from newTop to newBottom
    // inclusive.
    const std::int64_t newTop = (T - kPerforationMargin + s / 2) / s * s;
    const std::int64_t newBottom = (Bt + kPerforationMargin + s / 2) / s * s;
    const std::int64_t n = (newBottom - newTop) / s + 1;
    if (n > kMaxPoints)
        return ProcMsg::BadInterval;
    const std::int32_t v = valueParam(a.param(0));
    std::vector<std::int32_t> out(std::size_t(n), 0);
    for (const PerforationInterval &p : valid) {
        // The first index is truncated and the last is rounded and capped at n - 1. With newTop
        // 118460, s 20 and top 123456, i0 = 4996 / 20 = 249.
        const std::int64_t i0 = std::max<std::int64_t>(0, (p.top - newTop) / s);
        const std::int64_t i1 = std::min(n - 1, (p.bottom - newTop + s / 2) / s);
        for (std::int64_t i = i0; i <= i1; ++i)
            out[std::size_t(i)] = v;
    }
    storeValuesKeepMinMax(a.curve, std::move(out), newTop);
    a.curve.desc.setOffset(0);
    a.curve.desc.setMinValue(0);
    a.curve.desc.setMaxValue(v);
    return 0;
}

// Each value becomes depth x K + B, with the slope scaled by 100 and the intercept by 10000.
// Because the line is monotonic, the extremes are its two end values: when K <= 0 the last value
// is the minimum.
int drawStraightLine(const MethodArgs &a)
{
    const std::int64_t n = count(a.curve);
    if (n == 0)
        return 0;
    const float K = a.param(0) * 100.0f, B = a.param(1) * 10000.0f;
    const std::int64_t t = top(a.curve), s = stepOf(a.curve);
    for (std::int64_t i = 0; i < n; ++i)
        a.curve.values[std::size_t(i)] = saturateCast<std::int32_t>(float(t + i * s) * K + B);
    const std::int32_t first = a.curve.values.front(), last = a.curve.values.back();
    a.curve.desc.setMinValue(K <= 0.0f ? last : first);
    a.curve.desc.setMaxValue(K <= 0.0f ? first : last);
    return 0;
}

// Builds a trapezoid starting at depth 0: P0 zeros, a rising ramp over P1 points, a plateau at
// 10000 for P2, a falling ramp over P3 and P4 zeros. Each length is cut down to whole steps, so
// P[k] = L[k] / s. With P1 = 4 the ramp is 0, 2500, 5000, 7500, and with P3 = 4 the fall is 10000,
// 7500, 5000, 2500.
int modelBuilding(const MethodArgs &a)
{
    const std::int32_t s = stepOf(a.curve);
    if (s <= 0)
        return ProcMsg::BadInterval;
    // A negative length counts as 0.
    std::int64_t L[5], P[5], n = 0;
    for (int k = 0; k < 5; ++k) {
        L[k] = std::max<std::int64_t>(0, depthParam(a.param(k), s));
        P[k] = L[k] / s;
        n += P[k];
    }
    if (n > kMaxPoints || !fitsInt32(lastDepth(0, n, s)))
        return ProcMsg::BadInterval;
    std::vector<std::int32_t> out;
    out.reserve(std::size_t(n));
    out.insert(out.end(), std::size_t(P[0]), 0);
    for (std::int64_t k = 0; k < P[1]; ++k)
        out.push_back(std::int32_t(k * 10000 / P[1]));
    out.insert(out.end(), std::size_t(P[2]), 10000);
    for (std::int64_t k = 0; k < P[3]; ++k)
        out.push_back(std::int32_t((P[3] - k) * 10000 / P[3]));
    out.insert(out.end(), std::size_t(P[4]), 0);
    storeValuesKeepMinMax(a.curve, std::move(out), 0);
    // The minimum is 10000 only when the plateau is the only nonzero part, and the maximum is 0
    // when there is neither ramp nor plateau.
    a.curve.desc.setMinValue(L[0] == 0 && L[1] == 0 && L[3] == 0 && L[4] == 0 ? 10000 : 0);
    a.curve.desc.setMaxValue(L[1] == 0 && L[2] == 0 && L[3] == 0 ? 0 : 10000);
    return 0;
}

} // namespace kvelt::processing::methods
