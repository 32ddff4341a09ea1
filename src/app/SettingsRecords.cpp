/*
 * Describes and handles four fixed-size binary settings records and a list of module records. Each
 * layout table gives every field's name, byte offset, size and kind, and a static_assert checks
 * the table against the record's size. The records' setDefaults, clamp and fields functions work
 * on the raw bytes through accessors. fields() returns ordered name/value pairs for dumps, which
 * fieldListText turns into indented "name = value" lines. ModuleAssembly keeps its modules as one
 * byte array of equal-sized records.
 */
#include "app/SettingsRecords.h"
#include "base/Numbers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace kvelt {
namespace {

// Offsets follow each other with no gaps. The 140-byte slice at 592 is where setToolDescription
// writes.
constexpr FieldSpec kMeasureInfoLayout[] = {
    {"recording state word", 0, 4, FieldKind::U32},
    {"Converting Parameters entries", 4, 4, FieldKind::U32},
    {"window of identifying movement, cm", 8, 4, FieldKind::U32},
    {"oscilloscope word", 12, 4, FieldKind::U32},
    {"reserved 16", 16, 4, FieldKind::Reserved},
    {"Invert depth", 20, 4, FieldKind::U32},
    {"port/type word", 24, 4, FieldKind::U32},
    {"depth gauge type index", 28, 4, FieldKind::U32},
    {"pulses word", 32, 4, FieldKind::U32},
    {"capture window of magnetic scores, cm", 36, 4, FieldKind::U32},
    {"reserved 40", 40, 4, FieldKind::Reserved},
    {"distance to the first dual score, m", 44, 4, FieldKind::U32},
    {"timing word", 48, 4, FieldKind::U32},
    {"oscilloscope amplitude scale index", 52, 4, FieldKind::U32},
    {"oscilloscope time scale index", 56, 4, FieldKind::U32},
    {"last depth from the control unit, cm", 60, 4, FieldKind::I32},
    {"correction factor (roller coefficient)", 64, 4, FieldKind::F32},
    {"Blank for graphical view in the Control unit window", 68, 520, FieldKind::Utf16},
    {"current tool index", 588, 4, FieldKind::I32},
    {"current tool description", 592, 140, FieldKind::Hex},
    {"number of modules", 732, 4, FieldKind::U32},
    {"number of channels", 736, 4, FieldKind::U32},
    {"number of measurable Readings", 740, 4, FieldKind::U32},
};
// The build fails when layoutCovers rejects the table for the record size, so the table and kSize
// have to change together.
static_assert(layoutCovers(kMeasureInfoLayout, MeasureInfo::kSize));

constexpr FieldSpec kGraphicInfoLayout[] = {
    {"1st level colour", 0, 4, FieldKind::U32},
    {"2nd level colour", 4, 4, FieldKind::U32},
    {"3rd level colour", 8, 4, FieldKind::U32},
    {"4th level colour", 12, 4, FieldKind::U32},
    {"5th level colour", 16, 4, FieldKind::U32},
    {"6th level colour", 20, 4, FieldKind::U32},
    {"7th level colour", 24, 4, FieldKind::U32},
    {"8th level colour", 28, 4, FieldKind::U32},
    {"curve thickness", 32, 4, FieldKind::U32},
    {"scale index", 36, 4, FieldKind::U32},
    {"reserved 40", 40, 4, FieldKind::Reserved},
    {"mode word", 44, 4, FieldKind::U32},
    {"pixels per 1 cm", 48, 4, FieldKind::U32},
    {"reserved 52", 52, 4, FieldKind::Reserved},
    {"detailed grid", 56, 4, FieldKind::U32},
};
static_assert(layoutCovers(kGraphicInfoLayout, GraphicInfo::kSize));

constexpr FieldSpec kProgramInfoLayout[] = {
    {"Recording buffer panel shown", 0, 4, FieldKind::U32},
    {"Depth and velocity window shown", 4, 4, FieldKind::U32},
    {"Output measurable Readings in one line", 8, 4, FieldKind::U32},
    {"Remove a Research file from the source folder after importing", 12, 4, FieldKind::U32},
    {"edit regime", 16, 4, FieldKind::U32},
    {"Transparent depth and velocity display window", 20, 4, FieldKind::U32},
    {"transparency, percent", 24, 4, FieldKind::U32},
    {"panels word", 28, 4, FieldKind::U32},
    {"reserved 32", 32, 524, FieldKind::Reserved},
    {"English interface", 556, 4, FieldKind::U32},
};
static_assert(layoutCovers(kProgramInfoLayout, ProgramInfo::kSize));

constexpr FieldSpec kEditorColorizerLayout[] = {
    {"Operators colour", 0, 4, FieldKind::U32},           {"Operators bold", 4, 4, FieldKind::U32},
    {"Operators italic", 8, 4, FieldKind::U32},           {"Methods colour", 12, 4, FieldKind::U32},
    {"Methods bold", 16, 4, FieldKind::U32},              {"Methods italic", 20, 4, FieldKind::U32},
    {"Functions colour", 24, 4, FieldKind::U32},          {"Functions bold", 28, 4, FieldKind::U32},
    {"Functions italic", 32, 4, FieldKind::U32},          {"Word-Operators colour", 36, 4, FieldKind::U32},
    {"Word-Operators bold", 40, 4, FieldKind::U32},       {"Word-Operators italic", 44, 4, FieldKind::U32},
    {"Excel-Operators colour", 48, 4, FieldKind::U32},    {"Excel-Operators bold", 52, 4, FieldKind::U32},
    {"Excel-Operators italic", 56, 4, FieldKind::U32},    {"Comments colour", 60, 4, FieldKind::U32},
    {"Comments bold", 64, 4, FieldKind::U32},             {"Comments italic", 68, 4, FieldKind::U32},
    {"Symbols colour", 72, 4, FieldKind::U32},            {"Symbols bold", 76, 4, FieldKind::U32},
    {"Symbols italic", 80, 4, FieldKind::U32},            {"Numeric constants colour", 84, 4, FieldKind::U32},
    {"Numeric constants bold", 88, 4, FieldKind::U32},    {"Numeric constants italic", 92, 4, FieldKind::U32},
    {"Plain text colour", 96, 4, FieldKind::U32},
    {"format size", 100, 4, FieldKind::U32},
    {"format mask", 104, 4, FieldKind::U32},
    {"format effects", 108, 4, FieldKind::U32},
    {"font height, twips", 112, 4, FieldKind::I32},
    {"format offset", 116, 4, FieldKind::I32},
    {"format text colour", 120, 4, FieldKind::U32},
    {"character set", 124, 1, FieldKind::U8},
    {"pitch and family", 125, 1, FieldKind::U8},
    {"face name", 126, 64, FieldKind::Utf16},
    {"alignment 190", 190, 2, FieldKind::Reserved},
    {"font weight", 192, 2, FieldKind::U16},
    {"spacing", 194, 2, FieldKind::I16},
    {"Background colour", 196, 4, FieldKind::U32},
    {"locale", 200, 4, FieldKind::U32},
    {"cookie", 204, 4, FieldKind::U32},
    {"style", 208, 2, FieldKind::I16},
    {"kerning", 210, 2, FieldKind::U16},
    {"underline type", 212, 1, FieldKind::U8},
    {"animation", 213, 1, FieldKind::U8},
    {"revision author", 214, 1, FieldKind::U8},
    {"underline colour", 215, 1, FieldKind::U8},
};
static_assert(layoutCovers(kEditorColorizerLayout, EditorColorizer::kSize));

// Gives eight lower-case hex digits with leading zeros, so 255 gives "0x000000ff".
QJsonValue hexWord(std::uint32_t w) { return QStringLiteral("0x%1").arg(w, 8, 16, QLatin1Char('0')); }

// These tables are indexed by level and by colorizer entry, and their lengths are fixed by kLevels
// and kEntries.
const char *const kLevelNames[GraphicInfo::kLevels] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
const char *const kColorizerNames[EditorColorizer::kEntries] = {
    "Operators", "Methods", "Functions", "Word-Operators", "Excel-Operators", "Comments", "Symbols", "Numeric constants"};

} // namespace

// Gives at least six upper-case hex digits after a lower-case "0x", so 255 gives "0x0000FF". A
// value above 0xFFFFFF shows more digits, because the width pads but never cuts.
QString colorrefText(std::uint32_t c) { return QStringLiteral("0x") + QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')).toUpper(); }

QString fieldListText(const FieldList &fields, const QString &indent)
{
    QString out;
    for (const auto &[name, v] : fields) {
        QString text;
        // Strings are quoted, booleans show as on/off and numbers in their shortest form. Anything
        // else, such as an array, falls back to compact JSON wrapped in an object under "v".
        if (v.isString())
            text = QLatin1Char('"') + v.toString() + QLatin1Char('"');
        else if (v.isBool())
            text = v.toBool() ? QStringLiteral("on") : QStringLiteral("off");
        else if (v.isDouble())
            text = formatShortest(v.toDouble());
        else
            text = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), v}}).toJson(QJsonDocument::Compact));
        out += indent + name + QStringLiteral(" = ") + text + QLatin1Char('\n');
    }
    return out;
}

// --- Measure Info ----------------------------------------------------------

std::span<const FieldSpec> MeasureInfo::layout() { return kMeasureInfoLayout; }

void MeasureInfo::setDefaults()
{
    // The record is zeroed first, so every field not set below, reserved words included, starts at
    // 0.
    zero();
    setMovementWindowCm(100);
    setOscPeriod(40);
    setOscLevel(16);
    setOscTrackWorst(true);
    setOscPhaseModulation(true);
    setComPort(1);
    setPulsesPerMetre(100);
    setScoreCaptureWindowCm(60);
    setTimeQuantum(10);
    setDepthStepCm(10);
    setFrameDivisor(1);
    setOscAmplitudeScale(6);
    setOscTimeScale(3);
    setRollerCoefficient(1.0f);
}

void MeasureInfo::clamp()
{
    // Each bound reads back through the accessors, so a later check sees the earlier corrections.
    if (emulationVelocity() > 999)
        setEmulationVelocity(999);
    // Oscilloscope word: level, period, compensation, then the tuning, which
    // depends on the period.
    if (oscLevel() > 16)
        setOscLevel(16);
    if (oscPeriod() < 23)
        setOscPeriod(23);
    if (oscPeriod() > 125)
        setOscPeriod(125);
    if (oscCompensation() < 21)
        setOscCompensation(21);
    if (oscCompensation() > 40)
        setOscCompensation(40);
    // The period was already forced into 23..125 above, so period - 1 is at least 22. With a
    // period of 23, a tuning of 40 becomes 22.
    if (oscTuning() > oscPeriod() - 1)
        setOscTuning(oscPeriod() - 1);
    // Timing word.
    if (timeQuantum() < 4)
        setTimeQuantum(4);
    if (timeQuantum() > 20)
        setTimeQuantum(20);
    // Zero is replaced by 1, which is the only lower bound these two fields get.
    if (depthStepCm() == 0)
        setDepthStepCm(1);
    if (depthStepCm() > 10)
        setDepthStepCm(10);
    if (frameDivisor() == 0)
        setFrameDivisor(1);
    // Roller coefficient; a value that is not a number takes the neutral 1.
    const float k = rollerCoefficient();
    // NaN fails both comparisons below, so it needs its own test. Infinities fall to the bounds:
    // +inf becomes 1.06 and -inf becomes 0.94.
    if (std::isnan(k))
        setRollerCoefficient(1.0f);
    else if (k < 0.94f)
        setRollerCoefficient(0.94f);
    else if (k > 1.06f)
        setRollerCoefficient(1.06f);
    // Fields used as indexes by the link and the monitors: the ranges their
    // pages accept.
    if (comPort() < 1)
        setComPort(1);
    if (comPort() > 99)
        setComPort(99);
    // A type index at or past the count becomes the last valid index.
    if (controlUnitType() >= kControlUnitTypes)
        setControlUnitType(kControlUnitTypes - 1);
    if (depthGaugeType() >= kDepthGauges)
        setDepthGaugeType(kDepthGauges - 1);
    if (oscAmplitudeScale() > 6)
        setOscAmplitudeScale(6);
    if (oscTimeScale() > 15)
        setOscTimeScale(15);
}

void MeasureInfo::setControlUnitBlank(const QString &path)
{
    // The path is cut to kBlankPathMax characters before it is stored in the UTF-16 field at 68,
    // which holds kBlankPathUnits units.
    setUtf16(m_raw, 68, path.left(kBlankPathMax), kBlankPathUnits);
}

void MeasureInfo::setAssemblyInfo(const QByteArray &info)
{
    // A block of the wrong size is ignored and the record keeps its old bytes.
    if (info.size() == kAssemblyInfoSize)
        m_raw.replace(kAssemblyInfoOffset, kAssemblyInfoSize, info);
}

void MeasureInfo::setToolDescription(const QByteArray &rec)
{
    // A description of the wrong size is ignored. The field at 592 is replaced only as a whole.
    if (rec.size() == kToolDescriptionSize)
        m_raw.replace(592, kToolDescriptionSize, rec);
}

FieldList MeasureInfo::fields() const
{
    FieldList f;
    // Names indented by two spaces are sub-fields of the word dumped just before them. They follow
    // the accessors, not the layout table, so the order here is kept by hand.
    auto add = [&f](const char *name, const QJsonValue &v) { f.append({QString::fromUtf8(name), v}); };
    add("recording state word", hexWord(recordingState()));
    add("  velocity of the depth emulation, m/h", qint64(emulationVelocity()));
    add("  Cable equivalent", cableEquivalent());
    add("  Vuveruz-2 tool", vuveruzTool());
    add("number of Converting Parameters entries", qint64(convertingParamCount()));
    add("window of identifying movement, cm", qint64(movementWindowCm()));
    add("oscilloscope word", hexWord(oscilloscopeWord()));
    add("  период (period)", qint64(oscPeriod()));
    add("  level", qint64(oscLevel()));
    add("  целочисленные вычисл.", oscIntegerCalc());
    add("  следить за худшим", oscTrackWorst());
    add("  с фазовой модуляцией", oscPhaseModulation());
    add("  подстр.", qint64(oscTuning()));
    add("  комп.", qint64(oscCompensation()));
    add("  половина отсчетов", oscHalfSamples());
    // Reserved words are dumped as raw hex, so non-zero contents stay visible.
    add("reserved 16", hexWord(u32(16)));
    add("Invert depth", qint64(invertDepth()));
    add("port/type word", hexWord(portWord()));
    add("  COM port", qint64(comPort()));
    add("  control unit type index", qint64(controlUnitType()));
    add("  number of signalled events", qint64(signalledEventCount()));
    add("  Dual MS: complementary score above", dualScoreAbove());
    add("depth gauge type index", qint64(depthGaugeType()));
    add("pulses word", hexWord(pulsesWord()));
    add("  pulses per 1 m", qint64(pulsesPerMetre()));
    add("  cable length code", qint64(cableLengthCode()));
    add("capture window of magnetic scores, cm", qint64(scoreCaptureWindowCm()));
    add("reserved 40", hexWord(u32(40)));
    add("distance to the first dual score, m", qint64(firstDualScoreDistanceM()));
    add("timing word", hexWord(timingWord()));
    add("  time quantum, 1/20 s", qint64(timeQuantum()));
    add("  depth step, cm", qint64(depthStepCm()));
    add("  frame divisor", qint64(frameDivisor()));
    add("oscilloscope amplitude scale index", qint64(oscAmplitudeScale()));
    add("oscilloscope time scale index", qint64(oscTimeScale()));
    add("last depth from the control unit, cm", lastDepthCm());
    // The float as its shortest decimal (1.06, not 1.0599999427).
    add("correction factor (roller coefficient)", QString::number(double(rollerCoefficient()), 'g', 7).toDouble());
    add("Blank for graphical view in the Control unit window", controlUnitBlank());
    add("current tool index", toolIndex());
    // The raw bytes are shown as hex, two characters per byte.
    add("current tool description", QString::fromLatin1(toolDescription().toHex()));
    add("number of modules", qint64(moduleCount()));
    add("number of channels", qint64(channelCount()));
    add("number of measurable Readings", qint64(readingCount()));
    return f;
}

// --- Graphic Info ----------------------------------------------------------

std::span<const FieldSpec> GraphicInfo::layout() { return kGraphicInfoLayout; }

void GraphicInfo::setDefaults()
{
    // The record is not zeroed first. Any byte not set below, such as the reserved word at 52,
    // keeps its earlier value.
    for (int i = 0; i < kLevels; ++i)
        setCurveColour(i, kDefaultColours[i]);
    setCurveThickness(2);
    setScaleIndex(2);
    // The word at 40 is written by offset, since the layout names no field there.
    putU32(40, 2);
    setPlottingMode(0);
    setPixelsPerCm(40);
    setDetailedGrid(true);
}

void GraphicInfo::clamp()
{
    // A thickness of 0 becomes 1 and 4 becomes 3. The scale index is only capped at 5, and the
    // pixel density is kept within 20..60.
    if (curveThickness() < 1)
        setCurveThickness(1);
    if (curveThickness() > 3)
        setCurveThickness(3);
    if (scaleIndex() > 5)
        setScaleIndex(5);
    if (pixelsPerCm() < 20)
        setPixelsPerCm(20);
    if (pixelsPerCm() > 60)
        setPixelsPerCm(60);
}

FieldList GraphicInfo::fields() const
{
    FieldList f;
    for (int i = 0; i < kLevels; ++i)
        f.append({QString::fromLatin1(kLevelNames[i]) + QStringLiteral(" level colour"), colorrefText(curveColour(i))});
    f.append({QStringLiteral("curve thickness"), qint64(curveThickness())});
    f.append({QStringLiteral("scale index"), qint64(scaleIndex())});
    f.append({QStringLiteral("reserved 40"), hexWord(u32(40))});
    f.append({QStringLiteral("mode word"), hexWord(modeWord())});
    // Modes other than 0 and 1 are shown as their bare number.
    f.append({QStringLiteral("  plotting mode"), plottingMode() == 0 ? QStringLiteral("0 Uneconomic (the smooth)")
                                                 : plottingMode() == 1 ? QStringLiteral("1 Economic (with blinking)")
                                                                       : QString::number(plottingMode())});
    f.append({QStringLiteral("  superposition regime"), superposition()});
    f.append({QStringLiteral("pixels per 1 cm"), qint64(pixelsPerCm())});
    f.append({QStringLiteral("reserved 52"), hexWord(u32(52))});
    f.append({QStringLiteral("detailed grid"), detailedGrid()});
    return f;
}

// --- Program Info ----------------------------------------------------------

std::span<const FieldSpec> ProgramInfo::layout() { return kProgramInfoLayout; }

void ProgramInfo::setDefaults()
{
    // Everything is zeroed first, so the English interface word, the reserved block and the flags
    // not set below all start at 0.
    zero();
    setRecordingBufferPanel(1);
    setTransparentDepthWindow(1);
    setTransparencyPercent(40);
}

FieldList ProgramInfo::fields() const
{
    FieldList f;
    // The dump walks the layout table itself, so a field added to the table appears here without
    // extra code.
    for (const FieldSpec &s : kProgramInfoLayout) {
        if (s.kind == FieldKind::Reserved) {
            const QByteArray r = m_raw.mid(s.offset, s.size);
            // The block counts as all zero only when its NUL count equals its size. Otherwise the
            // 524 bytes print as 1048 hex characters.
            const bool allZero = r.count('\0') == r.size();
            f.append({QString::fromLatin1(s.name), allZero ? QStringLiteral("all zero") : QString::fromLatin1(r.toHex())});
            continue;
        }
        // The panels word at 28 is shown in hex, followed by its two panel flags.
        if (s.offset == 28) {
            f.append({QString::fromLatin1(s.name), hexWord(panelsWord())});
            f.append({QStringLiteral("  Numeral Monitoring panel shown"), numeralMonitoringPanel()});
            f.append({QStringLiteral("  Vuveruz-2 terminal panel shown"), vuveruzTerminalPanel()});
            continue;
        }
        // Every other field is dumped as an unsigned 32-bit value read at its offset, whatever its
        // kind.
        f.append({QString::fromLatin1(s.name), qint64(u32(int(s.offset)))});
    }
    return f;
}

// --- Editor Colorizer ------------------------------------------------------

std::span<const FieldSpec> EditorColorizer::layout() { return kEditorColorizerLayout; }

void EditorColorizer::setDefaults()
{
    // Zeroing first leaves the italic flags, the effects and every format field not set below at
    // 0.
    zero();
    for (int i = 0; i < kEntries; ++i)
        setEntryColour(i, kDefaultColours[i]);
    // Entries 1 and 2, Methods and Functions in the order of kColorizerNames, start bold.
    setEntryBold(1, true);
    setEntryBold(2, true);
    setPlainTextColour(0x00FF00);
    // The character format, field by field.
    putU32(100, 116);          // size of the format
    setFormatMask(0xF8400002u);
    setFontHeightTwips(200);
    setCharSet(204);
    setPitchAndFamily(0x31);
    setFaceName(QStringLiteral("Courier New"));
    setFontWeight(400);
    setBackgroundColour(0);
}

FieldList EditorColorizer::fields() const
{
    FieldList f;
    // Each entry contributes three pairs, in the same order as the layout table.
    for (int i = 0; i < kEntries; ++i) {
        const QString n = QString::fromLatin1(kColorizerNames[i]);
        f.append({n + QStringLiteral(" colour"), colorrefText(entryColour(i))});
        f.append({n + QStringLiteral(" bold"), entryBold(i)});
        f.append({n + QStringLiteral(" italic"), entryItalic(i)});
    }
    f.append({QStringLiteral("Plain text colour"), colorrefText(plainTextColour())});
    f.append({QStringLiteral("format size"), qint64(formatSize())});
    f.append({QStringLiteral("format mask"), hexWord(formatMask())});
    f.append({QStringLiteral("format effects"), hexWord(formatEffects())});
    f.append({QStringLiteral("font height, twips"), fontHeightTwips()});
    f.append({QStringLiteral("format text colour"), colorrefText(formatTextColour())});
    f.append({QStringLiteral("character set"), int(charSet())});
    f.append({QStringLiteral("pitch and family"), QStringLiteral("0x%1").arg(pitchAndFamily(), 2, 16, QLatin1Char('0'))});
    f.append({QStringLiteral("face name"), faceName()});
    f.append({QStringLiteral("font weight"), int(fontWeight())});
    f.append({QStringLiteral("Background colour"), colorrefText(backgroundColour())});
    // The remaining fields of the format as stored.
    for (const FieldSpec &s : kEditorColorizerLayout)
        if (s.offset >= 200 || s.offset == 116 || s.offset == 190 || s.offset == 194)
            f.append({QString::fromLatin1(s.name), fieldToJson(m_raw, s)});
    return f;
}

// --- Sborka of Modules -----------------------------------------------------

bool ModuleAssembly::acceptable(std::uint64_t storedSize, std::uint64_t count)
{
    // The count check runs first, so the product is only compared for at most kMaxModules modules.
    // An empty assembly, with 0 bytes and a count of 0, is acceptable.
    return count <= kMaxModules && storedSize == count * std::uint64_t(kModuleSize);
}

bool ModuleAssembly::setRaw(const QByteArray &bytes)
{
    // The bytes must hold a whole number of modules, at most kMaxModules. An empty array is
    // accepted, and a refused one leaves the old bytes in place.
    if (bytes.size() % kModuleSize != 0 || std::uint64_t(bytes.size() / kModuleSize) > kMaxModules)
        return false;
    m_raw = bytes;
    return true;
}

QByteArray ModuleAssembly::module(int i) const
{
    // An index out of range gives an empty array.
    if (i < 0 || i >= count())
        return {};
    return m_raw.mid(qsizetype(i) * kModuleSize, kModuleSize);
}

void ModuleAssembly::setModule(int i, const QByteArray &rec)
{
    // A wrong index or record size leaves the assembly unchanged.
    if (i < 0 || i >= count() || rec.size() != kModuleSize)
        return;
    m_raw.replace(qsizetype(i) * kModuleSize, kModuleSize, rec);
}

void ModuleAssembly::append(const QByteArray &rec)
{
    // Once kMaxModules are held, further appends are ignored, as are records of the wrong size.
    if (rec.size() != kModuleSize || std::uint32_t(count()) >= kMaxModules)
        return;
    m_raw.append(rec);
}

} // namespace kvelt
