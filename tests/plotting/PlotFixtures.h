/*
 * Builds curve records and settings in memory for the plotting tests, with no files. makeCurve
 * derives the header's bottom, minimum and maximum from the values, then wraps it with fixed
 * research and run names.
 */
#pragma once
// Small in-memory Plottings for the tests.
#include "db/RunFile.h"
#include "plotting/CQ7PlnDoc.h"

#include <vector>

namespace kvelt::plotting::test {

inline SCrvPlnW makeCurve(const QString &mnemonic, const QString &name, std::int32_t top, std::int32_t step,
                          const std::vector<std::int32_t> &values, bool loaded = true)
{
    db::SCrvW d;
    d.setMnemonic(mnemonic);
    d.setName(name);
    d.setTop(top);
    d.setStep(std::uint32_t(step));
    d.setCount(std::int32_t(values.size()));
    d.setBottom(top + step * (std::int32_t(values.size()) - 1));
    // The first value seeds both bounds; with no values both stay 0.
    std::int32_t lo = 0, hi = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        lo = i ? std::min(lo, values[i]) : values[i];
        hi = i ? std::max(hi, values[i]) : values[i];
    }
    d.setMinValue(lo);
    d.setMaxValue(hi);
    SCrvPlnW c;
    c.setHead(d.head(), false);
    c.setResearchName(QStringLiteral("2024.03.10 09.26"));
    c.setRunName(QStringLiteral("00.25.12"));
    c.setRunLabel(QStringLiteral("00.25"));
    // Unloaded curves carry only the header, with no values.
    if (loaded) {
        c.values = values;
        c.loaded = true;
    }
    return c;
}

// For example ramp(3, 10, 5) gives 10, 15, 20.
inline std::vector<std::int32_t> ramp(int n, std::int32_t from, std::int32_t step)
{
    std::vector<std::int32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + step * i);
    return v;
}

inline AddCurveSettings plainSettings(bool superposition = false)
{
    AddCurveSettings s;
    s.superposition = superposition;
    // Every mnemonic gets the default scale 10.
    s.defaultScale = [](const QString &) { return 10; };
    return s;
}

} // namespace kvelt::plotting::test
