#pragma once
// A Microprogram: a saved chain of one-curve processing methods with their
// parameter values, and its file ".q7mpr".
//
//   file header "Q7-Unicode v1.0"                                32
//   header MprHeader                                           1108
//   separator                                                     4
//   N call entries: call word, 4 ignored bytes (written as 0)    8 N
//   separator                                                     4
//   per call in order: its parameters, float32 x count(word)    4 x sum
//   separator                                                     4
//
// A legacy ANSI file has no file header and an 812-byte header with
// Windows-1251 texts; it is rewritten in the current layout when read.

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"
#include "processing/CallRecord.h"

#include <QByteArray>
#include <QString>
#include <span>
#include <vector>

namespace kvelt::processing {

class MprHeader : public FixedRecord<1108> {
public:
    static constexpr int kMethodCount = 0;
    static constexpr int kNameAddition = 4;      // W[32], at most 30 used
    static constexpr int kNameAdditionUnits = 32;
    static constexpr int kNameAdditionMax = 30;
    static constexpr int kOutputType = 68;       // W[4]
    static constexpr int kProcessingType = 76;   // W[4]
    static constexpr int kTypeUnits = 4;
    static constexpr int kComment = 84;          // W[256], at most 255 used
    static constexpr int kCommentUnits = 256;
    static constexpr int kCommentMax = 255;
    static constexpr int kReserved = 596;
    static constexpr int kReservedSize = 512;

    std::uint32_t methodCount() const { return word(kMethodCount); }
    void setMethodCount(std::uint32_t n) { setWord(kMethodCount, n); }
    QString nameAddition() const { return text(kNameAddition, kNameAdditionUnits); }
    void setNameAddition(const QString &s) { setText(kNameAddition, kNameAdditionUnits, s.left(kNameAdditionMax)); }
    QString outputType() const { return text(kOutputType, kTypeUnits); }
    void setOutputType(const QString &s) { setText(kOutputType, kTypeUnits, s); }
    QString processingType() const { return text(kProcessingType, kTypeUnits); }
    void setProcessingType(const QString &s) { setText(kProcessingType, kTypeUnits, s); }
    QString comment() const { return text(kComment, kCommentUnits); }
    void setComment(const QString &s) { setText(kComment, kCommentUnits, s.left(kCommentMax)); }
    QByteArray reserved() const { return m_raw.mid(kReserved, kReservedSize); }
    void setReserved(const QByteArray &b) { m_raw.replace(kReserved, kReservedSize, b.leftJustified(kReservedSize, '\0').left(kReservedSize)); }
    // Puts a NUL into the last unit of every text array, so no text runs on
    // into the next field.
    void terminateTexts();

    static std::span<const FieldSpec> layout();
};

// The legacy ANSI header (812 bytes).
class MprHeaderA : public FixedRecord<812> {
public:
    static constexpr int kMethodCount = 0;
    static constexpr int kNameAddition = 4;      // char[32]
    static constexpr int kOutputType = 36;       // char[4]
    static constexpr int kProcessingType = 40;   // char[4]
    static constexpr int kComment = 44;          // char[256]
    static constexpr int kReserved = 300;        // 512 bytes

    std::uint32_t methodCount() const { return word(kMethodCount); }
    // The current header with the texts converted from Windows-1251.
    MprHeader toCurrent() const;

    static std::span<const FieldSpec> layout();
};

// One call entry of the file: the call word and 4 bytes that are ignored
// when read and written as 0.
class MprCallEntry : public FixedRecord<8> {
public:
    static constexpr int kCallWord = 0;
    static constexpr int kIgnored = 4;

    std::uint32_t callWord() const { return word(kCallWord); }
    void setCallWord(std::uint32_t w) { setWord(kCallWord, w); }

    static std::span<const FieldSpec> layout();
};

struct Microprogram {
    MprHeader header;
    std::vector<SMetInGrph> chain; // group-1 calls only
};

enum class MprParse { Ok, Unconverted, Invalid };

// The current format: every count checked against the bytes that remain (in
// 64 bits); every call must be a one-curve method of the table with its own
// parameter count. On failure *out is left with an empty chain.
MprParse parseMicroprogram(const QByteArray &data, Microprogram *out);
// The legacy layout (no file header).
MprParse parseLegacyMicroprogram(const QByteArray &data, Microprogram *out);
// The current format of the document (N from the chain).
QByteArray microprogramBytes(const Microprogram &m);

// Reads a Microprogram file, converting a legacy file first (written under
// "<name>_" and renamed over it). Pending errors: 56903 when the file cannot
// be opened, 56900 when the converted file cannot be written, 56902 for any
// format fault; the chain is then empty. Nothing pending in quiet mode.
bool readMicroprogramFile(const QString &path, Microprogram *out);
// Rewrites a legacy file in the current layout; *converted tells whether it
// was one.
bool convertLegacyMicroprogram(const QString &path, bool *converted = nullptr);
// Writes atomically. An empty chain is not written (17666 pending, false);
// a write failure gives 56900.
bool writeMicroprogramFile(const QString &path, const Microprogram &m);

} // namespace kvelt::processing
