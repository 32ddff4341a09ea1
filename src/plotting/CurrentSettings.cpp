// The plot settings of the running program: "Graphic Info", the curve
// names table and the system colours, read from the application state in
// this one place; the Plotting code takes them as values (AddCurveSettings,
// PlotStyle), so it also runs with settings of its own in tests and the CLI.
#include "app/AppContext.h"
#include "app/refs/ReferenceData.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/CQ7PlnPaint.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace kvelt::plotting {

AddCurveSettings currentAddCurveSettings()
{
    AddCurveSettings s;
    const GraphicInfo &gi = AppContext::instance().graphicInfo();
    s.superposition = gi.superposition();
    for (int l = 0; l < 8; ++l)
        s.levelColours[size_t(l)] = gi.curveColour(l);
    s.defaultScale = [](const QString &mnemonic) { return referenceData().curveNames().defaultScaleOf(mnemonic); };
    return s;
}

PlotStyle currentPlotStyle()
{
    PlotStyle s;
    const GraphicInfo &gi = AppContext::instance().graphicInfo();
    s.scaleIndex = std::clamp(int(gi.scaleIndex()), 0, kScaleCount - 1);
    s.pixelsPerCm = std::clamp(int(gi.pixelsPerCm()), 20, 60);
    s.thickness = std::clamp(int(gi.curveThickness()), 1, 3);
    s.detailedGrid = gi.detailedGrid();
    if (qGuiApp) {
        const QPalette pal = QGuiApplication::palette();
        // The window colour of the system (white unless the user chose
        // otherwise), not the button face of dialogs.
        s.background = pal.color(QPalette::Base);
        s.fineGrid = pal.color(QPalette::Dark);
    }
    return s;
}

} // namespace kvelt::plotting
