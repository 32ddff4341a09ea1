// Derivatives, integral and envelope: Gradient 1, Gradient 2, Integration
// and Envelope.
#include "processing/MethodKit.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kvelt::processing::methods {

using namespace detail;

namespace {

inline std::int32_t at(const std::vector<std::int32_t> &y, std::int64_t j)
{
    const std::int64_t n = std::int64_t(y.size());
    return y[std::size_t(j < 0 ? 0 : (j >= n ? n - 1 : j))];
}

// num / den rounded to the nearest integer, halves away from zero (den > 0).
inline std::int64_t divRoundAway(__int128 num, __int128 den)
{
    const __int128 q = (2 * (num < 0 ? -num : num) + den) / (2 * den);
    return std::int64_t(num < 0 ? -q : q);
}

} // namespace

int gradient1(const MethodArgs &a)
{
    const std::int64_t n = count(a.curve), b = a.call.basePoints(), h = b / 2;
    if (b >= n)
        return ProcMsg::BaseTooLarge;
    const std::vector<std::int32_t> &y = a.curve.values;
    const std::int64_t s = stepOf(a.curve);
    std::vector<std::int32_t> out(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t j1 = std::max<std::int64_t>(0, i - h), j2 = std::min(n - 1, i + h);
        const __int128 num = __int128(100) * (std::int64_t(y[std::size_t(j2)]) - y[std::size_t(j1)]);
        out[std::size_t(i)] = clampInt32(divRoundAway(num, __int128((j2 - j1) * s)));
    }
    storeValues(a.curve, std::move(out), top(a.curve));
    return 0;
}

// The weights of the derivative at the centre of the interpolation
// polynomial through b nodes 0.1 m apart (Lagrange form): weight i' =
// (sum over j != i' of prod over k != i', k != j of (h - k) x 0.1)
//   / (prod over j != i' of (i' - j) x 0.1).
std::vector<double> gradient2Weights(int b)
{
    const int h = b / 2;
    std::vector<double> w(static_cast<std::size_t>(b));
    for (int ip = 0; ip < b; ++ip) {
        double num = 0.0;
        for (int j = 0; j < b; ++j) {
            if (j == ip)
                continue;
            double prod = 1.0;
            for (int k = 0; k < b; ++k)
                if (k != ip && k != j)
                    prod *= double(h - k) * 0.1;
            num += prod;
        }
        double den = 1.0;
        for (int j = 0; j < b; ++j)
            if (j != ip)
                den *= double(ip - j) * 0.1;
        w[std::size_t(ip)] = num / den;
    }
    return w;
}

int gradient2(const MethodArgs &a)
{
    const std::int64_t n = count(a.curve), b = a.call.basePoints(), h = b / 2;
    if (b >= n)
        return ProcMsg::BaseTooLarge;
    const std::vector<double> w = gradient2Weights(int(b));
    const std::vector<std::int32_t> &y = a.curve.values;
    std::vector<std::int32_t> out(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        double d = 0.0;
        if (i >= h && i + h < n) {
            const std::int32_t *win = y.data() + (i - h);
            for (std::int64_t k = 0; k < b; ++k)
                d += (win[k] * 0.0001) * w[std::size_t(k)];
        } else {
            for (std::int64_t k = 0; k < b; ++k)
                d += (at(y, i - h + k) * 0.0001) * w[std::size_t(k)];
        }
        out[std::size_t(i)] = storeValue(d);
    }
    storeValues(a.curve, std::move(out), top(a.curve));
    return 0;
}

// Trapezoid rule in single precision: F += (y[i] + y[i - 1]) x 0.0000005 x s.
int integration(const MethodArgs &a)
{
    const std::int64_t n = count(a.curve);
    if (n == 0)
        return 0;
    const std::vector<std::int32_t> &y = a.curve.values;
    const float s = float(stepOf(a.curve));
    float f = a.param(0);
    std::vector<std::int32_t> out(static_cast<std::size_t>(n));
    out[0] = valueParam(f);
    for (std::int64_t i = 1; i < n; ++i) {
        const float pair = float(std::int64_t(y[std::size_t(i)]) + y[std::size_t(i - 1)]);
        f = f + pair * 0.0000005f * s;
        out[std::size_t(i)] = roundAway(double(f * 10000.0f));
    }
    storeValues(a.curve, std::move(out), top(a.curve));
    return 0;
}

namespace {

// Fills points from..to of `out` with the straight line through (s, A) and
// (e, B), in physical units.
void fillLine(std::vector<std::int32_t> &out, std::int64_t from, std::int64_t to, std::int64_t s, double A, std::int64_t e, double B)
{
    const double span = double(e - s);
    for (std::int64_t k = from; k <= to; ++k)
        out[std::size_t(k)] = storeValue(double(k) * (B - A) / span + (double(e) * A - double(s) * B) / span);
}

inline int signOf(std::int64_t v) { return (v > 0) - (v < 0); }

} // namespace

int envelope(const MethodArgs &a)
{
    const std::int64_t n = count(a.curve);
    if (n < 2)
        return 0; // nothing to join
    const bool upper = a.param(0) != 0.0f;
    const std::vector<std::int32_t> &y = a.curve.values;
    std::vector<std::int32_t> out = y;
    std::int64_t s = 0;
    double A = y[0] * 0.0001;
    std::int64_t dp = std::int64_t(y[1]) - y[0];
    std::int64_t prev = y[1];
    for (std::int64_t i = 2; i < n; ++i) {
        const std::int64_t d = y[std::size_t(i)] - prev;
        // dp x d <= 0 without forming the product.
        if (signOf(dp) * signOf(d) <= 0) {
            const std::int64_t e = i - 1;
            if ((upper && dp > d) || (!upper && dp < d)) {
                const double B = prev * 0.0001;
                fillLine(out, s, e - 1, s, A, e, B);
                s = e;
                A = B;
            }
        }
        dp = d;
        prev = y[std::size_t(i)];
    }
    fillLine(out, s, n - 1, s, A, n - 1, y[std::size_t(n - 1)] * 0.0001);
    storeValues(a.curve, std::move(out), top(a.curve));
    return 0;
}

} // namespace kvelt::processing::methods
