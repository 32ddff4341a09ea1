#pragma once
// The Plotting file ".q7pln".
//
//   file header "Q7-Unicode v1.0"          32
//   Blank view header                      44
//   n curve view entries SINF_CRVW         120 n
//   separator                              4
//   n curves SCrvPlnW                      252 n
//   separator                              4
//   Research folder name W[20]             40
//   separator                              4
//   number p of primitives                 4
//   p primitives SPrimPlnW                 64 p
//   the p texts, each length x 2 bytes
//
// A legacy ANSI file has no header, 80-byte entries, 172-byte curves, a
// 20-byte Research name and 8-bit texts; it is converted by rewriting it
// under "<name>_", deleting the old file and renaming the new one.

#include "plotting/PlnRecords.h"
#include "plotting/ViewBlock.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace kvelt::plotting {


namespace PlnMsg {
inline constexpr int SaveChanges = 17160;     // "Save changes to the Plotting \"%s\"?"
inline constexpr int InfoWritten = 17161;     // "Do you really want to write changes to the document?"
inline constexpr int SameName = 17153;        // "Document with the same name already exists.\n..."
inline constexpr int ViewingOnly = 17163;     // "This Plotting is for viewing only\nand cannot be saved"
inline constexpr int NotWritten = 17174;      // "The Plotting could not be wrote"
inline constexpr int CannotRead = 17178;      // "The Plotting \"%s\"\ncannot be read"
inline constexpr int Unconverted = 17180;     // "Unconverted Plotting \"%s\""
} // namespace PlnMsg

struct PlnFileData {
    BlankView view;
    std::vector<SCrvPlnW> curves;
    QString researchName;
    std::vector<SPrimPlnW> primitives;
};

enum class PlnParse { Ok, Unconverted, Invalid };

// The current format (the file header required). Every count is checked
// against the bytes that remain before anything is allocated.
PlnParse parsePlotting(const QByteArray &data, PlnFileData *out);
// The legacy ANSI layout (no file header).
PlnParse parseLegacyPlotting(const QByteArray &data, PlnFileData *out);
// The current format of the data (counts taken from the arrays).
QByteArray plottingBytes(const PlnFileData &data);

// The name a message gives a Plotting file: its name without the extension.
QString plottingTitle(const QString &path);

// Reads a Plotting file: 17180 for a file without the header, 17178 for any
// other failure (pending error; nothing in quiet mode).
bool readPlottingFile(const QString &path, PlnFileData *out);
// Writes atomically ("<name>_", then rename); 17174 on failure, the old file
// intact.
bool writePlottingFile(const QString &path, const PlnFileData &data);
// Rewrites a legacy file in the current format; true when it was converted.
// A current-format file is left alone (false, no error).
bool convertLegacyPlotting(const QString &path, bool *converted = nullptr);
// The structure check of the documents list: converts a legacy file on the
// way and reads it quietly.
bool checkPlottingFile(const QString &path);
// Makes the database's documents lists check Plotting files with the reader
// above (the program and kvelt-cli call it once at start).
void installPlottingStructureCheck();

} // namespace kvelt::plotting
