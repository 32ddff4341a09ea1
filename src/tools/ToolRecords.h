#pragma once
// Records of the tool description database: tool, module, measurable
// Reading and channel, in their current (Unicode) and legacy ANSI forms.
// Each record keeps its raw bytes; the accessors read and write the bit
// fields in place, so the telemetry settings word, the preserved reading
// bits and any reserved bytes survive a load and a save unchanged. The
// in-memory pointer slots of the old layouts are kept at 0.

#include "base/FixedRecord.h"
#include "base/Messages.h"
#include "base/RecordLayout.h"

#include <array>

namespace kvelt::tools {

// Counts are bounded by the widths of the fields that hold them.
inline constexpr int kMaxTools = 1000;
inline constexpr int kMaxModules = 63;     // bits 16-21 of the tool word at 72
inline constexpr int kMaxReadings = 255;   // low byte of the module word at 72
inline constexpr int kMaxChannels = 255;   // low byte of the module word at 76
inline constexpr int kMaxBasicChannel = 127; // bits 0-6 of the reading word at 8
inline constexpr int kNameUnits = 36;
inline constexpr int kMnemonicUnits = 4;

// Telemetry (signal type) indices 0..12 are offered in the list; index 13
// marks a tool without supply, threshold and gain settings.
inline constexpr int kTelemetryCount = 13;
inline constexpr int kTelemetryNoSupply = 13;
inline constexpr int kComputerHandlingCount = 13;
inline constexpr int kUnitHandlingCount = 3;

// ---- tool ---------------------------------------------------------------

inline constexpr FieldSpec kSDesTooWLayout[] = {
    {"name", 0, 72, FieldKind::Utf16},
    {"word72", 72, 4, FieldKind::U32},
    {"telemetrySettings", 76, 4, FieldKind::U32},
    {"word80", 80, 4, FieldKind::U32},
    {"reserved", 84, 52, FieldKind::Reserved},
    {"modulesSlot", 136, 4, FieldKind::Hex},
};
static_assert(layoutCovers(kSDesTooWLayout, 140));

class SDesTooW : public FixedRecord<140> {
public:
    using FixedRecord::FixedRecord;
    QString name() const { return text(0, kNameUnits); }
    void setName(const QString &s) { setText(0, kNameUnits, s); }
    int voltage() const { return int(bits(72, 0, 8)); }
    void setVoltage(int v) { setBits(72, 0, 8, std::uint32_t(v)); }
    int telemetry() const { return int(bits(72, 9, 12)); }
    void setTelemetry(int v) { setBits(72, 9, 12, std::uint32_t(v)); }
    bool negativePolarity() const { return bits(72, 15, 15) != 0; }
    void setNegativePolarity(bool v) { setBits(72, 15, 15, v ? 1 : 0); }
    int moduleCount() const { return int(bits(72, 16, 21)); }
    void setModuleCount(int v) { setBits(72, 16, 21, std::uint32_t(v)); }
    std::uint32_t telemetrySettings() const { return word(76); }
    // Thresholds are stored as percent x 5.
    int thresholdNegRaw() const { return int(bits(80, 0, 8)); }
    void setThresholdNegRaw(int v) { setBits(80, 0, 8, std::uint32_t(v)); }
    int thresholdPosRaw() const { return int(bits(80, 14, 22)); }
    void setThresholdPosRaw(int v) { setBits(80, 14, 22, std::uint32_t(v)); }
    // Gains 1..31; a stored 0 reads as 1.
    int gainNeg() const { return qMax(1, int(bits(80, 9, 13))); }
    void setGainNeg(int v) { setBits(80, 9, 13, std::uint32_t(v)); }
    int gainPos() const { return qMax(1, int(bits(80, 23, 27))); }
    void setGainPos(int v) { setBits(80, 23, 27, std::uint32_t(v)); }
    void clearSlots() { zero(136, 4); }

    // A legacy 48-byte tool head (name char[36], words at 36, 40, 44) read
    // field by field. `keepListedBitsOnly` applies the bit ranges of the
    // assembly conversion; the tool file conversion copies the words whole.
    static SDesTooW fromLegacy(ByteReader &r, bool keepListedBitsOnly);
};

// Legacy tool of the ANSI tool description file (52 bytes).
inline constexpr FieldSpec kSDesTooALayout[] = {
    {"name", 0, 36, FieldKind::Cp1251},
    {"word72", 36, 4, FieldKind::U32},
    {"telemetrySettings", 40, 4, FieldKind::U32},
    {"word80", 44, 4, FieldKind::U32},
    {"reserved", 48, 4, FieldKind::Reserved},
};
static_assert(layoutCovers(kSDesTooALayout, 52));
inline constexpr int kSDesTooASize = 52;

// ---- module -------------------------------------------------------------

inline constexpr FieldSpec kSDesModWLayout[] = {
    {"name", 0, 72, FieldKind::Utf16},
    {"word72", 72, 4, FieldKind::U32},
    {"word76", 76, 4, FieldKind::U32},
    {"word80", 80, 4, FieldKind::U32},
    {"reserved", 84, 52, FieldKind::Reserved},
    {"readingsSlot", 136, 4, FieldKind::Hex},
    {"channelsSlot", 140, 4, FieldKind::Hex},
};
static_assert(layoutCovers(kSDesModWLayout, 144));

class SDesModW : public FixedRecord<144> {
public:
    using FixedRecord::FixedRecord;
    QString name() const { return text(0, kNameUnits); }
    void setName(const QString &s) { setText(0, kNameUnits, s); }
    int readingCount() const { return int(bits(72, 0, 7)); }
    void setReadingCount(int v) { setBits(72, 0, 7, std::uint32_t(v)); }
    int channelCount() const { return int(bits(76, 0, 7)); }
    void setChannelCount(int v) { setBits(76, 0, 7, std::uint32_t(v)); }
    int length() const { return int(bits(80, 0, 9)); }
    void setLength(int v) { setBits(80, 0, 9, std::uint32_t(v)); }
    int current() const { return int(bits(80, 16, 25)); }
    void setCurrent(int v) { setBits(80, 16, 25, std::uint32_t(v)); }
    void clearSlots() { zero(136, 8); }

    // The first 42 bytes of a legacy module (name, counts, length/current
    // word); the caller skips what follows in its own layout.
    static SDesModW fromLegacy(ByteReader &r);
};

inline constexpr FieldSpec kSDesModALayout[] = {
    {"name", 0, 36, FieldKind::Cp1251},
    {"readingCount", 36, 1, FieldKind::U8},
    {"channelCount", 37, 1, FieldKind::U8},
    {"word80", 38, 4, FieldKind::U32},
    {"reserved", 42, 8, FieldKind::Reserved},
};
static_assert(layoutCovers(kSDesModALayout, 50));
inline constexpr int kSDesModASize = 50;

// ---- measurable Reading -------------------------------------------------

inline constexpr FieldSpec kSDesParWLayout[] = {
    {"mnemonic", 0, 8, FieldKind::Utf16},
    {"word8", 8, 4, FieldKind::U32},
    {"word12", 12, 4, FieldKind::U32},
    {"word16", 16, 4, FieldKind::U32},
    {"reserved", 20, 12, FieldKind::Reserved},
};
static_assert(layoutCovers(kSDesParWLayout, 32));

class SDesParW : public FixedRecord<32> {
public:
    using FixedRecord::FixedRecord;
    QString mnemonic() const { return text(0, kMnemonicUnits); }
    void setMnemonic(const QString &s) { setText(0, kMnemonicUnits, s); }
    // 0-based index of the module channel the reading is computed from.
    int basicChannel() const { return int(bits(8, 0, 6)); }
    void setBasicChannel(int v) { setBits(8, 0, 6, std::uint32_t(v)); }
    bool flag() const { return bits(8, 7, 7) != 0; }
    void setFlag(bool v) { setBits(8, 7, 7, v ? 1 : 0); }
    // 0, or the 1-based number of the reading that gives the second argument.
    int additional() const { return int(bits(12, 0, 7)); }
    void setAdditional(int v) { setBits(12, 0, 7, std::uint32_t(v)); }
    int measurePoint() const { return int(bits(16, 0, 9)); }
    void setMeasurePoint(int v) { setBits(16, 0, 9, std::uint32_t(v)); }
    int preservedBits() const { return int(bits(16, 16, 23)); }

    // A legacy reading head: mnemonic char[4], channel byte, second-argument
    // byte, the word of bits 0-9 and 16-23 (10 bytes).
    static SDesParW fromLegacy(ByteReader &r);
};

inline constexpr FieldSpec kSDesParALayout[] = {
    {"mnemonic", 0, 4, FieldKind::Cp1251},
    {"basicChannel", 4, 1, FieldKind::U8},
    {"additional", 5, 1, FieldKind::U8},
    {"word16", 6, 4, FieldKind::U32},
};
static_assert(layoutCovers(kSDesParALayout, 10));
inline constexpr int kSDesParASize = 10;

// ---- channel ------------------------------------------------------------

inline constexpr FieldSpec kSDesChnWLayout[] = {
    {"word0", 0, 4, FieldKind::U32},
    {"reserved", 4, 12, FieldKind::Reserved},
};
static_assert(layoutCovers(kSDesChnWLayout, 16));

class SDesChnW : public FixedRecord<16> {
public:
    using FixedRecord::FixedRecord;
    int number() const { return int(bits(0, 0, 7)); }
    void setNumber(int v) { setBits(0, 0, 7, std::uint32_t(v)); }
    int computerHandling() const { return int(bits(0, 8, 15)); }
    void setComputerHandling(int v) { setBits(0, 8, 15, std::uint32_t(v)); }
    int unitHandling() const { return int(bits(0, 16, 23)); }
    void setUnitHandling(int v) { setBits(0, 16, 23, std::uint32_t(v)); }

    // Legacy channel bytes 0, 1, 2 (the reader is left after byte 2).
    static SDesChnW fromLegacy(ByteReader &r);
};

inline constexpr FieldSpec kSDesChnALayout[] = {
    {"number", 0, 1, FieldKind::U8},
    {"computerHandling", 1, 1, FieldKind::U8},
    {"unitHandling", 2, 1, FieldKind::U8},
    {"reserved", 3, 1, FieldKind::Reserved},
};
static_assert(layoutCovers(kSDesChnALayout, 4));
inline constexpr int kSDesChnASize = 4;

// ---- list texts ----------------------------------------------------------

// Telemetry list text of index 0..12 in the interface language (or `lang`);
// other indices give their number.
QString telemetryName(int index);
QString telemetryName(int index, Language lang);
QString computerHandlingName(int index);
QString computerHandlingName(int index, Language lang);
QString unitHandlingName(int index);
QString unitHandlingName(int index, Language lang);

// Bit fields decoded for dumps.
QJsonObject toolToJson(const SDesTooW &t);
QJsonObject moduleToJson(const SDesModW &m);
QJsonObject readingToJson(const SDesParW &p);
QJsonObject channelToJson(const SDesChnW &c);

} // namespace kvelt::tools
