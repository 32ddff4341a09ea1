// Window filters and failure search: Averaging, Smoothing, Filter 1,
// Filter 2 and Search for hardware failures.
//
// A window of b points (odd, half-width h) centred on point i covers
// y[i - h] ... y[i + h], an index outside the curve taking the nearest end
// value. Every window slides by one point at O(1) cost: a running 64-bit sum
// and monotonic queues for the extremes.
#include "processing/MethodKit.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kvelt::processing::methods {

using namespace detail;

namespace {

// The extreme of a sliding window and the first position holding it. For
// the maximum (Less = true) a new value drops the queued values strictly
// less than it, so equal values stay queued and the front is the earliest.
template <typename T, bool Max>
class SlidingExtreme {
public:
    explicit SlidingExtreme(std::size_t capacity) : m_pos(capacity + 1), m_val(capacity + 1) {}

    void push(std::int64_t pos, T v)
    {
        while (m_size > 0 && beats(v, m_val[back()]))
            --m_size;
        const std::size_t at = (m_head + m_size) % m_pos.size();
        m_pos[at] = pos;
        m_val[at] = v;
        ++m_size;
    }
    // Drops the positions before `first`.
    void expire(std::int64_t first)
    {
        while (m_size > 0 && m_pos[m_head] < first) {
            m_head = (m_head + 1) % m_pos.size();
            --m_size;
        }
    }
    T value() const { return m_val[m_head]; }
    std::int64_t position() const { return m_pos[m_head]; }

private:
    static bool beats(T v, T queued) { return Max ? queued < v : queued > v; }
    std::size_t back() const { return (m_head + m_size - 1) % m_pos.size(); }
    std::vector<std::int64_t> m_pos;
    std::vector<T> m_val;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};

// Integer division rounded to the nearest, halves away from zero.
inline std::int64_t divRound(std::int64_t sum, std::int64_t d) { return sum >= 0 ? (sum + d / 2) / d : (sum - d / 2) / d; }

inline std::int32_t at(const std::vector<std::int32_t> &y, std::int64_t j)
{
    const std::int64_t n = std::int64_t(y.size());
    return y[std::size_t(j < 0 ? 0 : (j >= n ? n - 1 : j))];
}

// Flags the points of every window that holds a burst: the greatest first
// difference above B, the least below -B, and the midpoint of their
// positions at the window's centre. Needs n > b.
std::vector<std::uint8_t> detectSpikes(const std::vector<std::int32_t> &y, int b, std::int64_t burst)
{
    const std::int64_t n = std::int64_t(y.size());
    const std::int64_t h = b / 2;
    std::vector<std::int64_t> d(static_cast<std::size_t>(n));
    d[0] = std::int64_t(y[1]) - y[0];
    for (std::int64_t k = 1; k < n; ++k)
        d[std::size_t(k)] = std::int64_t(y[std::size_t(k)]) - y[std::size_t(k - 1)];

    std::vector<std::uint8_t> flags(std::size_t(n), 0);
    SlidingExtreme<std::int64_t, true> hi(static_cast<std::size_t>(b));
    SlidingExtreme<std::int64_t, false> lo(static_cast<std::size_t>(b));
    for (std::int64_t k = 0; k < 2 * h && k < n; ++k) {
        hi.push(k, d[std::size_t(k)]);
        lo.push(k, d[std::size_t(k)]);
    }
    std::int64_t flaggedTo = -1;
    for (std::int64_t i = h; i <= n - h - 2; ++i) {
        const std::int64_t first = i - h;
        hi.push(i + h, d[std::size_t(i + h)]);
        lo.push(i + h, d[std::size_t(i + h)]);
        hi.expire(first);
        lo.expire(first);
        const std::int64_t pmax = hi.position() - first, pmin = lo.position() - first;
        if (hi.value() > burst && lo.value() < -burst && (pmin + pmax) / 2 == h) {
            for (std::int64_t k = std::max(first, flaggedTo + 1); k <= i + h; ++k)
                flags[std::size_t(k)] = 1;
            flaggedTo = i + h;
        }
    }
    return flags;
}

int baseCheck(const MethodArgs &a) { return a.call.basePoints() >= count(a.curve) ? ProcMsg::BaseTooLarge : 0; }

} // namespace

int averaging(const MethodArgs &a)
{
    if (const int r = baseCheck(a))
        return r;
    const std::vector<std::int32_t> &y = a.curve.values;
    const std::int64_t n = count(a.curve), b = a.call.basePoints(), h = b / 2;
    std::vector<std::int32_t> out(static_cast<std::size_t>(n));
    std::int64_t sum = 0;
    for (std::int64_t j = -h; j <= h; ++j)
        sum += at(y, j);
    for (std::int64_t i = 0; i < n; ++i) {
        out[std::size_t(i)] = std::int32_t(divRound(sum, b));
        sum += std::int64_t(at(y, i + h + 1)) - at(y, i - h);
    }
    storeValues(a.curve, std::move(out), top(a.curve));
    return 0;
}

int smoothing(const MethodArgs &a)
{
    if (const int r = baseCheck(a))
        return r;
    const std::vector<std::int32_t> &y = a.curve.values;
    const std::int64_t n = count(a.curve), b = a.call.basePoints(), h = b / 2;
    std::vector<std::int32_t> out(static_cast<std::size_t>(n));
    SlidingExtreme<std::int32_t, true> hi(static_cast<std::size_t>(b));
    SlidingExtreme<std::int32_t, false> lo(static_cast<std::size_t>(b));
    std::int64_t sum = 0;
    // Positions run over the extended curve -h .. n - 1 + h.
    for (std::int64_t j = -h; j < h; ++j) {
        sum += at(y, j);
        hi.push(j, at(y, j));
        lo.push(j, at(y, j));
    }
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int32_t v = at(y, i + h);
        sum += v;
        hi.push(i + h, v);
        lo.push(i + h, v);
        hi.expire(i - h);
        lo.expire(i - h);
        out[std::size_t(i)] = std::int32_t(divRound(sum - hi.value() - lo.value(), b - 2));
        sum -= at(y, i - h);
    }
    storeValues(a.curve, std::move(out), top(a.curve));
    return 0;
}

int filter1(const MethodArgs &a)
{
    if (const int r = baseCheck(a))
        return r;
    std::vector<std::int32_t> y = a.curve.values;
    const std::int64_t n = std::int64_t(y.size());
    const std::vector<std::uint8_t> flags = detectSpikes(y, a.call.basePoints(), valueParam(a.param(0)));
    // A flag on point 0 is never acted on: the walk starts at 1.
    for (std::int64_t i = 1; i < n; ++i) {
        if (!flags[std::size_t(i)])
            continue;
        const std::int64_t s = i;
        std::int64_t e = s + 1;
        while (e < n && flags[std::size_t(e)])
            ++e;
        if (e >= n)
            e = n - 1;
        const std::int64_t left = y[std::size_t(s - 1)], right = y[std::size_t(e)], len = e - s + 1;
        for (std::int64_t k = s; k <= e; ++k)
            y[std::size_t(k)] = std::int32_t(((e - k) * left + (k - s + 1) * right) / len);
        i = e;
    }
    storeValues(a.curve, std::move(y), top(a.curve));
    return 0;
}

int searchFailures(const MethodArgs &a)
{
    if (const int r = baseCheck(a))
        return r;
    const std::vector<std::uint8_t> flags = detectSpikes(a.curve.values, a.call.basePoints(), valueParam(a.param(0)));
    std::vector<std::int32_t> out(flags.size());
    bool any = false;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        out[i] = flags[i] ? 10000 : 0;
        any = any || flags[i];
    }
    storeValuesKeepMinMax(a.curve, std::move(out), top(a.curve));
    a.curve.desc.setMinValue(0);
    a.curve.desc.setMaxValue(any ? 10000 : 0);
    return 0;
}

namespace {

// Median of three (the sum minus the least and the greatest).
inline std::int32_t median3(std::int32_t p, std::int32_t q, std::int32_t r)
{
    return std::max(std::min(p, q), std::min(std::max(p, q), r));
}

void medianPassFromStart(std::vector<std::int32_t> &x, std::int64_t c)
{
    const std::int64_t n = std::int64_t(x.size());
    for (std::int64_t k = c; k < n - c; k += c)
        x[std::size_t(k)] = median3(x[std::size_t(k - c)], x[std::size_t(k)], x[std::size_t(k + c)]);
}

void medianPassFromEnd(std::vector<std::int32_t> &x, std::int64_t c)
{
    const std::int64_t n = std::int64_t(x.size());
    for (std::int64_t k = n - 1 - c; k >= c; k -= c)
        x[std::size_t(k)] = median3(x[std::size_t(k - c)], x[std::size_t(k)], x[std::size_t(k + c)]);
}

} // namespace

// The cascade length from the parameter in metres: m = trunc((p - r) x 10
// + 0.5) with r = fmod(p, 0.1) computed in double from the single-precision
// operands and rounded to single precision; p - r and the product by 10 in
// single precision (0.4 and 0.5 give 4, 1.0 gives 9, 2.0 gives 19).
int filter2Length(float p)
{
    const float r = float(std::fmod(double(p), double(0.1f)));
    const float steps = (p - r) * 10.0f;
    return saturateCast<std::int32_t>(double(steps) + 0.5);
}

int filter2(const MethodArgs &a)
{
    const std::int64_t m = filter2Length(a.param(0));
    const std::int64_t n = count(a.curve);
    if (m >= n)
        return ProcMsg::BaseTooLarge;
    std::vector<std::int32_t> x = a.curve.values;
    for (std::int64_t c = 1; c <= m; ++c)
        (c % 2 ? medianPassFromStart : medianPassFromEnd)(x, c);
    for (std::int64_t c = m; c >= 1; --c)
        (c % 2 ? medianPassFromEnd : medianPassFromStart)(x, c);
    storeValues(a.curve, std::move(x), top(a.curve));
    return 0;
}

} // namespace kvelt::processing::methods
