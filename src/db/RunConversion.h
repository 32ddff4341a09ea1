#pragma once
// Conversion of a run record into a database Run of its Research: the
// decoded frames (irregular depths and times) become regular depth series
// on a 10 cm grid, one curve per selected measurable Reading plus "TTT"
// (time), "NAT" (the control unit's own value) and, for moving Runs, "MK"
// (magnetic marks). A Run recorded at a point is converted against an
// emulated depth that grows by 1 cm every d ticks.
//
// computeConversionCurves() is the pure part (frames to curves);
// convertRunRecord() is the whole command the Research document runs:
// the Run list, the Run information, the existing-Run question, the
// reading selection ("Converting Parameters"), the emulation step, the
// curves and the store (create, or merge through "write all curves").

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"
#include "db/RunFile.h"
#include "research/SInfoPrlW.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kvelt {
class CurveNamesTable;
class Progress;
}

namespace kvelt::db {

namespace ConvMsg {
inline constexpr int Failed = 16899;          // "An error occurred while converting Run"
inline constexpr int Converted = 16900;       // %s short Run name
inline constexpr int AlreadyInResearch = 16902; // %s short Run name
inline constexpr int SelectCaption = 8717;
inline constexpr int SelectText = 8719;
} // namespace ConvMsg

inline constexpr int kConversionStep = 10; // cm
inline constexpr int kMaxEmulationStep = 15;
// Ticks of a Run at a point per step of the initial emulation step.
inline constexpr std::int64_t kEmulationTicksPerStep = 1300000;
// No series of one conversion may hold more samples (10 000 km at 10 cm
// is far beyond any well; a damaged depth cannot make the conversion
// allocate without bound).
inline constexpr std::int64_t kMaxConvertedSamples = 10'000'000;
// The running maximum of "LMM" starts here after each sample.
inline constexpr std::int32_t kLmmFloor = -100000000;

// ---- the pure part ---------------------------------------------------------

struct ConversionSeries {
    enum class Source { Reading, Time, Nat, Marks };
    Source source = Source::Reading;
    int reading = 0;       // Source::Reading: index of the reading (value column 4 + reading)
    int offset = 0;        // depth offset of the measuring point, cm (moving Runs)
    bool maximum = false;  // "LMM": the maximum since the previous sample, not interpolated
    QString mnemonic;
    QString name;
};

struct ConversionFrames {
    const std::int32_t *rows = nullptr;
    std::int64_t count = 0;
    int width = 0;
};

// The curves of the series in order, each with top (the first sample
// depth), step a = 10 cm, count, minimum and maximum. runType: +1 down,
// -1 up, 0 at a point (then `emulationStep` d >= 1 makes the emulated depth
// d0 + (t - t0) / d and the reading offsets are not applied). False when a
// series would exceed kMaxConvertedSamples or `progress` was cancelled.
bool computeConversionCurves(const ConversionFrames &frames, int runType, int emulationStep,
                             const std::vector<ConversionSeries> &series, std::vector<DbCurve> *out,
                             Progress *progress = nullptr);

// The Run information of the conversion: the run record's header, the tool
// and modules of its assembly, the first and last depths (upwards Runs: the
// first depth from the last frame), the frame times and the average
// velocity (720 / d rounded for a Run at a point).
SRunInfoW conversionRunInfo(const research::SInfoPrlW &rec, int emulationStep, std::vector<QByteArray> *modules);

// The initial (and lowest offered) emulation step of a Run at a point: the
// duration in ticks / 1300000 rounded up, at least 1, at most 15.
int initialEmulationStep(const ConversionFrames &frames);

// ---- "Converting Parameters" -----------------------------------------------

// One entry of "Converting Parameters" (12 bytes): mnemonic W[4] and a word
// whose bit 31 means "convert".
inline constexpr FieldSpec kSConvParamWLayout[] = {
    {"mnemonic", 0, 8, FieldKind::Utf16},
    {"flags", 8, 4, FieldKind::U32},
};
static_assert(layoutCovers(kSConvParamWLayout, 12));

class SConvParamW : public FixedRecord<12> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kMnemonic = 0;
    static constexpr int kFlags = 8;
    static constexpr int kConvertBit = 31;
    QString mnemonic() const { return text(kMnemonic, 4); }
    void setMnemonic(const QString &s) { setText(kMnemonic, 4, s); }
    bool convert() const { return bit(kFlags, kConvertBit); }
    void setConvert(bool on) { setBit(kFlags, kConvertBit, on); }
};

// The persistent reading selection (station value "Converting Parameters";
// its entry count is also kept in "Measure Info" offset 4). A stored value
// whose size is not a whole number of entries reads as empty.
class ConvertingParameters {
public:
    static constexpr int kMaxEntries = 4096;
    static ConvertingParameters load();
    // Writes the value and the count in the in-memory "Measure Info".
    bool save() const;

    // The flag of a mnemonic; one met for the first time is added with
    // "convert" set.
    bool convert(const QString &mnemonic);
    void setConvert(const QString &mnemonic, bool on);
    const std::vector<SConvParamW> &entries() const { return m_entries; }

private:
    SConvParamW *find(const QString &mnemonic);
    std::vector<SConvParamW> m_entries;
};

// ---- the command ------------------------------------------------------------

// One line of the reading selection: a mnemonic of the run record with a
// curve name, and whether it is converted.
struct ReadingChoice {
    QString mnemonic;
    QString curveName;
    bool convert = true;
};

// The emulation step question of a Run at a point.
struct EmulationChoice {
    int initial = 1;        // also the lowest value offered
    std::int64_t durationTicks = 0;
};

struct ConversionHooks {
    // The selection dialog: edits the choices; false cancels.
    std::function<bool(std::vector<ReadingChoice> &)> selectReadings;
    // The "Step of depth emulation" dialog: the step, or nullopt to cancel.
    std::function<std::optional<int>(const EmulationChoice &)> emulationStep;
};

enum class ConversionResult { Converted, Cancelled, Failed };

struct ConversionReport {
    QString runName;
    bool merged = false;
    int emulationStep = 0;
    std::vector<SCrvW> curves;
};

// Converts the run record into the Run of the same name in `researchDir`.
// Interactive: the existing-Run question 16902 (No is the default), the
// hooks' dialogs, and 16900 at the end; noninteractive: stored flags,
// the initial emulation step, an existing Run merged without a question.
// Every failure leaves one pending error, 16899; a cancel leaves none and
// writes nothing.
ConversionResult convertRunRecord(const QString &researchDir, const research::SInfoPrlW &rec, bool interactive,
                                  const ConversionHooks &hooks, const CurveNamesTable &names,
                                  ConversionReport *report = nullptr, Progress *progress = nullptr);

// Converts every named run record of the Research noninteractively (each
// loaded for the database, legacy ones converted first), then shows 16681.
// Returns how many were converted; a record that fails is reported and
// skipped.
int convertAllRunRecords(const QString &researchDir, const QStringList &names, const CurveNamesTable &curveNames);

} // namespace kvelt::db
