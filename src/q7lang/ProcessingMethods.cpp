/*
 * Adapts the processing module to the MethodRunner interface of the interpreter: find resolves a
 * method name to an id, parameterCount reads that method's descriptor, and apply first prepares a
 * call from the id and parameters, then runs it on the curve.
 */
#include "q7lang/Methods.h"

#include "processing/Runner.h"

namespace kvelt::q7lang {

namespace {

class ProcessingRunner : public MethodRunner {
public:
    std::optional<processing::MethodId> find(QStringView name) const override { return processing::findMethod(name); }

    int parameterCount(processing::MethodId id) const override
    {
        const processing::MethodDescriptor *d = processing::methodDescriptor(id);
        // An id without a descriptor reports zero parameters.
        return d ? int(d->paramCount) : 0;
    }

    int apply(processing::MethodId id, std::span<const float> params, db::DbCurve &curve, const db::DbCurve *second,
              const processing::MethodContext &context) const override
    {
        return processing::applyCall(processing::prepareCall(id, params), curve, second, context);
    }
};

} // namespace

const MethodRunner &processingMethods()
{
    static const ProcessingRunner runner;
    return runner;
}

} // namespace kvelt::q7lang
