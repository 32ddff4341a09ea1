#pragma once
// The '#' functions of Q7-program expressions (SFuncDesc): a fixed table of
// 35 entries, called by their short names (case-sensitively). The kind word
// gives the arguments, always passed in this order:
//   bits 0-2  number of curve arguments
//   bits 3-5  number of numeric arguments
//   bit  6    the first numeric argument names a numeric array
//   bits 7-9  number of string arguments
// A function returns a single-precision number.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <span>

namespace kvelt::q7lang {

struct FuncArgs;
class Interpreter;

struct SFuncDesc {
    const char *fullName;   // UTF-8 (Russian), shown by the function chooser
    const char *shortName;  // UTF-8, the name in program text
    std::uint32_t kind;
    const char *help;       // UTF-8 (Russian), the call's format first
    float (*function)(Interpreter &in, const FuncArgs &args);

    int curveArgs() const { return int(kind & 7u); }
    int numberArgs() const { return int((kind >> 3) & 7u); }
    bool arrayMode() const { return (kind & 0x40u) != 0; }
    int stringArgs() const { return int((kind >> 7) & 7u); }
    int argumentCount() const { return curveArgs() + numberArgs() + stringArgs(); }
    QString fullNameText() const { return QString::fromUtf8(fullName); }
    QString shortNameText() const { return QString::fromUtf8(shortName); }
    QString helpText() const { return QString::fromUtf8(help); }
};

std::span<const SFuncDesc> functionTable();
// The entry of a short name, or -1.
int findFunction(QStringView shortName);

// A depth in metres put on a curve's grid (centimetres): the integer part of
// Z x 100 + 0.5, then to the nearest multiple of the step at or below
// d + step / 2, in integer arithmetic.
std::int64_t depthOnGrid(double metres, std::int64_t step);

} // namespace kvelt::q7lang
