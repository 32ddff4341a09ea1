// Interval edits: Depth offset, Interpolation, Spacing cut, Curve
// elongation and Insert constant. Depth parameters arrive in metres and are
// converted to centimetres snapped to the curve's step.
#include "processing/MethodKit.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kvelt::processing::methods {

using namespace detail;

int depthOffset(const MethodArgs &a)
{
    const std::int32_t s = stepOf(a.curve);
    // Rounded half away from zero, then to the nearest multiple of the step
    // (half a step away from zero).
    std::int64_t cm = roundAway(double(a.param(0) * 100.0f));
    if (s > 0) {
        const std::int64_t q = (std::llabs(cm) + s / 2) / s * s;
        cm = cm < 0 ? -q : q;
    }
    const std::int64_t t = top(a.curve) + cm, b = bottom(a.curve) + cm, o = std::int64_t(a.curve.desc.offset()) + cm;
    if (!fitsInt32(t) || !fitsInt32(b) || !fitsInt32(o))
        return ProcMsg::BadInterval;
    a.curve.desc.setTop(std::int32_t(t));
    a.curve.desc.setBottom(std::int32_t(b));
    a.curve.desc.setOffset(std::int32_t(o));
    return 0;
}

int interpolation(const MethodArgs &a)
{
    const std::int32_t s = stepOf(a.curve);
    const std::int64_t n = count(a.curve), t = top(a.curve);
    if (n == 0)
        return ProcMsg::BadInterval;
    const std::int64_t from = std::max(depthParam(a.param(0), s), t);
    const std::int64_t to = std::min(depthParam(a.param(1), s), bottom(a.curve));
    if (from >= to)
        return ProcMsg::BadInterval;
    std::vector<std::int32_t> &y = a.curve.values;
    const __int128 f = y[std::size_t((from - t) / s)], g = y[std::size_t((to - t) / s)];
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t d = t + i * s;
        if (d <= from || d >= to)
            continue;
        y[std::size_t(i)] = std::int32_t(((g - f) * d + f * to - g * from) / (to - from));
    }
    recompute(a.curve);
    return 0;
}

int spacingCut(const MethodArgs &a)
{
    const std::int32_t s = stepOf(a.curve);
    const std::int64_t n = count(a.curve), t = top(a.curve), b = bottom(a.curve);
    if (n == 0)
        return ProcMsg::BadInterval;
    const std::int64_t from = std::clamp(depthParam(a.param(0), s), t, b);
    const std::int64_t to = std::clamp(depthParam(a.param(1), s), t, b);
    if (from >= to)
        return ProcMsg::BadInterval;
    const std::int64_t first = (from - t) / s, cnt = (to - from) / s + 1;
    const auto begin = a.curve.values.begin() + first;
    std::vector<std::int32_t> out(begin, begin + cnt);
    storeValues(a.curve, std::move(out), t + first * s);
    return 0;
}

int curveElongation(const MethodArgs &a)
{
    const std::int32_t s = stepOf(a.curve);
    const std::int64_t n = count(a.curve), t = top(a.curve), b = bottom(a.curve);
    // Without points or without a step there is no grid to extend.
    if (n == 0 || s <= 0)
        return 0;
    const std::int32_t v = valueParam(a.param(0));
    const std::int64_t from = depthParam(a.param(1), s), to = depthParam(a.param(2), s);
    // New points on the curve's own grid: the array is sized from n.
    const std::int64_t head = from < t ? (t - from) / s : 0;
    const std::int64_t tail = to > b ? (to - b) / s : 0;
    if (head == 0 && tail == 0)
        return 0;
    const std::int64_t total = head + n + tail, newTop = t - head * s;
    if (total > kMaxPoints || !fitsInt32(newTop) || !fitsInt32(lastDepth(newTop, total, s)))
        return ProcMsg::BadInterval;
    std::vector<std::int32_t> out(std::size_t(total), v);
    std::copy(a.curve.values.begin(), a.curve.values.end(), out.begin() + head);
    const std::int32_t lo = std::min(a.curve.desc.minValue(), v), hi = std::max(a.curve.desc.maxValue(), v);
    storeValuesKeepMinMax(a.curve, std::move(out), newTop);
    a.curve.desc.setMinValue(lo);
    a.curve.desc.setMaxValue(hi);
    return 0;
}

int insertConstant(const MethodArgs &a)
{
    const std::int32_t s = stepOf(a.curve);
    const std::int64_t n = count(a.curve), t = top(a.curve);
    if (n == 0)
        return ProcMsg::BadInterval;
    const std::int32_t v = valueParam(a.param(0));
    // Clamped one-sided: an interval wholly outside the curve ends with
    // to < from.
    const std::int64_t from = std::max(depthParam(a.param(1), s), t);
    const std::int64_t to = std::min(depthParam(a.param(2), s), bottom(a.curve));
    if (to < from)
        return ProcMsg::BadInterval;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t d = t + i * std::int64_t(s);
        if (d >= from && d <= to)
            a.curve.values[std::size_t(i)] = v;
    }
    recompute(a.curve);
    return 0;
}

} // namespace kvelt::processing::methods
