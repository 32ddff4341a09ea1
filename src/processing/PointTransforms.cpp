// Point transforms: every value is rewritten from itself alone (linear and
// nonlinear functions, band functions, normalisation, the saw).
#include "processing/MethodKit.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kvelt::processing::methods {

using namespace detail;

namespace {

// Rewrites every value through f and recomputes the minimum and maximum.
template <typename F>
void mapValues(db::DbCurve &c, F f)
{
    for (std::int32_t &v : c.values)
        v = f(v);
    recompute(c);
}

// A physical result limited to +-L (keeping its sign) before it is stored.
inline double limited(double q, double L)
{
    // Only the size of L counts, so a negative limitation acts like its positive value.
    const double lim = std::fabs(L);
    return std::fabs(q) > lim ? std::copysign(lim, q) : q;
}

// The limited functions: q(x) computed in double from x = y x 0.0001,
// limited to the "limitation" parameter, stored. A result outside the
// function's domain (NaN) is stored as 0.
template <typename F>
int limitedFunction(const MethodArgs &a, double L, F q)
{
    // The stored value y is scaled by 0.0001 before q is applied, and storeValue brings the
    // limited result back to stored values.
    mapValues(a.curve, [&](std::int32_t y) { return storeValue(limited(q(y * 0.0001), L)); });
    return 0;
}

} // namespace

// The new extremes come from the old stored extremes rather than from a rescan, since y x k + B is
// monotonic. A negative k swaps them: with k = -1 and B = 0, old extremes -5 and 10 become -10 and
// 5.
int linearTransformation(const MethodArgs &a)
{
    const float k = a.param(0);
    const float B = a.param(1) * 10000.0f;
    const auto f = [&](std::int32_t y) { return saturateCast<std::int32_t>(float(y) * k + B); };
    const std::int32_t lo = a.curve.desc.minValue(), hi = a.curve.desc.maxValue();
    for (std::int32_t &v : a.curve.values)
        v = f(v);
    a.curve.desc.setMinValue(k < 0.0f ? f(hi) : f(lo));
    a.curve.desc.setMaxValue(k < 0.0f ? f(lo) : f(hi));
    return 0;
}

int inverseValue(const MethodArgs &a)
{
    const float k = a.param(0);
    // The limit is taken in 64 bits so that the absolute value of the most negative int32 cannot
    // overflow; limF is then capped to the int32 maximum.
    const std::int64_t lim = std::llabs(std::int64_t(valueParam(a.param(1))));
    const float limF = float(std::min<std::int64_t>(lim, kInt32Max));
    mapValues(a.curve, [&](std::int32_t y) {
        if (y == 0)
            return clampInt32(lim);
        // In stored units k / x becomes k x 10^8 / y: y = 20000 (2.0) with k = 1 gives 5000 (0.5).
        // A zero y gets the positive limit instead.
        float r = std::trunc(k * 100000000.0f / float(y));
        if (std::fabs(r) > limF)
            r = std::copysign(limF, r);
        return saturateCast<std::int32_t>(r);
    });
    return 0;
}

int floatingScale(const MethodArgs &a)
{
    const float k = a.param(0);
    const std::int32_t lo = valueParam(a.param(1)), hi = valueParam(a.param(2));
    if (lo >= hi)
        return ProcMsg::BadMinMax;
    // Values inside lo..hi are kept. Values above or below are scaled by k about the bound they
    // crossed: with hi = 10000, k = 0.5 and y = 14000, the result is 2000 + 10000 + 0.5, stored as
    // 12000.
    mapValues(a.curve, [&](std::int32_t y) {
        if (y > hi)
            y = saturateCast<std::int32_t>(float(std::int64_t(y) - hi) * k + float(hi) + 0.5f);
        if (y < lo)
            y = saturateCast<std::int32_t>(float(std::int64_t(y) - lo) * k + float(lo) + 0.5f);
        return y;
    });
    return 0;
}

int logicFunction(const MethodArgs &a)
{
    const bool inBand = a.param(0) != 0.0f;
    const std::int32_t lo = valueParam(a.param(1)), hi = valueParam(a.param(2));
    if (lo >= hi)
        return ProcMsg::BadMinMax;
    mapValues(a.curve, [&](std::int32_t y) {
        const bool in = lo <= y && y <= hi;
        // With inBand set, values inside lo..hi become 10000 and all others 0; without it the two
        // results swap.
        return in == inBand ? 10000 : 0;
    });
    return 0;
}

int semiLogicalFunction(const MethodArgs &a)
{
    const bool clip = a.param(0) != 0.0f;
    const std::int32_t lo = valueParam(a.param(1)), hi = valueParam(a.param(2));
    if (lo >= hi)
        return ProcMsg::BadMinMax;
    mapValues(a.curve, [&](std::int32_t y) {
        // Clip mode pins values to lo..hi; otherwise values inside the band become 0 and those
        // outside are kept.
        if (clip)
            return y < lo ? lo : (y > hi ? hi : y);
        return lo <= y && y <= hi ? 0 : y;
    });
    return 0;
}

int module(const MethodArgs &a)
{
    mapValues(a.curve, [](std::int32_t y) { return clampInt32(std::llabs(std::int64_t(y))); });
    return 0;
}

int normalization(const MethodArgs &a)
{
    const std::int32_t K = valueParam(a.param(0));
    // A normalisation target below 10000 (1.0 in value units) is refused.
    if (K < 10000)
        return ProcMsg::BadNormalization;
    const std::int64_t lo = a.curve.desc.minValue(), hi = a.curve.desc.maxValue();
    // Equal extremes leave the values unchanged, so the division below never sees a zero range.
    if (lo == hi)
        return 0;
    // Done in 128 bits because (v - lo) x K can reach about 2^63 and overflow 64 bits.
    const __int128 range = hi - lo;
    for (std::int32_t &v : a.curve.values) {
        const __int128 num = __int128(std::int64_t(v) - lo) * K;
        // Rounded to the nearest, halves away from zero (range may be negative
        // when the stored extremes are stale).
        const bool neg = (num < 0) != (range < 0);
        const __int128 an = num < 0 ? -num : num, ar = range < 0 ? -range : range;
        // Adding half the range before dividing rounds halves away from zero: num = 5 and range =
        // 2 give (10 + 2) / 4 = 3, so 2.5 becomes 3.
        const __int128 q = (2 * an + ar) / (2 * ar);
        const __int128 r = neg ? -q : q;
        v = r > kInt32Max ? std::int32_t(kInt32Max) : (r < kInt32Min ? std::int32_t(kInt32Min) : std::int32_t(r));
    }
    a.curve.desc.setMinValue(0);
    a.curve.desc.setMaxValue(K);
    return 0;
}

int squareRoot(const MethodArgs &a)
{
    const std::int32_t substitute = valueParam(a.param(0));
    mapValues(a.curve, [&](std::int32_t y) {
        if (y < 0)
            return substitute;
        // Negative inputs take the substitute parameter; otherwise 40000 (4.0) becomes 20000
        // (2.0).
        return saturateCast<std::int32_t>(std::sqrt(y * 0.0001) * 10000.0 + 0.5);
    });
    return 0;
}

int raisedToPower(const MethodArgs &a)
{
    const double e = a.param(0);
    return limitedFunction(a, a.param(1), [&](double x) { return std::pow(x, e); });
}

int logarithm(const MethodArgs &a)
{
    const double base = a.param(0);
    // A base of 1 has a zero logarithm: no logarithm to it exists.
    if (!(base > 0.0) || base == 1.0)
        return ProcMsg::BadLogBase;
    const double lnBase = std::log(base);
    return limitedFunction(a, a.param(1), [&](double x) { return std::log(x) / lnBase; });
}

int naturalLogarithm(const MethodArgs &a)
{
    return limitedFunction(a, a.param(0), [](double x) { return std::log(x); });
}

int exponentialFunction(const MethodArgs &a)
{
    const double base = a.param(0);
    if (!(base > 0.0))
        return ProcMsg::BadExpBase;
    const double lnBase = std::log(base);
    return limitedFunction(a, a.param(1), [&](double x) { return std::exp(x * lnBase); });
}

int exponent(const MethodArgs &a)
{
    return limitedFunction(a, a.param(0), [](double x) { return std::exp(x); });
}

namespace {
inline std::int32_t clampTo(std::int32_t y, std::int32_t lim) { return y < -lim ? -lim : (y > lim ? lim : y); }
constexpr double kPi = std::numbers::pi;
} // namespace

// Angles in value units of degrees, clamped to -90..90 degrees.
int sinus(const MethodArgs &a)
{
    // In stored units 900000 stands for 90 degrees, so y = 300000 is 30 degrees and gives 5000
    // (0.5).
    mapValues(a.curve, [](std::int32_t y) { return storeValue(std::sin(double(clampTo(y, 900000)) * kPi / 1800000.0)); });
    return 0;
}

int cosine(const MethodArgs &a)
{
    mapValues(a.curve, [](std::int32_t y) { return storeValue(std::cos(double(clampTo(y, 900000)) * kPi / 1800000.0)); });
    return 0;
}

int arcsine(const MethodArgs &a)
{
    // The input is clamped to -1..1 before the arcsine, and the result is in degrees: 5000 (0.5)
    // gives 30 degrees, stored by storeValue.
    mapValues(a.curve, [](std::int32_t y) { return storeValue(std::asin(clampTo(y, 10000) * 0.0001) * 180.0 / kPi); });
    return 0;
}

int arccosine(const MethodArgs &a)
{
    mapValues(a.curve, [](std::int32_t y) { return storeValue(std::acos(clampTo(y, 10000) * 0.0001) * 180.0 / kPi); });
    return 0;
}

int saw(const MethodArgs &a)
{
    // Every k-th value, starting at index 0, gets the addition. A result below 1 is refused, and
    // the addition is summed in 64 bits, then clamped to int32.
    const std::int64_t k = saturateCast<std::int32_t>(double(a.param(1)) + 1.5);
    if (k < 1)
        return ProcMsg::BadSawEvery;
    const std::int64_t add = valueParam(a.param(0));
    std::vector<std::int32_t> &y = a.curve.values;
    for (std::size_t i = 0; i < y.size(); i += std::size_t(k))
        y[i] = clampInt32(y[i] + add);
    recompute(a.curve);
    return 0;
}

} // namespace kvelt::processing::methods
