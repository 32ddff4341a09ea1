#pragma once
// How the interpreter runs the processing methods: the `$` calls of program
// text and the curve arithmetic of expressions (Linear transformation,
// Inverse value, Arithmetic operations). The processing runner is the one
// implementation; tests may give another.

#include "processing/CallRecord.h"
#include "processing/Methods.h"

#include <QStringView>
#include <optional>
#include <span>

namespace kvelt::db {
struct DbCurve;
}

namespace kvelt::q7lang {

class MethodRunner {
public:
    virtual ~MethodRunner() = default;
    // The method of a Russian short name: one-curve methods first, then the
    // two-curve methods.
    virtual std::optional<processing::MethodId> find(QStringView russianShortName) const = 0;
    // The number of numeric parameters of a method.
    virtual int parameterCount(processing::MethodId id) const = 0;
    // Runs the method with its parameters in table order (a "basis"
    // parameter in metres is converted by the runner) on `curve`, reading
    // `second` for a two-curve method. Returns 0, or the number of the
    // message of its refusal (the curve is then unchanged).
    virtual int apply(processing::MethodId id, std::span<const float> params, db::DbCurve &curve,
                      const db::DbCurve *second, const processing::MethodContext &context) const = 0;
};

// The methods of the processing runner.
const MethodRunner &processingMethods();

// The methods the expressions use for curve arithmetic.
namespace ArithmeticMethod {
inline constexpr processing::MethodId LinearTransformation{processing::kGroupOneCurve, 8};
inline constexpr processing::MethodId InverseValue{processing::kGroupOneCurve, 9};
inline constexpr processing::MethodId Arithmetic{processing::kGroupTwoCurve, 1};
inline constexpr float Limiter = 200000.0f;
} // namespace ArithmeticMethod

} // namespace kvelt::q7lang
