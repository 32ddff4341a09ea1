// The application's settings a run of a program takes for its curves and
// Plottings, read once on the thread that starts the run.
#include "q7lang/Interpreter.h"

#include "app/AppContext.h"
#include "app/refs/ReferenceData.h"
#include "las/PlottingExport.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/CQ7PlnPaint.h"

#include <algorithm>

namespace kvelt::q7lang {

PlottingSettings applicationPlottingSettings()
{
    PlottingSettings s;
    s.fromApplication = true;
    const ReferenceData &refs = referenceData();
    s.curveNames = refs.curveNames();
    s.enterprise = refs.enterpriseName();
    s.levelColours = plotting::currentAddCurveSettings().levelColours;
    s.depthScaleCode = std::clamp(plotting::currentPlotStyle().scaleIndex, 0, 5);
    const AppContext &app = AppContext::instance();
    s.wellField = app.workWellField();
    s.wellNumber = app.workWellNumber();
    s.wellPad = app.workWellPad();
    s.lasBlankPath = las::proposedBlankPath();
    return s;
}

} // namespace kvelt::q7lang
