#pragma once
// Graphic primitives of a Plotting: the type table and the tag parser.
// A primitive's parameters are tags in its text, parsed at each drawing:
//   <Т>"text"   the text (types 0 and 5)
//   <Пn> <Лn>   strip cells 1..51 (right / left strip of a band)
//   <ГЛ> <ГЦ> <ГП>  horizontal alignment; <ВН> <ВВ> vertical alignment
//   <В> <Н>     direction up / down; <Л> <П> side of a point mark
//   <Кn>        curve number; <1Кn> <2Кm> <2КЛ> <2КП> boundaries of a fill

#include <QString>
#include <cstdint>
#include <optional>

namespace kvelt::plotting {

inline constexpr int kPrimitiveTypeCount = 8;

namespace PrimFlag {
inline constexpr std::uint32_t OneDepth = 1;
inline constexpr std::uint32_t Interval = 2;
inline constexpr std::uint32_t UnderCurves = 0x40000000u;
inline constexpr std::uint32_t OverCurves = 0x80000000u;
} // namespace PrimFlag

struct PrimitiveType {
    std::uint32_t flags;
    std::uint32_t colour; // COLORREF
    const char16_t *name;
    const char16_t *templateText;
    const char16_t *help;
};
extern const PrimitiveType kPrimitiveTypes[kPrimitiveTypeCount];

enum class PrimPass { Background, UnderCurves, OverCurves, None };
// The pass of a type; None for a type byte outside the table.
PrimPass primitivePass(int type);
bool primitiveSpansInterval(int type);

// Rule 1 of the parser: the text after "<Т>" up to the last double quote;
// every occurrence of the quoted part (quotes included) is removed from
// *rest. nullopt when "<Т>" is missing or not followed by a quote.
std::optional<QString> takeQuotedText(const QString &text, QString *rest);
// The decimal number after the first occurrence of `prefix`, read as a
// standard string-to-integer conversion (blanks and a sign accepted, no
// digits give 0, saturating); nullopt when the prefix is absent.
std::optional<std::int64_t> tagNumber(const QString &text, const QString &prefix);

struct ParsedPrimitive {
    bool drawable = false;
    int strip = 0;        // <П n (types 0-4, right strip of type 7), 1..51
    int leftStrip = 0;    // <Л n (type 7)
    int curve = 0;        // <К n (type 5) or <1К n (type 6), 1-based
    enum class Second { None, LeftEdge, RightEdge, Curve } second = Second::None;
    int curve2 = 0;       // <2К m
    enum class HAlign { Left, Centre, Right } hAlign = HAlign::Left;
    bool textTop = false; // <ВВ>
    bool down = false;    // <Н>
    bool leftSide = false; // <Л> (type 5)
    bool hasText = false;
    QString text;
};
// Parses a primitive's text for its type; drawable is false when a required
// tag is missing or a number is out of range (strips 1..51, curves
// 1..curveCount).
ParsedPrimitive parsePrimitive(int type, const QString &text, int curveCount);

} // namespace kvelt::plotting
