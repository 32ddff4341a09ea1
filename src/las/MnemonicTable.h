#pragma once
// The table that ties LAS mnemonics to curve types, kept in the station
// settings as "Number of LAS-mnemonics" (32-bit count) and "LAS-mnemonics"
// (count x 28 bytes). A missing value, or a stored size that does not match
// the count, gives an empty table.

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>
#include <vector>

namespace kvelt {
class SettingsStore;
}

namespace kvelt::las {

inline constexpr char kMnemonicCountSetting[] = "Number of LAS-mnemonics";
inline constexpr char kMnemonicTableSetting[] = "LAS-mnemonics";

// One entry (28 bytes): the mnemonic as the bytes of the LAS file (at most
// 15, zero-terminated), the curve type code W[4] (at most 3 characters;
// empty: no correspondence) and flags (bit 0: present in the file being
// imported).
class SLasToQ7 : public FixedRecord<28> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kMnemonic = 0;
    static constexpr int kMnemonicBytes = 16;
    static constexpr int kType = 16;
    static constexpr int kTypeUnits = 4;
    static constexpr int kFlags = 24;
    static constexpr std::uint32_t kPresent = 1u;

    static std::span<const FieldSpec> layout();

    // Both texts end at their terminator or one short of their field, so a
    // stored entry without one never runs into the next field.
    QByteArray mnemonic() const;
    void setMnemonic(const QByteArray &m);
    QString typeCode() const { return text(kType, kTypeUnits - 1); }
    void setTypeCode(const QString &code) { setText(kType, kTypeUnits, code); }
    std::uint32_t flags() const { return word(kFlags); }
    bool present() const { return bit(kFlags, 0); }
    void setPresent(bool on) { setBit(kFlags, 0, on); }
};

class MnemonicTable {
public:
    static MnemonicTable load(const SettingsStore &store);
    bool save(SettingsStore &store) const;

    std::vector<SLasToQ7> entries;

    int indexOf(const QByteArray &mnemonic) const;
    // The type tied to a mnemonic ("" when none or not in the table).
    QString typeOf(const QByteArray &mnemonic) const;
    // Ties a mnemonic to a type, appending it when missing.
    void setType(const QByteArray &mnemonic, const QString &code);
    // Marks the mnemonics of a file present (all others not), appending the
    // missing ones with no type. DEPT and DEPTH are never marked.
    void markFile(const std::vector<QByteArray> &mnemonics);
    // Positions of the present entries, in table order.
    std::vector<int> presentEntries() const;

    // The stored form of the two values.
    QByteArray countBytes() const;
    QByteArray tableBytes() const;
    static MnemonicTable fromBytes(const std::optional<QByteArray> &count, const std::optional<QByteArray> &table);
};

// DEPT and DEPTH (any case) name the depth column and are never imported.
bool isDepthMnemonic(const QByteArray &mnemonic);

} // namespace kvelt::las
