/*
 * Turns a seeded random source into a layered formation and then into the sampled curves of one
 * Run. makeFormation stacks contiguous layers from top to bottom, each with a lithology and its
 * gamma, resistivity, SP and caliper values. runCurves samples that formation every 10 cm over the
 * Run's interval and shapes each requested mnemonic with vertical smoothing, noise, spikes and
 * dropouts. It then packs each curve with makeCurve. One Rng, seeded per Run, is drawn in mnemonic
 * order, so the same seed and mnemonic list give the same curves.
 */
#include "db/demo/DemoFormation.h"
#include "app/refs/ReferenceData.h"
#include "base/Numbers.h"

#include <algorithm>

namespace kvelt::db::demo {

namespace {

// Moving average with a triangular window of `half` samples each side: the
// vertical response of a tool.
std::vector<double> smooth(const std::vector<double> &v, int half)
{
    // A half-width of zero or less returns the input unchanged.
    if (half <= 0)
        return v;
    std::vector<double> out(v.size());
    const auto n = std::int64_t(v.size());
    for (std::int64_t i = 0; i < n; ++i) {
        double s = 0, w = 0;
        for (int k = -half; k <= half; ++k) {
            // Indices past either end are clamped, so the edge samples are repeated rather than
            // the window shrinking.
            const std::int64_t j = std::clamp<std::int64_t>(i + k, 0, n - 1);
            // Weights fall linearly from half+1 at the centre to 1 at the edge: for half 4 they
            // run 1,2,3,4,5,4,3,2,1 and sum to 25.
            const double wk = half + 1 - std::abs(k);
            s += v[size_t(j)] * wk;
            w += wk;
        }
        out[size_t(i)] = s / w;
    }
    return out;
}

// A few telemetry dropouts: the converted curve is interpolated across them.
void dropouts(Rng &rng, std::vector<double> &v, int count)
{
    // Below 200 samples there is no room for a gap of up to 40 samples plus the 50-sample margins
    // on both sides.
    if (v.size() < 200)
        return;
    for (int g = 0; g < count; ++g) {
        const size_t len = size_t(rng.uniform(8, 40));
        // The start leaves at least 50 samples before a and 50 after b, so v[a] and v[b] are
        // always valid anchors.
        const size_t a = size_t(rng.uniform(50, double(v.size() - len - 50)));
        const size_t b = a + len;
        // Only samples strictly between a and b are replaced, by the straight line joining the two
        // anchors.
        for (size_t i = a + 1; i < b; ++i)
            v[i] = v[a] + (v[b] - v[a]) * double(i - a) / double(b - a);
    }
}

// Each sample independently gets a spike with probability `rate`, of random sign and between half
// and all of `amplitude`.
void spikes(Rng &rng, std::vector<double> &v, double rate, double amplitude)
{
    for (double &x : v)
        if (rng.uniform() < rate)
            x += (rng.uniform() < 0.5 ? -1 : 1) * amplitude * rng.uniform(0.5, 1.0);
}

// ------------------------------------------------------------ curves

struct CurveSpec {
    QString mnemonic;
    QString name;
};

DbCurve makeCurve(const QString &name, const QString &mnemonic, std::int32_t topCm, const std::vector<double> &physical)
{
    DbCurve c;
    c.desc.setName(name);
    c.desc.setMnemonic(mnemonic);
    c.desc.setTop(topCm);
    c.desc.setStep(10);
    c.values.reserve(physical.size());
    for (double x : physical)
        c.values.push_back(roundSaturate<std::int32_t>(x * 10000.0));
    c.updateFromValues();
    return c;
}

} // namespace

// ------------------------------------------------------------ formation

Formation makeFormation(Rng &rng, double top, double bottom)
{
    Formation f;
    double d = top;
    while (d < bottom) {
        const double u = rng.uniform();
        Layer l{};
        // The thresholds give shale 45%, water sand 20%, oil sand 13%, limestone 18% and coal 4%
        // of layers.
        l.lith = u < 0.45 ? Shale : u < 0.65 ? WaterSand : u < 0.78 ? OilSand : u < 0.96 ? Limestone : Coal;
        const double thickness = l.lith == Coal ? rng.uniform(0.4, 1.5) : l.lith == Shale ? rng.uniform(3, 30) : rng.uniform(1.5, 14);
        l.top = d;
        // The last layer is cut at `bottom`, so the layers tile the interval in rising depth
        // without gaps or overlaps, as the binary search in Formation::at requires.
        l.bottom = std::min(bottom, d + thickness);
        switch (l.lith) {
        case Shale: l.gr = rng.uniform(11, 17); l.res = rng.uniform(2, 5); l.sp = rng.uniform(-3, 3); l.cal = rng.uniform(228, 262); break;
        case WaterSand: l.gr = rng.uniform(3.5, 6); l.res = rng.uniform(1.2, 3); l.sp = rng.uniform(-55, -35); l.cal = rng.uniform(208, 214); break;
        case OilSand: l.gr = rng.uniform(3, 5.5); l.res = rng.uniform(12, 45); l.sp = rng.uniform(-45, -25); l.cal = rng.uniform(208, 213); break;
        case Limestone: l.gr = rng.uniform(1.8, 3.5); l.res = rng.uniform(25, 120); l.sp = rng.uniform(-15, -5); l.cal = rng.uniform(214, 218); break;
        case Coal: l.gr = rng.uniform(1, 2.5); l.res = rng.uniform(80, 300); l.sp = rng.uniform(-8, 0); l.cal = rng.uniform(225, 240); break;
        }
        f.layers.push_back(l);
        d = l.bottom;
    }
    return f;
}

// ------------------------------------------------------------ curves

std::vector<DbCurve> runCurves(const Formation &f, const RunPlan &p, const std::vector<double> &collars, std::uint32_t seed, const Names &names)
{
    Rng rng(seed);
    const std::int32_t topCm = std::int32_t(std::lround(p.top * 100));
    // Both ends are included: 100 m to 1100 m gives 10001 samples.
    const int n = int(std::lround((p.bottom - p.top) * 10)) + 1;
    std::vector<double> depth(static_cast<size_t>(n));
    // Depths are built from whole centimetres, so they match the curve's top and its 10 cm step
    // exactly.
    for (int i = 0; i < n; ++i)
        depth[size_t(i)] = (topCm + i * 10) / 100.0;

    std::vector<DbCurve> out;
    for (const QString &m : p.mnemonics) {
        std::vector<double> v(static_cast<size_t>(n));
        if (m == QLatin1String("GR")) {
            for (int i = 0; i < n; ++i)
                v[size_t(i)] = f.at(depth[size_t(i)]).gr * (p.cased ? 0.85 : 1.0);
            v = smooth(v, 4);
            for (double &x : v)
                x = std::max(0.2, x + std::sqrt(x) * 0.35 * rng.normal());
            spikes(rng, v, 0.0008, 12);
            for (double &x : v)
                x = std::max(0.1, x);
        } else if (m == QLatin1String("ILR") || m == QLatin1String("RS1")) {
            for (int i = 0; i < n; ++i)
                v[size_t(i)] = std::log(f.at(depth[size_t(i)]).res);
            v = smooth(v, m == QLatin1String("ILR") ? 8 : 5);
            for (double &x : v)
                x = std::exp(x) * (1 + 0.03 * rng.normal());
            spikes(rng, v, 0.0005, 60);
            for (double &x : v)
                x = std::max(0.2, x);
        } else if (m == QLatin1String("SP")) {
            double drift = 0;
            for (int i = 0; i < n; ++i) {
                drift += 0.002 * rng.normal();
                v[size_t(i)] = f.at(depth[size_t(i)]).sp;
            }
            v = smooth(v, 10);
            drift = 0;
            for (double &x : v) {
                // The baseline is raised by 12 and wanders as a random walk with 0.01 steps, plus
                // independent 0.4 noise.
                drift += 0.01 * rng.normal();
                x += 12 + drift + 0.4 * rng.normal();
            }
        } else if (m == QLatin1String("CAL")) {
            for (int i = 0; i < n; ++i)
                v[size_t(i)] = p.cased ? 150.3 : f.at(depth[size_t(i)]).cal;
            v = smooth(v, 3);
            for (double &x : v)
                x += 0.8 * rng.normal();
            spikes(rng, v, 0.0004, 25);
        } else if (m == QLatin1String("TEM")) {
            for (int i = 0; i < n; ++i) {
                const double d = depth[size_t(i)];
                // This is a linear gradient: about 34 at 1000 m.
                double t = 4.5 + 0.0295 * d;
                if (p.cased) // inflow below the perforations cools the column a little
                    t -= 0.6 * std::exp(-std::pow((d - (p.top + p.bottom) / 2) / 15.0, 2));
                v[size_t(i)] = t;
            }
            for (double &x : v)
                x += 0.015 * rng.normal();
        } else if (m == QLatin1String("LMM")) {
            for (int i = 0; i < n; ++i) {
                double x = 0.3 * rng.normal();
                for (double c : collars) {
                    const double dz = depth[size_t(i)] - c;
                    // Each collar within 0.4 m adds an antisymmetric pulse. At 0.2 m from a collar
                    // it is 45·1·e^-2, about 6.1.
                    if (std::abs(dz) < 0.4)
                        x += 45 * std::sin(dz / 0.4 * M_PI) * std::exp(-dz * dz / 0.02);
                }
                v[size_t(i)] = x;
            }
        } else if (m == QLatin1String("TTT")) {
            // Seconds since the Run's start: the cable moves at about the
            // planned speed with small changes.
            double t = 0;
            const double vms = p.speed / 3600.0;
            for (int k = 0; k < n; ++k) {
                // An upward Run fills times from the bottom sample, so the first depth passed has
                // time zero.
                const int i = p.direction < 0 ? n - 1 - k : k;
                if (k > 0)
                    t += 0.1 / std::max(0.01, vms * (1 + 0.08 * rng.normal()));
                v[size_t(i)] = t;
            }
            out.push_back(makeCurve(names.curveName(m), m, topCm, v));
            // The time curve gets no dropouts.
            continue;
        }
        // Dropouts come after noise and spikes, so the straight gaps replace noisy samples.
        dropouts(rng, v, 2);
        out.push_back(makeCurve(names.curveName(m), m, topCm, v));
    }
    return out;
}

} // namespace kvelt::db::demo
