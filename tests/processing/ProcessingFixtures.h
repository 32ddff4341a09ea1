#pragma once
// Small curves and a one-line way to run a method on them.
#include "db/RunFile.h"
#include "processing/Runner.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kvelt::processing::test {

// A consistent curve: n from the values, bottom = top + (n - 1) x step,
// minimum and maximum from the values.
inline db::DbCurve curve(std::vector<std::int32_t> values, std::int32_t top = 100000, std::uint32_t step = 10)
{
    db::DbCurve c;
    c.desc.setMnemonic(QStringLiteral("GK"));
    c.desc.setName(QStringLiteral("Gamma"));
    c.desc.setTop(top);
    c.desc.setStep(step);
    c.values = std::move(values);
    c.updateFromValues();
    return c;
}

inline std::vector<std::int32_t> ramp(int n, std::int32_t from, std::int32_t step)
{
    std::vector<std::int32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + step * i);
    return v;
}

// Runs the method of a Russian short name with the given parameters (the
// rest take their defaults); returns 0 or the refusal message.
inline int run(const char *shortRu, db::DbCurve &c, std::initializer_list<float> params = {},
               const db::DbCurve *second = nullptr, const MethodContext &ctx = {})
{
    const auto id = findMethod(QString::fromUtf8(shortRu));
    if (!id)
        return -1;
    const std::vector<float> p(params);
    return applyCall(prepareCall(*id, p), c, second, ctx);
}

} // namespace kvelt::processing::test
