#pragma once
// The records of a Plotting besides its layout: the curve SCrvPlnW and the
// primitive SPrimPlnW.
//
// SCrvPlnW (252 bytes): the first 168 bytes of the database curve
// descriptor, the in-memory value slot at 168 (written as stored, ignored
// when read), the Research folder name W[20] at 172, the Run folder name
// W[12] at 212 and the Run label W[8] at 236.
//
// SPrimPlnW (64 bytes, then its text): type bits 0-7 at 0, top depth at 4,
// bottom depth at 8, colour at 12, kept bytes 16..55, text length in UTF-16
// units (terminator included) at 56, in-memory text slot at 60.

#include "base/RecordLayout.h"
#include "db/RunFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace kvelt::plotting {

struct SCrvPlnW {
    static constexpr int kSize = 252;
    static constexpr int kHeadSize = 168;
    static constexpr int kLegacySize = 172;
    static constexpr std::uint32_t kTemporaryOutput = 0x80000000u;
    QByteArray raw = QByteArray(kSize, '\0');
    // Values in value units, loaded from the database (never from the file).
    std::vector<std::int32_t> values;
    bool loaded = false;

    // The database descriptor these bytes begin with (its 168-byte head and
    // the in-memory slot).
    db::SCrvW descriptor() const;
    QString mnemonic() const;
    QString name() const;
    std::uint32_t flags() const;
    std::int32_t count() const;
    std::int32_t top() const;
    std::int32_t bottom() const;
    std::int32_t sourceOffset() const;
    std::int32_t step() const; // stored unsigned; a step beyond INT32_MAX reads as 0
    std::int32_t minValue() const;
    std::int32_t maxValue() const;
    QString researchName() const;
    QString runName() const;
    QString runLabel() const;
    void setFlags(std::uint32_t v);
    void setMnemonic(const QString &s);
    void setName(const QString &s);
    void setResearchName(const QString &s);
    void setRunName(const QString &s);
    void setRunLabel(const QString &s);

    // The 168-byte descriptor head, and its replacement by a database
    // descriptor: the curve's own flag bits stay when keepFlags.
    QByteArray head() const { return raw.left(kHeadSize); }
    void setHead(const QByteArray &head168, bool keepFlags);

    // Values that can be drawn: loaded, a count within the array and a step.
    bool drawable() const;
    bool isTemporary() const { return (flags() & kTemporaryOutput) != 0; }

    // Legacy SCrvPlnA (172 bytes): the 132-byte legacy descriptor, then
    // char[20], char[12] and char[8] with the three names.
    static SCrvPlnW fromLegacy(const QByteArray &legacy);
    static std::span<const FieldSpec> layout();
};

struct SPrimPlnW {
    static constexpr int kSize = 64;
    QByteArray raw = QByteArray(kSize, '\0');
    QString text;

    int type() const;
    void setType(int t);
    std::int32_t top() const;
    void setTop(std::int32_t v);
    std::int32_t bottom() const;
    void setBottom(std::int32_t v);
    std::uint32_t colour() const;
    void setColour(std::uint32_t v);
    std::int32_t textLength() const;
    static std::span<const FieldSpec> layout();
};

} // namespace kvelt::plotting
