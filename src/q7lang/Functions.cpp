/*
 * Implements the '#' functions of program expressions: each entry of the table kFunctions pairs
 * names, a packed argument kind and help text with a function that reads its curves, numbers,
 * array or string from FuncArgs and returns a float. functionTable exposes the table, and
 * findFunction turns a short name into the index callers use to reach an entry. The curve
 * functions share one depth model: depthOnGrid puts depths given in metres on a curve's centimetre
 * grid, indices come from the descriptor's top and step and are limited by pointCount, and valueOf
 * scales the stored integers. Most double results pass through toFloat, so out-of-range values
 * become signed infinities.
 */
#include "q7lang/Functions.h"

#include "q7lang/Interpreter.h"

#include "base/Numbers.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace kvelt::q7lang {

namespace {

// Packs the counts into the bits the SFuncDesc accessors unpack: kind(1, 2, false, 0) is 1 | 2 <<
// 3 = 17, and kind(0, 3, true, 0) is 24 | 0x40 = 88. Each count must stay below 8 to fit its three
// bits.
constexpr std::uint32_t kind(int curves, int numbers, bool array, int strings)
{
    return std::uint32_t(curves) | (std::uint32_t(numbers) << 3) | (array ? 0x40u : 0u) | (std::uint32_t(strings) << 7);
}

// A double result as a single-precision number (out of range: infinity
// with the sign, never an undefined conversion).
float toFloat(double v)
{
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    if (v > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (v < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return float(v);
}

// Rounded by adding 0.5 and truncating (saturating).
std::int64_t plusHalf(float v) { return saturateCast<std::int64_t>(double(v) + 0.5); }

// Stored curve values are fixed-point with four decimals, so 12345 reads as 1.2345. fDepthOf
// scales the other way, by 10000.
double valueOf(std::int32_t stored) { return double(stored) * 0.0001; }

// The points really present: the descriptor's count, with a negative count read as 0, limited to
// the values actually held. Every index below it is therefore inside values.
std::int64_t pointCount(const db::DbCurve &c)
{
    return std::min<std::int64_t>(std::max<std::int32_t>(c.desc.count(), 0), std::int64_t(c.values.size()));
}

// The points of [Z1, Z2] on the curve's grid, clipped to the curve; false
// when the clipped start is not below the clipped end (the whole curve is
// meant then).
bool interval(const db::DbCurve &c, float z1, float z2, std::int64_t *first, std::int64_t *last)
{
    const std::int64_t step = std::int64_t(c.desc.step());
    const std::int64_t top = c.desc.top(), bottom = c.desc.bottom();
    // Both ends are snapped to the grid and kept inside the descriptor's span (max covers a bottom
    // above top). Example: top 100 cm, bottom 200, step 10, Z1 1.23 and Z2 1.5 give s 120 and e
    // 150, which are points 2..5.
    std::int64_t s = std::clamp(depthOnGrid(z1, step), top, std::max(top, bottom));
    std::int64_t e = std::clamp(depthOnGrid(z2, step), top, std::max(top, bottom));
    if (s >= e || step <= 0)
        return false;
    const std::int64_t n = pointCount(c);
    *first = std::clamp<std::int64_t>((s - top) / step, 0, n);
    *last = std::clamp<std::int64_t>((e - top) / step, -1, n - 1);
    return *first <= *last;
}

// The points a statistic runs over: the interval, or the whole curve.
void range(const db::DbCurve &c, float z1, float z2, std::int64_t *first, std::int64_t *last)
{
    // On an empty curve the fallback is first 0 and last -1, which callers read as no points.
    if (!interval(c, z1, z2, first, last)) {
        *first = 0;
        *last = pointCount(c) - 1;
    }
}

float fMin(Interpreter &, const FuncArgs &a)
{
    const db::DbCurve &c = *a.curve1;
    if (pointCount(c) == 0)
        return 0.0f;
    std::int64_t f, l;
    // With no usable interval, the result is the minimum stored in the descriptor, not one
    // computed from the values.
    if (!interval(c, a.numbers[0], a.numbers[1], &f, &l))
        return toFloat(valueOf(c.desc.minValue()));
    // l + 1 turns the inclusive last index into an end iterator. interval returned true, so 0 <= f
    // <= l < pointCount and the range is not empty.
    return toFloat(valueOf(*std::min_element(c.values.begin() + f, c.values.begin() + l + 1)));
}

float fMax(Interpreter &, const FuncArgs &a)
{
    const db::DbCurve &c = *a.curve1;
    if (pointCount(c) == 0)
        return 0.0f;
    std::int64_t f, l;
    // As in fMin, but falling back on the maximum stored in the descriptor.
    if (!interval(c, a.numbers[0], a.numbers[1], &f, &l))
        return toFloat(valueOf(c.desc.maxValue()));
    return toFloat(valueOf(*std::max_element(c.values.begin() + f, c.values.begin() + l + 1)));
}

// Point count, mean and population variance (divided by n, not n - 1) of the range. All three stay
// zero when no point is in range.
struct Moments {
    std::int64_t n = 0;
    double mean = 0, variance = 0;
};

Moments moments(const FuncArgs &a)
{
    const db::DbCurve &c = *a.curve1;
    Moments m;
    std::int64_t f, l;
    range(c, a.numbers[0], a.numbers[1], &f, &l);
    if (l < f)
        return m;
    m.n = l - f + 1;
    double sum = 0;
    // Two passes: the mean is found first, and the squared deviations are then summed around it
    // rather than taken from raw sums of squares.
    for (std::int64_t i = f; i <= l; ++i)
        sum += valueOf(c.values[size_t(i)]);
    m.mean = sum / double(m.n);
    double sq = 0;
    for (std::int64_t i = f; i <= l; ++i) {
        const double d = valueOf(c.values[size_t(i)]) - m.mean;
        sq += d * d;
    }
    m.variance = sq / double(m.n);
    return m;
}

// Each of these three recomputes the moments. An empty range gives 0 from all of them through the
// zeroed Moments.
float fMean(Interpreter &, const FuncArgs &a) { return toFloat(moments(a).mean); }
float fVariance(Interpreter &, const FuncArgs &a) { return toFloat(moments(a).variance); }
float fDeviation(Interpreter &, const FuncArgs &a) { return toFloat(std::sqrt(moments(a).variance)); }

// Pearson correlation of F1 and F2 over [Z1, Z2] on F1's grid, clipped to
// both curves; F2 is indexed with F1's step and never read beyond its own
// points. -2 when nothing overlaps; 0 when either curve is constant there.
float fCorrelation(Interpreter &, const FuncArgs &a)
{
    const db::DbCurve &c1 = *a.curve1;
    const db::DbCurve &c2 = *a.curve2;
    const std::int64_t step = std::int64_t(c1.desc.step());
    const std::int64_t n1 = pointCount(c1), n2 = pointCount(c2);
    if (step <= 0 || n1 == 0 || n2 == 0)
        return -2.0f;
    // The bounds live on F1's grid and within F1's span. F1's bottom is raised to its top when it
    // lies above it.
    const std::int64_t top1 = c1.desc.top(), bottom1 = std::max(top1, std::int64_t(c1.desc.bottom()));
    std::int64_t s = std::clamp(depthOnGrid(a.numbers[0], step), top1, bottom1);
    std::int64_t e = std::clamp(depthOnGrid(a.numbers[1], step), top1, bottom1);
    // An empty or reversed Z1..Z2 means F1's whole depth span.
    if (s >= e) {
        s = top1;
        e = bottom1;
    }
    const std::int64_t top2 = c2.desc.top(), bottom2 = c2.desc.bottom();
    // The range is then narrowed to the depths that F2 also covers.
    s = std::max(s, top2);
    e = std::min(e, bottom2);
    if (s > e)
        return -2.0f;
    // First point of each curve at depth s (F2 with F1's step).
    std::int64_t i1 = (s - top1 + step - 1) / step;
    // i1 rounds up to F1's first point at or below s, and i2 counts whole F1 steps from F2's top
    // to that depth. Example: top1 100, step 10 and top2 105 give s 105, i1 1 (depth 110) and i2
    // 0, so F1's point at 110 pairs with F2's first point.
    std::int64_t i2 = (top1 + i1 * step - top2) / step;
    // count is the number of F1 points from there down to e, then limited by the points each curve
    // still holds.
    std::int64_t count = (e - (top1 + i1 * step)) / step + 1;
    count = std::min({count, n1 - i1, n2 - i2});
    if (i2 < 0 || count <= 0)
        return -2.0f;
    double sx = 0, sy = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        sx += valueOf(c1.values[size_t(i1 + k)]);
        sy += valueOf(c2.values[size_t(i2 + k)]);
    }
    const double mx = sx / double(count), my = sy / double(count);
    double cxy = 0, cxx = 0, cyy = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        const double dx = valueOf(c1.values[size_t(i1 + k)]) - mx;
        const double dy = valueOf(c2.values[size_t(i2 + k)]) - my;
        cxy += dx * dy;
        cxx += dx * dx;
        cyy += dy * dy;
    }
    // A zero spread on either side would divide by zero.
    if (cxx <= 0 || cyy <= 0)
        return 0.0f;
    return toFloat(cxy / std::sqrt(cxx * cyy));
}

// The well construction of the Research chosen in the run.
const research::ResearchInfo *construction(Interpreter &in)
{
    // The pointer refers into the object that chosenResearch returns by reference. It is null when
    // no Research has been chosen.
    const std::optional<ResearchChoice> &r = in.chosenResearch();
    return r ? &r->info : nullptr;
}

float fPerforationTop(Interpreter &in, const FuncArgs &)
{
    const research::ResearchInfo *info = construction(in);
    if (!info)
        return 0.0f;
    std::optional<std::uint32_t> best;
    // Slots whose top is not above their bottom are skipped. The smallest top among the rest is
    // kept and divided by 100 to give metres. With no valid slot the result is 0.
    for (int i = 0; i < research::ResearchInfo::kPerforationCount; ++i) {
        const auto [top, bottom] = info->perforation(i);
        if (top < bottom && (!best || top < *best))
            best = top;
    }
    return best ? toFloat(double(*best) / 100.0) : 0.0f;
}

float fPerforationBottom(Interpreter &in, const FuncArgs &)
{
    const research::ResearchInfo *info = construction(in);
    if (!info)
        return 0.0f;
    std::optional<std::uint32_t> best;
    // Same scan as fPerforationTop, keeping the largest bottom.
    for (int i = 0; i < research::ResearchInfo::kPerforationCount; ++i) {
        const auto [top, bottom] = info->perforation(i);
        if (top < bottom && (!best || bottom > *best))
            best = bottom;
    }
    return best ? toFloat(double(*best) / 100.0) : 0.0f;
}

float fTubingEnd(Interpreter &in, const FuncArgs &)
{
    const research::ResearchInfo *info = construction(in);
    // The tubing end and the bottom hole are stored in centimetres and returned in metres. The two
    // diameters are returned in millimetres, unconverted.
    return info ? toFloat(double(info->tubeEndCm()) / 100.0) : 0.0f;
}

float fTubingDiameter(Interpreter &in, const FuncArgs &)
{
    const research::ResearchInfo *info = construction(in);
    return info ? toFloat(double(info->tubeDiameterMm())) : 0.0f;
}

float fBottomHole(Interpreter &in, const FuncArgs &)
{
    const research::ResearchInfo *info = construction(in);
    return info ? toFloat(double(info->bottomHoleCm()) / 100.0) : 0.0f;
}

float fCasingDiameter(Interpreter &in, const FuncArgs &)
{
    const research::ResearchInfo *info = construction(in);
    return info ? toFloat(double(info->casingDiameterMm())) : 0.0f;
}

float fValueAt(Interpreter &, const FuncArgs &a)
{
    const db::DbCurve &c = *a.curve1;
    const std::int64_t step = std::int64_t(c.desc.step());
    const std::int64_t n = pointCount(c);
    if (n == 0)
        return 0.0f;
    // Z is snapped as in interval and must then lie within the descriptor's top..bottom.
    const std::int64_t d = depthOnGrid(a.numbers[0], step);
    const std::int64_t top = c.desc.top();
    if (d < top || d > c.desc.bottom())
        return 0.0f;
    // Without a positive step, only the top point can be addressed. i is also checked against the
    // points held, because the descriptor's bottom is not tied to the values present.
    const std::int64_t i = step > 0 ? (d - top) / step : 0;
    if (i < 0 || i >= n)
        return 0.0f;
    return toFloat(valueOf(c.values[size_t(i)]));
}

float fDepthOf(Interpreter &, const FuncArgs &a)
{
    const db::DbCurve &c = *a.curve1;
    const std::int64_t step = std::int64_t(c.desc.step());
    const std::int64_t n = pointCount(c);
    if (n == 0 || step <= 0)
        return 0.0f;
    // N1 and N2 are scaled to the stored fixed-point units, rounded, and accepted in either order.
    // N1 1.5 and N2 1.2 give lo 12000 and hi 15000, which are compared exactly with the stored
    // integers.
    const std::int64_t v1 = roundSaturate<std::int64_t>(double(a.numbers[0]) * 10000.0);
    const std::int64_t v2 = roundSaturate<std::int64_t>(double(a.numbers[1]) * 10000.0);
    const std::int64_t lo = std::min(v1, v2), hi = std::max(v1, v2);
    const std::int64_t s = depthOnGrid(a.numbers[2], step), e = depthOnGrid(a.numbers[3], step);
    const std::int64_t top = c.desc.top();
    // The search range is cut to the curve and to its last held point. first rounds up and last
    // rounds down, so both are grid points inside that range.
    const std::int64_t bottom = std::min<std::int64_t>(c.desc.bottom(), top + (n - 1) * step);
    const std::int64_t from = std::max(std::min(s, e), top), to = std::min(std::max(s, e), bottom);
    if (from > to)
        return 0.0f;
    const std::int64_t first = (from - top + step - 1) / step;
    const std::int64_t last = (to - top) / step;
    auto hit = [&](std::int64_t i) {
        const std::int64_t v = c.values[size_t(i)];
        return v >= lo && v <= hi;
    };
    // When Z1 lies above Z2, the search runs down from the shallow end. Otherwise, including Z1 =
    // Z2, it runs up from the deep end. The first hit's depth is returned in metres.
    if (s < e) {
        for (std::int64_t i = first; i <= last; ++i)
            if (hit(i))
                return toFloat(double(top + i * step) / 100.0);
    } else {
        for (std::int64_t i = last; i >= first; --i)
            if (hit(i))
                return toFloat(double(top + i * step) / 100.0);
    }
    return 0.0f;
}

// These read only the descriptor, so fCount gives the stored count even when fewer values are
// held.
float fTop(Interpreter &, const FuncArgs &a) { return toFloat(double(a.curve1->desc.top()) / 100.0); }
float fBottom(Interpreter &, const FuncArgs &a) { return toFloat(double(a.curve1->desc.bottom()) / 100.0); }
float fOffset(Interpreter &, const FuncArgs &a) { return toFloat(double(a.curve1->desc.offset()) / 100.0); }
float fCount(Interpreter &, const FuncArgs &a) { return float(a.curve1->desc.count()); }

// Out-of-domain arguments give fixed values: -1 for sqr and 0 for ln, instead of NaN or -infinity.
// The trig functions convert their argument from degrees to radians.
float fSqrt(Interpreter &, const FuncArgs &a) { return a.numbers[0] < 0 ? -1.0f : std::sqrt(a.numbers[0]); }
float fLn(Interpreter &, const FuncArgs &a) { return a.numbers[0] <= 0 ? 0.0f : toFloat(std::log(double(a.numbers[0]))); }
float fExp(Interpreter &, const FuncArgs &a) { return toFloat(std::exp(double(a.numbers[0]))); }
float fPow(Interpreter &, const FuncArgs &a) { return toFloat(std::pow(double(a.numbers[0]), double(a.numbers[1]))); }
float fSin(Interpreter &, const FuncArgs &a) { return toFloat(std::sin(double(a.numbers[0]) * std::numbers::pi / 180.0)); }
float fCos(Interpreter &, const FuncArgs &a) { return toFloat(std::cos(double(a.numbers[0]) * std::numbers::pi / 180.0)); }

float fInt(Interpreter &, const FuncArgs &a)
{
    // X is rounded to a multiple of 10^ORD. Example: X 1234.5, ORD 2, HOW 0 give p 100, f 12.345,
    // round 12, result 1200, and ORD -1 works in tenths. A HOW that does not round to -1, 0 or 1
    // gives 0.
    const double p = std::pow(10.0, double(roundSaturate<int>(a.numbers[1])));
    const double f = double(a.numbers[0]) / p;
    double r = 0;
    switch (roundSaturate<int>(a.numbers[2])) {
    case 0: r = std::round(f); break;
    case -1: r = std::floor(f); break;
    case 1: r = std::ceil(f); break;
    default: return 0.0f;
    }
    return toFloat(r * p);
}

float fMin2(Interpreter &, const FuncArgs &a) { return std::min(a.numbers[0], a.numbers[1]); }
float fMax2(Interpreter &, const FuncArgs &a) { return std::max(a.numbers[0], a.numbers[1]); }

// Elements NB..NE (from 1) of the array: NB at least 1, NE at most the size.
bool arrayRange(const FuncArgs &a, std::int64_t *nb, std::int64_t *ne)
{
    // numbers[0] stands for the array itself; NB and NE follow it and are 1-based. NB below 1 is
    // raised to 1 and NE above the size is cut to it, so every index i - 1 stays inside the array.
    const std::int64_t size = std::int64_t(a.array->size());
    *nb = std::max<std::int64_t>(plusHalf(a.numbers[1]), 1);
    *ne = std::min<std::int64_t>(plusHalf(a.numbers[2]), size);
    return *ne >= *nb;
}

float fArrayMin(Interpreter &, const FuncArgs &a)
{
    std::int64_t nb, ne;
    if (!arrayRange(a, &nb, &ne))
        return 0.0f;
    // The strict comparison keeps the first of several equal smallest elements. The result is that
    // element's 1-based number.
    std::int64_t best = nb;
    for (std::int64_t i = nb + 1; i <= ne; ++i)
        if ((*a.array)[size_t(i - 1)] < (*a.array)[size_t(best - 1)])
            best = i;
    return float(best);
}

float fArrayMax(Interpreter &, const FuncArgs &a)
{
    std::int64_t nb, ne;
    if (!arrayRange(a, &nb, &ne))
        return 0.0f;
    // As in fArrayMin, but the strict > keeps the first of several equal largest elements.
    std::int64_t best = nb;
    for (std::int64_t i = nb + 1; i <= ne; ++i)
        if ((*a.array)[size_t(i - 1)] > (*a.array)[size_t(best - 1)])
            best = i;
    return float(best);
}

float fArraySort(Interpreter &, const FuncArgs &a)
{
    std::int64_t nb, ne;
    // With fewer than two elements in range, the array is left alone and the result is 1. A
    // completed sort returns 0.
    if (!arrayRange(a, &nb, &ne) || ne - nb < 1)
        return 1.0f;
    // DIR that rounds to 0 sorts descending; any other value sorts ascending.
    const bool ascending = roundSaturate<int>(a.numbers[3]) != 0;
    std::vector<float> &v = *a.array;
    // Repeated selection of the extreme element.
    for (std::int64_t i = nb - 1; i < ne - 1; ++i) {
        std::int64_t pick = i;
        for (std::int64_t j = i + 1; j < ne; ++j)
            if (ascending ? v[size_t(j)] < v[size_t(pick)] : v[size_t(j)] > v[size_t(pick)])
                pick = j;
        std::swap(v[size_t(i)], v[size_t(pick)]);
    }
    return 0.0f;
}

float fDigit(Interpreter &, const FuncArgs &a)
{
    const QString &s = *a.string;
    const std::int64_t n = roundSaturate<std::int64_t>(a.numbers[0]);
    // N is a 1-based position. Only ASCII 0..9 count as digits; anything else, or a missing
    // position, gives 10.
    if (n < 1 || n > s.size())
        return 10.0f;
    const QChar c = s[qsizetype(n - 1)];
    return c >= u'0' && c <= u'9' ? float(c.unicode() - u'0') : 10.0f;
}

float fNumber(Interpreter &, const FuncArgs &a)
{
    const QString &s = *a.string;
    // N below 1 starts at the first character, and N past the end gives 0. Otherwise
    // parseLeadingDouble reads from position N on.
    const std::int64_t n = std::max<std::int64_t>(roundSaturate<std::int64_t>(a.numbers[0]), 1);
    if (n > s.size())
        return 0.0f;
    return toFloat(parseLeadingDouble(QStringView(s).mid(qsizetype(n - 1))));
}

float fGetBuf(Interpreter &in, const FuncArgs &a)
{
    const std::int64_t n = roundSaturate<std::int64_t>(a.numbers[0]);
    CQ7PrgBuf *buf = in.programBuffer();
    // With no program buffer, or a cell outside 0..kCells - 1, the result is 0.
    if (!buf || n < 0 || n >= CQ7PrgBuf::kCells)
        return 0.0f;
    return buf->value(int(n));
}

float fGetBufWell(Interpreter &in, const FuncArgs &a)
{
    const std::int64_t n = roundSaturate<std::int64_t>(a.numbers[0]);
    // The index is checked before the well buffer is asked for.
    if (n < 0 || n >= CWelPrgBuf::kCells)
        return 0.0f;
    // Without a working well (none chosen when asked) the cell reads 0.
    CWelPrgBuf *buf = in.wellBuffer();
    if (!buf) {
        // clearError is called so that no pending error remains after this read of 0.
        in.clearError();
        return 0.0f;
    }
    return buf->value(int(n));
}

float fRgb(Interpreter &, const FuncArgs &a)
{
    // Each component is rounded and clamped to 0..255 before packing: R 255, G 128, B 0 give 255 +
    // 32768 = 33023. The largest result, 16777215, is below 2^24, so a float holds every packed
    // value exactly.
    auto component = [](float v) { return std::clamp<std::int64_t>(plusHalf(v), 0, 255); };
    return float(component(a.numbers[0]) + 256 * component(a.numbers[1]) + 65536 * component(a.numbers[2]));
}

// An entry's position is the index findFunction returns. Each kind must match the arguments its
// function reads from FuncArgs.
const std::array<SFuncDesc, 35> kFunctions = {{
    {"Минимум", "min", kind(1, 2, false, 0),
     "#min[F, Z1, Z2]\nНаименьшее значение кривой F в интервале глубин Z1..Z2 (м); при пустом интервале — минимум всей кривой.", fMin},
    {"Максимум", "max", kind(1, 2, false, 0),
     "#max[F, Z1, Z2]\nНаибольшее значение кривой F в интервале глубин Z1..Z2 (м); при пустом интервале — максимум всей кривой.", fMax},
    {"Среднее", "срд", kind(1, 2, false, 0),
     "#срд[F, Z1, Z2]\nСреднее значение точек кривой F в интервале Z1..Z2 (м); при пустом интервале — по всей кривой.", fMean},
    {"Дисперсия", "дсп", kind(1, 2, false, 0),
     "#дсп[F, Z1, Z2]\nДисперсия значений кривой F в интервале Z1..Z2 (м): средний квадрат отклонения от среднего.", fVariance},
    {"Средне-квадратичное отклонение", "ско", kind(1, 2, false, 0),
     "#ско[F, Z1, Z2]\nСредне-квадратичное отклонение значений кривой F в интервале Z1..Z2 (м).", fDeviation},
    {"Коэффициент взаимной корреляции", "квк", kind(2, 2, false, 0),
     "#квк[F1, F2, Z1, Z2]\nКоэффициент корреляции кривых F1 и F2 в интервале Z1..Z2 (м), общем для обеих кривых; -2, если интервалы "
     "не пересекаются.",
     fCorrelation},
    {"Начало перфорации", "нпф", kind(0, 0, false, 0),
     "#нпф[]\nНаименьшая кровля интервалов перфорации конструкции скважины (м); 0 без конструкции.", fPerforationTop},
    {"Конец перфорации", "кпф", kind(0, 0, false, 0),
     "#кпф[]\nНаибольшая подошва интервалов перфорации конструкции скважины (м); 0 без конструкции.", fPerforationBottom},
    {"Конец НКТ", "нкт", kind(0, 0, false, 0), "#нкт[]\nГлубина конца НКТ (м); 0 без конструкции скважины.", fTubingEnd},
    {"Диаметр НКТ", "дНКТ", kind(0, 0, false, 0), "#дНКТ[]\nДиаметр НКТ; 0 без конструкции скважины.", fTubingDiameter},
    {"Забой", "заб", kind(0, 0, false, 0), "#заб[]\nГлубина забоя (м); 0 без конструкции скважины.", fBottomHole},
    {"Диаметр колонны", "дкл", kind(0, 0, false, 0), "#дкл[]\nДиаметр колонны; 0 без конструкции скважины.", fCasingDiameter},
    {"Значение на глубине", "знч", kind(1, 1, false, 0),
     "#знч[F, Z]\nЗначение кривой F на глубине Z (м); 0, если глубина вне кривой.", fValueAt},
    {"Глубина для значения", "глб", kind(1, 4, false, 0),
     "#глб[F, N1, N2, Z1, Z2]\nГлубина (м) первой точки кривой F со значением между N1 и N2; поиск от Z1 к Z2; 0, если такой нет.",
     fDepthOf},
    {"Начальная глубина", "нгл", kind(1, 0, false, 0), "#нгл[F]\nНачальная глубина кривой F (м).", fTop},
    {"Конечная глубина", "кгл", kind(1, 0, false, 0), "#кгл[F]\nКонечная глубина кривой F (м).", fBottom},
    {"Смещение глубины", "сгл", kind(1, 0, false, 0), "#сгл[F]\nСмещение кривой F по глубине (м).", fOffset},
    {"Число точек", "чтч", kind(1, 0, false, 0), "#чтч[F]\nЧисло точек кривой F.", fCount},
    {"Корень квадратный", "sqr", kind(0, 1, false, 0), "#sqr[X]\nКорень квадратный из X; -1 для X меньше 0.", fSqrt},
    {"Логарифм натуральный", "ln", kind(0, 1, false, 0), "#ln[X]\nНатуральный логарифм X; 0 для X не больше 0.", fLn},
    {"Экспонента", "exp", kind(0, 1, false, 0), "#exp[X]\nЧисло e в степени X.", fExp},
    {"Возведение в степень", "pow", kind(0, 2, false, 0), "#pow[X, Y]\nX в степени Y.", fPow},
    {"Синус", "sin", kind(0, 1, false, 0), "#sin[X]\nСинус угла X в градусах.", fSin},
    {"Косинус", "cos", kind(0, 1, false, 0), "#cos[X]\nКосинус угла X в градусах.", fCos},
    {"Приведение к целому", "int", kind(0, 3, false, 0),
     "#int[X, ORD, HOW]\nОкругление X до 10 в степени ORD: HOW = 0 — до ближайшего, -1 — вниз, 1 — вверх.", fInt},
    {"Минимум из двух", "мин2", kind(0, 2, false, 0), "#мин2[X1, X2]\nМеньшее из двух чисел.", fMin2},
    {"Максимум из двух", "мак2", kind(0, 2, false, 0), "#мак2[X1, X2]\nБольшее из двух чисел.", fMax2},
    {"Минимум в массиве", "минМас", kind(0, 3, true, 0),
     "#минМас[AR, NB, NE]\nНомер первого наименьшего элемента числового массива AR среди элементов NB..NE; 0, если NE меньше NB.",
     fArrayMin},
    {"Максимум в массиве", "макМас", kind(0, 3, true, 0),
     "#макМас[AR, NB, NE]\nНомер первого наибольшего элемента числового массива AR среди элементов NB..NE; 0, если NE меньше NB.",
     fArrayMax},
    {"Сортировка", "сорМас", kind(0, 4, true, 0),
     "#сорМас[AR, NB, NE, DIR]\nСортировка элементов NB..NE числового массива AR: по убыванию при DIR = 0, иначе по возрастанию; "
     "1, если сортировать нечего.",
     fArraySort},
    {"Цифра из строки", "цифра", kind(0, 1, false, 1),
     "#цифра[N, STR]\nЦифра 0..9 в позиции N строки STR; 10, если там не цифра или позиции нет.", fDigit},
    {"Число из строки", "число", kind(0, 1, false, 1),
     "#число[N, STR]\nЧисло, записанное в строке STR начиная с позиции N; 0, если числа нет.", fNumber},
    {"Читать буфер", "getbuf", kind(0, 1, false, 0), "#getbuf[N]\nЯчейка N (0..999) буфера программ.", fGetBuf},
    {"Читать буффер скважины", "getbfw", kind(0, 1, false, 0), "#getbfw[N]\nЯчейка N (0..499) буфера рабочей скважины.",
     fGetBufWell},
    {"Цвет RGB", "RGB", kind(0, 3, false, 0), "#RGB[R, G, B]\nЦвет из составляющих R, G, B (0..255): R + 256 x G + 65536 x B.", fRgb},
}};

} // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const SFuncDesc> functionTable() { return kFunctions; }

int findFunction(QStringView shortName)
{
    // A linear, case-sensitive scan that decodes each UTF-8 short name on every call. The first
    // equal name wins.
    for (size_t i = 0; i < kFunctions.size(); ++i)
        if (shortName == QString::fromUtf8(kFunctions[i].shortName))
            return int(i);
    return -1;
}

std::int64_t depthOnGrid(double metres, std::int64_t step)
{
    // Metres become centimetres with 0.5 added, saturated into the 32-bit range, then snapped to a
    // multiple of a positive step. Example: 12.347 m with step 10 gives 1235, then (1235 + 5) / 10
    // × 10 = 1240. A step of 0 or less leaves the centimetres as they are.
    std::int64_t d = saturateCast<std::int32_t>(metres * 100.0 + 0.5);
    if (step > 0)
        d = ((d + step / 2) / step) * step;
    return d;
}

} // namespace kvelt::q7lang
