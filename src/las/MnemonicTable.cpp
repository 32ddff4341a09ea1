/*
 * Reads and writes the table tying LAS mnemonics to curve types, stored as two station settings: a
 * 4-byte count and a byte string of 28-byte entries. fromBytes splits the table into entries only
 * when both values exist and their sizes agree, and countBytes and tableBytes build the same two
 * values back for save. Lookups go through indexOf, an exact byte comparison against each entry's
 * mnemonic in table order, so the first of any duplicates wins. setType and markFile append
 * entries for mnemonics not yet listed, and markFile clears every present flag before marking, so
 * presentEntries then reports only the last file's mnemonics.
 */
#include "las/MnemonicTable.h"

#include "base/SettingsStore.h"

#include <optional>

namespace kvelt::las {

namespace {
// The three fields are mnemonic bytes 0 to 15, four UTF-16 units at 16 to 23 and a 32-bit word at
// 24 to 27; the static_assert below stops the build unless layoutCovers accepts them for the
// 28-byte record.
constexpr FieldSpec kLayout[] = {
    {"mnemonic", SLasToQ7::kMnemonic, SLasToQ7::kMnemonicBytes, FieldKind::Cp1251},
    {"type", SLasToQ7::kType, 2 * SLasToQ7::kTypeUnits, FieldKind::Utf16},
    {"flags", SLasToQ7::kFlags, 4, FieldKind::U32},
};
static_assert(layoutCovers(kLayout, SLasToQ7::kSize));
} // namespace

std::span<const FieldSpec> SLasToQ7::layout() { return kLayout; }

QByteArray SLasToQ7::mnemonic() const
{
    // At most 15 bytes are read, so the field's last byte is never part of the result even when no
    // zero byte is stored; the text ends at the first zero inside them.
    const QByteArray field = m_raw.mid(kMnemonic, kMnemonicBytes - 1);
    const qsizetype nul = field.indexOf('\0');
    return nul < 0 ? field : field.left(nul);
}

void SLasToQ7::setMnemonic(const QByteArray &m)
{
    // All 16 bytes are zeroed first so a shorter new mnemonic keeps nothing of the old one, and at
    // most 15 bytes are copied, leaving byte 15 zero; a 20-byte mnemonic keeps its first 15.
    zero(kMnemonic, kMnemonicBytes);
    const QByteArray cut = m.left(kMnemonicBytes - 1);
    for (qsizetype i = 0; i < cut.size(); ++i)
        m_raw[kMnemonic + i] = cut[i];
}

bool isDepthMnemonic(const QByteArray &mnemonic)
{
    // Compared after upper-casing, so "dept" and "Depth" match while "DEPTH2" does not.
    const QByteArray u = mnemonic.toUpper();
    return u == "DEPT" || u == "DEPTH";
}

MnemonicTable MnemonicTable::fromBytes(const std::optional<QByteArray> &count, const std::optional<QByteArray> &table)
{
    MnemonicTable t;
    // A missing value or a count not exactly 4 bytes long gives an empty table.
    if (!count || !table || count->size() != 4)
        return t;
    const std::uint32_t n = getU32(*count, 0);
    // Compared in 64 bits: a count near 2^32 cannot wrap into a match.
    if (std::int64_t(n) * SLasToQ7::kSize != std::int64_t(table->size()))
        return t;
    // n has already matched the table size, so the reservation is bounded by the stored data; with
    // n = 3 the table is 84 bytes and entry i starts at byte i * 28.
    t.entries.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        t.entries.emplace_back(table->mid(qsizetype(i) * SLasToQ7::kSize, SLasToQ7::kSize));
    return t;
}

MnemonicTable MnemonicTable::load(const SettingsStore &store)
{
    return fromBytes(store.read(SettingsRoot::Station, QString::fromLatin1(kMnemonicCountSetting)),
                     store.read(SettingsRoot::Station, QString::fromLatin1(kMnemonicTableSetting)));
}

QByteArray MnemonicTable::countBytes() const
{
    QByteArray b(4, '\0');
    setU32(b, 0, std::uint32_t(entries.size()));
    return b;
}

QByteArray MnemonicTable::tableBytes() const
{
    QByteArray b;
    b.reserve(qsizetype(entries.size()) * SLasToQ7::kSize);
    for (const SLasToQ7 &e : entries)
        b += e.raw();
    return b;
}

bool MnemonicTable::save(SettingsStore &store) const
{
    // The table first: a count written alone would not match the old table,
    // which then reads as empty rather than wrong.
    return store.write(SettingsRoot::Station, QString::fromLatin1(kMnemonicTableSetting), tableBytes())
        && store.write(SettingsRoot::Station, QString::fromLatin1(kMnemonicCountSetting), countBytes());
}

int MnemonicTable::indexOf(const QByteArray &mnemonic) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mnemonic() == mnemonic)
            return int(i);
    return -1;
}

QString MnemonicTable::typeOf(const QByteArray &mnemonic) const
{
    const int i = indexOf(mnemonic);
    // An unknown mnemonic and an entry with no type both give an empty string.
    return i < 0 ? QString() : entries[size_t(i)].typeCode();
}

void MnemonicTable::setType(const QByteArray &mnemonic, const QString &code)
{
    // Looked up by its first 15 bytes, the length setMnemonic keeps, so a longer mnemonic finds
    // the entry an earlier call appended instead of adding another.
    int i = indexOf(mnemonic.left(SLasToQ7::kMnemonicBytes - 1));
    if (i < 0) {
        SLasToQ7 e;
        e.setMnemonic(mnemonic);
        entries.push_back(e);
        i = int(entries.size()) - 1;
    }
    entries[size_t(i)].setTypeCode(code);
}

void MnemonicTable::markFile(const std::vector<QByteArray> &mnemonics)
{
    for (SLasToQ7 &e : entries)
        e.setPresent(false);
    for (const QByteArray &m : mnemonics) {
        // The depth column is neither appended nor marked.
        if (isDepthMnemonic(m))
            continue;
        int i = indexOf(m);
        if (i < 0) {
            SLasToQ7 e;
            e.setMnemonic(m);
            entries.push_back(e);
            i = int(entries.size()) - 1;
        }
        // A mnemonic listed twice in the file just marks the same entry twice.
        entries[size_t(i)].setPresent(true);
    }
}

std::vector<int> MnemonicTable::presentEntries() const
{
    std::vector<int> out;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].present())
            out.push_back(int(i));
    return out;
}

} // namespace kvelt::las
