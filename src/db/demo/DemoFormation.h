#pragma once
// The synthetic geology of the demo database: a seeded random source, a
// layered formation and the curves a Run over it records.

#include "db/RunFile.h"
#include "app/refs/ReferenceData.h"
#include "base/Messages.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace kvelt::db::demo {

class Rng {
public:
    explicit Rng(std::uint32_t seed) : m_gen(seed) {}
    double uniform() { return (double(m_gen()) + 0.5) / 4294967296.0; }
    double uniform(double a, double b) { return a + (b - a) * uniform(); }
    // Box-Muller on the engine's raw output (the engine is fixed by the
    // standard, so the sequence is the same everywhere).
    double normal()
    {
        if (m_haveSpare) {
            m_haveSpare = false;
            return m_spare;
        }
        const double u1 = uniform(), u2 = uniform();
        const double r = std::sqrt(-2.0 * std::log(u1));
        m_spare = r * std::sin(2 * M_PI * u2);
        m_haveSpare = true;
        return r * std::cos(2 * M_PI * u2);
    }

private:
    std::mt19937 m_gen;
    bool m_haveSpare = false;
    double m_spare = 0;
};

enum Lith { Shale, WaterSand, OilSand, Limestone, Coal };

struct Layer {
    double top, bottom; // m
    Lith lith;
    double gr, res, sp, cal; // uR/h, ohm.m, mV, mm
};

struct Formation {
    std::vector<Layer> layers;
    const Layer &at(double depth) const
    {
        auto it = std::upper_bound(layers.begin(), layers.end(), depth, [](double d, const Layer &l) { return d < l.bottom; });
        return it == layers.end() ? layers.back() : *it;
    }
};

Formation makeFormation(Rng &rng, double top, double bottom);

struct RunPlan {
    std::int32_t offsetSeconds;
    int condition;   // pair number in "Conditions"
    int runNumber;
    int direction;   // +1 down, -1 up, 0 point
    double top, bottom; // m
    double speed;    // m/h
    bool cased;
    QStringList mnemonics;
};

struct Names {
    Language lang;
    const ReferenceData *refs;
    QString curveName(const QString &mnem) const
    {
        const QString n = refs->curveNames().nameOf(mnem);
        return n;
    }
};

// The curves of one Run from the formation, in physical units.
std::vector<DbCurve> runCurves(const Formation &f, const RunPlan &p, const std::vector<double> &collars, std::uint32_t seed, const Names &names);

} // namespace kvelt::db::demo
