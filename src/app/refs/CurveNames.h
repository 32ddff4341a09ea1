#pragma once
// The curve names table: the catalogue of curve types read from the
// reference file "Curve names" ("Имена кривых"). The mnemonic (0..3
// characters) is a curve type's key everywhere in the system; every lookup
// compares it exactly (case-sensitive) and takes the first entry in file
// order.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace kvelt {

// Widths of the fixed fields in UTF-16 units (with the terminating NUL) and
// the longest texts they hold.
inline constexpr int kCurveNameUnits = 36;
inline constexpr int kCurveNameMaxChars = 35;
inline constexpr int kMnemonicUnits = 4;
inline constexpr int kMnemonicMaxChars = 3;
inline constexpr int kLasTextUnits = 20;
inline constexpr int kLasTextMaxChars = 19;
// A vector curve has at most this many components.
inline constexpr int kMaxVectorComponents = 64;
// Vector word: bit 31 marks a vector curve, bits 0-15 hold its component count.
inline constexpr std::uint32_t kVectorCurveBit = 0x80000000u;
// Default scale of a curve type that is not in the table.
inline constexpr std::int32_t kUnknownCurveScale = 100;

struct SCurveName {
    QString name;          // at most 35 characters
    QString mnemonic;      // 0..3 characters
    QString lasText;       // at most 19 characters; empty when the file gives none
    std::int32_t scale = 0;     // default plotting scale
    std::uint32_t vector = 0;   // kVectorCurveBit | component count, or 0
    QStringList components;     // component names of a vector curve

    bool isVector() const { return (vector & kVectorCurveBit) != 0; }
    int componentCount() const { return int(vector & 0xFFFFu); }
    // "GR (Gamma ray)": how choice lists show a curve type.
    QString choiceText() const { return mnemonic + QStringLiteral(" (") + name + QLatin1Char(')'); }
};

class CurveNamesTable {
public:
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    // Direct access; `index` must be 0..count()-1.
    const SCurveName &entry(int index) const { return m_entries[size_t(index)]; }
    const std::vector<SCurveName> &entries() const { return m_entries; }

    // Position of the first entry with this mnemonic, or -1.
    int indexOf(QStringView mnemonic) const;
    // The first entry with this mnemonic, or nullptr.
    const SCurveName *find(QStringView mnemonic) const;
    // The entry's name, or "Unknown curve" / "Неизвестная кривая" (interface language).
    QString nameOf(QStringView mnemonic) const;
    // The entry's LAS text (may be empty), or the same "Unknown curve" text.
    QString lasTextOf(QStringView mnemonic) const;
    // The entry's default scale, or 100.
    std::int32_t defaultScaleOf(QStringView mnemonic) const;
    // Every entry as choiceText(), in file order.
    QStringList choiceTexts() const;

    void clear() { m_entries.clear(); }
    void setEntries(std::vector<SCurveName> entries) { m_entries = std::move(entries); }

private:
    std::vector<SCurveName> m_entries;
};

// "Unknown curve" / "Неизвестная кривая" in the interface language.
QString unknownCurveText();

} // namespace kvelt
