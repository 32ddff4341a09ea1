#pragma once
// Graduation of measurable Readings: the 260-byte graduation block of a
// reading (reference points, interpolation method, coefficients), the
// computation of the coefficients of every scheme, and the two graduation
// functions that turn codes into physical values:
//   g(x)     one code, for a one-code reading;
//   g2(a, b) two codes, for a reading whose additional field names a second
//            reading of the same module (a its own code, b the other's).
//
// The block keeps its raw bytes (it travels inside assembly reading entries
// and graduation files as opaque bytes). Point coordinates are the block's
// single-precision values; all arithmetic is in double precision. No scheme
// ever divides by zero: a degenerate set of points is refused when the
// coefficients are computed (17413, coefficients zero), and evaluation of a
// degenerate block gives 0.

#include "base/FixedRecord.h"
#include "base/RecordLayout.h"
#include "base/SystemTime.h"

#include <array>
#include <span>

namespace kvelt::tools {

inline constexpr int kGradMaxPoints = 10;
inline constexpr int kGradCoefficients = 10;

// Interpolation of a one-code reading.
enum class GradMethod : int { Polynomial = 0, Spline = 1, Linear = 2 };
inline constexpr int kGradMethodCount = 3;

// A reference point: standard s (and second standard t) with the code x of
// the reading measured on it (and the code y of the additional reading).
struct GradPoint {
    float s = 0, t = 0, x = 0, y = 0;
    bool operator==(const GradPoint &) const = default;
};

inline constexpr FieldSpec kSGradBlockLayout[] = {
    {"word0", 0, 4, FieldKind::U32},
    {"time", 4, 16, FieldKind::Hex},
    {"coefficients", 20, 80, FieldKind::Hex},
    {"points", 100, 160, FieldKind::Hex},
};
static_assert(layoutCovers(kSGradBlockLayout, 260));

class SGradBlock : public FixedRecord<260> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kWord0 = 0;        // bits 0-3 point count, bits 16-18 method
    static constexpr int kTime = 4;         // SYSTEMTIME of the graduation
    static constexpr int kCoefficients = 20; // 10 x float64
    static constexpr int kPoints = 100;     // 10 x 16-byte points
    static constexpr int kPointSize = 16;
    static constexpr int kPointS = 0, kPointT = 4, kPointX = 8, kPointY = 12;

    // The stored count (0..15; above 10 the block is damaged).
    int storedCount() const { return int(bits(kWord0, 0, 3)); }
    // The count in use: the stored count clamped to 10.
    int pointCount() const { return std::min(storedCount(), kGradMaxPoints); }
    void setPointCount(int n) { setBits(kWord0, 0, 3, std::uint32_t(std::clamp(n, 0, kGradMaxPoints))); }
    int method() const { return int(bits(kWord0, 16, 18)); }
    void setMethod(int m) { setBits(kWord0, 16, 18, std::uint32_t(m)); }

    SystemTime time() const { return SystemTime::read(m_raw, kTime); }
    void setTime(const SystemTime &t) { t.write(m_raw, kTime); }

    double coefficient(int i) const;
    void setCoefficient(int i, double v);
    std::array<double, kGradCoefficients> coefficients() const;
    void clearCoefficients() { zero(kCoefficients, 8 * kGradCoefficients); }

    // Point i (0..9); points beyond the count are zero.
    GradPoint point(int i) const;
    void setPoint(int i, const GradPoint &p);
    std::vector<GradPoint> points() const; // the first pointCount()

    // Points of a one-code reading ordered by code ascending (exchange of
    // neighbours); returns where point `follow` went.
    int sortByCode(int follow = -1);

    QJsonObject toJson(bool twoCode) const;
};

// Recomputes C0..C9 from the points (zeroed first). False, with the pending
// error 17413 and the coefficients zero, for identical points, a zero
// denominator or a singular system.
bool computeCoefficients(SGradBlock &block, bool twoCode);

// The degree D of the two-code polynomial for n points: trunc((sqrt(8n + 1)
// - 3) / 2) with the root of a single-precision value; -1 for n = 0.
int twoCodeDegree(int n);

// A graduation block prepared for many evaluations (frame decoding): the
// coefficients and points are converted once.
class Graduator {
public:
    Graduator() = default;
    Graduator(const SGradBlock &block, bool twoCode);
    bool twoCode() const { return m_twoCode; }
    // g(x) of a one-code reading.
    double one(double x) const;
    // g2(a, b) of a two-code reading.
    double two(double a, double b) const;
    // The graduation of the reading: g2 when it is a two-code reading.
    double operator()(double a, double b) const { return m_twoCode ? two(a, b) : one(a); }

private:
    double oneInterval(double x) const;
    double polynomial2(double a, double b) const;

    bool m_twoCode = false;
    int m_n = 0;
    int m_method = 0;
    int m_degree = -1;
    bool m_degenerate = false;
    std::array<double, kGradCoefficients> m_c{};
    std::array<double, kGradMaxPoints> m_s{}, m_x{}, m_y{};
};

// Convenience forms of the two functions on a block.
double graduate(const SGradBlock &block, double x);
double graduate2(const SGradBlock &block, double a, double b);

// The names of the interpolation methods in the interface language
// ("polynomial", "cubic spline", "piecewise linear").
QString gradMethodName(int method);

} // namespace kvelt::tools
