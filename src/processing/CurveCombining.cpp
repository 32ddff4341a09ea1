// Two-curve methods that combine curves or repair one with the other: Sew
// Curves, Arithmetic operations and Troubleshooting. The first curve is
// rewritten, the second only read; the second curve is indexed with the
// first curve's step, and every index into it is bounded by its own count.
#include "processing/MethodKit.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kvelt::processing::methods {

using namespace detail;

int sewCurves(const MethodArgs &a)
{
    if (const int r = twoCurveCheck(a))
        return r;
    const db::DbCurve &c2 = *a.second;
    const std::int64_t s = stepOf(a.curve);
    const std::int64_t t1 = top(a.curve), b1 = bottom(a.curve), t2 = top(c2), b2 = bottom(c2);
    const std::int64_t from = clampRange(depthParam(a.param(0), std::int32_t(s)), t2, b2);
    const std::int64_t to = clampRange(depthParam(a.param(1), std::int32_t(s)), t2, b2);
    // The sewn interval only has to touch the first curve's range; sharing one depth is enough.
    if (to < t1 || b1 < from)
        return ProcMsg::NoSewIntersection;
    if (from >= to)
        return ProcMsg::BadInterval;
    // Example: first curve 100..500, interval 400..800, s = 10: T = 100, Bt = 800, N = 71. The
    // first curve lands at index 0, and the second curve's 41 values land at index 30.
    const std::int64_t T = std::min(t1, from), Bt = std::max(b1, to);
    const std::int64_t N = (Bt - T) / s + 1;
    const std::int64_t at1 = (t1 - T) / s, first2 = (from - t2) / s, count2 = (to - from) / s + 1, at2 = (from - T) / s;
    if (first2 < 0 || first2 + count2 > count(c2) || N > kMaxPoints || !fitsInt32(lastDepth(T, N, std::int32_t(s))))
        return ProcMsg::BadInterval;
    std::vector<std::int32_t> out(std::size_t(N), 0);
    std::copy(a.curve.values.begin(), a.curve.values.end(), out.begin() + at1);
    // Because this copy comes second, the second curve's values replace the first curve's wherever
    // the two overlap.
    std::copy(c2.values.begin() + first2, c2.values.begin() + first2 + count2, out.begin() + at2);
    storeValues(a.curve, std::move(out), T);
    return 0;
}

int arithmetic(const MethodArgs &a)
{
    if (const int r = twoCurveCheck(a))
        return r;
    const db::DbCurve &c2 = *a.second;
    const std::int64_t s = stepOf(a.curve);
    const std::int64_t t1 = top(a.curve), t2 = top(c2);
    const std::int64_t T = std::max(t1, t2), Bt = std::min(bottom(a.curve), bottom(c2));
    if (T >= Bt)
        return ProcMsg::NoIntersection;
    // The operation number is trunc(p + 0.5), so 2.4 gives 2 (subtraction), and an unknown number
    // keeps x. L replaces a division by zero (sign of x, +L when x is 0) and also clamps every
    // result to ±L.
    const std::int64_t op = saturateCast<std::int32_t>(double(a.param(0)) + 0.5);
    const double L = std::fabs(double(a.param(1)));
    const std::int64_t N = (Bt - T) / s + 1, i1 = (T - t1) / s, i2 = (T - t2) / s;
    if (i1 + N > count(a.curve) || i2 + N > count(c2))
        return ProcMsg::BadInterval;
    std::vector<std::int32_t> out(static_cast<std::size_t>(N));
    for (std::int64_t j = 0; j < N; ++j) {
        const double x = a.curve.values[std::size_t(i1 + j)] * 0.0001;
        const double y = c2.values[std::size_t(i2 + j)] * 0.0001;
        double r;
        switch (op) {
        case 1: r = x + y; break;
        case 2: r = x - y; break;
        case 3: r = x * y; break;
        case 4: r = y != 0.0 ? x / y : (x < 0.0 ? -L : L); break;
        default: r = x; break;
        }
        if (std::fabs(r) > L)
            r = r < 0.0 ? -L : L;
        out[std::size_t(j)] = storeValue(r);
    }
    // Only the intersection is kept. Example: x = 3.0, y = 0 with operation 4 and L = 2 gives 2,
    // stored as 20000.
    storeValues(a.curve, std::move(out), t1 + i1 * s);
    return 0;
}

int troubleshooting(const MethodArgs &a)
{
    const db::DbCurve &c2 = *a.second;
    // The second curve is a failure mask, and a nonzero minimum is refused before the other
    // checks.
    if (c2.desc.minValue() != 0)
        return ProcMsg::FailuresMinimum;
    if (const int r = twoCurveCheck(a))
        return r;
    const std::int64_t s = stepOf(a.curve);
    const std::int64_t t1 = top(a.curve), b1 = bottom(a.curve), t2 = top(c2), b2 = bottom(c2);
    const std::int64_t from = clampRange(clampRange(depthParam(a.param(0), std::int32_t(s)), t1, b1), t2, b2);
    const std::int64_t to = clampRange(clampRange(depthParam(a.param(1), std::int32_t(s)), t1, b1), t2, b2);
    if (from >= to)
        return ProcMsg::BadInterval;
    const std::int64_t N = (to - from) / s + 1, o1 = (from - t1) / s, o2 = (from - t2) / s;
    if (o1 < 0 || o2 < 0 || o1 + N > count(a.curve) || o2 + N > count(c2))
        return ProcMsg::BadInterval;
    std::vector<std::int32_t> y = a.curve.values;
    std::int32_t *p1 = y.data() + o1;
    const std::int32_t *p2 = c2.values.data() + o2;
    // Starting at 1 guarantees a point before each run, which supplies the left value.
    for (std::int64_t i = 1; i < N; ++i) {
        // A mask value of at least 10000 (1.0) opens a run. The run continues over any nonzero
        // mask values and ends at the first zero, which it includes, or at the interval's last
        // point.
        if (p2[i] < 10000)
            continue;
        const std::int64_t st = i;
        std::int64_t e = st + 1;
        while (e < N && p2[e] != 0)
            ++e;
        if (e >= N)
            e = N - 1;
        const std::int64_t left = p1[st - 1], right = p1[e], len = e - st + 1;
        // Values go linearly from left toward right with truncating division, and the last point
        // keeps its value. Example: st = 5, e = 8, left = 100, right = 500 gives 200, 300, 400,
        // 500.
        for (std::int64_t k = st; k <= e; ++k)
            p1[k] = std::int32_t(((e - k) * left + (k - st + 1) * right) / len);
        // Scanning resumes after e, so the zero that closed a run is not examined again.
        i = e;
    }
    // The whole copied array goes back with the original top, so the count and depths stay the
    // same and only the minimum and maximum are recomputed.
    storeValues(a.curve, std::move(y), t1);
    return 0;
}

} // namespace kvelt::processing::methods
