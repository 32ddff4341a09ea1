// Least-squares fits: the power basis (normal equations solved by the
// shared linear solver) and the discrete orthogonal ("Chebyshev")
// polynomials. The fitted polynomial replaces every value of the curve.
// Abscissas are depths in metres, ordinates physical values; powers are
// formed by repeated multiplication so that no library function takes part.
#include "base/LinearSolver.h"
#include "processing/MethodKit.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kvelt::processing::methods {

using namespace detail;

namespace {

// Beyond this degree a fit only costs time (the work grows with the cube of
// the degree for the power basis).
constexpr std::int64_t kMaxDegree = 1000;

struct FitInput {
    std::int64_t m = 0;         // degree
    std::vector<double> x, v;   // N abscissas (m) and ordinates
};

int prepareFit(const MethodArgs &a, FitInput *in)
{
    const std::int64_t n = count(a.curve), t = top(a.curve), b = bottom(a.curve);
    if (n == 0)
        return ProcMsg::BadInterval;
    // Centimetres, clamped to the curve, not snapped.
    const std::int64_t from = std::clamp(centimetres(a.param(1)), t, b);
    const std::int64_t to = std::clamp(centimetres(a.param(2)), t, b);
    if (from >= to)
        return ProcMsg::BadInterval;
    const std::int64_t m = saturateCast<std::int32_t>(double(a.param(0)) + 0.5);
    const std::int64_t s = stepOf(a.curve);
    const std::int64_t N = (to - from) / s + 1, first = (from - t) / s;
    if (m < 1 || m >= N || m > kMaxDegree)
        return ProcMsg::BadDegree;
    in->m = m;
    in->x.resize(std::size_t(N));
    in->v.resize(std::size_t(N));
    for (std::int64_t k = 0; k < N; ++k) {
        in->x[std::size_t(k)] = double(from + k * s) * 0.01;
        in->v[std::size_t(k)] = a.curve.values[std::size_t(first + k)] * 0.0001;
    }
    return 0;
}

// Stores the polynomial's value at every depth of the curve.
template <typename F>
void storeFitted(db::DbCurve &c, F valueAt)
{
    const std::int64_t t = top(c), s = stepOf(c);
    for (std::size_t i = 0; i < c.values.size(); ++i)
        c.values[i] = storeValue(valueAt(double(t + std::int64_t(i) * s) * 0.01));
    recompute(c);
}

} // namespace

int lsmPowerBasis(const MethodArgs &a)
{
    FitInput in;
    if (const int r = prepareFit(a, &in))
        return r;
    const std::size_t m = std::size_t(in.m), rows = m + 1, cols = m + 2;
    // Sums of x^e for e = 0 .. 2m and of v x^r for r = 0 .. m.
    std::vector<double> sx(2 * m + 1, 0.0), sv(rows, 0.0), pw(2 * m + 1);
    for (std::size_t k = 0; k < in.x.size(); ++k) {
        double p = 1.0;
        for (std::size_t e = 0; e <= 2 * m; ++e) {
            pw[e] = p;
            p *= in.x[k];
        }
        for (std::size_t e = 0; e <= 2 * m; ++e)
            sx[e] += pw[e];
        for (std::size_t r = 0; r <= m; ++r)
            sv[r] += in.v[k] * pw[r];
    }
    std::vector<double> aug(rows * cols);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < rows; ++c)
            aug[r * cols + c] = sx[r + c];
        aug[r * cols + rows] = sv[r];
    }
    for (const double e : aug)
        if (!std::isfinite(e))
            return ProcMsg::NoCoefficients;
    std::vector<double> coef(rows);
    if (!solveLinear(aug, int(rows), coef))
        return ProcMsg::NoCoefficients;
    for (const double c : coef)
        if (!std::isfinite(c))
            return ProcMsg::NoCoefficients;
    storeFitted(a.curve, [&](double x) {
        double sum = 0.0, p = 1.0;
        for (const double c : coef) {
            sum += c * p;
            p *= x;
        }
        return sum;
    });
    return 0;
}

int lsmChebyshev(const MethodArgs &a)
{
    FitInput in;
    if (const int r = prepareFit(a, &in))
        return r;
    const std::size_t m = std::size_t(in.m), N = in.x.size();
    std::vector<double> prev(N, 0.0), cur(N, 1.0), next(N);
    std::vector<double> c(m + 1), alpha(m + 1, 0.0), beta(m + 1, 0.0);
    double d = 1.0;
    for (std::size_t i = 0; i <= m; ++i) {
        double e = 0.0, sv = 0.0;
        for (std::size_t k = 0; k < N; ++k) {
            e += cur[k] * cur[k];
            sv += in.v[k] * cur[k];
        }
        c[i] = sv / e;
        if (!std::isfinite(c[i]))
            return ProcMsg::NoCoefficients;
        if (i < m) {
            double sx = 0.0;
            for (std::size_t k = 0; k < N; ++k)
                sx += in.x[k] * (cur[k] * cur[k]);
            alpha[i + 1] = sx / e;
            beta[i + 1] = e / d;
            if (!std::isfinite(alpha[i + 1]) || !std::isfinite(beta[i + 1]))
                return ProcMsg::NoCoefficients;
            for (std::size_t k = 0; k < N; ++k)
                next[k] = (in.x[k] - alpha[i + 1]) * cur[k] - beta[i + 1] * prev[k];
            std::swap(prev, cur);
            std::swap(cur, next);
        }
        d = e;
    }
    storeFitted(a.curve, [&](double x) {
        double pPrev = 0.0, p = 1.0, sum = c[0];
        for (std::size_t i = 1; i <= m; ++i) {
            const double pNext = (x - alpha[i]) * p - beta[i] * pPrev;
            pPrev = p;
            p = pNext;
            sum += c[i] * p;
        }
        return sum;
    });
    return 0;
}

} // namespace kvelt::processing::methods
