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

#include "base/RecordLayout.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace kvelt::db {

class CListLog;

// Curve descriptor (172 bytes). The first 168 bytes are also the head of
// the Plotting curve record; bytes 168..171 are an in-memory slot, written
// as stored.
struct SCrvW {
    static constexpr int kSize = 172;
    static constexpr int kHeadSize = 168;
    QByteArray raw = QByteArray(kSize, '\0');

    QString mnemonic() const;
    QString name() const;
    std::uint32_t flags() const;
    std::int32_t count() const;
    std::int32_t top() const;
    std::int32_t bottom() const;
    std::int32_t offset() const;
    std::uint32_t step() const;
    std::int32_t minValue() const;
    std::int32_t maxValue() const;
    void setMnemonic(const QString &s);
    void setName(const QString &s);
    void setFlags(std::uint32_t v);
    void setCount(std::int32_t v);
    void setTop(std::int32_t v);
    void setBottom(std::int32_t v);
    void setOffset(std::int32_t v);
    void setStep(std::uint32_t v);
    void setMinValue(std::int32_t v);
    void setMaxValue(std::int32_t v);
    static std::span<const FieldSpec> layout();
};

// Legacy descriptor SCrvA (132 bytes).
inline constexpr int kLegacyCurveSize = 132;

struct DbCurve {
    SCrvW desc;
    std::vector<std::int32_t> values;
    // Sets n, bottom, minimum and maximum from the values, top and step.
    void updateFromValues();
};

// Run information record (348 bytes): the 140-byte Run header copied from
// the run record, then the Run's own fields.
struct SRunInfoW {
    static constexpr int kSize = 348;
    static constexpr int kHeaderSize = 140;
    QByteArray raw = QByteArray(kSize, '\0');

    QByteArray header() const { return raw.left(kHeaderSize); }
    void setHeader(const QByteArray &h);
    std::uint32_t curveCount() const;
    std::int32_t firstFrameTime() const;
    std::int32_t lastFrameTime() const;
    std::int32_t top() const;
    std::int32_t bottom() const;
    std::int32_t velocity() const;
    std::int32_t toolIndex() const;
    QString toolName() const;
    std::uint32_t moduleCount() const;
    void setCurveCount(std::uint32_t v);
    void setFirstFrameTime(std::int32_t v);
    void setLastFrameTime(std::int32_t v);
    void setTop(std::int32_t v);
    void setBottom(std::int32_t v);
    void setVelocity(std::int32_t v);
    void setToolIndex(std::int32_t v);
    void setToolName(const QString &s);
    void setModuleCount(std::uint32_t v);
    // (last - first frame time) / 20, in seconds.
    std::int64_t durationSeconds() const;
    static std::span<const FieldSpec> layout();
};
inline constexpr int kLegacyRunInfoSize = 312;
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
