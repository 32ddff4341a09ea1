#pragma once
// Curve storage of a database Run: the file Q7.q7log in the Run folder.
//
//   file header "Q7-Unicode v1.0"                        32
//   Run information record                               348
//   module records SDesModSW                             m x 176
//   separator                                            4
//   curve descriptors SCrvW                              c x 172
//   separator                                            4
//   per curve: n int32 values, separator                 4n + 4
//
// Every operation opens the file, validates its whole structure (sizes are
// checked against the file size in 64 bits before anything is allocated),
// does its work and closes it. Every rewrite writes the complete new file
// as "Q7.q7log_" and renames it over the old one.

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"
#include "research/ResearchRecords.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace kvelt::db {

class CListLog;

// The flag bits of a curve descriptor that the program sets; the other bits
// of the word are kept as read.
enum class CurveFlag : std::uint32_t {
    InputChosen = 1u << 30,     // chosen as an input of a Q7-program run
    TemporaryOutput = 1u << 31, // a temporary output of a Microprogram
};

// Curve descriptor (172 bytes). The first 168 bytes are also the head of
// the Plotting curve record; bytes 168..171 are an in-memory slot, written
// as stored.
class SCrvW : public FixedRecord<172> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kHeadSize = 168;
    static constexpr int kMnemonic = 0, kMnemonicUnits = 4;
    static constexpr int kName = 8, kNameUnits = 36;
    static constexpr int kFlags = 80, kCount = 84, kTop = 88, kBottom = 92, kOffset = 96, kStep = 100;
    static constexpr int kMinimum = 104, kMaximum = 108, kReserved = 112, kValuesSlot = 168;

    QString mnemonic() const { return text(kMnemonic, kMnemonicUnits); }
    QString name() const { return text(kName, kNameUnits); }
    std::uint32_t flags() const { return word(kFlags); }
    std::int32_t count() const { return std::int32_t(word(kCount)); }
    std::int32_t top() const { return std::int32_t(word(kTop)); }
    std::int32_t bottom() const { return std::int32_t(word(kBottom)); }
    std::int32_t offset() const { return std::int32_t(word(kOffset)); }
    std::uint32_t step() const { return word(kStep); }
    std::int32_t minValue() const { return std::int32_t(word(kMinimum)); }
    std::int32_t maxValue() const { return std::int32_t(word(kMaximum)); }
    void setMnemonic(const QString &s) { setText(kMnemonic, kMnemonicUnits, s); }
    void setName(const QString &s) { setText(kName, kNameUnits, s); }
    void setFlags(std::uint32_t v) { setWord(kFlags, v); }
    void setCount(std::int32_t v) { setWord(kCount, std::uint32_t(v)); }
    void setTop(std::int32_t v) { setWord(kTop, std::uint32_t(v)); }
    void setBottom(std::int32_t v) { setWord(kBottom, std::uint32_t(v)); }
    void setOffset(std::int32_t v) { setWord(kOffset, std::uint32_t(v)); }
    void setStep(std::uint32_t v) { setWord(kStep, v); }
    void setMinValue(std::int32_t v) { setWord(kMinimum, std::uint32_t(v)); }
    void setMaxValue(std::int32_t v) { setWord(kMaximum, std::uint32_t(v)); }
    void setValuesSlot(std::uint32_t v) { setWord(kValuesSlot, v); }
    bool hasFlag(CurveFlag f) const { return (flags() & std::uint32_t(f)) != 0; }
    void setFlag(CurveFlag f, bool on) { setFlags(on ? flags() | std::uint32_t(f) : flags() & ~std::uint32_t(f)); }

    // The first 168 bytes (the part shared with the Plotting curve record).
    QByteArray head() const { return m_raw.left(kHeadSize); }
    // Replaces the first 168 bytes (shorter data is zero-padded).
    void setHead(const QByteArray &head);
    // Takes count, top and bottom (where the values lie) and the step from
    // `other`: what a descriptor edit must leave as the stored values have it.
    void keepPlacementOf(const SCrvW &other);
    // The descriptor as the file holds it with n values: count and bottom
    // agree with the values, the in-memory slot is 0.
    SCrvW storedWith(std::int64_t n) const;

    // Converts a legacy ANSI descriptor (132 bytes).
    static SCrvW fromLegacy(const QByteArray &legacy);
    static std::span<const FieldSpec> layout();
};

// Legacy descriptor SCrvA (132 bytes): single-byte texts, then the numbers
// of the current form from count to maximum; the rest is not carried over.
inline constexpr int kLegacyCurveSize = 132;
struct SCrvA {
    static constexpr int kMnemonic = 0, kMnemonicSize = 4, kName = 4, kNameSize = 36, kFlags = 40;
    static constexpr int kCount = 44, kTop = 48, kBottom = 52, kOffset = 56, kStep = 60, kMinimum = 64, kMaximum = 68;
    // The flags a conversion keeps.
    static constexpr std::uint32_t kFlagsKept = std::uint32_t(CurveFlag::InputChosen) | std::uint32_t(CurveFlag::TemporaryOutput);
};

struct DbCurve {
    SCrvW desc;
    std::vector<std::int32_t> values;
    // Sets n, bottom, minimum and maximum from the values, top and step.
    void updateFromValues();
};

// Run information record (348 bytes): the 140-byte Run header copied from
// the run record, then the Run's own fields.
class SRunInfoW : public FixedRecord<348> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kHeaderSize = research::SInfoLog::kSize;
    static constexpr int kHeader = 0, kCurveCount = 140, kFirstFrameTime = 144, kLastFrameTime = 148;
    static constexpr int kTop = 152, kBottom = 156, kVelocity = 160, kReserved = 164;
    static constexpr int kToolIndex = 268, kToolName = 272, kToolNameUnits = 36, kModuleCount = 344;

    QByteArray header() const { return m_raw.left(kHeaderSize); }
    void setHeader(const QByteArray &h);
    research::SInfoLog runHeader() const { return research::SInfoLog(header()); }
    void setRunHeader(const research::SInfoLog &h) { setHeader(h.raw()); }
    std::uint32_t curveCount() const { return word(kCurveCount); }
    std::int32_t firstFrameTime() const { return std::int32_t(word(kFirstFrameTime)); }
    std::int32_t lastFrameTime() const { return std::int32_t(word(kLastFrameTime)); }
    std::int32_t top() const { return std::int32_t(word(kTop)); }
    std::int32_t bottom() const { return std::int32_t(word(kBottom)); }
    std::int32_t velocity() const { return std::int32_t(word(kVelocity)); }
    std::int32_t toolIndex() const { return std::int32_t(word(kToolIndex)); }
    QString toolName() const { return text(kToolName, kToolNameUnits); }
    std::uint32_t moduleCount() const { return word(kModuleCount); }
    void setCurveCount(std::uint32_t v) { setWord(kCurveCount, v); }
    void setFirstFrameTime(std::int32_t v) { setWord(kFirstFrameTime, std::uint32_t(v)); }
    void setLastFrameTime(std::int32_t v) { setWord(kLastFrameTime, std::uint32_t(v)); }
    void setTop(std::int32_t v) { setWord(kTop, std::uint32_t(v)); }
    void setBottom(std::int32_t v) { setWord(kBottom, std::uint32_t(v)); }
    void setVelocity(std::int32_t v) { setWord(kVelocity, std::uint32_t(v)); }
    void setToolIndex(std::int32_t v) { setWord(kToolIndex, std::uint32_t(v)); }
    void setToolName(const QString &s) { setText(kToolName, kToolNameUnits, s); }
    void setModuleCount(std::uint32_t v) { setWord(kModuleCount, v); }
    // (last - first frame time) / 20, in seconds.
    std::int64_t durationSeconds() const;

    // Converts a legacy ANSI record (312 bytes); the counts are set by the caller.
    static SRunInfoW fromLegacy(const QByteArray &legacy);
    static std::span<const FieldSpec> layout();
};
// Legacy Run information SRunInfoA (312 bytes): the current form up to the
// tool index, then the tool name in single bytes and the module count.
inline constexpr int kLegacyRunInfoSize = 312;
struct SRunInfoA {
    static constexpr int kCurveCount = SRunInfoW::kCurveCount, kToolIndex = SRunInfoW::kToolIndex;
    static constexpr int kToolName = 272, kToolNameSize = 36, kModuleCount = 308;
};
inline constexpr int kModuleSize = 176;
inline constexpr int kLegacyModuleSize = 64;

// (bottom - top) x 720 / (last - first frame time) x direction, in integer
// arithmetic; 0 when both frame times are equal.
std::int32_t averageVelocity(std::int32_t top, std::int32_t bottom, std::int32_t firstFrame, std::int32_t lastFrame, int direction);

struct RunData {
    SRunInfoW info;
    std::vector<QByteArray> modules; // raw SDesModSW records, 176 bytes each
    std::vector<DbCurve> curves;
};

QString runFilePath(const QString &runDir);

// Reads the Run information and the modules, converting a legacy file first.
// On failure 16905 (nothing in quiet mode).
bool readRunInfo(const QString &runDir, bool quiet, SRunInfoW *info, std::vector<QByteArray> *modules = nullptr);
// Replaces the Run information of a current-format file; the curve and
// module counts stay those of the file. On failure 16906.
bool writeRunInfo(const QString &runDir, const SRunInfoW &info);
// The descriptors without values. On failure 16907 (16916 first for a
// legacy file).
bool readCurveList(const QString &runDir, std::vector<SCrvW> *out);
// One curve by name, or by position when name is empty; *found tells
// whether the Run has it. Seeks past the other value blocks.
bool readCurve(const QString &runDir, const QString &name, int index, DbCurve *out, bool *found);
// Run information, modules, descriptors and all values.
bool readAllCurves(const QString &runDir, RunData *out);
// Writes the whole file (curve and module counts set from the data).
// On failure 16906.
bool writeAllCurves(const QString &runDir, const RunData &data);
// Creates researchDir/runName with its file and appends it to *list (when
// given). An existing folder is accepted, an existing Run file is not: its
// curves are never replaced here (16918). On failure 16901.
bool createRun(const QString &researchDir, const QString &runName, const RunData &data, CListLog *list = nullptr);
// Replaces the first 168 bytes of descriptor `index`. On failure 16908.
bool updateCurveDescriptor(const QString &runDir, int index, const SCrvW &desc);
// Adds a curve or, after the question 16913 answered Yes, replaces the one
// of the same name. On No or a write failure 16914.
bool addOrReplaceCurve(const QString &runDir, const DbCurve &curve);
// Adds or replaces without asking. On failure 16915.
bool saveProcessedCurve(const QString &runDir, const DbCurve &curve);
// Drops the curve of that name and rewrites the file. On failure 16906.
bool removeCurveFromRun(const QString &runDir, const QString &name);

// The file's byte size for a Run of m modules and curves of the given sizes.
std::int64_t runFileSize(std::int64_t modules, const std::vector<std::int64_t> &counts);
// The serialised file (current format).
QByteArray runFileBytes(const RunData &data);

} // namespace kvelt::db
