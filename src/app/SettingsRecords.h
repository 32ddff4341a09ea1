#pragma once
// The settings records of the application: "Measure Info", "Graphic Info",
// "Program Info", "Editor Colorizer" and the module assembly "Sborka of
// Modules". Each record keeps its stored bytes whole; the accessors read and
// write single fields in place, so reserved words and unknown bits survive a
// load and a save byte for byte. The layout tables name every field (they
// drive the dumps of kvelt-cli) and are checked against the record sizes at
// compile time.
//
// Defaults and clamps:
//   setDefaults() is what a failed read (missing value or wrong size) leaves;
//   clamp() runs after every load, whether the record was read or defaulted.

#include "base/Bytes.h"
#include "base/RecordLayout.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <span>

namespace kvelt {

// Names of the values in the settings store.
namespace SettingName {
inline const char *const MeasureInfo = "Measure Info";            // station
inline const char *const Modules = "Sborka of Modules";           // station
inline const char *const GradPath = "Path to Grad.-files";        // station
inline const char *const WorkWell = "Work Well";                  // user
inline const char *const WorkWellField = "Work Well's Field";     // user
inline const char *const GraphicInfo = "Graphic Info";            // user
inline const char *const ProgramInfo = "Program Info";            // user
inline const char *const EditorColorizer = "Editor Colorizer";    // user
inline const char *const DbPath = "Path to DB";                   // user
inline const char *const BlanksPath = "Path to blanks";           // user
inline const char *const ProgramsPath = "Path to programms";      // user
inline const char *const WindowPlacement = "Window Placement";    // user
} // namespace SettingName

// Decoded fields of a record in display order (name, value), for dumps.
using FieldList = QList<QPair<QString, QJsonValue>>;

// A record of fixed size kept as its raw bytes.
template <int N>
class FixedRecord {
public:
    static constexpr int kSize = N;
    FixedRecord() : m_raw(N, '\0') {}
    const QByteArray &raw() const { return m_raw; }
    // Takes the bytes only when they have exactly the record's size.
    bool setRaw(const QByteArray &bytes)
    {
        if (bytes.size() != N)
            return false;
        m_raw = bytes;
        return true;
    }
    void zero() { m_raw.fill('\0', N); }
    bool operator==(const FixedRecord &o) const { return m_raw == o.m_raw; }

protected:
    std::uint32_t u32(int off) const { return getU32(m_raw, off); }
    void putU32(int off, std::uint32_t v) { setU32(m_raw, off, v); }
    std::uint32_t bits(int off, int lo, int hi) const { return bitsOf(u32(off), lo, hi); }
    void putBits(int off, int lo, int hi, std::uint32_t v) { putU32(off, withBits(u32(off), lo, hi, v)); }
    bool bit(int off, int b) const { return bits(off, b, b) != 0; }
    void putBit(int off, int b, bool on) { putBits(off, b, b, on ? 1u : 0u); }
    std::uint8_t u8(int off) const { return std::uint8_t(m_raw.at(off)); }
    void putU8(int off, std::uint8_t v) { m_raw[off] = char(v); }

    QByteArray m_raw;
};

// ---------------------------------------------------------------------------
// "Measure Info" (744 bytes, station): 588 bytes of measuring settings and
// the 156-byte assembly information of the current tool.
//
//  off size field
//    0   4  recording state word: bits 16-31 velocity of the depth emulation,
//           m/h; bit 9 "Cable equivalent"; bit 15 Vuveruz-2 tool; other bits
//           run-time flags of the recording
//    4   4  number of "Converting Parameters" entries
//    8   4  window of identifying movement, cm
//   12   4  oscilloscope word: bits 0-7 period; 8-12 level 0..16; 13 integer
//           calculations; 14 track the worst; 15 phase modulation; 16-23
//           "подстр." (tuning); 24-29 "комп." (compensation); 31 half of
//           the samples
//   16   4  reserved
//   20   4  "Invert depth"
//   24   4  port/type word: bits 0-7 COM port; 8-15 control unit type;
//           16-20 number of signalled events; 31 dual MS score above
//   28   4  depth gauge type index
//   32   4  pulses word: bits 0-15 pulses per 1 m; 16-23 cable length code
//   36   4  capture window of magnetic scores, cm
//   40   4  reserved
//   44   4  distance to the first dual score, m
//   48   4  timing word: bits 0-4 time quantum (1/20 s); 5-9 depth step, cm;
//           16-31 frame divisor
//   52   4  oscilloscope amplitude scale index 0..6
//   56   4  oscilloscope time scale index 0..15
//   60   4  i32 last depth from the control unit, cm
//   64   4  f32 correction factor (roller coefficient)
//   68 520  W[260] Blank of the Control unit window
//  588   4  i32 index of the current tool (-1 none)
//  592 140  description record of the current tool
//  732   4  number of modules ("Sborka of Modules")
//  736   4  number of channels of the current assembly
//  740   4  number of measurable Readings of the current assembly
class MeasureInfo : public FixedRecord<744> {
public:
    static std::span<const FieldSpec> layout();
    static constexpr int kAssemblyInfoOffset = 588;
    static constexpr int kAssemblyInfoSize = 156;
    static constexpr int kToolDescriptionSize = 140;
    static constexpr int kBlankPathUnits = 260;
    static constexpr int kBlankPathMax = 255;
    static constexpr int kControlUnitTypes = 4;
    static constexpr int kDepthGauges = 4;

    void setDefaults();
    void clamp();
    FieldList fields() const;

    // offset 0
    std::uint32_t recordingState() const { return u32(0); }
    void setRecordingState(std::uint32_t v) { putU32(0, v); }
    std::uint32_t emulationVelocity() const { return bits(0, 16, 31); }
    void setEmulationVelocity(std::uint32_t v) { putBits(0, 16, 31, v); }
    bool cableEquivalent() const { return bit(0, 9); }
    void setCableEquivalent(bool on) { putBit(0, 9, on); }
    bool vuveruzTool() const { return bit(0, 15); }
    void setVuveruzTool(bool on) { putBit(0, 15, on); }
    // offset 4
    std::uint32_t convertingParamCount() const { return u32(4); }
    void setConvertingParamCount(std::uint32_t v) { putU32(4, v); }
    // offset 8
    std::uint32_t movementWindowCm() const { return u32(8); }
    void setMovementWindowCm(std::uint32_t v) { putU32(8, v); }
    // offset 12
    std::uint32_t oscilloscopeWord() const { return u32(12); }
    void setOscilloscopeWord(std::uint32_t v) { putU32(12, v); }
    std::uint32_t oscPeriod() const { return bits(12, 0, 7); }
    void setOscPeriod(std::uint32_t v) { putBits(12, 0, 7, v); }
    std::uint32_t oscLevel() const { return bits(12, 8, 12); }
    void setOscLevel(std::uint32_t v) { putBits(12, 8, 12, v); }
    bool oscIntegerCalc() const { return bit(12, 13); }
    void setOscIntegerCalc(bool on) { putBit(12, 13, on); }
    bool oscTrackWorst() const { return bit(12, 14); }
    void setOscTrackWorst(bool on) { putBit(12, 14, on); }
    bool oscPhaseModulation() const { return bit(12, 15); }
    void setOscPhaseModulation(bool on) { putBit(12, 15, on); }
    std::uint32_t oscTuning() const { return bits(12, 16, 23); }
    void setOscTuning(std::uint32_t v) { putBits(12, 16, 23, v); }
    std::uint32_t oscCompensation() const { return bits(12, 24, 29); }
    void setOscCompensation(std::uint32_t v) { putBits(12, 24, 29, v); }
    bool oscHalfSamples() const { return bit(12, 31); }
    void setOscHalfSamples(bool on) { putBit(12, 31, on); }
    // offset 20
    std::uint32_t invertDepth() const { return u32(20); }
    void setInvertDepth(std::uint32_t v) { putU32(20, v); }
    // offset 24
    std::uint32_t portWord() const { return u32(24); }
    void setPortWord(std::uint32_t v) { putU32(24, v); }
    std::uint32_t comPort() const { return bits(24, 0, 7); }
    void setComPort(std::uint32_t v) { putBits(24, 0, 7, v); }
    std::uint32_t controlUnitType() const { return bits(24, 8, 15); }
    void setControlUnitType(std::uint32_t v) { putBits(24, 8, 15, v); }
    std::uint32_t signalledEventCount() const { return bits(24, 16, 20); }
    void setSignalledEventCount(std::uint32_t v) { putBits(24, 16, 20, v); }
    bool dualScoreAbove() const { return bit(24, 31); }
    void setDualScoreAbove(bool on) { putBit(24, 31, on); }
    // offset 28
    std::uint32_t depthGaugeType() const { return u32(28); }
    void setDepthGaugeType(std::uint32_t v) { putU32(28, v); }
    // offset 32
    std::uint32_t pulsesWord() const { return u32(32); }
    void setPulsesWord(std::uint32_t v) { putU32(32, v); }
    std::uint32_t pulsesPerMetre() const { return bits(32, 0, 15); }
    void setPulsesPerMetre(std::uint32_t v) { putBits(32, 0, 15, v); }
    std::uint32_t cableLengthCode() const { return bits(32, 16, 23); }
    void setCableLengthCode(std::uint32_t v) { putBits(32, 16, 23, v); }
    // offset 36, 44
    std::uint32_t scoreCaptureWindowCm() const { return u32(36); }
    void setScoreCaptureWindowCm(std::uint32_t v) { putU32(36, v); }
    std::uint32_t firstDualScoreDistanceM() const { return u32(44); }
    void setFirstDualScoreDistanceM(std::uint32_t v) { putU32(44, v); }
    // offset 48
    std::uint32_t timingWord() const { return u32(48); }
    void setTimingWord(std::uint32_t v) { putU32(48, v); }
    std::uint32_t timeQuantum() const { return bits(48, 0, 4); }
    void setTimeQuantum(std::uint32_t v) { putBits(48, 0, 4, v); }
    std::uint32_t depthStepCm() const { return bits(48, 5, 9); }
    void setDepthStepCm(std::uint32_t v) { putBits(48, 5, 9, v); }
    std::uint32_t frameDivisor() const { return bits(48, 16, 31); }
    void setFrameDivisor(std::uint32_t v) { putBits(48, 16, 31, v); }
    // offset 52, 56
    std::uint32_t oscAmplitudeScale() const { return u32(52); }
    void setOscAmplitudeScale(std::uint32_t v) { putU32(52, v); }
    std::uint32_t oscTimeScale() const { return u32(56); }
    void setOscTimeScale(std::uint32_t v) { putU32(56, v); }
    // offset 60, 64
    std::int32_t lastDepthCm() const { return getI32(m_raw, 60); }
    void setLastDepthCm(std::int32_t v) { setI32(m_raw, 60, v); }
    float rollerCoefficient() const { return getF32(m_raw, 64); }
    void setRollerCoefficient(float v) { setF32(m_raw, 64, v); }
    // offset 68: cut to 255 characters when set
    QString controlUnitBlank() const { return getUtf16(m_raw, 68, kBlankPathUnits); }
    void setControlUnitBlank(const QString &path);
    // offset 588.. assembly information
    QByteArray assemblyInfo() const { return m_raw.mid(kAssemblyInfoOffset, kAssemblyInfoSize); }
    void setAssemblyInfo(const QByteArray &info156);
    std::int32_t toolIndex() const { return getI32(m_raw, 588); }
    void setToolIndex(std::int32_t v) { setI32(m_raw, 588, v); }
    QByteArray toolDescription() const { return m_raw.mid(592, kToolDescriptionSize); }
    void setToolDescription(const QByteArray &rec140);
    std::uint32_t moduleCount() const { return u32(732); }
    void setModuleCount(std::uint32_t v) { putU32(732, v); }
    std::uint32_t channelCount() const { return u32(736); }
    void setChannelCount(std::uint32_t v) { putU32(736, v); }
    std::uint32_t readingCount() const { return u32(740); }
    void setReadingCount(std::uint32_t v) { putU32(740, v); }
};

// ---------------------------------------------------------------------------
// "Graphic Info" (60 bytes, user): display settings of the graphical views.
//
//  off size field
//    0  32  8 x COLORREF default curve colours by level
//   32   4  curve thickness, pixels (1..3)
//   36   4  scale index 0..5 (menu "Scale", commands 12440..12445)
//   40   4  reserved
//   44   4  mode word: bits 0-1 plotting mode; bit 31 superposition regime
//   48   4  pixels per 1 cm of screen (20..60)
//   52   4  reserved
//   56   4  detailed grid on
class GraphicInfo : public FixedRecord<60> {
public:
    static std::span<const FieldSpec> layout();
    static constexpr int kLevels = 8;
    static constexpr std::uint32_t kDefaultColours[kLevels] = {0xC00000, 0x000080, 0x0000FF, 0x008000,
                                                               0xC000C0, 0xC0C000, 0x808000, 0x000000};

    // After a failed read only the listed fields are set; the others keep
    // their value in memory (zero at start).
    void setDefaults();
    void clamp();
    FieldList fields() const;

    std::uint32_t curveColour(int level) const { return u32(4 * level); }
    void setCurveColour(int level, std::uint32_t colorref) { putU32(4 * level, colorref); }
    std::uint32_t curveThickness() const { return u32(32); }
    void setCurveThickness(std::uint32_t v) { putU32(32, v); }
    std::uint32_t scaleIndex() const { return u32(36); }
    void setScaleIndex(std::uint32_t v) { putU32(36, v); }
    std::uint32_t modeWord() const { return u32(44); }
    void setModeWord(std::uint32_t v) { putU32(44, v); }
    // 0 "Uneconomic (the smooth)", 1 "Economic (with blinking)"
    std::uint32_t plottingMode() const { return bits(44, 0, 1); }
    void setPlottingMode(std::uint32_t v) { putBits(44, 0, 1, v); }
    bool superposition() const { return bit(44, 31); }
    void setSuperposition(bool on) { putBit(44, 31, on); }
    std::uint32_t pixelsPerCm() const { return u32(48); }
    void setPixelsPerCm(std::uint32_t v) { putU32(48, v); }
    bool detailedGrid() const { return u32(56) != 0; }
    void setDetailedGrid(bool on) { putU32(56, on ? 1u : 0u); }
};

// ---------------------------------------------------------------------------
// "Program Info" (560 bytes, user): program-wide flags, u32 each (nonzero on).
//
//  off size field
//    0   4  "Recording buffer" panel of the Control unit window shown
//    4   4  "Depth and velocity" window shown
//    8   4  numeral monitor: Readings in one line
//   12   4  remove an imported Research file from its source folder
//   16   4  edit regime of the Q7-program window
//   20   4  transparent depth and velocity window
//   24   4  its transparency, percent (5..99)
//   28   4  bit 0 "Numeral Monitoring" panel shown; bit 2 Vuveruz-2 terminal
//   32 524  reserved
//  556   4  English interface (0 = Russian)
class ProgramInfo : public FixedRecord<560> {
public:
    static std::span<const FieldSpec> layout();
    void setDefaults();
    FieldList fields() const;

    std::uint32_t recordingBufferPanel() const { return u32(0); }
    void setRecordingBufferPanel(std::uint32_t v) { putU32(0, v); }
    std::uint32_t depthVelocityWindow() const { return u32(4); }
    void setDepthVelocityWindow(std::uint32_t v) { putU32(4, v); }
    std::uint32_t readingsInOneLine() const { return u32(8); }
    void setReadingsInOneLine(std::uint32_t v) { putU32(8, v); }
    std::uint32_t removeImportedResearch() const { return u32(12); }
    void setRemoveImportedResearch(std::uint32_t v) { putU32(12, v); }
    std::uint32_t editRegime() const { return u32(16); }
    void setEditRegime(std::uint32_t v) { putU32(16, v); }
    std::uint32_t transparentDepthWindow() const { return u32(20); }
    void setTransparentDepthWindow(std::uint32_t v) { putU32(20, v); }
    std::uint32_t transparencyPercent() const { return u32(24); }
    void setTransparencyPercent(std::uint32_t v) { putU32(24, v); }
    std::uint32_t panelsWord() const { return u32(28); }
    void setPanelsWord(std::uint32_t v) { putU32(28, v); }
    bool numeralMonitoringPanel() const { return bit(28, 0); }
    void setNumeralMonitoringPanel(bool on) { putBit(28, 0, on); }
    bool vuveruzTerminalPanel() const { return bit(28, 2); }
    void setVuveruzTerminalPanel(bool on) { putBit(28, 2, on); }
    std::uint32_t englishInterface() const { return u32(556); }
    void setEnglishInterface(std::uint32_t v) { putU32(556, v); }
};

// ---------------------------------------------------------------------------
// "Editor Colorizer" (216 bytes, user): colours and font of the Q7-program
// editor.
//
//  off size field
//    0  96  8 entries {COLORREF colour, u32 bold, u32 italic}: Operators,
//           Methods, Functions, Word-Operators, Excel-Operators, Comments,
//           Symbols, Numeric constants
//   96   4  COLORREF plain text
//  100 116  the editor's character format (CHARFORMAT2W layout):
//           100 cbSize, 104 mask, 108 effects, 112 height (twips),
//           116 offset, 120 text colour, 124 u8 character set, 125 u8 pitch
//           and family, 126 W[32] face name, 190 2 bytes alignment,
//           192 u16 weight, 194 i16 spacing, 196 COLORREF background,
//           200 locale, 204 cookie, 208 i16 style, 210 u16 kerning,
//           212 u8 underline type, 213 u8 animation, 214 u8 revision author,
//           215 u8 underline colour
class EditorColorizer : public FixedRecord<216> {
public:
    static std::span<const FieldSpec> layout();
    static constexpr int kEntries = 8;
    static constexpr int kFaceUnits = 32;
    static constexpr std::uint32_t kDefaultColours[kEntries] = {0x0000FF, 0xFF00FF, 0x00FFFF, 0xFF8000,
                                                                0x80FF00, 0xC0C0C0, 0xFFFF00, 0x008080};

    void setDefaults();
    FieldList fields() const;

    std::uint32_t entryColour(int i) const { return u32(12 * i); }
    void setEntryColour(int i, std::uint32_t c) { putU32(12 * i, c); }
    bool entryBold(int i) const { return u32(12 * i + 4) != 0; }
    void setEntryBold(int i, bool on) { putU32(12 * i + 4, on ? 1u : 0u); }
    bool entryItalic(int i) const { return u32(12 * i + 8) != 0; }
    void setEntryItalic(int i, bool on) { putU32(12 * i + 8, on ? 1u : 0u); }
    std::uint32_t plainTextColour() const { return u32(96); }
    void setPlainTextColour(std::uint32_t c) { putU32(96, c); }

    // The character format at offset 100.
    std::uint32_t formatSize() const { return u32(100); }
    std::uint32_t formatMask() const { return u32(104); }
    void setFormatMask(std::uint32_t v) { putU32(104, v); }
    std::uint32_t formatEffects() const { return u32(108); }
    std::int32_t fontHeightTwips() const { return getI32(m_raw, 112); }
    void setFontHeightTwips(std::int32_t v) { setI32(m_raw, 112, v); }
    std::uint32_t formatTextColour() const { return u32(120); }
    std::uint8_t charSet() const { return u8(124); }
    void setCharSet(std::uint8_t v) { putU8(124, v); }
    std::uint8_t pitchAndFamily() const { return u8(125); }
    void setPitchAndFamily(std::uint8_t v) { putU8(125, v); }
    QString faceName() const { return getUtf16(m_raw, 126, kFaceUnits); }
    // Cut to 31 characters so a NUL always ends it.
    void setFaceName(const QString &face) { setUtf16(m_raw, 126, face, kFaceUnits); }
    std::uint16_t fontWeight() const { return getU16(m_raw, 192); }
    void setFontWeight(std::uint16_t v) { setU16(m_raw, 192, v); }
    std::uint32_t backgroundColour() const { return u32(196); }
    void setBackgroundColour(std::uint32_t c) { putU32(196, c); }
    // Font size in points (height in twips / 20).
    double fontPoints() const { return fontHeightTwips() / 20.0; }
};

// ---------------------------------------------------------------------------
// The module assembly "Sborka of Modules" (station): module count x 176
// bytes, one module description record each. The count lives in
// "Measure Info" offset 732; a stored value is accepted only when its size is
// exactly count x 176 and the count is at most 63.
class ModuleAssembly {
public:
    static constexpr int kModuleSize = 176;
    static constexpr std::uint32_t kMaxModules = 63;
    // The acceptance rule of a stored value (sizes in 64 bits).
    static bool acceptable(std::uint64_t storedSize, std::uint64_t count);

    int count() const { return int(m_raw.size() / kModuleSize); }
    bool isEmpty() const { return m_raw.isEmpty(); }
    const QByteArray &raw() const { return m_raw; }
    // Takes the bytes when they hold whole records and at most 63 of them.
    bool setRaw(const QByteArray &bytes);
    void clear() { m_raw.clear(); }
    QByteArray module(int i) const;
    void setModule(int i, const QByteArray &rec176);
    void append(const QByteArray &rec176);
    bool operator==(const ModuleAssembly &o) const { return m_raw == o.m_raw; }

private:
    QByteArray m_raw;
};

// Hex text of a COLORREF as stored (0x00BBGGRR): "0xBBGGRR".
QString colorrefText(std::uint32_t c);
// Text form of a field list, "name = value" lines.
QString fieldListText(const FieldList &fields, const QString &indent = {});

} // namespace kvelt
