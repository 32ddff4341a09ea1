// Two-curve correlation methods: depth matching (Correlation 1, Correlation
// 2, Correlation by product), Correlation dependence and the
// Cross-correlation coefficient with a model curve.
#include "processing/MethodKit.h"

#include <cstdint>
#include <vector>

namespace kvelt::processing::methods {

using namespace detail;

namespace {

// Score chooses what depthMatch adds up for each trial: products of the smoothed second
// differences, Pearson's coefficient, or plain products of the values.
enum class Score { Differences, Pearson, Product };

// Second differences (the last element repeating the one before it, in each
// pass) smoothed by three passes of a running three-point median.
std::vector<std::int64_t> prepared(const std::int32_t *src, std::int64_t len)
{
    std::vector<std::int64_t> v(src, src + len);
    // Each pass sets v[j] to v[j+1] - v[j] in ascending j, so v[j+1] is read before it changes;
    // with len 2 both passes end with zeros.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int64_t j = 0; j + 1 < len; ++j)
            v[std::size_t(j)] = v[std::size_t(j + 1)] - v[std::size_t(j)];
        if (len >= 2)
            v[std::size_t(len - 1)] = v[std::size_t(len - 2)];
    }
    for (int pass = 0; pass < 3; ++pass)
        for (std::int64_t j = 1; j + 1 < len; ++j) {
            const std::int64_t p = v[std::size_t(j - 1)], q = v[std::size_t(j)], r = v[std::size_t(j + 1)];
            // Median of p, q and r: p = 1, q = 5, r = 3 gives max(1, min(5, 3)) = 3. The update is
            // in place, so p is already the smoothed value of the point before, and the two end
            // points are never smoothed.
            v[std::size_t(j)] = std::max(std::min(p, q), std::min(std::max(p, q), r));
        }
    return v;
}

// Finds the depth shift of the first curve that best matches the second
// over [from, to] within +-R and applies it.
int depthMatch(const MethodArgs &a, Score score)
{
    // twoCurveCheck guarantees a positive step, which every division by s below relies on.
    if (const int r = twoCurveCheck(a))
        return r;
    const db::DbCurve &c2 = *a.second;
    const std::int32_t s = stepOf(a.curve);
    const std::int64_t t1 = top(a.curve), b1 = bottom(a.curve), t2 = top(c2), b2 = bottom(c2);
    const std::int64_t R = depthParam(a.param(0), s);
    std::int64_t from = clampRange(depthParam(a.param(1), s), t2, b2);
    std::int64_t to = clampRange(depthParam(a.param(2), s), t2, b2);
    // Narrowing [from, to] by R inside the first curve keeps every shifted window within it; when
    // the ranges barely overlap, clampRange lets the upper bound win and from >= to refuses the
    // call.
    from = clampRange(from, t1 + R, b1 - R);
    to = clampRange(to, t1 + R, b1 - R);
    if (from >= to || R <= 0)
        return ProcMsg::BadInterval;
    // Trial t compares the second curve from `from` on with the first curve from from - R + (K -
    // t) x s on. With R = 100 and s = 10 (K = 20), t = 0 reads the first curve 100 cm lower and
    // gives shift -100, and t = 19 gives shift 90.
    const std::int64_t K = 2 * R / s, N = (to - from) / s + 1;
    const std::int64_t i1 = (from - R - t1) / s, i2 = (from - t2) / s;
    if (i1 < 0 || i2 < 0 || i1 + K + N > count(a.curve) || i2 + N > count(c2))
        return ProcMsg::BadInterval;
    // With N = 2 the prepared second curve is all zeros, so every trial would sum to 0.
    if (score == Score::Differences && N < 3)
        return ProcMsg::BadInterval;

    const std::int32_t *y1 = a.curve.values.data() + i1; // N + K values
    const std::int32_t *y2 = c2.values.data() + i2;      // N values
    // Pearson's coefficient is never below -1, and the sums need a start below any value they can
    // reach. Comparisons are strict, so among equal scores the earliest trial (the most negative
    // shift) wins, and bestTrial stays 0 if no trial beats the start.
    double best = score == Score::Pearson ? -1.0 : -1e100;
    std::int64_t bestTrial = 0;
    if (score == Score::Differences) {
        // The first curve is prepared over all N + K values at once, so its differences and
        // smoothing span the whole search range rather than each trial's window.
        const std::vector<std::int64_t> p1 = prepared(y1, N + K), p2 = prepared(y2, N);
        for (std::int64_t t = 0; t < K; ++t) {
            double sum = 0.0;
            for (std::int64_t j = 0; j < N; ++j)
                sum += (double(p2[std::size_t(j)]) * 0.0001) * (double(p1[std::size_t(K - t + j)]) * 0.0001);
            if (sum > best) {
                best = sum;
                bestTrial = t;
            }
        }
    } else if (score == Score::Product) {
        for (std::int64_t t = 0; t < K; ++t) {
            double sum = 0.0;
            for (std::int64_t j = 0; j < N; ++j)
                sum += (y2[j] * 0.0001) * (y1[K - t + j] * 0.0001);
            if (sum > best) {
                best = sum;
                bestTrial = t;
            }
        }
    } else {
        const double mean2 = meanOf(y2, N);
        // The first curve's mean slides with the trial: the value entering at
        // the front is added and the one leaving at the back removed.
        double mean1 = meanOf(y1 + K, N);
        for (std::int64_t t = 0; t < K; ++t) {
            if (t > 0) {
                mean1 = mean1 + (y1[K - t] * 0.0001) / double(N);
                mean1 = mean1 - (y1[K - t + N] * 0.0001) / double(N);
            }
            const double r = pearson(y2, mean2, y1 + (K - t), mean1, N);
            if (r > best) {
                best = r;
                bestTrial = t;
            }
        }
    }
    // The trial index becomes centimetres: shift = t x s - R is added to top, bottom and offset
    // while the values stay untouched.
    const std::int64_t shift = bestTrial * s - R;
    const std::int64_t nt = t1 + shift, nb = b1 + shift, no = std::int64_t(a.curve.desc.offset()) + shift;
    if (!fitsInt32(nt) || !fitsInt32(nb) || !fitsInt32(no))
        return ProcMsg::BadInterval;
    a.curve.desc.setTop(std::int32_t(nt));
    a.curve.desc.setBottom(std::int32_t(nb));
    a.curve.desc.setOffset(std::int32_t(no));
    return 0;
}

// A coefficient stored as trunc(r x 10000 + 0.5), whatever the sign.
inline std::int32_t storeCoefficient(double r) { return saturateCast<std::int32_t>(r * 10000.0 + 0.5); }

} // namespace

// The three depth-matching methods differ only in the score passed to depthMatch.
int correlation1(const MethodArgs &a) { return depthMatch(a, Score::Differences); }
int correlation2(const MethodArgs &a) { return depthMatch(a, Score::Pearson); }
int correlationByProduct(const MethodArgs &a) { return depthMatch(a, Score::Product); }

int correlationDependence(const MethodArgs &a)
{
    if (const int r = twoCurveCheck(a))
        return r;
    const db::DbCurve &c2 = *a.second;
    const std::int32_t s = stepOf(a.curve);
    const std::int64_t t1 = top(a.curve), b1 = bottom(a.curve), t2 = top(c2), b2 = bottom(c2);
    // The basis arrives converted (5.0 reads 5.1); window in points, not snapped.
    const std::int64_t L = centimetres(a.param(0)) / s, h = L / 2;
    const std::int64_t from = clampRange(clampRange(depthParam(a.param(1), s), t1, b1), t2, b2);
    const std::int64_t to = clampRange(clampRange(depthParam(a.param(2), s), t1, b1), t2, b2);
    // The interval must hold at least two windows, and the half window must be at least three
    // points (L >= 6). A basis read as 5.1 on a 10 cm step gives L = 51 and h = 25, and needs to -
    // from >= 1020 cm.
    if (to - from < 2 * L * s || h < 3)
        return ProcMsg::BadInterval;
    const std::int64_t N = (to - from) / s + 1, i1 = (from - t1) / s, i2 = (from - t2) / s;
    if (i1 < 0 || i2 < 0 || i1 + N > count(a.curve) || i2 + N > count(c2))
        return ProcMsg::BadInterval;
    const std::int32_t *y1 = a.curve.values.data() + i1, *y2 = c2.values.data() + i2;
    // Points nearer than h to either end of the interval keep 0.
    std::vector<std::int32_t> out(std::size_t(N), 0);
    // The coefficient at k uses the L points from k - h on: centred for odd L, and for even L one
    // more point before k than after it.
    for (std::int64_t k = h; k <= N - h - 1; ++k) {
        const std::int32_t *w1 = y1 + (k - h), *w2 = y2 + (k - h);
        out[std::size_t(k)] = storeCoefficient(pearson(w1, meanOf(w1, L), w2, meanOf(w2, L), L));
    }
    // The first curve is replaced by the N coefficients from the grid point at or above `from`, so
    // its count, top and bottom change.
    storeValues(a.curve, std::move(out), t1 + i1 * s);
    return 0;
}

int crossCorrelation(const MethodArgs &a)
{
    if (const int r = twoCurveCheck(a))
        return r;
    const db::DbCurve &model = *a.second;
    // The model's own step is not used: its L values are matched point by point with L consecutive
    // points of the first curve.
    const std::int64_t L = count(model), h = L / 2;
    if (L < 2)
        return ProcMsg::BadInterval;
    const std::int32_t s = stepOf(a.curve);
    const std::int64_t t1 = top(a.curve), b1 = bottom(a.curve);
    const std::int64_t from = clampRange(depthParam(a.param(0), s), t1, b1);
    const std::int64_t to = clampRange(depthParam(a.param(1), s), t1, b1);
    if (to - from < 2 * L * s)
        return ProcMsg::BadInterval;
    const std::int64_t N = (to - from) / s + 1, i1 = (from - t1) / s;
    if (i1 < 0 || i1 + N > count(a.curve))
        return ProcMsg::BadInterval;
    const std::int32_t *y1 = a.curve.values.data() + i1;
    const double meanModel = meanOf(model.values.data(), L);
    std::vector<std::int32_t> out(std::size_t(N), 0);
    // A window starting at k - h is stored at k; the first h points and the last L - h points stay
    // 0.
    for (std::int64_t k = h; k <= N - L + h - 1; ++k) {
        const std::int32_t *w = y1 + (k - h);
        // The model's mean is computed once, while the window's mean is recomputed for every k.
        out[std::size_t(k)] = storeCoefficient(pearson(w, meanOf(w, L), model.values.data(), meanModel, L));
    }
    storeValues(a.curve, std::move(out), t1 + i1 * s);
    return 0;
}

} // namespace kvelt::processing::methods
