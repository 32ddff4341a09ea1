#pragma once
// The checks every binary file format of the system passes, in one place:
// - a round trip (read what was written, write it again) keeps every byte;
// - every damaged variant is refused as a whole with the reader's message,
//   silently in quiet mode, and the file on disk is left exactly as it was;
// - every truncation of a good file is refused.
// A format's test describes how to read and write its file and lists its
// own damages (a byte table of offsets is usually enough); the helper runs
// the rest.

#include "common/TestEnv.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kvelt::test {

// One way to damage a good file.
struct Damage {
    const char *what;
    std::function<QByteArray(QByteArray)> apply;
};

// Common damages.
Damage truncatedTo(qsizetype size);
Damage droppedTail(qsizetype bytes);
Damage u32At(qsizetype offset, std::uint32_t value);
Damage i32At(qsizetype offset, std::int32_t value);
Damage byteAt(qsizetype offset, std::uint8_t value);

struct FileFormat {
    // The file the reader and writer work on.
    QString path;
    // Reads the file; false when the reader refused it. `quiet` is the
    // reader's quiet flag (no pending error then).
    std::function<bool(bool quiet)> read;
    // Writes back what the last successful read gave (for the round trip);
    // false when the write failed. May be empty for read-only formats.
    std::function<bool()> writeBack;
    // The pending error text a refused, non-quiet read leaves.
    QString message;
    // False for formats whose reader has no quiet flag.
    bool hasQuietMode = true;
};

// Writes `good`, reads it, writes it back: the bytes stay the same, and no
// "<name>_" file is left behind.
void expectRoundTripKeepsEveryByte(const FileFormat &f, const QByteArray &good);

// Each damage applied to `good` is refused with the message (nothing in
// quiet mode) and the damaged file stays as it was on disk.
void expectDamagedRefused(const FileFormat &f, const QByteArray &good, const std::vector<Damage> &damages);

// Every prefix of `good` shorter than the whole is refused; `stride` > 1
// tries every stride-th length (plus the last few) for large files.
void expectEveryTruncationRefused(const FileFormat &f, const QByteArray &good, qsizetype stride = 1);

} // namespace kvelt::test
