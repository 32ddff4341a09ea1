#pragma once
// The runner of the processing methods, shared by Microprograms, the `$`
// calls of Q7-programs and kvelt-cli: find a method by its Russian short
// name, prepare its call record (with the basis conversion), check the
// curve and apply the method.
//
// A method checks its parameters and its curves before it changes
// anything: on a refusal the curve is left exactly as it was.

#include "processing/CallRecord.h"
#include "processing/Methods.h"

#include <QStringView>
#include <optional>
#include <span>

namespace kvelt::db {
struct DbCurve;
}

namespace kvelt::processing {

// Compares with the Russian short names of group 1 in table order, then of
// group 2; the first exact match wins. English short names play no part.
std::optional<MethodId> findMethod(QStringView russianShortName);

// The basis conversion of a parameter named "basis" (metres, ten points per
// metre): clamped to 3..255 in floating point (NaN and negatives give 3,
// huge values 255), truncated, made odd; the value is rewritten to
// points / 10 (1.0 becomes 1.1). Returns the point count.
int convertBasis(float &value);

// Builds the call record of a method: index, parameter count from the
// descriptor, group; the parameters in table order (values beyond those
// given take the method's defaults, extra values are dropped); every
// parameter named "basis" converted, its point count in bits 16-23.
// A method outside the table gives an empty record (paramCount 0, group 1,
// index 0) — callers find methods with findMethod first.
SMetInGrph prepareCall(MethodId id, std::span<const float> values = {});

// The check made once at the entry of every caller: the count equals the
// number of values and is not negative; with more than one point the step
// is positive; with at least one point bottom = top + (n - 1) x step in 64
// bits. Returns 0 or 17921.
int checkCurve(const db::DbCurve &curve);

// Sets the minimum and maximum to the least and greatest value (0 and 0 for
// a curve without values).
void recomputeMinMax(db::DbCurve &curve);

// Applies a prepared call to `curve` (and `second` for a two-curve method,
// which must then be given). Checks the record (method in the table,
// parameter count of its descriptor, the values present, a valid base
// point count for methods with a basis) and both curves with checkCurve,
// then runs the method. Returns 0 on success, otherwise the number of the
// refusal message; the curve is unchanged on a refusal. Shows nothing.
int applyCall(const SMetInGrph &call, db::DbCurve &curve, const db::DbCurve *second = nullptr,
              const MethodContext &context = {});

// The same, showing the refusal in an error box (interaction()); returns
// success.
bool apply(const SMetInGrph &call, db::DbCurve &curve, const db::DbCurve *second = nullptr,
           const MethodContext &context = {});

} // namespace kvelt::processing
