/*
 * Implements the shared helpers: the minimum and maximum of a value array, the replacement of a
 * curve's values together with its count, top and bottom, and the mean and Pearson coefficient of
 * raw values read in physical units (x 0.0001). storeValues is storeValuesKeepMinMax followed by
 * recompute; a caller that sets its own limits calls the former and then overwrites them.
 */
#include "processing/MethodKit.h"

#include <cmath>

namespace kvelt::processing::detail {

void minMaxOf(const std::vector<std::int32_t> &v, std::int32_t *lo, std::int32_t *hi)
{
    std::int32_t l = 0, h = 0;
    if (!v.empty()) {
        l = h = v.front();
        for (const std::int32_t x : v) {
            l = x < l ? x : l;
            h = x > h ? x : h;
        }
    }
    *lo = l;
    *hi = h;
}

void recompute(db::DbCurve &c)
{
    std::int32_t lo, hi;
    minMaxOf(c.values, &lo, &hi);
    c.desc.setMinValue(lo);
    c.desc.setMaxValue(hi);
}

void storeValuesKeepMinMax(db::DbCurve &c, std::vector<std::int32_t> &&values, std::int64_t newTop)
{
    const std::int64_t n = std::int64_t(values.size());
    c.values = std::move(values);
    // Each field is saturated to int32 rather than refused.
    c.desc.setCount(clampInt32(n));
    c.desc.setTop(clampInt32(newTop));
    c.desc.setBottom(clampInt32(lastDepth(newTop, n, stepOf(c))));
}

void storeValues(db::DbCurve &c, std::vector<std::int32_t> &&values, std::int64_t newTop)
{
    storeValuesKeepMinMax(c, std::move(values), newTop);
    recompute(c);
}

double meanOf(const std::int32_t *a, std::int64_t n)
{
    double s = 0.0;
    for (std::int64_t i = 0; i < n; ++i)
        s += a[i] * 0.0001;
    return s / double(n);
}

double pearson(const std::int32_t *a, double meanA, const std::int32_t *b, double meanB, std::int64_t n)
{
    double sab = 0.0, saa = 0.0, sbb = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double da = a[i] * 0.0001 - meanA;
        const double db = b[i] * 0.0001 - meanB;
        sab += da * db;
        saa += da * da;
        sbb += db * db;
    }
    // A flat series would divide by zero, so 0 is returned instead.
    if (saa == 0.0 || sbb == 0.0)
        return 0.0;
    return sab / std::sqrt(saa * sbb);
}

} // namespace kvelt::processing::detail
