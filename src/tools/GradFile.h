#pragma once
// Graduation files: one per module and factory number in the graduations
// folder, named "<tool> <module> № <factory number>" without extension:
//
//   number of readings of the module, uint32      4
//   zero                                          20
//   one graduation block per reading              260 x readings
//
// The size must be exactly 24 + 260 x readings. Names built from tool and
// module names are checked before they become a path: a name with '/',
// '\' or ".." is refused, so no file outside the graduations folder is
// read or written.
//
// Failures set the pending error: 17411 (missing file or a name that cannot
// be a file name), 17412 (size, reading count or a block with more than 10
// points), 56900 (a file that cannot be written).

#include "tools/Graduation.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

namespace kvelt::tools {

inline constexpr int kGradFileHeadSize = 24;
inline constexpr int kGradBlockSize = SGradBlock::kSize;

// "Graduations" of one module as stored in its file.
struct GradFile {
    QByteArray reserved = QByteArray(20, '\0'); // the 20 bytes after the count, kept
    std::vector<SGradBlock> blocks;

    // Decodes the bytes; false when the size, the count or a block's point
    // count is wrong (`readings` < 0 accepts any count that fits).
    static bool parse(const QByteArray &data, int readings, GradFile *out);
    QByteArray toBytes() const;
};

// "<tool> <module> № <factory>"; empty when one of the parts cannot be part
// of a file name ('/', '\', "..", a NUL, or an empty part).
QString gradFileName(const QString &tool, const QString &module, const QString &factory);
// The path in the graduations folder; nullopt with 17411 (the module name)
// when the name is refused.
std::optional<QString> gradFilePath(const QString &gradDir, const QString &tool, const QString &module, const QString &factory);

// Reads the file of a module of `readings` readings (17411 / 17412).
bool readGradFile(const QString &gradDir, const QString &tool, const QString &module, const QString &factory,
                  int readings, GradFile *out);
// Writes the file (atomic replace; 56900 on failure).
bool writeGradFile(const QString &gradDir, const QString &tool, const QString &module, const QString &factory,
                   const GradFile &file);
// A file of `readings` zero blocks whose date fields hold the current local
// time (56900 on failure). An existing file is replaced.
bool createGradFile(const QString &gradDir, const QString &tool, const QString &module, const QString &factory,
                    int readings);
enum class CopyResult { Copied, Cancelled, Failed };
// Copies the file of `from` to the factory number `to` unchanged; an
// existing target is replaced only after 56901 answered Yes (No is the
// default and cancels).
CopyResult copyGradFile(const QString &gradDir, const QString &tool, const QString &module, const QString &from,
                        const QString &to);
// The factory numbers that have a file for this tool and module, sorted.
QStringList gradFactoryNumbers(const QString &gradDir, const QString &tool, const QString &module);
// "%03d%c": three digits and an index letter.
QString factoryNumberText(int number, QChar index);

// Reads the graduations of a module into the blocks of its readings (one
// per reading, in reading order; twoCode[i] tells whether reading i has an
// additional reading): the file is read (17411 / 17412, the blocks are then
// left as they were), the points of one-code readings are sorted by code and
// every block's coefficients are computed. *failedBlocks counts the blocks
// whose computation failed (their coefficients are zero; the pending error
// holds 17413).
bool readModuleGraduations(const QString &gradDir, const QString &tool, const QString &module, const QString &factory,
                           std::span<SGradBlock> blocks, std::span<const bool> twoCode, int *failedBlocks = nullptr);

} // namespace kvelt::tools
