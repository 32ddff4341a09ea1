#pragma once
// The LAS writer: a header blank with placeholders filled from the well and
// Research information, one curve line per curve, "~Ascii Log Data" and the
// rows on the 10 cm grid ("%6.1f", then " %10.3f" per curve). Lines end in
// CR LF and are written in the OEM code page (CP866).
//
// The input is plain curves (a Plotting's, or those a program prepared), so
// every caller writes the same file.

#include "research/ResearchRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kvelt {
class CurveNamesTable;
}

namespace kvelt::las {

// A blank line is read up to this many characters and cut to it after the
// placeholders are filled.
inline constexpr int kBlankLineMax = 255;

struct LasExportCurve {
    QString type;  // curve type code
    QString name;
    std::int32_t top = 0, bottom = 0; // cm
    std::int32_t step = 0;            // cm
    std::span<const std::int32_t> values; // value units (1/10000)
};

// What the placeholders are filled from.
struct LasHeaderInfo {
    QString field, well, pad;      // the working well
    QString enterprise;            // first entry of the Enterprise list
    research::ResearchInfo research;
    std::int32_t top = 0, bottom = 0; // depth range of the export, cm
};

struct LasExportData {
    LasHeaderInfo header;
    std::vector<LasExportCurve> curves;
};

// The blank line with every placeholder replaced (in one pass, so a value
// that contains '@' is never replaced again).
QString fillPlaceholders(const QString &line, const LasHeaderInfo &info);
// True for a line that gives the null value ("NULL." in it); such a line is
// written unchanged.
bool isNullLine(const QString &line);
// The number after the first '.' of a NULL. line (after a unit, if one is
// written); 0 when there is none or it is out of range.
double nullValueOfLine(const QString &line);
// The lines of a blank (CR LF, LF or CR; UTF-8 when valid, else the ANSI
// code page).
QStringList blankLines(const QByteArray &blank);

// The value of a curve at depth d in value units: none above its top, below
// its bottom, past its values or without a step.
std::optional<std::int32_t> curveValueUnitsAt(const LasExportCurve &c, std::int32_t depthCm);
// The same in physical units, the null value where there is none.
double curveValueAt(const LasExportCurve &c, std::int32_t depthCm, double nullValue);

// The whole file.
QByteArray lasFileBytes(const QStringList &blank, const LasExportData &data, const CurveNamesTable &names);

// Reads the blank (56903 with its path) and writes the file through
// "<name>_" and a rename (56905 with its path).
bool exportLasFile(const QString &blankPath, const QString &outPath, const LasExportData &data, const CurveNamesTable &names);

} // namespace kvelt::las
