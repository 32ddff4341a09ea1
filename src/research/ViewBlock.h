#pragma once
// The Blank view block: the layout of a Plotting, a Blank and a run record
// view. A 44-byte view header followed by one 120-byte curve view entry
// SINF_CRVW per curve.
//
// View header (44 bytes):
//   off  field
//     0  u32 number of curve view entries
//     4  reserved
//     8  bits 0-3  number of levels in use (1..8)
//    12  bits 0-5  number of strips, the depth column included (up to 51)
//    16  bits 0-5  number of strips shown on the screen at once
//    20  bits 0-5  position of the depth column (strips to its left)
//    24  bits 0-3  divisions of a strip drawn by the detailed grid
//    28  reserved (16 bytes)
// Unlisted bits of the words at 8..24 are kept.
//
// Both records keep their raw bytes, so reserved words survive byte for
// byte.

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kvelt {
class ByteReader;
class ByteWriter;
}

namespace kvelt::research {

inline constexpr int kMaxLevels = 8;
inline constexpr int kMaxCells = 51;
inline constexpr int kMaxViewEntries = 400;

class SBlnViewHeadW : public FixedRecord<44> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kCount = 0, kReserved4 = 4, kLevels = 8, kStrips = 12, kScreenStrips = 16;
    static constexpr int kDepthPos = 20, kDivisions = 24, kReserved28 = 28;
    // Highest bit of each small count in its word.
    static constexpr int kLevelsHigh = 3, kStripsHigh = 5, kDivisionsHigh = 3;

    static SBlnViewHeadW makeDefault();
    std::uint32_t count() const { return word(kCount); }
    void setCount(std::uint32_t n) { setWord(kCount, n); }
    int levels() const { return int(bits(kLevels, 0, kLevelsHigh)); }
    void setLevels(int v) { setBits(kLevels, 0, kLevelsHigh, std::uint32_t(v)); }
    int strips() const { return int(bits(kStrips, 0, kStripsHigh)); }
    void setStrips(int v) { setBits(kStrips, 0, kStripsHigh, std::uint32_t(v)); }
    int screenStrips() const { return int(bits(kScreenStrips, 0, kStripsHigh)); }
    void setScreenStrips(int v) { setBits(kScreenStrips, 0, kStripsHigh, std::uint32_t(v)); }
    int depthPos() const { return int(bits(kDepthPos, 0, kStripsHigh)); }
    void setDepthPos(int v) { setBits(kDepthPos, 0, kStripsHigh, std::uint32_t(v)); }
    int divisions() const { return int(bits(kDivisions, 0, kDivisionsHigh)); }
    void setDivisions(int v) { setBits(kDivisions, 0, kDivisionsHigh, std::uint32_t(v)); }
    static std::span<const FieldSpec> layout();
};

// Curve view entry (120 bytes):
//   0 name W[36]  72 mnemonic W[4]  80 left strip  84 width  88 vector word
//   92 kept  96 level bits 0-3  100 scale  104 offset  108 depth shift (cm)
//   112 kept  116 colour (COLORREF 0x00BBGGRR)
class SINF_CRVW : public FixedRecord<120> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kLegacySize = 80;
    static constexpr int kName = 0, kNameUnits = 36, kMnemonic = 72, kMnemonicUnits = 4;
    static constexpr int kLeft = 80, kWidth = 84, kVector = 88, kKept92 = 92, kLevel = 96;
    static constexpr int kScale = 100, kOffset = 104, kShift = 108, kKept112 = 112, kColour = 116;
    static constexpr int kLevelHigh = 3; // the level is bits 0-3 of its word

    QString name() const { return text(kName, kNameUnits); }
    void setName(const QString &s) { setText(kName, kNameUnits, s); }
    QString mnemonic() const { return text(kMnemonic, kMnemonicUnits); }
    void setMnemonic(const QString &s) { setText(kMnemonic, kMnemonicUnits, s); }
    std::int32_t left() const { return std::int32_t(word(kLeft)); }
    void setLeft(std::int32_t v) { setWord(kLeft, std::uint32_t(v)); }
    std::int32_t width() const { return std::int32_t(word(kWidth)); }
    void setWidth(std::int32_t v) { setWord(kWidth, std::uint32_t(v)); }
    std::uint32_t vectorWord() const { return word(kVector); }
    void setVectorWord(std::uint32_t v) { setWord(kVector, v); }
    // A vector entry (bit 31 of the vector word) and its component count
    // (bits 0-15).
    bool isVector() const { return (vectorWord() & 0x80000000u) != 0; }
    int vectorComponents() const { return int(vectorWord() & 0xFFFFu); }
    int level() const { return int(bits(kLevel, 0, kLevelHigh)); }
    void setLevel(int v) { setBits(kLevel, 0, kLevelHigh, std::uint32_t(v)); }
    std::int32_t scale() const { return std::int32_t(word(kScale)); }
    void setScale(std::int32_t v) { setWord(kScale, std::uint32_t(v)); }
    std::int32_t offset() const { return std::int32_t(word(kOffset)); }
    void setOffset(std::int32_t v) { setWord(kOffset, std::uint32_t(v)); }
    std::int32_t shift() const { return std::int32_t(word(kShift)); }
    void setShift(std::int32_t v) { setWord(kShift, std::uint32_t(v)); }
    std::uint32_t colour() const { return word(kColour); }
    void setColour(std::uint32_t v) { setWord(kColour, v); }
    // The word at 92, kept as read and shown by dumps.
    std::uint32_t kept92() const { return word(kKept92); }
    void setKept92(std::uint32_t v) { setWord(kKept92, v); }

    // The legacy 80-byte entry (SINF_CRVA below): name char[36], mnemonic
    // char[4], left, width, scale, offset and colour, the low four bits of
    // its level word the level.
    static SINF_CRVW fromLegacy(const QByteArray &legacy);
    static std::span<const FieldSpec> layout();
};

struct SINF_CRVA {
    static constexpr int kName = 0, kNameSize = 36, kMnemonic = 36, kMnemonicSize = 4;
    static constexpr int kLeft = 40, kWidth = 44, kLevel = 56, kScale = 60, kOffset = 64, kColour = 76;
};

// Map of 8 levels x 51 cells: the number (index + 1) of the curve in a
// cell, 0 for the depth column (reserved on every level), -1 when free.
class StripCellMap {
public:
    static constexpr int kFree = -1;
    static constexpr int kDepth = 0;
    StripCellMap() { clear(0); }
    void clear(int depthPos);
    int at(int level, int cell) const;
    void set(int level, int cell, int v);
    // True when every cell of [left, left + width) on `level` is free or
    // holds curve number `self` (index + 1; 0 for none).
    bool rangeFree(int level, int left, int width, int self = 0) const;
    // True when `cell` is free on every level.
    bool freeOnAllLevels(int cell) const;

private:
    std::array<std::array<int, kMaxCells>, kMaxLevels> m_cells{};
};

// A checked reason why a layout cannot be read (for messages and tests).
enum class ViewBlockError { None, Truncated, TooManyEntries, BadEntry };

class BlankView {
public:
    SBlnViewHeadW head = SBlnViewHeadW::makeDefault();
    std::vector<SINF_CRVW> entries;

    // Reads the header and `count` entries (legacy: 80-byte entries). Every
    // entry is checked: left 0..50, width >= 1, left + width <= 51, level
    // 0..7; the count at most 400 and within the bytes that remain. Header
    // level and strip counts of 0 are recomputed from the entries.
    ViewBlockError read(ByteReader &r, bool legacy);
    void write(ByteWriter &w) const;

    // Raises the header's level and strip counts to hold every entry and the
    // depth column (used after reading and after every layout change).
    void fitHeaderToEntries();
    StripCellMap cellMap() const;

    // Where a new entry of this mnemonic goes. In the superposition regime
    // the preferred entry (-1: none) and then every entry in order is tried:
    // one of the same mnemonic below level 7 whose strips are free one level
    // up lends its left strip, width, scale and offset, and the new entry
    // lies one level higher. Otherwise the first free cell is taken, scanning
    // levels upward from *lastFreeLevel (strips 0..50 on each) and once more
    // from level 0; *lastFreeLevel follows the cell found. Sets left, width
    // and level of *e (and scale and offset when superposed); false when the
    // map is full.
    bool placeEntry(const QString &mnemonic, int preferred, bool superposition, int *lastFreeLevel, SINF_CRVW *e) const;
    // Raises the header's level and strip counts to hold entry `e`.
    void makeRoomFor(const SINF_CRVW &e);

    int levels() const;        // 1..8
    int strips() const;        // 2..51, depth column included
    int depthPos() const;      // 0..strips-1
    int divisions() const;     // at least 1
};

} // namespace kvelt::research
