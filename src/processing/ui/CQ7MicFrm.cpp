/*
 * Hosts one Microprogram document and its form in a child window of the main window. A file-local
 * list records each live frame, so an already open file is brought to the front instead of being
 * opened twice, and the kind can enumerate its windows. Save and Save as first pull the form's
 * pending edits into the document with readBack, refuse an empty chain, and route untitled
 * documents through the file dialog. Closing is blocked while a run is in progress and otherwise
 * asks about unsaved changes.
 */
#include "processing/ui/CQ7MicFrm.h"

#include "app/AppContext.h"
#include "app/DocumentKinds.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "processing/CQ7MicDoc.h"
#include "processing/ProcessingTexts.h"
#include "processing/ui/CQ7MicView.h"
#include "processing/ui/TextEntryDlg.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>

namespace kvelt::processing::ui {

namespace {

// Only incremented, so untitled numbers are not reused within a session.
int untitledCounter = 0;

// The constructor adds each frame and the destructor removes it; bringOpenFileToFront and
// attachOpenDocuments read the list.
std::vector<CQ7MicFrm *> &openFrames()
{
    static std::vector<CQ7MicFrm *> frames;
    return frames;
}

} // namespace

CQ7MicFrm::CQ7MicFrm(std::unique_ptr<CQ7MicDoc> doc, QWidget *parent)
    : ChildFrame(DocKind::Microprogram, parent), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("CQ7MicFrm"));
    m_view = new CQ7MicView(m_doc.get(), this);
    setWidget(m_view);
    if (m_doc->path().isEmpty()) {
        const DocumentKind *k = DocumentKinds::instance().find(DocKind::Microprogram);
        // For example, without a kind name the first two untitled windows become "Microprogram1"
        // and "Microprogram2".
        m_untitled = (k && !k->fileNewName.isEmpty() ? k->fileNewName : QStringLiteral("Microprogram")) + QString::number(++untitledCounter);
    }
    // The title follows the modified flag; Qt replaces the "[*]" placeholder with a mark while
    // setWindowModified is true.
    connect(m_doc.get(), &CQ7MicDoc::modifiedChanged, this, [this] { updateTitle(); });
    updateTitle();
    resize(980, 620);
    openFrames().push_back(this);
}

CQ7MicFrm::~CQ7MicFrm()
{
    auto &f = openFrames();
    f.erase(std::remove(f.begin(), f.end(), this), f.end());
}

QString CQ7MicFrm::displayName() const { return m_doc->path().isEmpty() ? m_untitled : m_doc->title(); }

void CQ7MicFrm::updateTitle()
{
    setWindowTitle(displayName() + QStringLiteral("[*]"));
    setWindowModified(m_doc->isModified());
}

QString CQ7MicFrm::documentFile() const { return m_doc->path(); }

bool CQ7MicFrm::handlesCommand(int id) const { return id == cmd::Save || id == cmd::SaveAs || id == cmd::MicComment; }

void CQ7MicFrm::runCommand(int id)
{
    switch (id) {
    case cmd::Save:
        save();
        break;
    case cmd::SaveAs:
        saveAs();
        break;
    case cmd::MicComment:
        editComment();
        break;
    default:
        break;
    }
    // This runs after every id, including unknown ones.
    CommandRegistry::instance().notifyChanged();
}

bool CQ7MicFrm::refuseEmptyChain()
{
    showMessage(msg(ProcMsg::EmptyChain));
    // Returning true makes save and saveAs report success to their callers, including the close
    // prompt's save callback.
    m_doc->setModified(false);
    return true;
}

bool CQ7MicFrm::save()
{
    // Values still sitting in the form's fields reach the document before the emptiness check and
    // the write.
    m_view->readBack();
    if (m_doc->chain().empty())
        return refuseEmptyChain();
    // An untitled document has no path, so it goes through the dialog.
    if (m_doc->path().isEmpty())
        return saveAs();
    if (m_doc->save() != CQ7MicDoc::SaveResult::Written) {
        showPendingErrorBox();
        return false;
    }
    return true;
}

bool CQ7MicFrm::saveAs()
{
    m_view->readBack();
    if (m_doc->chain().empty())
        return refuseEmptyChain();
    const DocumentKind *k = DocumentKinds::instance().find(DocKind::Microprogram);
    // The dialog starts in the program folder for an untitled document, otherwise in the folder of
    // its file.
    const QString dir = m_doc->path().isEmpty() ? AppContext::instance().programFolder() : QFileInfo(m_doc->path()).absolutePath();
    QString path = QFileDialog::getSaveFileName(this, msg(ProcMsg::SaveAsTitle), joinPath(dir, displayName()),
                                                k ? k->fileDialogFilter() : QStringLiteral("*.q7mpr"));
    if (path.isEmpty())
        return false;
    // The check ignores case, so "a.Q7MPR" is kept as is while "a" becomes "a.q7mpr".
    if (!path.endsWith(QStringLiteral(".q7mpr"), Qt::CaseInsensitive))
        path += QStringLiteral(".q7mpr");
    bool nameOk = false;
    // Only the name without the extension is checked; a refusal leaves a pending error for the
    // box.
    checkUserName(QFileInfo(path).completeBaseName(), &nameOk);
    if (!nameOk) {
        showPendingErrorBox();
        return false;
    }
    if (m_doc->saveAs(path) != CQ7MicDoc::SaveResult::Written) {
        showPendingErrorBox();
        return false;
    }
    // The path changed, and with it displayName, so the title is refreshed here.
    updateTitle();
    return true;
}

void CQ7MicFrm::editComment()
{
    // The text is limited to the header's comment length.
    TextEntryDlg dlg(msg(ProcMsg::CommentTitle), m_doc->comment(), MprHeader::kCommentMax, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_doc->setComment(dlg.text());
    m_doc->setModified();
    // The label above the form shows the new comment at once.
    m_view->showComment();
}

void CQ7MicFrm::closeEvent(QCloseEvent *e)
{
    if (m_doc->processing()) {
        // A running Microprogram keeps its window open.
        e->ignore();
        return;
    }
    // Edits not yet read back count as changes for the prompt.
    m_view->readBack();
    // The prompt names the window through displayName; answering with save can still fail, which
    // keeps the window open.
    if (m_doc->isModified() && !mayCloseWithChanges(msgf(ProcMsg::SaveChanges, {displayName()}), [this] { return save(); })) {
        e->ignore();
        return;
    }
    ChildFrame::closeEvent(e);
}

CQ7MicFrm *openMicroprogramWindow(MainWindow *main, const QString &path)
{
    if (CQ7MicFrm *open = bringOpenFileToFront(openFrames(), path))
        return open;
    auto doc = std::make_unique<CQ7MicDoc>();
    // On failure the pending error is shown and the unopened document is freed with its
    // unique_ptr.
    if (!doc->open(path)) {
        showPendingErrorBox();
        return nullptr;
    }
    auto *frame = new CQ7MicFrm(std::move(doc));
    if (main)
        main->addChildFrame(frame);
    else
        frame->show();
    return frame;
}

void attachMicroprogramWindows(CommandRegistry &registry, MainWindow &main)
{
    MainWindow *w = &main;
    if (DocumentKind *k = DocumentKinds::instance().find(DocKind::Microprogram)) {
        // Opening a file through the kind reports only whether a window resulted.
        k->openFile = [w](const QString &path) { return openMicroprogramWindow(w, path) != nullptr; };
        main.attachOpenCommand(cmd::MicOpen, DocKind::Microprogram);
        attachOpenDocuments(*k, [] { return openFrames(); });
    }
    // New builds an untitled frame around an empty document.
    registry.setHandler(cmd::MicNew, {[w] { w->addChildFrame(new CQ7MicFrm(std::make_unique<CQ7MicDoc>())); }, {}, {}});
}

} // namespace kvelt::processing::ui
