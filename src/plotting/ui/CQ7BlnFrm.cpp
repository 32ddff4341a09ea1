/*
 * Provides the window of a Blank document and the free functions that open Blank files, turn a
 * Blank into a new Plotting and register the Blank commands with the main window. Each frame owns
 * its document and a CQ7PlnView that draws the document's layout. It also keeps an editor dialog
 * that is created on first use. Frames add themselves to a file-local list in the constructor and
 * remove themselves in the destructor; opening a file and listing open documents read that list.
 * The main window asks the frame about commands through handlesCommand, commandEnabled and
 * runCommand, and any command not handled here goes to the view. A Plotting is made from a Blank
 * by passing the Blank's view through plottingFromBlank into a new CQ7PlnDoc inside a CQ7PlnFrm,
 * then filling it from a run or by exchanging curves.
 */
#include "plotting/ui/CQ7BlnFrm.h"

#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/refs/ReferenceData.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "db/ResearchDb.h"
#include "db/ui/CrvDlg.h"
#include "plotting/CQ7BlnDoc.h"
#include "plotting/PlotFromBlank.h"
#include "plotting/ui/CEditGrfDlg.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "plotting/ui/CQ7PlnView.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>

namespace kvelt::plotting {

namespace {

// Shared by all Blank frames. It is incremented before use, so the first untitled Blank ends in 1
// and the next in 2, and it is never decremented, so a number is not reused after its window
// closes.
int untitledCounter = 0;

// A function-local static gives one list for the whole program. The constructor and destructor are
// the only places in this file that change it.
std::vector<CQ7BlnFrm *> &openFrames()
{
    static std::vector<CQ7BlnFrm *> frames;
    return frames;
}

// The folder the Blank dialogs start in: the Blanks path, or the program
// folder while it is not set.
QString blanksFolder()
{
    // The program folder is also used when the Blanks path is set but is not an existing
    // directory.
    const AppContext &a = AppContext::instance();
    return a.blanksPath().isEmpty() || !QFileInfo(a.blanksPath()).isDir() ? a.programFolder() : a.blanksPath();
}

QString blankFilter()
{
    // Falls back to a plain "*.q7bln" filter when the Blank kind is not registered.
    const DocumentKind *k = DocumentKinds::instance().find(DocKind::Blank);
    return k ? k->fileDialogFilter() : QStringLiteral("*.q7bln");
}

// A Plotting made from a Blank belongs to the Research of its first curve
// and shows that Research's information.
void takeResearchOfCurves(CQ7PlnDoc &doc, const QString &wellDir)
{
    // A Plotting that already names a valid Research folder keeps it. Otherwise the first curve
    // whose research name is a valid folder name decides, and curves with any other name are
    // skipped.
    if (db::isResearchFolderName(doc.researchName()))
        return;
    for (const SCrvPlnW &c : doc.curves()) {
        if (!db::isResearchFolderName(c.researchName()))
            continue;
        doc.setResearchName(c.researchName());
        research::ResearchInfo info;
        // QuietErrors keeps the record read from reporting errors. If the read fails, the research
        // name is still set and changed is still emitted, but the information stays as it was.
        QuietErrors quiet;
        if (db::readResearchRecord(wellDir, c.researchName(), true, &info))
            doc.setResearchInfo(info.raw());
        // The views connect changed to invalidate, so the Plotting is redrawn with the new
        // Research.
        Q_EMIT doc.changed();
        return;
    }
}

} // namespace

CQ7BlnFrm::CQ7BlnFrm(std::unique_ptr<CQ7BlnDoc> doc, MainWindow *main, QWidget *parent)
    : ChildFrame(DocKind::Blank, parent), m_doc(std::move(doc)), m_main(main)
{
    // The view draws the layout document that the Blank holds, not the Blank object itself.
    m_view = new CQ7PlnView(m_doc->layout(), this);
    setWidget(m_view);
    if (m_doc->path().isEmpty()) {
        const DocumentKind *k = DocumentKinds::instance().find(DocKind::Blank);
        // An untitled name is made only for a Blank without a path: the kind's new-file name, or
        // "Blank", followed by the counter.
        m_untitled = (k && !k->fileNewName.isEmpty() ? k->fileNewName : QStringLiteral("Blank")) + QString::number(++untitledCounter);
    }
    connect(m_doc->layout(), &CQ7PlnDoc::modifiedChanged, this, [this] { updateTitle(); });
    connect(m_view, &CQ7PlnView::editViewRequested, this, [this] { edit(); });
    // Menu check marks and enabled states depend on the view's state, so the registry re-reads
    // them.
    connect(m_view, &CQ7PlnView::stateChanged, this, [] { CommandRegistry::instance().notifyChanged(); });
    updateTitle();
    resize(900, 640);
    openFrames().push_back(this);
}

CQ7BlnFrm::~CQ7BlnFrm()
{
    auto &f = openFrames();
    // Removing this frame keeps any dangling pointer out of the list that is used to bring open
    // files to the front.
    f.erase(std::remove(f.begin(), f.end(), this), f.end());
    // The editor goes with the document it edits.
    delete m_editor.data();
}

void CQ7BlnFrm::updateTitle()
{
    // Qt shows the "[*]" placeholder as the modified mark only while setWindowModified is true.
    setWindowTitle((m_doc->path().isEmpty() ? m_untitled : m_doc->title()) + QStringLiteral("[*]"));
    setWindowModified(m_doc->isModified());
}

QString CQ7BlnFrm::documentFile() const { return m_doc->path(); }

bool CQ7BlnFrm::handlesCommand(int id) const
{
    switch (id) {
    case cmd::Save:
    case cmd::SaveAs:
    case cmd::BlankEdit:
    case cmd::BlankLookAtRun:
        return true;
    default:
        // Besides its own four commands, the frame accepts every View command and passes it on to
        // its view.
        return CQ7PlnView::isViewCommand(id);
    }
}

bool CQ7BlnFrm::commandEnabled(int id) const
{
    // Look at Run needs a working well and at least one entry. Save stays enabled even for an
    // empty Blank, because save itself refuses with a message.
    if (id == cmd::BlankLookAtRun)
        return !workingWellFolder().isEmpty() && !m_doc->view().entries.empty();
    return true;
}

std::optional<bool> CQ7BlnFrm::commandChecked(int id) const { return m_view->viewCommandChecked(id); }

void CQ7BlnFrm::runCommand(int id)
{
    switch (id) {
    case cmd::Save:
        save();
        break;
    case cmd::SaveAs:
        saveAs();
        break;
    case cmd::BlankEdit:
        edit();
        break;
    case cmd::BlankLookAtRun:
        lookAtRun();
        break;
    default:
        // The detailed grid of a Blank window is shown in its own view.
        m_view->runViewCommand(id, {m_view});
        break;
    }
    // Runs after every command so the menus re-read enabled and checked states.
    CommandRegistry::instance().notifyChanged();
}

// Returns true only when the file was written; closeEvent relies on this to decide whether the
// window may close.
bool CQ7BlnFrm::save()
{
    if (m_doc->path().isEmpty())
        return saveAs();
    if (m_doc->view().entries.empty()) {
        // "There are no curves in the Blank form - it cannot be saved".
        showMessage(msg(BlnMsg::Empty));
        return false;
    }
    if (!m_doc->save()) {
        showPendingErrorBox();
        return false;
    }
    updateTitle();
    return true;
}

bool CQ7BlnFrm::saveAs()
{
    if (m_doc->view().entries.empty()) {
        showMessage(msg(BlnMsg::Empty));
        return false;
    }
    // An untitled Blank starts in the Blanks folder under its untitled name.
    const QString start = m_doc->path().isEmpty() ? joinPath(blanksFolder(), m_untitled) : m_doc->path();
    QString path = QFileDialog::getSaveFileName(this, QString(), start, blankFilter());
    if (path.isEmpty())
        return false;
    // The suffix check ignores case, so "A.Q7BLN" is kept as it is.
    if (!path.endsWith(QLatin1String(kBlankSuffix), Qt::CaseInsensitive))
        path += QLatin1String(kBlankSuffix);
    bool nameOk = false;
    // Only the name without the suffix is checked: for "a.b.q7bln" the name is "a.b". A rejected
    // name leaves its message as the pending error.
    checkUserName(QFileInfo(path).completeBaseName(), &nameOk);
    if (!nameOk) {
        showPendingErrorBox();
        return false;
    }
    if (!m_doc->saveAs(path)) {
        showPendingErrorBox();
        return false;
    }
    updateTitle();
    return true;
}

CEditGrfDlg *CQ7BlnFrm::edit()
{
    // There is one editor per frame, parented to the frame and reused. After the dialog is
    // destroyed the QPointer is null, so the next call builds a new editor.
    if (!m_editor)
        m_editor = new CEditGrfDlg(m_doc->layout(), ViewEditor::Mode::Blank, this);
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
    return m_editor;
}

void CQ7BlnFrm::lookAtRun()
{
    const QString well = workingWellFolder();
    // The guard is repeated because lookAtRun can be called directly, not only through the enabled
    // command.
    if (well.isEmpty() || m_doc->view().entries.empty())
        return;
    const AppContext &a = AppContext::instance();
    db::ui::CResDlg dlg(db::ui::CResDlg::RunMode, well, a.workWellField(), a.workWellNumber(), a.workWellPad(), referenceData(), {}, {}, this);
    dlg.setWindowTitle(msg(BlnMsg::RunTitle));
    // Nothing happens when the dialog is cancelled or no run folder was chosen.
    if (dlg.exec() != QDialog::Accepted || dlg.runFolderName().isEmpty())
        return;
    PlnFileData data = plottingFromBlank(m_doc->view());
    const QString runDir = joinPath(joinPath(well, dlg.researchName()), dlg.runFolderName());
    // The run folder is well/research/run. A negative result means failure, and its message is the
    // pending error.
    if (fillFromRun(&data, runDir, dlg.researchName(), dlg.runFolderName()) < 0) {
        showPendingErrorBox();
        return;
    }
    auto doc = std::make_unique<CQ7PlnDoc>();
    doc->setData(std::move(data));
    doc->loadCurves(well);
    takeResearchOfCurves(*doc, well);
    // Runs after takeResearchOfCurves has changed the document, so the new window opens unmodified
    // and does not ask to save.
    doc->setModified(false);
    auto *frame = new CQ7PlnFrm(std::move(doc));
    if (m_main)
        m_main->addChildFrame(frame);
    else
        frame->show();
}

void CQ7BlnFrm::closeEvent(QCloseEvent *e)
{
    if (m_doc->isModified()) {
        const QString name = m_doc->path().isEmpty() ? m_untitled : m_doc->title();
        // The save callback's result decides: if saving fails or the user cancels, the close is
        // ignored and the window stays open.
        if (!mayCloseWithChanges(msgf(BlnMsg::SaveChanges, {name}), [this] { return save(); })) {
            e->ignore();
            return;
        }
    }
    // The editor is closed before the frame itself closes.
    if (m_editor)
        m_editor->close();
    ChildFrame::closeEvent(e);
}

CQ7BlnFrm *openBlankWindow(MainWindow *main, const QString &path)
{
    // If a frame already shows this path, it is brought to the front and returned instead of
    // opening a second window.
    if (CQ7BlnFrm *open = bringOpenFileToFront(openFrames(), path))
        return open;
    auto doc = std::make_unique<CQ7BlnDoc>();
    if (!doc->open(path)) {
        showPendingErrorBox();
        return nullptr;
    }
    auto *frame = new CQ7BlnFrm(std::move(doc), main);
    if (main)
        main->addChildFrame(frame);
    else
        frame->show();
    return frame;
}

bool newPlottingFromBlank(MainWindow *main, const QString &blankPath, bool exchange)
{
    BlankView blank;
    if (!readBlankFile(blankPath, &blank)) {
        showPendingErrorBox();
        return false;
    }
    auto doc = std::make_unique<CQ7PlnDoc>();
    doc->setData(plottingFromBlank(blank));
    // Unlike lookAtRun, the new Plotting is marked modified, so closing it asks to save.
    doc->setModified(true);
    auto *frame = new CQ7PlnFrm(std::move(doc));
    if (main)
        main->addChildFrame(frame);
    else
        frame->show();
    // The curve exchange runs only with a working well and at least one curve record. Its dialog
    // is modal, so the Research is taken from the curves chosen in it.
    if (exchange && !workingWellFolder().isEmpty() && !frame->document()->curves().empty()) {
        frame->exchangeCurve();
        takeResearchOfCurves(*frame->document(), workingWellFolder());
    }
    return true;
}

void attachBlankWindows(MainWindow &main)
{
    MainWindow *w = &main;
    if (DocumentKind *k = DocumentKinds::instance().find(DocKind::Blank)) {
        // The hook captures the main window as a raw pointer.
        k->openFile = [w](const QString &path) { return openBlankWindow(w, path) != nullptr; };
        main.attachOpenCommand(cmd::BlankOpen, DocKind::Blank);
        attachOpenDocuments(*k, [] { return openFrames(); });
    }
    CommandRegistry &r = main.registry();
    r.setHandler(cmd::BlankNew, {[w] { w->addChildFrame(new CQ7BlnFrm(std::make_unique<CQ7BlnDoc>(), w)); }, {}, {}});
    r.setHandler(cmd::PlotNewFromBlank, {[w] {
        // Cancelling the file dialog leaves everything unchanged.
        const QString path = QFileDialog::getOpenFileName(w, msg(BlnMsg::FromBlankTitle), blanksFolder(), blankFilter());
        if (!path.isEmpty())
            newPlottingFromBlank(w, path);
    }, {}, {}});
}

} // namespace kvelt::plotting
