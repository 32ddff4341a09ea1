#pragma once
// The LAS reader: one pass over the file (the header whole, the data in
// chunks that end at line ends), no copy per line, numbers read in place
// with std::from_chars (locale-free).
//
// Header. Sections start at lines that begin with '~' (leading blanks and
// tabs skipped); the letter after '~' chooses: V version, W well, C curves,
// A the data (which begin on the next line); every other section is skipped
// up to the next '~' line. Lines beginning with '#' are comments, blank
// lines are skipped. A header line is MNEM.UNIT VALUE : DESCRIPTION: the
// mnemonic is the text before the first '.' without blanks (1..15 bytes),
// the unit the text right after the '.' up to the first blank, the value the
// rest up to the last ':' (trimmed), the description what follows it.
// Lines end at CR LF, LF or CR; a last line without a line end is read.
//
// Rules that keep a file from being misread:
//   - VERS 3.0 and above is refused (its sections are not those of 2.0);
//   - WRAP, NULL, STRT, STOP and STEP must be there and readable;
//   - the first line of ~C is the depth column, whatever its mnemonic; its
//     unit and the units of STRT, STOP and STEP are metres (M) or feet (F,
//     FT, FEET; converted to metres), empty, and all the same;
//   - every data token is a decimal number; without wrap a line holds one
//     row exactly; with wrap a row begins at the beginning of a line and
//     the values make whole rows;
//   - depths lie within +-100 km.
// A refused file leaves the numbered message (naming the line) as the
// pending error.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kvelt::las {

// Longest mnemonic the system keeps (bytes of the file).
inline constexpr int kMaxMnemonicBytes = 15;
// Depths beyond this many metres are refused.
inline constexpr double kMaxDepthMetres = 100000.0;
inline constexpr double kFootMetres = 0.3048;

struct LasCurve {
    QByteArray mnemonic; // the bytes of the file
    QString unit;
    QString description;
};

class LasFile {
public:
    std::optional<QString> version; // text of VERS
    bool wrap = false;
    float nullValue = 0;
    double strt = 0, stop = 0, step = 0; // metres
    QString depthUnit;                   // as written (depth line, else STRT)
    bool feet = false;
    // Header texts were decoded as UTF-8 (else Windows-1251).
    bool utf8 = false;
    QByteArray depthMnemonic;
    // The data columns after the depth, in file order.
    std::vector<LasCurve> curves;

    std::int64_t rows() const { return m_rows; }
    int columns() const { return int(curves.size()) + 1; }
    // Rows are in the order in which depth grows (a file written upwards is
    // read backwards).
    double depth(std::int64_t row) const { return double(cell(row, 0)) * (feet ? kFootMetres : 1.0); }
    // The depth as written (file unit, single precision).
    float rawDepth(std::int64_t row) const { return cell(row, 0); }
    float value(std::int64_t row, int curve) const { return cell(row, curve + 1); }
    bool isNull(float v) const { return v == nullValue; }

    // Decodes a mnemonic of this file for display.
    QString mnemonicText(const QByteArray &mnemonic) const;

private:
    friend class LasParser;
    float cell(std::int64_t row, int column) const
    {
        const std::int64_t r = m_reversed ? m_rows - 1 - row : row;
        return m_cells[size_t(r * columns() + column)];
    }
    std::vector<float> m_cells; // row-major, depth first
    std::int64_t m_rows = 0;
    bool m_reversed = false;
};

// Called now and then with the bytes read so far and the total; returning
// false stops the reading (the result is "cancelled").
using ReadProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

enum class LasRead { Ok, Refused, Cancelled };

// Parses the bytes of a LAS file. A UTF-8 byte-order mark is skipped; a
// UTF-16 file (byte-order mark, or NUL bytes in the first line) is read
// through UTF-8.
LasRead parseLas(QByteArrayView data, LasFile *out, const ReadProgress &progress = {});
// Reads the file (56903 when it cannot be read) and parses it.
LasRead readLasFile(const QString &path, LasFile *out, const ReadProgress &progress = {});
// The same with the progress of the user interaction ("Reading <name>"),
// which can stop it.
LasRead readLasFileShowingProgress(const QString &path, LasFile *out);

// A depth unit as written: metres, feet, or nullopt for another unit. The
// empty unit counts as metres.
std::optional<bool> isFeetUnit(const QString &unit);

} // namespace kvelt::las
