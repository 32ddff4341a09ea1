/*
 * Describes the fixed-size binary records of a Research and a Run: the 16380-byte Research
 * information record, the 140-byte Run header, and the module assembly. The assembly is an
 * information record followed by module, channel and reading arrays. Each class inherits
 * FixedRecord and reads and writes its raw byte array m_raw through word, text and bit accessors
 * at fixed offsets, so each getter and setter pair touches only its own bytes. The FieldSpec
 * tables name and type the byte ranges of both the current and the legacy ANSI forms, and each
 * static_assert checks at compile time that a table covers its record's size. Legacy data enters
 * through fromLegacy and readLegacy, which build the current records.
 */
#pragma once
// The records that describe what was logged and with what: the Research
// information record (Q7.q7res and the head of an exported Research file),
// the Run header SInfoLog, and the module assembly (assembly information
// with its module, channel and reading entries), in their current and
// legacy ANSI forms, with the conversions from the legacy forms.
//
// Every record keeps its raw bytes: reserved bytes and bits that no
// operation uses survive copies and conversions byte for byte.

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"
#include "base/SystemTime.h"
#include "tools/Graduation.h"
#include "tools/ToolRecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <vector>

namespace kvelt::research {

using kvelt::SystemTime;

// The Research name of a start time: "%Y.%m.%d %H.%M" (16 characters);
// empty for a time that is not a valid date and time.
QString researchName(const SystemTime &t);

// ---- Research information record ---------------------------------------

inline constexpr int kResearchInfoSize = 16380;

// Names and types each byte range of the current record; Utf16 ranges take two bytes a character,
// so the 72-byte field range is the 36 characters that field() reads.
inline constexpr FieldSpec kResearchInfoLayout[] = {
    {"header", 0, 32, FieldKind::Hex},
    {"perforations", 32, 80, FieldKind::Hex},
    {"startingCollars", 112, 20, FieldKind::Hex},
    {"casingDiameterMm", 132, 4, FieldKind::U32},
    {"casingEndCm", 136, 4, FieldKind::U32},
    {"tubeDiameterMm", 140, 4, FieldKind::U32},
    {"tubeEndCm", 144, 4, FieldKind::U32},
    {"bottomHoleCm", 148, 4, FieldKind::U32},
    {"packerDepthCm", 152, 4, FieldKind::U32},
    {"rotaryExcessCm", 156, 4, FieldKind::U32},
    {"reserved160", 160, 8032, FieldKind::Reserved},
    {"field", 8192, 72, FieldKind::Utf16},
    {"well", 8264, 32, FieldKind::Utf16},
    {"pad", 8296, 32, FieldKind::Utf16},
    {"wellType", 8328, 64, FieldKind::Utf16},
    {"researchType", 8392, 128, FieldKind::Utf16},
    {"reservedText8520", 8520, 128, FieldKind::Utf16},
    {"customer", 8648, 72, FieldKind::Utf16},
    {"operative", 8720, 72, FieldKind::Utf16},
    {"loopLengthCm", 8792, 4, FieldKind::I32},
    {"pressureOperatingX100", 8796, 4, FieldKind::U32},
    {"pressureShutX100", 8800, 4, FieldKind::U32},
    {"rateX100", 8804, 4, FieldKind::U32},
    {"waterX100", 8808, 4, FieldKind::U32},
    {"reservedText8812", 8812, 32, FieldKind::Utf16},
    {"startTime", 8844, 16, FieldKind::Hex},
    {"timeZone", 8860, 172, FieldKind::Hex},
    {"reserved9032", 9032, 7348, FieldKind::Reserved},
};
// Fails the build if the ranges above stop adding up to the 16380-byte record, so an offset change
// must keep the table whole.
static_assert(layoutCovers(kResearchInfoLayout, kResearchInfoSize));

// Legacy ANSI form: same size, no header, texts in Windows-1251.
inline constexpr FieldSpec kResearchInfoALayout[] = {
    {"numbers", 0, 128, FieldKind::Hex},
    {"unused", 128, 8064, FieldKind::Reserved},
    {"field", 8192, 36, FieldKind::Cp1251},
    {"well", 8228, 16, FieldKind::Cp1251},
    {"pad", 8244, 16, FieldKind::Cp1251},
    {"wellType", 8260, 30, FieldKind::Cp1251},
    {"researchType", 8290, 64, FieldKind::Cp1251},
    {"reservedText", 8354, 64, FieldKind::Cp1251},
    {"customer", 8418, 36, FieldKind::Cp1251},
    {"operative", 8454, 36, FieldKind::Cp1251},
    {"reserved8490", 8490, 2, FieldKind::Reserved},
    {"values", 8492, 20, FieldKind::Hex},
    {"reservedText8512", 8512, 16, FieldKind::Cp1251},
    {"startTime", 8528, 16, FieldKind::Hex},
    {"timeZone", 8544, 172, FieldKind::Hex},
    {"unusedTail", 8716, 7664, FieldKind::Reserved},
};
// Both forms share one size, which is why fromLegacy takes exactly 16380 bytes.
static_assert(layoutCovers(kResearchInfoALayout, kResearchInfoSize));

// The current Research information record: depths and diameters as 32-bit words in the first 160
// bytes, then texts as fixed UTF-16 fields from byte 8192, then the start time and the time-zone
// block; every accessor reads or writes m_raw in place.
class ResearchInfo : public FixedRecord<kResearchInfoSize> {
public:
    using FixedRecord::FixedRecord;

    // Perforations are ten pairs of words (top, bottom) from byte 32, eight bytes a pair; starting
    // collars are five words from byte 112.
    static constexpr int kPerforations = 32, kPerforationCount = 10;
    static constexpr int kStartingCollars = 112, kStartingCollarCount = 5;
    // Offsets of single 32-bit words; the unit stated in each name (mm, cm) is the unit the word
    // holds.
    static constexpr int kCasingDiameterMm = 132, kCasingEndCm = 136, kTubeDiameterMm = 140, kTubeEndCm = 144;
    static constexpr int kBottomHoleCm = 148, kPackerDepthCm = 152, kRotaryExcessCm = 156;
    static constexpr int kWellType = 8328, kResearchType = 8392, kCustomer = 8648, kOperative = 8720;
    static constexpr int kLoopLengthCm = 8792, kPressureOperatingX100 = 8796, kPressureShutX100 = 8800;
    static constexpr int kRateX100 = 8804, kWaterX100 = 8808;

    // Lists end at the first zero entry (perforations: at the first pair
    // whose top is 0).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> perforations() const;
    std::vector<std::uint32_t> startingCollars() const;

    // Text lengths are in characters: 36 characters fill the 72-byte field range, and 16
    // characters fill the 32-byte well and pad ranges.
    QString field() const { return text(8192, 36); }
    void setField(const QString &s) { setText(8192, 36, s); }
    QString well() const { return text(8264, 16); }
    void setWell(const QString &s) { setText(8264, 16, s); }
    QString pad() const { return text(8296, 16); }
    void setPad(const QString &s) { setText(8296, 16, s); }
    // The loop length is the one signed word here: the stored bits are reinterpreted, so
    // 0xFFFFFFFF reads as -1.
    std::int32_t loopLength() const { return std::int32_t(word(kLoopLengthCm)); }

    // Entry i of the lists, each read by itself (0..9 and 0..4; 0 outside).
    std::pair<std::uint32_t, std::uint32_t> perforation(int i) const
    {
        if (i < 0 || i >= kPerforationCount)
            return {0, 0};
        // Pair i starts at 32 + 8*i: i = 3 puts the top at byte 56 and the bottom at byte 60.
        return {word(kPerforations + 8 * i), word(kPerforations + 8 * i + 4)};
    }
    void setPerforation(int i, std::uint32_t topCm, std::uint32_t bottomCm)
    {
        // Out-of-range indices are ignored, so no bytes outside the 80-byte perforation range are
        // written.
        if (i < 0 || i >= kPerforationCount)
            return;
        setWord(kPerforations + 8 * i, topCm);
        setWord(kPerforations + 8 * i + 4, bottomCm);
    }
    // Collar i is the word at 112 + 4*i; i = 4 reads bytes 128..131, the last word before the
    // casing diameter at 132.
    std::uint32_t startingCollar(int i) const { return i >= 0 && i < kStartingCollarCount ? word(kStartingCollars + 4 * i) : 0; }
    void setStartingCollar(int i, std::uint32_t cm)
    {
        if (i >= 0 && i < kStartingCollarCount)
            setWord(kStartingCollars + 4 * i, cm);
    }
    std::uint32_t casingDiameterMm() const { return word(kCasingDiameterMm); }
    std::uint32_t casingEndCm() const { return word(kCasingEndCm); }
    std::uint32_t tubeDiameterMm() const { return word(kTubeDiameterMm); }
    std::uint32_t tubeEndCm() const { return word(kTubeEndCm); }
    std::uint32_t bottomHoleCm() const { return word(kBottomHoleCm); }
    std::uint32_t packerDepthCm() const { return word(kPackerDepthCm); }
    std::uint32_t rotaryExcessCm() const { return word(kRotaryExcessCm); }
    // These lengths are half the byte ranges in the layout: 32 characters for the 64-byte well
    // type, 64 for the research type, 36 each for customer and operative.
    QString wellType() const { return text(kWellType, 32); }
    void setWellType(const QString &s) { setText(kWellType, 32, s); }
    QString researchType() const { return text(kResearchType, 64); }
    void setResearchType(const QString &s) { setText(kResearchType, 64, s); }
    QString customer() const { return text(kCustomer, 36); }
    void setCustomer(const QString &s) { setText(kCustomer, 36, s); }
    QString operative() const { return text(kOperative, 36); }
    void setOperative(const QString &s) { setText(kOperative, 36, s); }
    std::uint32_t pressureOperatingX100() const { return word(kPressureOperatingX100); }
    std::uint32_t pressureShutX100() const { return word(kPressureShutX100); }
    std::uint32_t rateX100() const { return word(kRateX100); }
    std::uint32_t waterX100() const { return word(kWaterX100); }
    void setCasingDiameterMm(std::uint32_t v) { setWord(kCasingDiameterMm, v); }
    void setCasingEndCm(std::uint32_t v) { setWord(kCasingEndCm, v); }
    void setTubeDiameterMm(std::uint32_t v) { setWord(kTubeDiameterMm, v); }
    void setTubeEndCm(std::uint32_t v) { setWord(kTubeEndCm, v); }
    void setBottomHoleCm(std::uint32_t v) { setWord(kBottomHoleCm, v); }
    void setPackerDepthCm(std::uint32_t v) { setWord(kPackerDepthCm, v); }
    void setRotaryExcessCm(std::uint32_t v) { setWord(kRotaryExcessCm, v); }
    void setLoopLength(std::int32_t cm) { setWord(kLoopLengthCm, std::uint32_t(cm)); }
    void setPressureOperatingX100(std::uint32_t v) { setWord(kPressureOperatingX100, v); }
    void setPressureShutX100(std::uint32_t v) { setWord(kPressureShutX100, v); }
    void setRateX100(std::uint32_t v) { setWord(kRateX100, v); }
    void setWaterX100(std::uint32_t v) { setWord(kWaterX100, v); }

    // The start time is the 16-byte SystemTime at 8844, directly before the time-zone block at
    // 8860.
    SystemTime startTime() const { return SystemTime::read(m_raw, 8844); }
    void setStartTime(const SystemTime &t) { t.write(m_raw, 8844); }
    static constexpr int kTimeZone = 8860, kTimeZoneSize = 172;
    QByteArray timeZoneBlock() const { return m_raw.mid(kTimeZone, kTimeZoneSize); }
    // The zone is padded with zero bytes or cut to exactly 172 bytes, so the record keeps its
    // 16380-byte size whatever length is passed; a 10-byte zone leaves 162 zero bytes after it.
    void setTimeZoneBlock(const QByteArray &zone) { m_raw.replace(kTimeZone, kTimeZoneSize, zone.leftJustified(kTimeZoneSize, '\0').left(kTimeZoneSize)); }

    // Puts the file header "Q7-Unicode v1.0" into the first 32 bytes.
    void stampHeader();
    bool hasHeader() const;

    // Converts a legacy ANSI record (exactly 16380 bytes).
    static ResearchInfo fromLegacy(const QByteArray &legacy);

    QJsonObject toJson() const;
};

// ---- Run header -----------------------------------------------------------

// The name of a run record and of the database Run made from it: the start
// offset in seconds as "%02d.%02d.%02d" (hours are not limited to 23); a
// negative offset is named as 0.
QString runRecordName(std::int64_t seconds);

// The direction of a Run (bits 0-1 of the Run header's flags, signed).
enum class RunType : std::int8_t { Up = -1, Point = 0, Down = 1 };

// The 140-byte Run header: frame and event counts, start offset and time, conditions, run number
// and a flag word at fixed offsets, with bytes 16..71 and 104..139 reserved and carried unchanged.
class SInfoLog : public FixedRecord<140> {
public:
    using FixedRecord::FixedRecord;
    // These offsets double as range bounds in kSInfoLogLayout, where reserved16 spans bytes 16..71
    // and startTime spans the 16 bytes 76..91, up to kConditions.
    static constexpr int kFirstFrameOffset = 0, kFrameBufferSlot = 4, kFrames = 8, kEvents = 12, kReserved16 = 16;
    static constexpr int kStartOffset = 72, kStartTime = 76, kConditions = 92, kRunNumber = 96, kFlags = 100, kReserved104 = 104;
    static constexpr int kRunTypeHigh = 1; // the run type is bits 0-1 of the flags
    // Step mode (bit 15) changes the frame width of the Run record; fileBytes clears bits 25, 27
    // and 28, and the parser clears bit 26 when it reads an exported record.
    static constexpr std::uint32_t kStepMode = 1u << 15;
    static constexpr std::uint32_t kSecondStageOwed = 1u << 25;
    static constexpr std::uint32_t kMarkedForExport = 1u << 26;
    static constexpr std::uint32_t kMonitorOnly = 1u << 27;
    static constexpr std::uint32_t kMappedFrames = 1u << 28;
    static constexpr std::uint32_t kRecorded = 1u << 31;

    std::uint32_t frames() const { return word(kFrames); }
    void setFrames(std::uint32_t n) { setWord(kFrames, n); }
    std::uint32_t events() const { return word(kEvents); }
    void setEvents(std::uint32_t n) { setWord(kEvents, n); }
    std::int32_t startOffset() const { return std::int32_t(word(kStartOffset)); }
    void setStartOffset(std::int32_t s) { setWord(kStartOffset, std::uint32_t(s)); }
    SystemTime startTime() const { return SystemTime::read(m_raw, kStartTime); }
    void setStartTime(const SystemTime &t) { t.write(m_raw, kStartTime); }
    std::int32_t conditions() const { return std::int32_t(word(kConditions)); }
    void setConditions(std::int32_t k) { setWord(kConditions, std::uint32_t(k)); }
    std::int32_t runNumber() const { return std::int32_t(word(kRunNumber)); }
    void setRunNumber(std::int32_t n) { setWord(kRunNumber, std::uint32_t(n)); }
    bool stepMode() const { return (flags() & kStepMode) != 0; }
    std::uint32_t flags() const { return word(kFlags); }
    void setFlags(std::uint32_t f) { setWord(kFlags, f); }
    // Run type: +1 downwards, -1 upwards, 0 at a point (bits 0-1 signed).
    int runType() const { return int(type()); }
    // Only the low two bits of t are stored in flag bits 0-1, leaving the other flags untouched:
    // Down (1) is stored as 1 and Up (-1) as 3.
    void setRunType(int t) { setBits(kFlags, 0, kRunTypeHigh, std::uint32_t(t) & 3u); }
    RunType type() const;
    void setType(RunType t) { setRunType(int(t)); }
    QString name() const { return runRecordName(startOffset()); }

    // The bytes as they go into a file: the in-memory frame offset and
    // buffer slot 0, the in-memory flags (25, 27, 28) cleared.
    QByteArray fileBytes() const;
    QJsonObject toJson() const;
};

// Built from the SInfoLog offsets, so the table follows the class; the reserved ranges are
// measured between their neighbours: 56 bytes at 16, and the 36 bytes from 104 to the end.
inline constexpr FieldSpec kSInfoLogLayout[] = {
    {"firstFrameOffset", SInfoLog::kFirstFrameOffset, 4, FieldKind::U32},
    {"frameBufferSlot", SInfoLog::kFrameBufferSlot, 4, FieldKind::Hex},
    {"frames", SInfoLog::kFrames, 4, FieldKind::U32},
    {"events", SInfoLog::kEvents, 4, FieldKind::U32},
    {"reserved16", SInfoLog::kReserved16, SInfoLog::kStartOffset - SInfoLog::kReserved16, FieldKind::Reserved},
    {"startOffset", SInfoLog::kStartOffset, 4, FieldKind::I32},
    {"startTime", SInfoLog::kStartTime, SInfoLog::kConditions - SInfoLog::kStartTime, FieldKind::Hex},
    {"conditions", SInfoLog::kConditions, 4, FieldKind::I32},
    {"runNumber", SInfoLog::kRunNumber, 4, FieldKind::I32},
    {"flags", SInfoLog::kFlags, 4, FieldKind::U32},
    {"reserved104", SInfoLog::kReserved104, SInfoLog::kSize - SInfoLog::kReserved104, FieldKind::Reserved},
};
static_assert(layoutCovers(kSInfoLogLayout, SInfoLog::kSize));

// ---- module assembly --------------------------------------------------------

inline constexpr FieldSpec kAssemblyInfoLayout[] = {
    {"toolIndex", 0, 4, FieldKind::I32},
    {"toolName", 4, 72, FieldKind::Utf16},
    {"toolWord72", 76, 4, FieldKind::U32},
    {"toolWord76", 80, 4, FieldKind::U32},
    {"toolWord80", 84, 4, FieldKind::U32},
    {"toolReserved", 88, 52, FieldKind::Reserved},
    {"toolModulesSlot", 140, 4, FieldKind::Hex},
    {"modules", 144, 4, FieldKind::U32},
    {"channels", 148, 4, FieldKind::U32},
    {"readings", 152, 4, FieldKind::U32},
};
// The current information is 156 bytes: a tool index, then the 140-byte tool record at 4..143 that
// tool() returns, then the module, channel and reading counts at 144, 148 and 152.
static_assert(layoutCovers(kAssemblyInfoLayout, 156));

inline constexpr FieldSpec kAssemblyInfoALayout[] = {
    {"toolIndex", 0, 4, FieldKind::I32},
    {"toolName", 4, 36, FieldKind::Cp1251},
    {"toolWord72", 40, 4, FieldKind::U32},
    {"toolWord76", 44, 4, FieldKind::U32},
    {"toolWord80", 48, 4, FieldKind::U32},
    {"reserved", 52, 4, FieldKind::Reserved},
    {"modules", 56, 4, FieldKind::U32},
    {"channels", 60, 4, FieldKind::U32},
    {"readings", 64, 4, FieldKind::U32},
};
// The legacy information is 68 bytes: its tool name is a 36-byte Windows-1251 field and it has no
// modules slot, so the counts sit at 56, 60 and 64.
static_assert(layoutCovers(kAssemblyInfoALayout, 68));
inline constexpr int kAssemblyInfoASize = 68;

class AssemblyInfo : public FixedRecord<156> {
public:
    using FixedRecord::FixedRecord;
    std::int32_t toolIndex() const { return std::int32_t(word(0)); }
    void setToolIndex(std::int32_t i) { setWord(0, std::uint32_t(i)); }
    // The tool record is a copy of bytes 4..143, so changing the returned object leaves this
    // record as it was; setTool writes it back.
    tools::SDesTooW tool() const { return tools::SDesTooW(m_raw.mid(4, 140)); }
    void setTool(const tools::SDesTooW &t);
    std::uint32_t moduleCount() const { return word(144); }
    std::uint32_t channelCount() const { return word(148); }
    std::uint32_t readingCount() const { return word(152); }
    // All three counts are set together and stored as given; the Run record parser compares them
    // with the kMaxAssembly limits after reading.
    void setCounts(std::uint32_t m, std::uint32_t c, std::uint32_t r)
    {
        setWord(144, m);
        setWord(148, c);
        setWord(152, r);
    }
    static AssemblyInfo fromLegacy(ByteReader &r);
};

// A current module entry, 176 bytes: the 144-byte module record (name, three words, reserved bytes
// and the in-memory slots at 136 and 140), then the module index, a 6-character factory number and
// a packed word at 160.
inline constexpr FieldSpec kSDesModSWLayout[] = {
    {"name", 0, 72, FieldKind::Utf16},
    {"word72", 72, 4, FieldKind::U32},
    {"word76", 76, 4, FieldKind::U32},
    {"word80", 80, 4, FieldKind::U32},
    {"reserved84", 84, 52, FieldKind::Reserved},
    {"readingsSlot", 136, 4, FieldKind::Hex},
    {"channelsSlot", 140, 4, FieldKind::Hex},
    {"moduleIndex", 144, 4, FieldKind::U32},
    {"factoryNumber", 148, 12, FieldKind::Utf16},
    {"packed", 160, 4, FieldKind::U32},
    {"reserved164", 164, 12, FieldKind::Reserved},
};
static_assert(layoutCovers(kSDesModSWLayout, 176));

// The legacy module entry is 64 bytes: reading and channel counts are single bytes at 36 and 37,
// and the factory number is a 6-byte Windows-1251 field.
inline constexpr FieldSpec kSDesModSALayout[] = {
    {"name", 0, 36, FieldKind::Cp1251},
    {"readingCount", 36, 1, FieldKind::U8},
    {"channelCount", 37, 1, FieldKind::U8},
    {"word80", 38, 4, FieldKind::U32},
    {"reserved42", 42, 8, FieldKind::Reserved},
    {"moduleIndex", 50, 4, FieldKind::U32},
    {"factoryNumber", 54, 6, FieldKind::Cp1251},
    {"packed", 60, 4, FieldKind::U32},
};
static_assert(layoutCovers(kSDesModSALayout, 64));
inline constexpr int kSDesModSASize = 64;

class SDesModSW : public FixedRecord<176> {
public:
    using FixedRecord::FixedRecord;
    tools::SDesModW module() const { return tools::SDesModW(m_raw.left(144)); }
    void setModule(const tools::SDesModW &m) { m_raw.replace(0, tools::SDesModW::kSize, m.raw()); }
    // Clears the in-memory array slots of the module record (as written).
    void clearSlots() { zero(136, 8); }
    std::uint32_t moduleIndex() const { return word(144); }
    void setModuleIndex(std::uint32_t i) { setWord(144, i); }
    QString factoryNumber() const { return text(148, 6); }
    void setFactoryNumber(const QString &s) { setText(148, 6, s); }
    // The packed word at 160 holds the first reading in bits 0-9, the numeral-monitor flag in bit
    // 10 and the first channel in bits 16-25. For example, 0x00050403 gives reading 3, monitor on
    // and channel 5. Each index field is ten bits wide, so each index ranges from 0 to 1023.
    int firstReading() const { return int(bits(160, 0, 9)); }
    void setFirstReading(int i) { setBits(160, 0, 9, std::uint32_t(i)); }
    bool numeralMonitor() const { return bits(160, 10, 10) != 0; }
    void setNumeralMonitor(bool on) { setBit(160, 10, on); }
    int firstChannel() const { return int(bits(160, 16, 25)); }
    void setFirstChannel(int i) { setBits(160, 16, 25, std::uint32_t(i)); }
    // The module's reading and channel counts (module record words 72, 76).
    int readingCount() const { return module().readingCount(); }
    int channelCount() const { return module().channelCount(); }
    static SDesModSW fromLegacy(ByteReader &r);
};

// A current channel entry: the 16-byte channel record followed by a 32-bit float value at 16; the
// legacy entry below is 8 bytes, with one-byte fields.
inline constexpr FieldSpec kSDesChnSWLayout[] = {
    {"word0", 0, 4, FieldKind::U32},
    {"channelBytes4", 4, 12, FieldKind::Hex},
    {"value", 16, 4, FieldKind::F32},
};
static_assert(layoutCovers(kSDesChnSWLayout, 20));

inline constexpr FieldSpec kSDesChnSALayout[] = {
    {"number", 0, 1, FieldKind::U8},
    {"computerHandling", 1, 1, FieldKind::U8},
    {"unitHandling", 2, 1, FieldKind::U8},
    {"reserved", 3, 1, FieldKind::Reserved},
    {"value", 4, 4, FieldKind::F32},
};
static_assert(layoutCovers(kSDesChnSALayout, 8));
inline constexpr int kSDesChnSASize = 8;

class SDesChnSW : public FixedRecord<20> {
public:
    using FixedRecord::FixedRecord;
    tools::SDesChnW channel() const { return tools::SDesChnW(m_raw.left(16)); }
    void setChannel(const tools::SDesChnW &c) { m_raw.replace(0, tools::SDesChnW::kSize, c.raw()); }
    // Bit 31 of the first word, which lies inside the channel record bytes that channel() returns.
    bool multiSample() const { return bits(0, 31, 31) != 0; }
    static SDesChnSW fromLegacy(ByteReader &r);
};

// A current reading entry, 344 bytes: the 32-byte reading record, a 16-character UTF-16 name at
// 32, input and graduated values as doubles, and a 260-byte graduation block at 80.
inline constexpr FieldSpec kSDesParSWLayout[] = {
    {"mnemonic", 0, 8, FieldKind::Utf16},
    {"word8", 8, 4, FieldKind::U32},
    {"word12", 12, 4, FieldKind::U32},
    {"word16", 16, 4, FieldKind::U32},
    {"reserved20", 20, 12, FieldKind::Reserved},
    {"name", 32, 32, FieldKind::Utf16},
    {"inputValue", 64, 8, FieldKind::F64},
    {"graduatedValue", 72, 8, FieldKind::F64},
    {"graduation", 80, 260, FieldKind::Hex},
    {"reserved340", 340, 4, FieldKind::Reserved},
};
static_assert(layoutCovers(kSDesParSWLayout, 344));

// The legacy reading entry is 302 bytes, with a 4-byte mnemonic, one-byte channel fields, a
// 16-byte Windows-1251 name and the same 260-byte graduation block.
inline constexpr FieldSpec kSDesParSALayout[] = {
    {"mnemonic", 0, 4, FieldKind::Cp1251},
    {"basicChannel", 4, 1, FieldKind::U8},
    {"additional", 5, 1, FieldKind::U8},
    {"word16", 6, 4, FieldKind::U32},
    {"name", 10, 16, FieldKind::Cp1251},
    {"inputValue", 26, 8, FieldKind::F64},
    {"graduatedValue", 34, 8, FieldKind::F64},
    {"graduation", 42, 260, FieldKind::Hex},
};
static_assert(layoutCovers(kSDesParSALayout, 302));
inline constexpr int kSDesParSASize = 302;

class SDesParSW : public FixedRecord<344> {
public:
    using FixedRecord::FixedRecord;
    // The reading record is the first 32 bytes; mnemonic, channelNumber, secondReading and
    // depthOffset each decode a fresh copy of it obtained through reading().
    tools::SDesParW reading() const { return tools::SDesParW(m_raw.left(32)); }
    void setReading(const tools::SDesParW &p) { m_raw.replace(0, tools::SDesParW::kSize, p.raw()); }
    QString mnemonic() const { return reading().mnemonic(); }
    // The module channel that feeds the reading (bits 0-6 of the word at 8).
    int channelNumber() const { return reading().basicChannel(); }
    // 0, or the 1-based number within the module of the second-argument
    // reading (bits 0-7 of the word at 12).
    int secondReading() const { return reading().additional(); }
    // Depth offset of the measuring point, cm (bits 0-9 of the word at 16).
    int depthOffset() const { return reading().measurePoint(); }
    QString name() const { return text(32, 16); }
    void setName(const QString &s) { setText(32, 16, s); }
    // graduation() returns all 260 bytes, while gradBlock() returns only the first
    // SGradBlock::kSize of them.
    QByteArray graduation() const { return m_raw.mid(80, 260); }
    tools::SGradBlock gradBlock() const { return tools::SGradBlock(m_raw.mid(80, tools::SGradBlock::kSize)); }
    void setGradBlock(const tools::SGradBlock &b) { m_raw.replace(80, tools::SGradBlock::kSize, b.raw()); }
    static SDesParSW fromLegacy(ByteReader &r);
};

// The assembly information with its three arrays.
struct Assembly {
    // RunRecordHead::referencesValid indexes the channels and readings through each module's first
    // channel and first reading, so the three arrays must stay consistent with one another.
    AssemblyInfo info;
    std::vector<SDesModSW> modules;
    std::vector<SDesChnSW> channels;
    std::vector<SDesParSW> readings;

    // Reads the current form at the reader's position: the counts are
    // checked against the bytes that remain before any array is sized.
    bool read(ByteReader &r);
    // Reads a legacy assembly and converts every entry.
    bool readLegacy(ByteReader &r);
    // Writes the information (counts from the arrays) and the arrays.
    void write(ByteWriter &w) const;
    qsizetype byteSize() const;
    QJsonObject toJson() const;
};

} // namespace kvelt::research
