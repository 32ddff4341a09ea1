#pragma once
// Shared pieces of the method families (not part of the public interface):
// parameter conversions, the curve's fields as the methods see them, and
// the one way a floating result becomes a stored value.
//
// Arithmetic rules that keep results identical on every machine: this
// folder is built without fast-math and with floating-point contraction
// off; single precision is used where a method says so (float operands,
// float literals), double elsewhere; every floating result goes through
// saturateCast (NaN gives 0, out-of-range values the int32 limits).

#include "base/Numbers.h"
#include "db/RunFile.h"
#include "processing/Methods.h"
#include "processing/ProcessingTexts.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace kvelt::processing::detail {

// The largest curve a method builds (values of Perforation, Model building,
// Curve elongation): far beyond any well, far below what memory allows.
inline constexpr std::int64_t kMaxPoints = 20'000'000;

inline constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

inline bool fitsInt32(std::int64_t v) { return v >= kInt32Min && v <= kInt32Max; }
inline std::int32_t clampInt32(std::int64_t v) { return clampCast<std::int32_t>(v); }

// trunc(x + 0.5) for x >= 0, trunc(x - 0.5) below: rounding half away from
// zero as the stored results do it, saturated.
inline std::int32_t roundAway(double x) { return saturateCast<std::int32_t>(x >= 0.0 ? x + 0.5 : x - 0.5); }
// A physical value (double) stored in value units: x * 10000 rounded half
// away from zero.
inline std::int32_t storeValue(double x) { return roundAway(x * 10000.0); }
// Value conversion of a parameter: p * 10000 (single precision) rounded
// half away from zero.
inline std::int32_t valueParam(float p) { return roundAway(double(p * 10000.0f)); }
// A parameter in metres to centimetres: trunc(p * 100 + 0.5).
inline std::int64_t centimetres(float p) { return saturateCast<std::int32_t>(double(p * 100.0f) + 0.5); }
// Snapped to the step: trunc((cm + s div 2) / s) * s. Without a step
// (curves of fewer than two points) the depth stays as it is.
inline std::int64_t snap(std::int64_t cm, std::int32_t s)
{
    if (s <= 0)
        return cm;
    return ((cm + s / 2) / s) * s;
}
inline std::int64_t depthParam(float p, std::int32_t s) { return snap(centimetres(p), s); }

// The curve's fields.
inline std::int64_t count(const db::DbCurve &c) { return std::int64_t(c.values.size()); }
// The step as a signed number (a stored step beyond INT32_MAX reads 0).
inline std::int32_t stepOf(const db::DbCurve &c)
{
    const std::uint32_t s = c.desc.step();
    return s > std::uint32_t(kInt32Max) ? 0 : std::int32_t(s);
}
inline std::int64_t top(const db::DbCurve &c) { return c.desc.top(); }
inline std::int64_t bottom(const db::DbCurve &c) { return c.desc.bottom(); }

// Minimum and maximum of the values (0, 0 for none).
void minMaxOf(const std::vector<std::int32_t> &v, std::int32_t *lo, std::int32_t *hi);
// Stores the values with their count, top and bottom = top + (n - 1) x step
// (callers have checked that the depths fit), then the minimum and maximum
// recomputed.
void storeValues(db::DbCurve &c, std::vector<std::int32_t> &&values, std::int64_t newTop);
void storeValuesKeepMinMax(db::DbCurve &c, std::vector<std::int32_t> &&values, std::int64_t newTop);
// Recomputes the minimum and maximum over the values in place.
void recompute(db::DbCurve &c);

// The depth of the last point of n points from `top` on step s, in 64 bits.
inline std::int64_t lastDepth(std::int64_t top, std::int64_t n, std::int32_t s) { return n > 0 ? top + (n - 1) * std::int64_t(s) : top; }

// x clamped to lo..hi, hi winning when lo > hi.
inline std::int64_t clampRange(std::int64_t x, std::int64_t lo, std::int64_t hi) { return std::min(std::max(x, lo), hi); }

// The entry check of the two-curve methods: both curves have points and
// the first has a step. 0 or 17921.
inline int twoCurveCheck(const MethodArgs &a)
{
    if (count(a.curve) == 0 || count(*a.second) == 0 || stepOf(a.curve) <= 0)
        return ProcMsg::BadInterval;
    return 0;
}

// Pearson's coefficient of a and b (n values each, physical units), both
// means subtracted; 0 when either sum of squares is 0. `meanA`, `meanB` as
// the caller computed them.
double pearson(const std::int32_t *a, double meanA, const std::int32_t *b, double meanB, std::int64_t n);
double meanOf(const std::int32_t *a, std::int64_t n);

} // namespace kvelt::processing::detail

namespace kvelt::processing::methods {

// One function per method; each returns 0 or its refusal message number.
// Window filters and failure search.
int averaging(const MethodArgs &a);
int smoothing(const MethodArgs &a);
int filter1(const MethodArgs &a);
int filter2(const MethodArgs &a);
int searchFailures(const MethodArgs &a);
// Derivatives, integral, envelope.
int gradient1(const MethodArgs &a);
int gradient2(const MethodArgs &a);
int integration(const MethodArgs &a);
int envelope(const MethodArgs &a);
// Point transforms.
int linearTransformation(const MethodArgs &a);
int inverseValue(const MethodArgs &a);
int floatingScale(const MethodArgs &a);
int logicFunction(const MethodArgs &a);
int semiLogicalFunction(const MethodArgs &a);
int module(const MethodArgs &a);
int normalization(const MethodArgs &a);
int squareRoot(const MethodArgs &a);
int raisedToPower(const MethodArgs &a);
int logarithm(const MethodArgs &a);
int naturalLogarithm(const MethodArgs &a);
int exponentialFunction(const MethodArgs &a);
int exponent(const MethodArgs &a);
int sinus(const MethodArgs &a);
int cosine(const MethodArgs &a);
int arcsine(const MethodArgs &a);
int arccosine(const MethodArgs &a);
int saw(const MethodArgs &a);
// Interval edits.
int depthOffset(const MethodArgs &a);
int interpolation(const MethodArgs &a);
int spacingCut(const MethodArgs &a);
int curveElongation(const MethodArgs &a);
int insertConstant(const MethodArgs &a);
// Model curves.
int perforation(const MethodArgs &a);
int drawStraightLine(const MethodArgs &a);
int modelBuilding(const MethodArgs &a);
// Least-squares fits.
int lsmPowerBasis(const MethodArgs &a);
int lsmChebyshev(const MethodArgs &a);
// Two-curve methods: combining curves and failure repair.
int sewCurves(const MethodArgs &a);
int arithmetic(const MethodArgs &a);
int troubleshooting(const MethodArgs &a);
// Two-curve methods: correlation.
int correlation1(const MethodArgs &a);
int correlation2(const MethodArgs &a);
int correlationByProduct(const MethodArgs &a);
int correlationDependence(const MethodArgs &a);
int crossCorrelation(const MethodArgs &a);

} // namespace kvelt::processing::methods
