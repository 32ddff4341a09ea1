// The commands the main window handles itself: exit, about, status bar,
// the Window menu, and the opening of document files kept outside the
// database.
#include "app/ui/MainWindow.h"
#include "app/AppContext.h"
#include "app/DocumentKinds.h"
#include "app/ui/AboutBox.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/Emblem.h"
#include "base/Messages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace kvelt {
// --- Commands of the frame -------------------------------------------------

void MainWindow::attachFrameCommands()
{
    m_registry.setHandler(cmd::Exit, {[this] { close(); }, {}, {}});
    m_registry.setHandler(cmd::About, {[this] {
        AboutBox box(this);
        box.exec();
    }, {}, {}});
    m_registry.setHandler(cmd::StatusBar, {[this] { statusBar()->setVisible(!statusBar()->isVisible()); }, {},
                                           [this] { return !statusBar()->isHidden(); }});
    auto haveWindows = [this] { return !m_area->subWindowList().isEmpty(); };
    m_registry.setHandler(cmd::WindowNew, {[this] {
        if (ChildFrame *f = activeChildFrame())
            if (ChildFrame *n = f->newWindow())
                addChildFrame(n);
    }, [this] {
        const ChildFrame *f = activeChildFrame();
        return f && f->canOpenNewWindow();
    }, {}});
    m_registry.setHandler(cmd::WindowCascade, {[this] { m_area->cascadeSubWindows(); }, haveWindows, {}});
    m_registry.setHandler(cmd::WindowTileHorz, {[this] { tileSubWindows(Qt::Vertical); }, haveWindows, {}});
    m_registry.setHandler(cmd::WindowTileVert, {[this] { tileSubWindows(Qt::Horizontal); }, haveWindows, {}});
    m_registry.setHandler(cmd::WindowArrange, {[this] { arrangeIcons(); }, haveWindows, {}});
}

// Opening a document file of a kind kept outside the database: a standard
// open-file dialog titled by the command's status text, filtered by the kind,
// starting in the kind's folder. The subsystem of the kind attaches it once
// the kind can open files (until then the command has no handler).
void MainWindow::attachOpenCommand(int command, int kindId)
{
    m_registry.setHandler(command, {[this, command, kindId] { openDocumentFile(command, kindId); }, [kindId] {
        const DocumentKind *k = DocumentKinds::instance().find(kindId);
        return k && k->canOpenFiles();
    }, {}});
}

QString MainWindow::openFolderOf(int kindId) const
{
    const AppContext &app = AppContext::instance();
    QString folder;
    if (kindId == DocKind::Blank)
        folder = app.blanksPath();
    else if (kindId == DocKind::Program)
        folder = app.programsPath();
    else
        folder = m_lastOpenFolder.value(kindId);
    return folder.isEmpty() || !QFileInfo(folder).isDir() ? app.programFolder() : folder;
}

void MainWindow::openDocumentFile(int command, int kindId)
{
    DocumentKind *kind = DocumentKinds::instance().find(kindId);
    if (!kind || !kind->canOpenFiles())
        return;
    QFileDialog dialog(this, msg(command), openFolderOf(kindId));
    dialog.setObjectName(QStringLiteral("OpenDocumentDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(kind->fileDialogFilter());
    dialog.setDefaultSuffix(kind->extension());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    m_lastOpenFolder.insert(kindId, QFileInfo(path).absolutePath());
    kind->openFile(path);
}

// Horizontal tiles lie one under another (windows stacked along the
// vertical), vertical tiles side by side.
void MainWindow::tileSubWindows(Qt::Orientation stacking)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : m_area->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QRect area = m_area->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows[i];
        w->showNormal();
        QRect r;
        if (stacking == Qt::Vertical) {
            const int h = area.height() / n;
            r = QRect(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {
            const int wd = area.width() / n;
            r = QRect(i * wd, 0, i == n - 1 ? area.width() - i * wd : wd, area.height());
        }
        w->setGeometry(r);
    }
}

void MainWindow::arrangeIcons()
{
    int x = 0;
    const int bottom = m_area->viewport()->height();
    for (QMdiSubWindow *w : m_area->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        w->move(x, bottom - s.height());
        x += s.width();
    }
}

void MainWindow::postCommand(int id)
{
    QMetaObject::invokeMethod(this, [this, id] { m_registry.execute(id); }, Qt::QueuedConnection);
}

} // namespace kvelt
