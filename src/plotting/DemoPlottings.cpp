/*
 * Builds demo Plotting files from the curves already in a demo database.
 * createDemoPlottingsInDatabase visits every well folder and calls createDemoPlottings. That
 * function walks each Research and its Runs, reads each Run's curve list, and uses the first Run
 * fit for an open-hole layout and the first fit for a cased-hole layout. place appends a view
 * entry and its curve together, primitive builds marks, and save fits the view header and writes
 * the file. When the cased-hole Run has no PRS curve, pressureCurve computes one on the
 * temperature curve's depths, and it is saved into the Run first.
 */
#include "plotting/DemoPlottings.h"

#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/PlotGeometry.h"
#include "plotting/Primitives.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace kvelt::plotting {

namespace {

// Texts of the demo Plottings, in the interface language they are made in.
namespace DemoText {
constexpr int Correlation = 17240;
constexpr int Primitives = 17241;
constexpr int ProductionLogging = 17242;
constexpr int Reservoir = 17243;
constexpr int Marker = 17244;
constexpr int PressureCurve = 17245;
} // namespace DemoText

// The default colour of each level, used by place when its colour argument is 0; the level must be
// 0 to 7 to index it.
constexpr std::uint32_t kLevelColours[8] = {0xC00000, 0x000080, 0x0000FF, 0x008000, 0xC000C0, 0xC0C000, 0x808000, 0x000000};

struct RunCurves {
    QString research, run, label, runDir;
    std::vector<db::SCrvW> curves;
    // Returns the first curve with that mnemonic, as a pointer into curves; it stays valid only
    // while the vector is not changed.
    const db::SCrvW *find(const QString &mnemonic) const
    {
        for (const db::SCrvW &c : curves)
            if (c.mnemonic() == mnemonic)
                return &c;
        return nullptr;
    }
};

SCrvPlnW plottingCurve(const RunCurves &r, const db::SCrvW &d)
{
    SCrvPlnW c;
    c.setHead(d.head(), false);
    c.setResearchName(r.research);
    c.setRunName(r.run);
    c.setRunLabel(r.label);
    return c;
}

// One view entry at cells [left, left + width) on `level`, scaled
// automatically from the curve's range.
void place(PlnFileData &d, const RunCurves &r, const db::SCrvW &curve, int left, int width, int level, std::uint32_t colour = 0)
{
    SINF_CRVW e;
    e.setName(curve.name());
    e.setMnemonic(curve.mnemonic());
    e.setLeft(left);
    e.setWidth(width);
    e.setLevel(level);
    // Scale and offset come from the curve's own minimum and maximum, so each entry is sized to
    // its curve's range.
    const ScaleOffset so = automaticScale(curve.minValue(), curve.maxValue());
    e.setScale(so.scale);
    e.setOffset(so.offset);
    e.setColour(colour ? colour : kLevelColours[level]);
    d.view.entries.push_back(e);
    // Entries and curves are pushed as a pair. The file reader takes the number of curve records
    // from the number of view entries, so entry k must describe curve k.
    d.curves.push_back(plottingCurve(r, curve));
}

SPrimPlnW primitive(int type, std::int32_t top, std::int32_t bottom, const QString &text, std::uint32_t colour)
{
    SPrimPlnW p;
    p.setType(type);
    p.setTop(top);
    p.setBottom(bottom);
    p.setColour(colour);
    p.text = text;
    return p;
}

BlankView layout(int strips, int screenStrips, int depthPos, int levels)
{
    BlankView v;
    v.head.setStrips(strips);
    v.head.setScreenStrips(screenStrips);
    v.head.setDepthPos(depthPos);
    v.head.setLevels(levels);
    v.head.setDivisions(5);
    return v;
}

// d is taken by value, so fitting the header leaves the caller's data unchanged. written must not
// be null, because it is incremented on every success.
bool save(const QString &dir, const QString &name, PlnFileData d, int *written, QString *error)
{
    d.view.fitHeaderToEntries();
    if (!writePlottingFile(joinPath(dir, name + QStringLiteral(".q7pln")), d)) {
        if (error)
            *error = takePendingError();
        return false;
    }
    ++*written;
    return true;
}

// A pressure curve for a cased-hole Run: hydrostatic pressure of the fluid
// column with a small gradient change at the inflow, MPa.
db::DbCurve pressureCurve(const db::SCrvW &like)
{
    db::DbCurve c;
    c.desc.setMnemonic(QStringLiteral("PRS"));
    c.desc.setName(msg(DemoText::PressureCurve));
    c.desc.setTop(like.top());
    // Falls back to a step of 10 when the temperature curve has none; a negative count yields no
    // values.
    c.desc.setStep(like.step() ? like.step() : 10);
    const std::int64_t n = std::max(0, like.count());
    // Depths are in centimetres, so this is the middle of the interval in metres: top 100000 and
    // bottom 120000 give 1100.
    const double mid = (like.top() + like.bottom()) / 200.0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double depthM = (like.top() + double(i) * c.desc.step()) / 100.0;
        // At 1000 m this gives 0.101 + 1000 × 0.0098 × 1.04 = 10.293.
        double p = 0.101 + depthM * 0.0098 * 1.04;
        // A logistic step centred on the middle depth. It subtracts 0.175 there, about 0.348
        // twenty metres deeper, and about 0.002 twenty metres shallower.
        p -= 0.35 / (1 + std::exp(-(depthM - mid) / 4.0));
        p += 0.002 * std::sin(double(i) * 0.37);
        // Stored in ten-thousandths, rounded and saturated to int32, so 10.293 becomes 102930.
        c.values.push_back(roundSaturate<std::int32_t>(p * 10000.0));
    }
    c.updateFromValues();
    return c;
}

} // namespace

bool createDemoPlottings(const QString &wellDir, int *written, QString *error)
{
    int count = 0;
    if (written)
        *written = 0;
    db::CListRes researches;
    {
        QuietErrors quiet;
        // A well whose Research list cannot be built is not an error: the function returns true
        // with nothing written.
        if (!researches.build(wellDir))
            return true; // a well without Researches has no Plottings
    }
    // Each well gets at most one open-hole pair (correlation and primitives) and one
    // production-logging plot, each from the first Run that qualifies. One Run can supply both.
    bool doneOpen = false, doneCased = false;
    for (int i = 0; i < researches.count(); ++i) {
        const QString research = researches.name(i);
        const QString resDir = researches.entryPath(i);
        db::CListLog runs;
        {
            QuietErrors quiet;
            if (!runs.build(resDir))
                continue;
        }
        for (int k = 0; k < runs.count(); ++k) {
            RunCurves r;
            r.research = research;
            r.run = runs.name(k);
            r.label = runs.displayName(k);
            r.runDir = runs.entryPath(k);
            {
                QuietErrors quiet;
                if (!db::readCurveList(r.runDir, &r.curves))
                    continue;
            }
            const db::SCrvW *gr = r.find(QStringLiteral("GR"));
            const db::SCrvW *ilr = r.find(QStringLiteral("ILR"));
            const db::SCrvW *lmm = r.find(QStringLiteral("LMM"));
            const db::SCrvW *tem = r.find(QStringLiteral("TEM"));
            if (!doneOpen && gr && ilr && gr->count() > 100) {
                // Correlation: GR and caliper left of the depth, resistivity and SP right.
                PlnFileData d;
                d.view = layout(4, 3, 1, 2);
                d.researchName = research;
                place(d, r, *gr, 0, 1, 0, 0x008000);
                if (const db::SCrvW *cal = r.find(QStringLiteral("CAL")))
                    place(d, r, *cal, 0, 1, 1, 0x000000);
                place(d, r, *ilr, 2, 2, 0, 0x0000C0);
                if (const db::SCrvW *sp = r.find(QStringLiteral("SP")))
                    place(d, r, *sp, 2, 2, 1, 0xC00000);
                if (!save(resDir, msg(DemoText::Correlation), d, &count, error))
                    return false;

                // Every primitive type over GR and ILR.
                PlnFileData p;
                p.view = layout(5, 4, 0, 1);
                p.researchName = research;
                place(p, r, *gr, 1, 1, 0, 0x008000);
                place(p, r, *ilr, 2, 1, 0, 0x0000C0);
                // Marks start 2000 cm below the top of GR and are 1500 cm apart. With a GR top of
                // 100000, tp(0) is 102000 and tp(6) is 111000.
                const std::int32_t t0 = gr->top() + 2000;
                const std::int32_t u = 1500; // cm between the marks
                const auto tp = [&](int k) { return t0 + k * u; };
                // Most marks take their type's colour from kPrimitiveTypes. The type 0 mark passes
                // colour 0, and the second type 6 band gets its own colour. Types 0, 1, 3, 4 and 5
                // are given a bottom of 0.
                p.primitives.push_back(primitive(7, tp(0), tp(1), QStringLiteral(u"<Л2> <П5>"), kPrimitiveTypes[7].colour));
                p.primitives.push_back(primitive(6, tp(2), tp(4), QStringLiteral(u"<1К1> <2КП>"), kPrimitiveTypes[6].colour));
                p.primitives.push_back(primitive(0, tp(1) + 300, 0, QStringLiteral(u"<Т>\"") + msg(DemoText::Reservoir) + QStringLiteral(u"\" <П4> <ГЛ> <ВН>"), 0));
                p.primitives.push_back(primitive(1, tp(2), 0, QStringLiteral(u"<П5> <ГЛ> <В>"), kPrimitiveTypes[1].colour));
                p.primitives.push_back(primitive(2, tp(2), tp(3), QStringLiteral(u"<П5> <ГП> <Н>"), kPrimitiveTypes[2].colour));
                p.primitives.push_back(primitive(3, tp(4), 0, QStringLiteral(u"<П5> <ГЛ>"), kPrimitiveTypes[3].colour));
                p.primitives.push_back(primitive(4, tp(5), 0, QStringLiteral(u"<П5> <ГП>"), kPrimitiveTypes[4].colour));
                p.primitives.push_back(primitive(5, tp(1), 0, QStringLiteral(u"<К1> <П> <Т>\"") + msg(DemoText::Marker) + QStringLiteral(u"\""), kPrimitiveTypes[5].colour));
                p.primitives.push_back(primitive(6, tp(5), tp(6), QStringLiteral(u"<1К2> <2КЛ>"), 0xC0FFC0));
                if (!save(resDir, msg(DemoText::Primitives), p, &count, error))
                    return false;
                doneOpen = true;
            }
            if (!doneCased && lmm && tem && lmm->count() > 100) {
                const db::SCrvW *prs = r.find(QStringLiteral("PRS"));
                db::SCrvW pressure;
                // A missing PRS curve is computed from TEM and saved into the Run before the plot
                // refers to it. pressure holds its description only within this iteration, where
                // prs is used.
                if (!prs) {
                    const db::DbCurve pc = pressureCurve(*tem);
                    if (!db::saveProcessedCurve(r.runDir, pc)) {
                        if (error)
                            *error = takePendingError();
                        return false;
                    }
                    pressure = pc.desc;
                    prs = &pressure;
                }
                PlnFileData d;
                d.view = layout(4, 3, 0, 2);
                d.researchName = research;
                // Without GR, only LMM sits in cell 1.
                if (gr)
                    place(d, r, *gr, 1, 1, 0, 0x008000);
                place(d, r, *lmm, 1, 1, 1, 0x000000);
                place(d, r, *tem, 2, 1, 0, 0x0000FF);
                place(d, r, *prs, 3, 1, 0, 0xC00000);
                // On a failed save the function returns at once and *written stays 0, even if
                // earlier files were written.
                if (!save(resDir, msg(DemoText::ProductionLogging), d, &count, error))
                    return false;
                doneCased = true;
            }
        }
    }
    if (written)
        *written = count;
    return true;
}

bool createDemoPlottingsInDatabase(const QString &dbRoot, int *written, QString *error)
{
    int total = 0;
    const QDir root(dbRoot);
    for (const QString &field : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir fieldDir(root.filePath(field));
        for (const QString &well : fieldDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString wellDir = fieldDir.filePath(well);
            // Only folders holding the well file are treated as wells. The first well that fails
            // stops the walk, and *written is not touched.
            if (!QFileInfo::exists(joinPath(wellDir, QString::fromLatin1(db::kWellFileName))))
                continue;
            int n = 0;
            if (!createDemoPlottings(wellDir, &n, error))
                return false;
            total += n;
        }
    }
    if (written)
        *written = total;
    return true;
}

} // namespace kvelt::plotting
