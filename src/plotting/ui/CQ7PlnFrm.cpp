/*
 * Provides the window of a Plotting document and registers the Plotting and database-document
 * commands with the main window. Each frame owns a CQ7PlnDoc, its CQ7PlnView and a PlottingHost
 * that offers the document to processing runs; the host reads the view's remembered depths and the
 * window title through callbacks. Frames sit in a file-local list that is used to find open files,
 * to apply the detailed grid to every view and to supply processing hosts. A frame leaves the list
 * as soon as its close is accepted. One primitives editor serves all frames: it is retargeted when
 * a frame activates and closed when the last frame goes. workingWellFolder decides whether the
 * curve and document commands can run.
 */
#include "plotting/ui/CQ7PlnFrm.h"

#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "office/OfficeFiles.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/PlnFile.h"
#include "db/ui/DbUiCommon.h"
#include "plotting/PlottingProcessing.h"
#include "plotting/ui/CEditGrfDlg.h"
#include "plotting/ui/CQ7BlnFrm.h"
#include "plotting/ui/CEditPrimDlg.h"
#include "plotting/ui/CPlnPrintDlg.h"
#include "plotting/ui/CFillShpDlg.h"
#include "plotting/ui/CQ7PlnView.h"
#include "plotting/ui/CrvPlnDlg.h"
#include "plotting/ui/DocumentsDlg.h"
#include "plotting/ui/PlnInfoDlg.h"
#include "plotting/ui/PlottingDb.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>

namespace kvelt::plotting {

namespace {
// Message ids passed to msg for the balloon shown after superposition is toggled on or off.
constexpr int kSuperOn = 8550, kSuperOff = 8551;

// Separate from the Blank counter, so Plottings and Blanks are numbered independently.
int untitledCounter = 0;

std::vector<CQ7PlnFrm *> &openFrames()
{
    static std::vector<CQ7PlnFrm *> frames;
    return frames;
}

// The one primitives editor: it works on the active Plotting.
QPointer<CEditPrimDlg> &primitivesEditor()
{
    // The static QPointer becomes null when the dialog is destroyed, and showPrimitives then
    // builds a new one.
    static QPointer<CEditPrimDlg> editor;
    return editor;
}
} // namespace

QString workingWellFolder()
{
    const AppContext &a = AppContext::instance();
    // Returns empty when no working well is selected or no database path is set. Otherwise the
    // folder is derived from the database path and the well's field and number.
    if (!a.workWellSelected() || a.dbPath().isEmpty())
        return QString();
    return plottingWellDir(a.dbPath(), a.workWellField(), a.workWellNumber());
}

CQ7PlnFrm::CQ7PlnFrm(std::unique_ptr<CQ7PlnDoc> doc, QWidget *parent)
    : ChildFrame(DocKind::Plotting, parent), m_doc(std::move(doc))
{
    m_view = new CQ7PlnView(m_doc.get(), this);
    setWidget(m_view);
    // The host starts with the working well of this moment; openPlottingHosts updates it before
    // each run.
    m_host = std::make_unique<PlottingHost>(*m_doc, workingWellFolder());
    m_host->setRememberedDepths([this] { return m_view->rememberedDepths(); });
    // The lambda reads m_untitled only when called, so it can be set after this line.
    m_host->setTitle([this] { return m_doc->path().isEmpty() ? m_untitled : m_doc->title(); });
    if (m_doc->path().isEmpty()) {
        const DocumentKind *k = DocumentKinds::instance().find(DocKind::Plotting);
        m_untitled = (k && !k->fileNewName.isEmpty() ? k->fileNewName : QStringLiteral("Plotting")) + QString::number(++untitledCounter);
    }
    connect(m_doc.get(), &CQ7PlnDoc::modifiedChanged, this, [this] { updateTitle(); });
    connect(m_view, &CQ7PlnView::informationRequested, this, &CQ7PlnFrm::showInformation);
    connect(m_view, &CQ7PlnView::addCurveRequested, this, &CQ7PlnFrm::addCurve);
    connect(m_view, &CQ7PlnView::exchangeCurveRequested, this, &CQ7PlnFrm::exchangeCurve);
    connect(m_view, &CQ7PlnView::editViewRequested, this, [this] { editView(); });
    connect(m_view, &CQ7PlnView::stateChanged, this, [] { CommandRegistry::instance().notifyChanged(); });
    // Digit and letter keys arrive here as command ids, so they behave exactly like the menu
    // items.
    connect(m_view, &CQ7PlnView::commandRequested, this, [this](int id) { runCommand(id); });
    // The primitives editor follows the active Plotting.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        if (CEditPrimDlg *e = primitivesEditor())
            e->setTarget(m_doc.get(), m_view);
    });
    updateTitle();
    resize(900, 640);
    openFrames().push_back(this);
}

CQ7PlnFrm::~CQ7PlnFrm()
{
    auto &f = openFrames();
    // closeEvent may already have removed this frame, in which case the erase does nothing.
    f.erase(std::remove(f.begin(), f.end(), this), f.end());
    // The editor goes with the last Plotting.
    if (CEditPrimDlg *e = primitivesEditor(); e && f.empty())
        e->close();
    // The view editor goes with the document it edits.
    delete m_viewEditor.data();
}

void CQ7PlnFrm::updateTitle()
{
    const QString name = m_doc->path().isEmpty() ? m_untitled : m_doc->title();
    setWindowTitle(name + QStringLiteral("[*]"));
    setWindowModified(m_doc->isModified());
}

// Viewing-only documents report no file name.
QString CQ7PlnFrm::documentFile() const { return m_doc->viewingOnly() ? QString() : m_doc->path(); }

bool CQ7PlnFrm::handlesCommand(int id) const
{
    switch (id) {
    case cmd::Save:
    case cmd::SaveAs:
    case cmd::PlotAddCurve:
    case cmd::PlotExchangeCurve:
    case cmd::PlotInformation:
    case cmd::PlotPrimitives:
    case cmd::PlotPrint:
    case cmd::BlankEdit:
    case cmd::CursorRegime:
    case cmd::Superposition:
        return true;
    default:
        return CQ7PlnView::isViewCommand(id);
    }
}

bool CQ7PlnFrm::commandEnabled(int id) const
{
    switch (id) {
    case cmd::Save:
    case cmd::SaveAs:
        // Saving is disabled for viewing-only documents. Adding a curve needs a working well, and
        // exchanging needs one plus at least one curve.
        return !m_doc->viewingOnly();
    case cmd::PlotAddCurve:
        return !workingWellFolder().isEmpty();
    case cmd::PlotExchangeCurve:
        return !workingWellFolder().isEmpty() && !m_doc->curves().empty();
    default:
        return true;
    }
}

std::optional<bool> CQ7PlnFrm::commandChecked(int id) const
{
    switch (id) {
    case cmd::CursorRegime:
        return m_view->cursorRegime();
    case cmd::Superposition:
        // Superposition is stored in the global GraphicInfo, so its check mark is the same in
        // every Plottings window.
        return AppContext::instance().graphicInfo().superposition();
    default:
        return m_view->viewCommandChecked(id);
    }
}

void CQ7PlnFrm::runCommand(int id)
{
    switch (id) {
    case cmd::Save:
        // Without a path, Save works as Save As. The title is refreshed only when the save
        // succeeds.
        if (m_doc->path().isEmpty())
            saveAs();
        else if (m_doc->save())
            updateTitle();
        break;
    case cmd::SaveAs:
        saveAs();
        break;
    case cmd::PlotAddCurve:
        addCurve();
        break;
    case cmd::PlotExchangeCurve:
        exchangeCurve();
        break;
    case cmd::PlotInformation:
        showInformation();
        break;
    case cmd::PlotPrimitives:
        showPrimitives();
        break;
    case cmd::PlotPrint:
        print();
        break;
    case cmd::BlankEdit:
        editView();
        break;
    case cmd::CursorRegime:
        m_view->setCursorRegime(!m_view->cursorRegime());
        break;
    case cmd::Superposition:
        toggleSuperposition();
        break;
    default: {
        // The detailed grid is shown in every open Plotting.
        std::vector<CQ7PlnView *> views;
        // Collects the views of all open Plottings, this one included, so the grid command reaches
        // every view.
        for (CQ7PlnFrm *f : openFrames())
            views.push_back(f->view());
        m_view->runViewCommand(id, views);
        break;
    }
    }
    CommandRegistry::instance().notifyChanged();
}

bool CQ7PlnFrm::saveAs()
{
    if (m_doc->viewingOnly()) {
        // For a viewing-only document, save only produces its message; the method then returns
        // false.
        m_doc->save(); // shows 17163
        return false;
    }
    QString path;
    const QString well = workingWellFolder();
    // With a working well the name is chosen in the documents dialog. Without one, an ordinary
    // file dialog is used, which starts in the document's folder; only in that case are the suffix
    // added and the name checked.
    if (!well.isEmpty()) {
        // Saved into the working well's tree under a name chosen in the
        // documents dialog.
        DocumentsDlg dlg(DocumentsDlg::Save, well, AppContext::instance().workWellNumber(), this);
        dlg.setName(m_doc->path().isEmpty() ? m_untitled : m_doc->title());
        if (dlg.exec() != QDialog::Accepted)
            return false;
        path = dlg.chosenPath();
    } else {
        const DocumentKind *k = DocumentKinds::instance().find(DocKind::Plotting);
        const QString dir = m_doc->path().isEmpty() ? QString() : QFileInfo(m_doc->path()).absolutePath();
        path = QFileDialog::getSaveFileName(this, QString(), joinPath(dir, m_doc->path().isEmpty() ? m_untitled : m_doc->title()),
                                            k ? k->fileDialogFilter() : QStringLiteral("*.q7pln"));
        if (path.isEmpty())
            return false;
        if (!path.endsWith(QStringLiteral(".q7pln"), Qt::CaseInsensitive))
            path += QStringLiteral(".q7pln");
        bool nameOk = false;
        checkUserName(QFileInfo(path).completeBaseName(), &nameOk);
        if (!nameOk) {
            showPendingErrorBox();
            return false;
        }
    }
    // The title is updated even when the save fails; the result is returned for closeEvent.
    const bool ok = m_doc->saveAs(path);
    updateTitle();
    return ok;
}

void CQ7PlnFrm::addCurve()
{
    const QString well = workingWellFolder();
    if (well.isEmpty())
        return;
    // A modal dialog adds curves to the document; nothing happens without a working well.
    CrvPlnDlg dlg(CrvPlnDlg::Add, m_doc.get(), well, this);
    dlg.exec();
}

void CQ7PlnFrm::exchangeCurve()
{
    const QString well = workingWellFolder();
    if (well.isEmpty() || m_doc->curves().empty())
        return;
    CrvPlnDlg dlg(CrvPlnDlg::Exchange, m_doc.get(), well, this);
    // The Plotting curve picked in the dialog is the one marked in the view.
    connect(&dlg, &CrvPlnDlg::plottingCurveSelected, m_view, &CQ7PlnView::selectCurve);
    dlg.exec();
    // Clears the mark once the dialog has closed.
    m_view->selectCurve(-1);
}

void CQ7PlnFrm::showInformation()
{
    PlnInfoDlg dlg(m_doc.get(), this);
    dlg.exec();
}

void CQ7PlnFrm::showPrimitives()
{
    QPointer<CEditPrimDlg> &e = primitivesEditor();
    if (!e)
        e = new CEditPrimDlg(m_doc.get(), m_view, window());
    else
        e->setTarget(m_doc.get(), m_view);
    e->show();
    e->raise();
}

CEditPrimDlg *CQ7PlnFrm::primitivesEditorShown() { return primitivesEditor(); }

CEditGrfDlg *CQ7PlnFrm::editView()
{
    if (!m_viewEditor)
        m_viewEditor = new CEditGrfDlg(m_doc.get(), ViewEditor::Mode::Curves, this);
    m_viewEditor->show();
    m_viewEditor->raise();
    m_viewEditor->activateWindow();
    return m_viewEditor;
}

void CQ7PlnFrm::print()
{
    // Passes this view's current scale and detailed-grid setting, which the print dialog starts
    // from.
    CPlnPrintDlg::run(m_doc.get(), m_view->scaleIndex(), m_view->painter().style().detailedGrid, this);
}

void CQ7PlnFrm::toggleSuperposition()
{
    GraphicInfo &gi = AppContext::instance().graphicInfo();
    gi.setSuperposition(!gi.superposition());
    const ViewGeometry g = m_view->geometryNow();
    // The balloon appears in the middle of the depth column, 20 pixels below the top of the plot,
    // for 5000 ms.
    m_view->showBalloon(QString(), msg(gi.superposition() ? kSuperOn : kSuperOff), QPoint(g.depthColX() + g.depthColWidth / 2, g.plotTop() + 20), 5000);
}

void CQ7PlnFrm::closeEvent(QCloseEvent *e)
{
    // Viewing-only documents never ask to save. The callback uses saveAs for an untitled Plotting
    // and save otherwise, and its result decides whether the close goes on.
    if (m_doc->isModified() && !m_doc->viewingOnly()) {
        const QString name = m_doc->path().isEmpty() ? m_untitled : m_doc->title();
        if (!mayCloseWithChanges(msgf(PlnMsg::SaveChanges, {name}), [this] { return m_doc->path().isEmpty() ? saveAs() : m_doc->save(); })) {
            e->ignore();
            return;
        }
    }
    if (m_viewEditor)
        m_viewEditor->close();
    ChildFrame::closeEvent(e);
    // A closed window is deleted later: it leaves the list of open
    // Plottings at once.
    if (e->isAccepted()) {
        auto &f = openFrames();
        f.erase(std::remove(f.begin(), f.end(), this), f.end());
    }
}

CQ7PlnFrm *openPlottingWindow(MainWindow *main, const QString &path)
{
    // A Plotting already open comes to the front.
    if (CQ7PlnFrm *open = bringOpenFileToFront(openFrames(), path))
        return open;
    auto doc = std::make_unique<CQ7PlnDoc>();
    QString well = workingWellFolder();
    // Without a working well, the well folder is derived from the file's own path.
    if (well.isEmpty())
        well = plottingWellOfFile(path);
    if (!doc->open(path, well)) {
        showPendingErrorBox();
        return nullptr;
    }
    auto *frame = new CQ7PlnFrm(std::move(doc));
    if (main)
        main->addChildFrame(frame);
    else
        frame->show();
    return frame;
}

static std::vector<processing::ProcessingHost *> openPlottingHosts()
{
    std::vector<processing::ProcessingHost *> hosts;
    for (CQ7PlnFrm *f : openFrames()) {
        // For a Plotting built in memory: the working well, which may have
        // changed since the window opened.
        f->processingHost()->setWellFolder(workingWellFolder());
        hosts.push_back(f->processingHost());
    }
    return hosts;
}

void attachPlottingWindows(MainWindow &main)
{
    MainWindow *w = &main;
    // Open Plottings become the targets of processing runs through this provider.
    processing::setHostProvider(openPlottingHosts);
    if (DocumentKind *k = DocumentKinds::instance().find(DocKind::Plotting)) {
        k->openFile = [w](const QString &path) { return openPlottingWindow(w, path) != nullptr; };
        attachOpenDocuments(*k, [] { return openFrames(); });
    }
    // The curves dialog of the database marks the curves of the active
    // Plotting.
    QPointer<MainWindow> guard(w);
    db::ui::setActiveDocumentCurves([guard]() -> db::ui::HeldCurveCheck {
        auto *f = guard ? qobject_cast<CQ7PlnFrm *>(guard->activeChildFrame()) : nullptr;
        if (!f)
            return {};
        // The QPointer to the document means a check kept after the Plotting closes answers false
        // instead of touching a deleted document.
        QPointer<CQ7PlnDoc> doc = f->document();
        return [doc](const QString &research, const QString &run, const QString &curve) {
            return doc && doc->holdsCurve(research, run, curve);
        };
    });
    CommandRegistry &r = main.registry();
    r.setHandler(cmd::PlotNew, {[w] {
        auto doc = std::make_unique<CQ7PlnDoc>();
        w->addChildFrame(new CQ7PlnFrm(std::move(doc)));
    }, {}, {}});
    // "&Open..." of Plottings lists Plottings only, "O&pen..." of Banner
    // Pages the banner pages, "MS O&ffice documents..." the Office
    // documents; "&Documents..." every kind. A chosen Plotting opens here,
    // a banner page or an Office document with the desktop's program.
    auto openChosen = [w](DocumentsDlg::Kind kind) {
        const QString well = workingWellFolder();
        // Every document command does nothing without a working well.
        if (well.isEmpty())
            return;
        DocumentsDlg dlg(DocumentsDlg::Open, well, AppContext::instance().workWellNumber(), w, kind);
        if (dlg.exec() != QDialog::Accepted || dlg.chosenPath().isEmpty())
            return;
        // Only a file with the Plotting suffix, matched without regard to case, opens in this
        // program; any other choice goes to the Office opener.
        if (dlg.chosenPath().endsWith(QLatin1String(db::kPlottingSuffix), Qt::CaseInsensitive))
            openPlottingWindow(w, dlg.chosenPath());
        else
            office::openOfficeDocument(dlg.chosenPath());
    };
    r.setHandler(cmd::PlotOpen, {[openChosen] { openChosen(DocumentsDlg::Plottings); }, {}, {}});
    r.setHandler(cmd::BannerOpen, {[openChosen] { openChosen(DocumentsDlg::BannerPages); }, {}, {}});
    r.setHandler(cmd::OfficeDocuments, {[openChosen] { openChosen(DocumentsDlg::OfficeDocs); }, {}, {}});
    r.setHandler(cmd::BannerFill, {[w] { CFillShpDlg::run(w); }, {}, {}});
    r.setHandler(cmd::Documents, {[openChosen] { openChosen(DocumentsDlg::AnyKind); }, {}, {}});
    // Blanks and New Plotting from Blank.
    attachBlankWindows(main);
}

} // namespace kvelt::plotting
