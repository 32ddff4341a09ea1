#pragma once
// Run record files (<name>.q7prl in a Research folder): the raw frames of
// one pass of the tool with the Run header, the module assembly, the view
// (Blank view block) and the depth-shift events.
//
//   file header "Q7-Unicode v1.0"           32
//   Run header SInfoLog                     140
//   assembly information                    156
//   module entries SDesModSW                176 m
//   channel entries SDesChnSW               20 c
//   reading entries SDesParSW               344 r
//   frames                                  frame width x frames
//   separator                               4
//   Blank view block                        44 + 120 n
//   separator                               4
//   events and separator (events > 0)       8 e + 4
//
// A frame is a 16-byte header (depth cm, time ticks, magnetic mark word,
// "NAT" word) followed by c channel floats, or in step mode (SInfoLog flag
// bit 15) by r blocks of 20 float samples: 16 + 4c or 16 + 80r bytes.
//
// The legacy ANSI file has no file header, the legacy assembly forms, frames
// of 16 + 4c bytes, a view of 80-byte legacy entries and no event block.
//
// Every count is checked in 64 bits against the bytes that remain before
// anything is sized: at most 63 modules, 1023 channels, 1023 readings; a
// module's first reading and channel, a reading's channel and its
// second-argument reading must lie inside the assembly. A file that fails
// any check is refused as a whole (16662).

#include "research/ResearchRecords.h"
#include "research/ViewBlock.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvelt {
class Progress;
}

namespace kvelt::research {

namespace ResMsg {
inline constexpr int RunRecordInvalid = 16662;     // "The Run record file has an invalid format"
inline constexpr int RunRecordCannotOpen = 16663;  // %s run record name
inline constexpr int GradOtherNumber = 16672;      // %s module, %s new number, %s current number
inline constexpr int GradReRead = 16673;           // %s module, %s number
inline constexpr int GradReadDone = 16674;
inline constexpr int RunRecordNotConverted = 16680; // %s run record name
inline constexpr int AllConverted = 16681;
} // namespace ResMsg

inline constexpr int kMaxAssemblyModules = 63;
inline constexpr int kMaxAssemblyChannels = 1023;
inline constexpr int kMaxAssemblyReadings = 1023;
inline constexpr int kFrameHeaderBytes = 16;
inline constexpr int kFrameHeaderWords = 4;
inline constexpr int kStepSamples = 20;
inline constexpr int kStepBlockBytes = 4 * kStepSamples;
inline constexpr int kEventSize = 8;
inline constexpr char kRunRecordSuffix[] = ".q7prl";

// Frame header words.
inline constexpr int kFrameDepth = 0;
inline constexpr int kFrameTime = 1;
inline constexpr int kFrameMark = 2;
inline constexpr int kFrameNat = 3;

// A depth shift reported by the control unit during the Run: the number of
// recording-buffer rows before it and the shift in cm. Kept, never applied.
struct RunEvent {
    std::uint32_t rows = 0;
    std::int32_t shift = 0;
    bool operator==(const RunEvent &) const = default;
};

// Everything of a run record except its frames.
struct RunRecordHead {
    SInfoLog log;
    Assembly assembly;
    BlankView view;
    std::vector<RunEvent> events;

    bool stepMode() const { return log.stepMode(); }
    // 16 + 4c, or 16 + 80r in step mode (64 bits: the counts are untrusted).
    std::int64_t frameWidth() const;
    // The record's name: its start offset as "%02d.%02d.%02d".
    QString name() const;
    // Module and reading references inside the arrays (see the file comment).
    bool referencesValid() const;
};

// Where the parts of a parsed record lie in its bytes.
struct RunRecordParse {
    RunRecordHead head;
    bool legacy = false;
    std::int64_t framesOffset = 0;
    std::int64_t framesBytes = 0;
    std::int64_t end = 0; // first byte after the record
};

// Parses a whole current-format run record (header included). False for
// any damage; the caller reports 16662.
bool parseRunRecord(const char *data, std::int64_t size, RunRecordParse *out);
// Parses a legacy ANSI run record; the result holds the converted head
// (current forms, no step mode, no events).
bool parseLegacyRunRecord(const char *data, std::int64_t size, RunRecordParse *out);
// One record of an exported Research file at the reader's position: like a
// run record file without its 32-byte header and without the event block.
bool parseExportedRunRecord(ByteReader &r, bool legacy, RunRecordParse *out);

// The bytes of a current-format run record (tests, small records).
QByteArray runRecordBytes(const RunRecordHead &head, const QByteArray &frames);

// Writes a current-format run record the way recording does: the head at
// open, frames appended, the view, events and the final frame count at
// finish. The file is written as "<path>_" and renamed over `path` by
// finish(); a writer destroyed before finish() removes its partial file.
class RunRecordWriter {
public:
    RunRecordWriter() = default;
    ~RunRecordWriter();
    RunRecordWriter(const RunRecordWriter &) = delete;
    RunRecordWriter &operator=(const RunRecordWriter &) = delete;

    bool open(const QString &path, const SInfoLog &log, const Assembly &assembly);
    // Whole frames of the record's frame width.
    bool append(const char *frames, std::int64_t bytes);
    bool finish(const BlankView &view, const std::vector<RunEvent> &events = {});
    std::int64_t frames() const { return m_frames; }

private:
    struct File;
    File *m_file = nullptr;
    QString m_path;
    SInfoLog m_log;
    std::int64_t m_width = 0;
    std::int64_t m_frames = 0;
    bool m_ok = false;
};

// The path of run record `name` in a Research folder.
QString runRecordPath(const QString &researchDir, const QString &name);

// Check run record: header, name, structure (frames not read). Failure:
// 16680 when the file header is missing, 16662 otherwise.
bool checkRunRecord(const QString &path, const QString &expectedName);
// The 140-byte Run header of a readable run record (the run record list's
// check; quiet).
bool readRunRecordHeader(const QString &path, QByteArray *header);

// Converts a legacy run record in place: the current layout is written to
// "<path>_" (frames copied unchanged) and renamed over the legacy file.
// On failure 16662 and the legacy file is left as it was.
bool convertLegacyRunRecord(const QString &path, const QString &expectedName);

} // namespace kvelt::research
