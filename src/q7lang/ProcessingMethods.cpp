#include "q7lang/Methods.h"

namespace kvelt::q7lang {

namespace {

class Unavailable : public MethodRunner {
public:
    std::optional<processing::MethodId> find(QStringView) const override { return std::nullopt; }
    int parameterCount(processing::MethodId) const override { return 0; }
    int apply(processing::MethodId, std::span<const float>, db::DbCurve &, const db::DbCurve *, const processing::MethodContext &) const override
    {
        return 17921;
    }
};

} // namespace

const MethodRunner &processingMethods()
{
    static const Unavailable r;
    return r;
}

} // namespace kvelt::q7lang
