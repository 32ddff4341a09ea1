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

struct SBlnViewHeadW {
    static constexpr int kSize = 44;
    QByteArray raw = QByteArray(kSize, '\0');

    static SBlnViewHeadW makeDefault();
    std::uint32_t count() const;
    void setCount(std::uint32_t n);
    int levels() const;
    void setLevels(int v);
    int strips() const;
    void setStrips(int v);
    int screenStrips() const;
    void setScreenStrips(int v);
    int depthPos() const;
    void setDepthPos(int v);
    int divisions() const;
    void setDivisions(int v);
    static std::span<const FieldSpec> layout();
};

// Curve view entry (120 bytes):
//   0 name W[36]  72 mnemonic W[4]  80 left strip  84 width  88 vector word
//   92 kept  96 level bits 0-3  100 scale  104 offset  108 depth shift (cm)
//   112 kept  116 colour (COLORREF 0x00BBGGRR)
struct SINF_CRVW {
    static constexpr int kSize = 120;
    static constexpr int kLegacySize = 80;
    QByteArray raw = QByteArray(kSize, '\0');

    QString name() const;
    void setName(const QString &s);
    QString mnemonic() const;
    void setMnemonic(const QString &s);
    std::int32_t left() const;
    void setLeft(std::int32_t v);
    std::int32_t width() const;
    void setWidth(std::int32_t v);
    std::uint32_t vectorWord() const;
    void setVectorWord(std::uint32_t v);
    // A vector entry (bit 31 of the vector word) and its component count
    // (bits 0-15).
    bool isVector() const { return (vectorWord() & 0x80000000u) != 0; }
    int vectorComponents() const { return int(vectorWord() & 0xFFFFu); }
    int level() const;
    void setLevel(int v);
    std::int32_t scale() const;
    void setScale(std::int32_t v);
    std::int32_t offset() const;
    void setOffset(std::int32_t v);
    std::int32_t shift() const;
    void setShift(std::int32_t v);
    std::uint32_t colour() const;
    void setColour(std::uint32_t v);

    // The legacy 80-byte entry: name char[36], mnemonic char[4], the words
    // at 40, 44, 60, 64 and 76 become 80, 84, 100, 104 and 116, the low four
    // bits of the word at 56 the level.
    static SINF_CRVW fromLegacy(const QByteArray &legacy);
    static std::span<const FieldSpec> layout();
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
