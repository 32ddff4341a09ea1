/*
 * Stores graduation blocks and turns their reference points into coefficients and values.
 * SGradBlock accessors read and write fields at fixed offsets in the block's raw bytes.
 * computeCoefficients picks a scheme from the point count, the two-code flag and the method, then
 * fits the coefficients. Graduator copies a block's points and coefficients and evaluates it for
 * one code or two. A fit that cannot be made raises the identical-points error and leaves the
 * coefficients zero.
 */
#include "tools/Graduation.h"

#include "base/LinearSolver.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "tools/ToolTexts.h"

#include <QJsonArray>

#include <cmath>
#include <cstring>
#include <vector>

namespace kvelt::tools {

// ---------------------------------------------------------------- block

double SGradBlock::coefficient(int i) const
{
    // An index out of range reads as 0 here, and setCoefficient ignores it.
    if (i < 0 || i >= kGradCoefficients)
        return 0;
    // Each coefficient is an 8-byte double at kCoefficients + 8 × i.
    ByteReader r(m_raw, kCoefficients + 8 * i);
    return r.f64();
}

void SGradBlock::setCoefficient(int i, double v)
{
    if (i < 0 || i >= kGradCoefficients)
        return;
    ByteWriter w(&m_raw, kCoefficients + 8 * i);
    w.f64(v);
}

std::array<double, kGradCoefficients> SGradBlock::coefficients() const
{
    std::array<double, kGradCoefficients> c{};
    for (int i = 0; i < kGradCoefficients; ++i)
        c[size_t(i)] = coefficient(i);
    return c;
}

GradPoint SGradBlock::point(int i) const
{
    if (i < 0 || i >= kGradMaxPoints)
        return {};
    // Each point takes kPointSize bytes from kPoints, with s, t, x and y as floats at their own
    // offsets.
    const int at = kPoints + kPointSize * i;
    return {getF32(m_raw, at + kPointS), getF32(m_raw, at + kPointT), getF32(m_raw, at + kPointX),
            getF32(m_raw, at + kPointY)};
}

void SGradBlock::setPoint(int i, const GradPoint &p)
{
    if (i < 0 || i >= kGradMaxPoints)
        return;
    const int at = kPoints + kPointSize * i;
    setF32(m_raw, at + kPointS, p.s);
    setF32(m_raw, at + kPointT, p.t);
    setF32(m_raw, at + kPointX, p.x);
    setF32(m_raw, at + kPointY, p.y);
}

std::vector<GradPoint> SGradBlock::points() const
{
    std::vector<GradPoint> out;
    for (int i = 0; i < pointCount(); ++i)
        out.push_back(point(i));
    return out;
}

// Repeated adjacent swaps sort by code x in ascending order. Equal codes are never swapped, so
// their order stays. follow tracks one point: with codes 5, 1, 3 and follow 0, one pass gives 1,
// 3, 5, and 2 is returned. A follow that names no point comes back unchanged.
int SGradBlock::sortByCode(int follow)
{
    const int n = pointCount();
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i) {
            const GradPoint a = point(i), b = point(i + 1);
            if (a.x > b.x) {
                setPoint(i, b);
                setPoint(i + 1, a);
                if (follow == i)
                    follow = i + 1;
                else if (follow == i + 1)
                    follow = i;
                swapped = true;
            }
        }
    }
    return follow;
}

QJsonObject SGradBlock::toJson(bool twoCode) const
{
    QJsonObject o;
    o.insert(QStringLiteral("points"), storedCount());
    o.insert(QStringLiteral("method"), method());
    o.insert(QStringLiteral("methodName"), gradMethodName(method()));
    o.insert(QStringLiteral("twoCode"), twoCode);
    o.insert(QStringLiteral("time"), time().toJson());
    QJsonArray coefs;
    for (double c : coefficients())
        coefs.append(c);
    o.insert(QStringLiteral("coefficients"), coefs);
    QJsonArray pts;
    for (const GradPoint &p : points()) {
        QJsonObject po;
        po.insert(QStringLiteral("s"), double(p.s));
        po.insert(QStringLiteral("x"), double(p.x));
        // t and y are only written for two-code blocks.
        if (twoCode) {
            po.insert(QStringLiteral("t"), double(p.t));
            po.insert(QStringLiteral("y"), double(p.y));
        }
        pts.append(po);
    }
    o.insert(QStringLiteral("pointList"), pts);
    return o;
}

QString gradMethodName(int method)
{
    // A method without a name is shown as its number.
    if (method < 0 || method >= kGradMethodCount)
        return QString::number(method);
    return msg(ToolMsg::MethodPolynomial + method);
}

// ---------------------------------------------------------------- schemes

int twoCodeDegree(int n)
{
    // The largest d with (d + 1)(d + 2) / 2 ≤ n, the number of terms a degree-d polynomial in two
    // codes needs. For example n = 6 gives sqrt(49) = 7 and d = 2, and n = 5 gives sqrt(41) ≈ 6.4
    // and d = 1.
    if (n <= 0)
        return -1;
    const float root = std::sqrt(float(8 * n + 1));
    return int((double(root) - 3.0) / 2.0);
}

namespace {

bool identicalPoints()
{
    return raiseError(msg(ToolMsg::GradIdentical));
}

// The terms of the two-code polynomial of degree d in the order of the
// coefficients: 1, then for i = 1..d: a^q b^(i-q) for q = i .. 0.
void twoCodeTerms(double a, double b, int d, double *out)
{
    // (d + 1)(d + 2) / 2 terms are written. For d = 2 they are 1, a, b, a², ab, b².
    int k = 0;
    out[k++] = 1.0;
    for (int i = 1; i <= d; ++i)
        for (int q = i; q >= 0; --q)
            out[k++] = std::pow(a, q) * std::pow(b, i - q);
}

// The four-point value of codes (a, b) before any correction.
double fourPoint(const std::array<double, kGradCoefficients> &c, double a, double b)
{
    // A zero c[3] would divide by zero below, so the value is 0.
    if (c[3] == 0.0)
        return 0.0;
    double w = c[0] * a - c[1] * b + c[2];
    const double disc = w * w - 4.0 * c[3] * (c[4] - c[5] * a + c[6] * b);
    // With a negative discriminant the root term is dropped and only the linear part remains.
    if (disc >= 0)
        w -= std::sqrt(disc);
    return w / c[3] / 2.0;
}

bool computeFourPoint(SGradBlock &b, const std::vector<GradPoint> &p)
{
    auto S = [&](int k) { return double(p[size_t(k)].s); };
    auto X = [&](int k) { return double(p[size_t(k)].x); };
    auto Y = [&](int k) { return double(p[size_t(k)].y); };
    // The s values of points 0 and 1 give the divisor for every slope below; equal values are
    // refused.
    const double e = S(1) - S(0);
    if (e == 0.0)
        return identicalPoints();
    const double F = (Y(0) - Y(1) - Y(2) + Y(3)) / e;
    const double G = (X(0) - X(1) - X(2) + X(3)) / e;
    const double H = (Y(1) - Y(0)) / e;
    const double E = (X(1) - X(0)) / e;
    const double A1 = Y(3) - Y(1) - F * S(1);
    const double A2 = X(3) - X(1) - G * S(1);
    const double A3 = Y(0) - H * S(0);
    const double A4 = X(0) - E * S(0);
    std::array<double, kGradCoefficients> c{};
    c[0] = F;
    c[1] = G;
    c[2] = A2 * H + G * A3 - A4 * F - E * A1;
    c[3] = E * F - G * H;
    c[4] = A4 * A1 - A2 * A3;
    c[5] = A1;
    c[6] = A2;
    // A fifth point adds a correction in c[7] and c[8], derived from how far the four-point
    // formula misses point 4's s.
    if (p.size() == 5) {
        const double sum = Y(3) + Y(0);
        if (sum == 0.0 || S(3) == 0.0)
            return identicalPoints();
        const double den = (Y(0) * Y(0) - Y(4) * Y(4)) / sum - Y(0) + Y(4);
        if (den == 0.0)
            return identicalPoints();
        const double T = 1.0 / den;
        const double r = fourPoint(c, X(4), Y(4));
        // With c[3] zero, fourPoint gave 0 and the correction is not applied.
        const double corr = c[3] != 0.0 ? r - S(4) : 0.0;
        c[7] = corr * T;
        c[8] = -corr * T / sum;
    }
    for (int i = 0; i < kGradCoefficients; ++i)
        b.setCoefficient(i, c[size_t(i)]);
    return true;
}

bool solveInto(SGradBlock &b, std::vector<double> &matrix, int m)
{
    std::vector<double> x(size_t(m), 0.0);
    if (!solveLinear(matrix, m, x))
        return identicalPoints();
    for (int i = 0; i < m; ++i)
        b.setCoefficient(i, x[size_t(i)]);
    return true;
}

bool computeTwoCodePolynomial(SGradBlock &b, const std::vector<GradPoint> &p)
{
    // Only the first m points are used. With 7 points d = 2 and m = 6, so the seventh point is
    // ignored.
    const int d = twoCodeDegree(int(p.size()));
    // Reached with 2 points, since 1 point is handled by the caller and 3 points already give d =
    // 1. The first point's s is then the constant.
    if (d == 0) {
        b.setCoefficient(0, p[0].s);
        return true;
    }
    const int m = (d + 1) * (d + 2) / 2;
    // Two used points with the same s and t would give dependent rows, so they are refused before
    // solving.
    for (int i = 0; i < m; ++i)
        for (int j = i + 1; j < m; ++j)
            if (p[size_t(i)].s == p[size_t(j)].s && p[size_t(i)].t == p[size_t(j)].t)
                return identicalPoints();
    // An augmented matrix of m rows by m + 1 columns, with s in the last column.
    std::vector<double> a(size_t(m) * size_t(m + 1));
    for (int k = 0; k < m; ++k) {
        double *row = a.data() + size_t(k) * size_t(m + 1);
        twoCodeTerms(p[size_t(k)].x, p[size_t(k)].y, d, row);
        row[m] = p[size_t(k)].s;
    }
    return solveInto(b, a, m);
}

// Fits a polynomial of degree n − 1 through all n points, coefficients in ascending powers of x.
// The rows are powers of each point's code, and the last column is its s.
bool computeOneCodePolynomial(SGradBlock &b, const std::vector<GradPoint> &p)
{
    const int n = int(p.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (p[size_t(i)].s == p[size_t(j)].s)
                return identicalPoints();
    std::vector<double> a(size_t(n) * size_t(n + 1));
    for (int k = 0; k < n; ++k) {
        double *row = a.data() + size_t(k) * size_t(n + 1);
        double xp = 1.0;
        for (int j = 0; j < n; ++j) {
            row[j] = xp;
            xp *= double(p[size_t(k)].x);
        }
        row[n] = p[size_t(k)].s;
    }
    return solveInto(b, a, n);
}

bool distinctCodes(const std::vector<GradPoint> &p)
{
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            if (p[i].x == p[j].x)
                return false;
    return true;
}

// The natural cubic spline: c_k, half the second derivative at point k, by
// forward elimination and back substitution of the tridiagonal system.
bool computeSpline(SGradBlock &b, const std::vector<GradPoint> &p)
{
    if (!distinctCodes(p))
        return identicalPoints();
    const int n = int(p.size());
    // h[k] is the code step from point k − 1 to k, and h[0] is unused. c[0] and c[n − 1] stay 0,
    // giving the natural ends.
    std::vector<double> h(size_t(n), 0.0), diag(size_t(n), 0.0), rhs(size_t(n), 0.0), c(size_t(n), 0.0);
    for (int k = 1; k < n; ++k)
        h[size_t(k)] = double(p[size_t(k)].x) - double(p[size_t(k - 1)].x);
    auto slope = [&](int k) { return (double(p[size_t(k)].s) - double(p[size_t(k - 1)].s)) / h[size_t(k)]; };
    for (int k = 1; k <= n - 2; ++k) {
        diag[size_t(k)] = 2.0 * (h[size_t(k)] + h[size_t(k + 1)]);
        rhs[size_t(k)] = 3.0 * (slope(k + 1) - slope(k));
    }
    // Forward elimination of the sub-diagonal; a zero pivot is refused rather than divided by.
    for (int k = 2; k <= n - 2; ++k) {
        if (diag[size_t(k - 1)] == 0.0)
            return identicalPoints();
        const double w = h[size_t(k)] / diag[size_t(k - 1)];
        diag[size_t(k)] -= w * h[size_t(k)];
        rhs[size_t(k)] -= w * rhs[size_t(k - 1)];
    }
    for (int k = n - 2; k >= 1; --k) {
        if (diag[size_t(k)] == 0.0)
            return identicalPoints();
        c[size_t(k)] = (rhs[size_t(k)] - h[size_t(k + 1)] * c[size_t(k + 1)]) / diag[size_t(k)];
    }
    // c[k] goes to coefficient k + 1, which leaves slot 0 at zero. oneInterval reads the interval
    // that starts at point i − 1 from slot i.
    for (int k = 0; k <= n - 2; ++k)
        b.setCoefficient(k + 1, c[size_t(k)]);
    return true;
}

} // namespace

// Coefficients are cleared first, so any refusal leaves zeros. No points succeed with all zeros,
// and one point stores its s as a constant. Four or five two-code points use the four-point
// scheme, and any other two-code count the two-code polynomial. Two one-code points always get a
// line, whatever the method. Linear stores nothing and only checks that the codes differ. An
// unknown method succeeds with zero coefficients.
bool computeCoefficients(SGradBlock &b, bool twoCode)
{
    b.clearCoefficients();
    const std::vector<GradPoint> p = b.points();
    const int n = int(p.size());
    if (n == 0)
        return true;
    if (n == 1) {
        b.setCoefficient(0, p[0].s);
        return true;
    }
    bool ok = true;
    if (twoCode && (n == 4 || n == 5))
        ok = computeFourPoint(b, p);
    else if (twoCode)
        ok = computeTwoCodePolynomial(b, p);
    else if (b.method() == int(GradMethod::Polynomial) || n == 2)
        ok = computeOneCodePolynomial(b, p);
    else if (b.method() == int(GradMethod::Spline))
        ok = computeSpline(b, p);
    else if (b.method() == int(GradMethod::Linear))
        ok = distinctCodes(p) || identicalPoints();
    if (!ok)
        b.clearCoefficients();
    return ok;
}

// ---------------------------------------------------------------- evaluation

Graduator::Graduator(const SGradBlock &block, bool twoCode)
    : m_twoCode(twoCode), m_n(block.pointCount()), m_method(block.method()), m_c(block.coefficients())
{
    // Points and coefficients are copied, so later changes to the block do not affect this
    // evaluator.
    for (int i = 0; i < m_n; ++i) {
        const GradPoint p = block.point(i);
        m_s[size_t(i)] = p.s;
        m_x[size_t(i)] = p.x;
        m_y[size_t(i)] = p.y;
    }
    m_degree = twoCodeDegree(m_n);
    // Repeated codes make the spline and linear schemes degenerate, and so does a zero s of point
    // 3 in a five-point block. A degenerate block evaluates to 0.
    if (!twoCode && m_n >= 3 && (m_method == int(GradMethod::Spline) || m_method == int(GradMethod::Linear))) {
        for (int i = 0; i < m_n && !m_degenerate; ++i)
            for (int j = i + 1; j < m_n; ++j)
                if (m_x[size_t(i)] == m_x[size_t(j)])
                    m_degenerate = true;
    }
    if (twoCode && m_n == 5 && m_s[3] == 0.0)
        m_degenerate = true;
}

double Graduator::one(double x) const
{
    // These cases mirror the fit: no points pass x through, one point is a constant, and two
    // points are the line c0 + c1·x.
    switch (m_n) {
    case 0: return x;
    case 1: return m_c[0];
    case 2: return m_c[1] * x + m_c[0];
    default: break;
    }
    if (m_method == int(GradMethod::Polynomial)) {
        // Horner's scheme without c0: for n = 3, v = c2·x, then (c2·x + c1)·x, and adding c0 gives
        // c0 + c1·x + c2·x².
        double v = 0.0;
        for (int i = m_n - 1; i >= 1; --i)
            v = (v + m_c[size_t(i)]) * x;
        return v + m_c[0];
    }
    // Any other method evaluates to 0.
    if (m_method == int(GradMethod::Spline) || m_method == int(GradMethod::Linear))
        return m_degenerate ? 0.0 : oneInterval(x);
    return 0.0;
}

double Graduator::oneInterval(double x) const
{
    // Picks the first point whose code is at least x, capped at the last one. Codes below the
    // first point use the first interval and codes above the last use the last interval, so the
    // ends extrapolate. This relies on the codes being in ascending order.
    int i = 1;
    while (x > m_x[size_t(i)] && i < m_n - 1)
        ++i;
    const double x0 = m_x[size_t(i - 1)], x1 = m_x[size_t(i)];
    const double s0 = m_s[size_t(i - 1)], s1 = m_s[size_t(i)];
    const double h = x1 - x0;
    if (m_method == int(GradMethod::Linear)) {
        const double d = (s1 - s0) / h;
        return d * x + (s1 - x1 * d);
    }
    const double c0 = m_c[size_t(i)];
    // Past the last inner point, the far end of the interval uses 0, the natural end of the
    // spline.
    const double c1 = i + 1 < kGradCoefficients && i <= m_n - 2 ? m_c[size_t(i + 1)] : 0.0;
    const double u = x - x0;
    // The cubic on the interval in u = x − x0; at u = 0 it gives s0.
    return s0 + u * ((s1 - s0) / h - (2.0 * c0 + c1) * h / 3.0) + u * u * c0 + u * u * u * (c1 - c0) / (3.0 * h);
}

double Graduator::two(double a, double b) const
{
    // Four or five two-code points always use the four-point formula, as in computeCoefficients.
    if (m_n == 4 || m_n == 5) {
        if (m_degenerate)
            return 0.0;
        double result = fourPoint(m_c, a, b);
        if (m_n == 5 && m_c[3] != 0.0) {
            const double y3 = m_y[3];
            // The fifth-point correction scales the c[7] and c[8] terms, measured from point 3's
            // second code, by the relative distance of the result from point 4's s.
            result -= ((b * b - y3 * y3) * m_c[8] + (b - y3) * m_c[7]) * ((m_s[4] - result) / m_s[3] + 1.0);
        }
        return result;
    }
    // A negative degree only comes from a block with no points, and the first code is then
    // returned unchanged.
    if (m_degree < 0)
        return a;
    return polynomial2(a, b);
}

double Graduator::polynomial2(double a, double b) const
{
    // There are never more terms than coefficient slots, since the degree comes from a point count
    // that cannot exceed the block.
    double terms[kGradCoefficients];
    twoCodeTerms(a, b, m_degree, terms);
    const int m = (m_degree + 1) * (m_degree + 2) / 2;
    double v = 0.0;
    for (int i = 0; i < m; ++i)
        v += m_c[size_t(i)] * terms[i];
    return v;
}

// A Graduator is built on every call, copying the whole block. For many values of one block, build
// one Graduator and reuse it.
double graduate(const SGradBlock &block, double x) { return Graduator(block, false).one(x); }

double graduate2(const SGradBlock &block, double a, double b) { return Graduator(block, true).two(a, b); }

} // namespace kvelt::tools
