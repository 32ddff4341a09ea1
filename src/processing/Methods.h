#pragma once
// The processing method table: 45 methods that each rewrite one curve in
// place, 37 one-curve methods (group 1) followed by 8 two-curve methods
// (group 2, the second curve is only read). Each row holds the names and
// short names in both interface languages, the help texts, the parameter
// slots with their defaults and the function that does the work.
//
// Curves are database curves (db::DbCurve: the SCrvW descriptor and int32
// values in 1/10000 of the physical unit). A method reads and writes only
// the count, top, bottom, offset from source, step, minimum, maximum and the
// values. Depths are centimetres; value i lies at top + i x step.

#include "base/Messages.h"
#include "processing/CallRecord.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kvelt::db {
struct DbCurve;
}

namespace kvelt::processing {

inline constexpr int kOneCurveMethods = 37;
inline constexpr int kTwoCurveMethods = 8;
inline constexpr int kMethodCount = kOneCurveMethods + kTwoCurveMethods;
inline constexpr int kMaxParams = 5;

// Parameter names, by index into the list of 27 names.
namespace Param {
inline constexpr std::uint32_t Basis = 0;        // converted to an odd point count before the call
inline constexpr std::uint32_t From = 1;
inline constexpr std::uint32_t To = 2;
inline constexpr std::uint32_t Burst = 3;
inline constexpr std::uint32_t OnDepth = 4;
inline constexpr std::uint32_t Coefficient = 5;
inline constexpr std::uint32_t Offset = 6;
inline constexpr std::uint32_t Limitation = 7;
inline constexpr std::uint32_t Minimum = 8;
inline constexpr std::uint32_t Maximum = 9;
inline constexpr std::uint32_t MinMax = 10;
inline constexpr std::uint32_t InBand = 11;
inline constexpr std::uint32_t Substitute = 12;
inline constexpr std::uint32_t Degree = 13;
inline constexpr std::uint32_t Base = 14;
inline constexpr std::uint32_t Additive = 15;
inline constexpr std::uint32_t Every = 16;
inline constexpr std::uint32_t Value = 17;
inline constexpr std::uint32_t FitDegree = 18;
inline constexpr std::uint32_t InitialValue = 19;
inline constexpr std::uint32_t What = 20;
inline constexpr std::uint32_t Interval = 21;
inline constexpr std::uint32_t Zero = 22;
inline constexpr std::uint32_t One = 23;
inline constexpr std::uint32_t Lifting = 24;
inline constexpr std::uint32_t Descent = 25;
inline constexpr std::uint32_t NumberOfDots = 26;
inline constexpr std::uint32_t Count = 27;
} // namespace Param

// The name of a parameter in a language ("база" / "basis"); empty for an
// index outside the list.
QString paramName(std::uint32_t nameIndex, Language lang);

// A perforation interval of the current Research information, centimetres.
// Valid when top < bottom.
struct PerforationInterval {
    std::int32_t top = 0;
    std::int32_t bottom = 0;
};

// What a method may read besides its curves: the perforation intervals of
// the current Research information (all ten slots, in order).
struct MethodContext {
    std::vector<PerforationInterval> perforations;
};

// One call of a method function: the prepared record, the curve it
// rewrites, the second curve of a two-curve method (null for group 1) and
// the context.
struct MethodArgs {
    const SMetInGrph &call;
    db::DbCurve &curve;
    const db::DbCurve *second;
    const MethodContext &context;

    // Parameter i of the record (0 when the record has fewer).
    float param(int i) const;
};

// A method function returns 0 on success, otherwise the number of its
// refusal message (the curve is then unchanged).
using MethodFn = int (*)(const MethodArgs &);

struct ParamSlot {
    std::uint32_t name = 0;     // index into the parameter names
    float defaultValue = 0.0f;
};

struct MethodDescriptor {
    // UTF-8 texts.
    const char *nameRu;
    const char *nameEn;
    const char *shortRu;   // at most 4 characters; the name of a `$` call
    const char *shortEn;   // at most 4 characters; not unique ("MODL" twice)
    const char *helpRu;
    const char *helpEn;
    std::array<ParamSlot, kMaxParams> params;
    std::uint32_t paramCount;
    MethodFn function;

    QString name(Language lang) const;
    QString shortName(Language lang) const;
    QString help(Language lang) const;
};

// The 45 rows: group 1 (index 0..36) then group 2 (index 0..7).
std::span<const MethodDescriptor> methodTable();
// The row of a method; nullptr for a group or index outside the table.
const MethodDescriptor *methodDescriptor(MethodId id);
// The method's name in a language ("Averaging" / "Усреднение"); empty for
// a method outside the table.
QString methodName(MethodId id, Language lang);
// The method of a row of methodTable() and back.
MethodId methodOfRow(int row);
int rowOfMethod(MethodId id); // -1 outside the table

} // namespace kvelt::processing
