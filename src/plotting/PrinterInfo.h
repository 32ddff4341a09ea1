#pragma once
// "Printer Info" (624 bytes, a per-user settings value): the print
// settings of Plottings and run records, read when a print dialog opens
// and written when it is confirmed.
//
//  off size field
//    0   4  curve line thickness on paper, printer pixels (1..15; 0 or
//           more than 15 becomes 5)
//    4   4  grid and frame line thickness, printer pixels (1..11; 0 or more
//           than 11 becomes 3)
//    8   4  kept
//   12   4  left margin, mm
//   16   4  diagram (printing) width, mm
//   20   4  black and white: curves, primitives and texts black (0/1)
//   24   4  copies side by side (1..20; 0 or more than 20 becomes 1)
//   28   4  distance between copies, mm (0..100)
//   32   4  bit 0 title part with the well's information; bit 1 the
//           Plotting's name; bits 5-7 pen style of the detailed grid (0
//           solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot; more than 4
//           becomes 0); bits 8-31 its colour (a COLORREF's low 24 bits)
//   36 520  W[260] file of the enterprise logo picture
//  556  68  kept
// A value missing or of another size starts zeroed; the clamps above run
// at every load.

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <span>

namespace kvelt::plotting {

inline constexpr const char *kPrinterInfoName = "Printer Info";

class PrinterInfo : public FixedRecord<624> {
public:
    static constexpr int kCurveThickness = 0;
    static constexpr int kGridThickness = 4;
    static constexpr int kKept8 = 8;
    static constexpr int kLeftMargin = 12;
    static constexpr int kWidth = 16;
    static constexpr int kBlackAndWhite = 20;
    static constexpr int kCopies = 24;
    static constexpr int kDistance = 28;
    static constexpr int kFlags = 32;
    static constexpr int kLogo = 36;
    static constexpr int kLogoUnits = 260;
    static constexpr int kKept556 = 556;

    static std::span<const FieldSpec> layout();

    // The clamps of every load.
    void clamp();

    int curveThickness() const { return int(word(kCurveThickness)); }
    void setCurveThickness(int v) { setWord(kCurveThickness, std::uint32_t(v)); }
    int gridThickness() const { return int(word(kGridThickness)); }
    void setGridThickness(int v) { setWord(kGridThickness, std::uint32_t(v)); }
    int leftMarginMm() const { return int(std::min<std::uint32_t>(word(kLeftMargin), 100000)); }
    void setLeftMarginMm(int v) { setWord(kLeftMargin, std::uint32_t(std::max(0, v))); }
    int widthMm() const { return int(std::min<std::uint32_t>(word(kWidth), 100000)); }
    void setWidthMm(int v) { setWord(kWidth, std::uint32_t(std::max(0, v))); }
    bool blackAndWhite() const { return word(kBlackAndWhite) != 0; }
    void setBlackAndWhite(bool on) { setWord(kBlackAndWhite, on ? 1u : 0u); }
    int copies() const { return int(word(kCopies)); }
    void setCopies(int v) { setWord(kCopies, std::uint32_t(v)); }
    int distanceMm() const { return int(word(kDistance)); }
    void setDistanceMm(int v) { setWord(kDistance, std::uint32_t(v)); }
    bool titlePart() const { return bit(kFlags, 0); }
    void setTitlePart(bool on) { setBit(kFlags, 0, on); }
    bool plottingName() const { return bit(kFlags, 1); }
    void setPlottingName(bool on) { setBit(kFlags, 1, on); }
    int gridStyle() const { return int(bits(kFlags, 5, 7)); }
    void setGridStyle(int v) { setBits(kFlags, 5, 7, std::uint32_t(v)); }
    std::uint32_t gridColour() const { return bits(kFlags, 8, 31); }
    void setGridColour(std::uint32_t colorref) { setBits(kFlags, 8, 31, colorref & 0xFFFFFFu); }
    QString logoFile() const { return text(kLogo, kLogoUnits); }
    void setLogoFile(const QString &path) { setText(kLogo, kLogoUnits, path.left(kLogoUnits - 1)); }
};

// Reads the stored value (zeroed when missing or of another size) and
// clamps it.
PrinterInfo loadPrinterInfo();
// Writes the value; false when it cannot be stored.
bool savePrinterInfo(const PrinterInfo &info);

} // namespace kvelt::plotting
