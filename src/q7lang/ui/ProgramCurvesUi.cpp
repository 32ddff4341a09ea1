/*
 * Connects a running program's curve, Research and Plotting statements to the interface dialogs.
 * Each choose function fills a dialog from the request or from the working well in AppContext and
 * runs it modally. It returns nothing on Cancel, and also when reading the result fails, in which
 * case it first shows the pending error. openPlotting turns the handed-over plotting data into a
 * new Plotting document and frame. It can also wire depth picking into the program buffer and a
 * resume callback that fires when the frame is destroyed.
 */
#include "q7lang/ui/ProgramCurvesUi.h"

#include "q7lang/CurveStatements.h"
#include "q7lang/Q7Texts.h"

#include "app/AppContext.h"
#include "app/refs/ReferenceData.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/ui/CrvDlg.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/PlotGeometry.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "plotting/ui/CQ7PlnView.h"
#include "research/ResearchInfoFile.h"

#include <QFileInfo>
#include <memory>

namespace kvelt::q7lang::ui {

std::optional<InputCurveChoice> chooseInputCurve(QWidget *parent, const InputCurveRequest &request)
{
    db::ui::ProgramInput input;
    input.type = request.type;
    input.pattern = request.pattern;
    input.prompt = request.prompt;
    if (!request.groupRunDir.isEmpty()) {
        // The Run folder's parent folder names the Research. For a groupRunDir of ".../R2/Run3",
        // research is "R2" and runFolder is "Run3". An empty groupRunDir leaves both unset.
        input.research = QFileInfo(QFileInfo(request.groupRunDir).absolutePath()).fileName();
        input.runFolder = QFileInfo(request.groupRunDir).fileName();
    }
    db::ui::CCrvDlg dlg(request.wellDir, referenceData(), parent, &input);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // The pending error is cleared first, so the box below shows only an error raised by
    // inputCurveChoiceOf.
    clearPendingError();
    std::optional<InputCurveChoice> choice = inputCurveChoiceOf(dlg.chosenRunDir(), dlg.chosenCurve());
    if (!choice)
        showPendingErrorBox();
    return choice;
}

std::optional<RunChoice> chooseRun(QWidget *parent, const QString &wellDir, const QString &prompt)
{
    const AppContext &a = AppContext::instance();
    db::ui::CResDlg dlg(db::ui::CResDlg::RunMode, wellDir, a.workWellField(), a.workWellNumber(), a.workWellPad(), referenceData(), {},
                        prompt, parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return RunChoice{dlg.researchName(), dlg.runFolderName()};
}

std::optional<ResearchChoice> chooseResearch(QWidget *parent, const QString &wellDir)
{
    const AppContext &a = AppContext::instance();
    db::ui::CResDlg dlg(db::ui::CResDlg::ResearchMode, wellDir, a.workWellField(), a.workWellNumber(), a.workWellPad(), referenceData(),
                        {}, {}, parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    std::optional<research::ResearchInfo> info = research::readResearchInfo(wellDir, dlg.researchName(), false);
    // A failed read of the information record is shown and then answered like Cancel.
    if (!info) {
        showPendingErrorBox();
        return std::nullopt;
    }
    return ResearchChoice{dlg.researchName(), *info};
}

bool openPlotting(MainWindow &main, PlottingHandOver &&h, std::function<void()> resume)
{
    plotting::PlnFileData data = plottingDataOf(h.plotting);
    // Curves without a scale get the automatic scale of their values.
    for (size_t i = 0; i < data.view.entries.size() && i < data.curves.size(); ++i) {
        research::SINF_CRVW &e = data.view.entries[i];
        if (e.scale() != 0)
            continue;
        const plotting::ScaleOffset so = plotting::automaticScale(data.curves[i].minValue(), data.curves[i].maxValue());
        e.setScale(so.scale);
        e.setOffset(so.offset);
    }
    if (h.research)
        data.researchName = h.research->folder;
    auto doc = std::make_unique<plotting::CQ7PlnDoc>();
    doc->setData(std::move(data));
    if (h.research)
        doc->setResearchInfo(h.research->info.raw());
    doc->setViewingOnly(h.viewingOnly());
    doc->setPath(plottingPath(h.folder, h.name, msg(Q7Msg::FromInterpreter)));
    const plotting::DepthRange range = doc->depthRange();
    doc->setModified(true);

    auto *frame = new plotting::CQ7PlnFrm(std::move(doc));
    plotting::CQ7PlnView *view = frame->view();
    view->setScaleIndex(h.depthScaleCode);
    // The start depth is used only when it lies strictly inside the document's range. At either
    // boundary, or outside, the view keeps its initial position.
    if (h.startDepth > range.top && h.startDepth < range.bottom)
        view->scrollToDepth(h.startDepth);
    if (h.depthPicking() && h.depthBuffer) {
        view->setDepthSelection(true);
        CQ7PrgBuf *buffer = h.depthBuffer;
        // The counter is held in shared storage so the lambda copy held by the connection keeps it
        // between signals. Each stateChanged forwards only the depths remembered since the
        // previous one.
        auto seen = std::make_shared<size_t>(0);
        QObject::connect(view, &plotting::CQ7PlnView::stateChanged, frame, [view, buffer, seen] {
            const std::vector<std::int32_t> &d = view->rememberedDepths();
            for (size_t i = *seen; i < d.size(); ++i)
                pickDepth(*buffer, float(d[i]) / 100.0f);
            *seen = d.size();
        });
    }
    if (resume)
        QObject::connect(frame, &QObject::destroyed, &main, [resume] { resume(); });
    main.addChildFrame(frame);
    // The function returns true once the frame has been handed to the main window.
    return true;
}

} // namespace kvelt::q7lang::ui
