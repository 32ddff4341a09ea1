#pragma once
// The Blank file ".q7bln": a reusable layout, the Blank view block without
// curves.
//
//   file header "Q7-Unicode v1.0"          32
//   Blank view header                      44
//   n curve view entries SINF_CRVW         120 n
//   separator                              4
//
// A legacy ANSI Blank has no file header and 80-byte entries: exactly
// 48 + 80 n bytes. It is converted on reading: the current format is
// written under "<name>_" and renamed over the old file, which stays as it
// was when that fails.
//
// Both sizes are checked exactly against the n of the view header (in 64
// bits, n at most 400), and every entry as the Plotting reader checks it.

#include "plotting/ViewBlock.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kvelt::plotting {

namespace BlnMsg {
inline constexpr int Empty = 17156;       // "There are no curves in the Blank form - it cannot be saved"
inline constexpr int SaveChanges = 17157; // "Save changes in the Blank form \"%s\"?"
inline constexpr int OpenTitle = 12501;   // "Select and open the Plotting Blank"
inline constexpr int FromBlankTitle = 12331; // "Create a new Plotting from a Blank form"
inline constexpr int RunTitle = 8726;     // "Select a Run to view its curves"
} // namespace BlnMsg

inline constexpr const char *kBlankSuffix = ".q7bln";

// Sizes of a Blank of n entries: current and legacy.
std::int64_t blankFileSize(std::int64_t n);
std::int64_t legacyBlankFileSize(std::int64_t n);

// The current format; false for any other size or content.
bool parseBlank(const QByteArray &data, BlankView *out);
// The legacy layout (no file header).
bool parseLegacyBlank(const QByteArray &data, BlankView *out);
QByteArray blankBytes(const BlankView &view);

// Reads a Blank file (converting a legacy one in place): 56903 when it
// cannot be read, 56902 for a wrong size or content, 56900 when the
// converted file cannot be written; pending error, nothing in quiet mode.
// *converted tells whether a legacy file was rewritten.
bool readBlankFile(const QString &path, BlankView *out, bool *converted = nullptr);
// Reads without converting (dumps): *legacy tells which layout it had.
bool readBlankFileAsIs(const QString &path, BlankView *out, bool *legacy);
// Writes atomically: 17156 for a Blank without entries (no file is made),
// 56900 when it cannot be written (the old file intact).
bool writeBlankFile(const QString &path, const BlankView &view);

} // namespace kvelt::plotting
