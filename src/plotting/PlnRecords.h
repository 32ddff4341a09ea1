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

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"
#include "db/RunFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace kvelt::plotting {

class SCrvPlnW : public FixedRecord<252> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kHeadSize = db::SCrvW::kHeadSize;
    static constexpr int kValuesSlot = db::SCrvW::kValuesSlot;
    static constexpr int kResearch = 172, kResearchUnits = 20, kRun = 212, kRunUnits = 12, kRunLabel = 236, kRunLabelUnits = 8;
    static constexpr int kLegacySize = 172;
    // Where the legacy record's names begin (after the legacy descriptor).
    static constexpr int kLegacyNames = db::kLegacyCurveSize;
    static constexpr std::uint32_t kTemporaryOutput = std::uint32_t(db::CurveFlag::TemporaryOutput);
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
    QByteArray head() const { return m_raw.left(kHeadSize); }
    void setHead(const QByteArray &head168, bool keepFlags);
    // The in-memory value slot is 0 until values are loaded.
    void clearValuesSlot() { setWord(kValuesSlot, 0); }

    // Values that can be drawn: loaded, a count within the array and a step.
    bool drawable() const;
    bool isTemporary() const { return (flags() & kTemporaryOutput) != 0; }

    // Legacy SCrvPlnA (172 bytes): the 132-byte legacy descriptor, then
    // char[20], char[12] and char[8] with the three names.
    static SCrvPlnW fromLegacy(const QByteArray &legacy);
    static std::span<const FieldSpec> layout();
};

// The primitive types (the type byte as stored); a byte beyond Band is
// kept as read and not drawn.
enum class PrimitiveKind : std::uint8_t {
    Text = 0,       // a line of text
    Movement = 1,   // an arrow of movement
    CrossFlow = 2,  // flow behind the casing over an interval
    Inflow = 3,     // an arrow of inflow
    Loss = 4,       // an arrow of absorption
    CurvePoint = 5, // a mark on a curve
    Fill = 6,       // a fill between curves or edges
    Band = 7,       // a band across strips
};

class SPrimPlnW : public FixedRecord<64> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kType = 0, kTypeHigh = 7; // the type is bits 0-7
    static constexpr int kTop = 4, kBottom = 8, kColour = 12, kReserved = 16, kTextLength = 56, kTextSlot = 60;
    QString text;

    int type() const { return int(bits(kType, 0, kTypeHigh)); }
    void setType(int t) { setBits(kType, 0, kTypeHigh, std::uint32_t(t)); }
    PrimitiveKind kind() const { return PrimitiveKind(type()); }
    void setKind(PrimitiveKind k) { setType(int(k)); }
    std::int32_t top() const { return std::int32_t(word(kTop)); }
    void setTop(std::int32_t v) { setWord(kTop, std::uint32_t(v)); }
    std::int32_t bottom() const { return std::int32_t(word(kBottom)); }
    void setBottom(std::int32_t v) { setWord(kBottom, std::uint32_t(v)); }
    std::uint32_t colour() const { return word(kColour); }
    void setColour(std::uint32_t v) { setWord(kColour, v); }
    // Length of the stored text in UTF-16 units, terminator included.
    std::int32_t textLength() const { return std::int32_t(word(kTextLength)); }
    void setTextLength(std::int32_t n) { setWord(kTextLength, std::uint32_t(n)); }
    static std::span<const FieldSpec> layout();
};

} // namespace kvelt::plotting
