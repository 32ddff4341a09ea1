/*
 * Builds the main window around the emblem area and routes keys, commands, idle work, file opening
 * and closing through it. The command registry asks the window for the active document frame as
 * its target. Activation and new frames restart a zero-interval idle timer, which steps frames
 * until none has more work. Key presses are caught by an event filter on the native window and go
 * to the chord machine, which posts commands. Closing handles the control unit first, then frames
 * that may hold unsaved work, and records open documents for a restart.
 */
#include "app/ui/MainWindow.h"
#include "app/AppContext.h"
#include "app/DocumentKinds.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/Emblem.h"
#include "app/ui/FrameTexts.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "base/ui/GuiTexts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QWindow>

namespace kvelt {
namespace {

bool isModifierKey(int key)
{
    // Lock keys count as modifiers as well, so pressing one alone leaves a chord prefix as it is.
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_CapsLock ||
           key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}

} // namespace

MainWindow::MainWindow(CommandRegistry &registry, QWidget *parent)
    : QMainWindow(parent), m_registry(registry), m_chords(interfaceLanguage())
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(msg(GuiMsg::ProgramName));
    setMinimumSize(kMinWidth, kMinHeight);

    m_area = new EmblemArea(this);
    m_area->setObjectName(QStringLiteral("DocumentArea"));
    setCentralWidget(m_area);

    buildMenus();
    buildStatusBar();
    attachFrameCommands();

    // The target is asked for at each use, so commands follow whichever document window is active;
    // the destructor clears this.
    m_registry.setActiveTarget([this]() -> CommandTarget * { return activeChildFrame(); });
    connect(&m_registry, &CommandRegistry::stateChanged, this, &MainWindow::refreshCommandState);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] {
        refreshCommandState();
        m_idle->start();
    });

    // The lock-key panes are refreshed once a second.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::updateLockPanes);
    m_timer->start();

    m_idle = new QTimer(this);
    // With a zero interval, runIdle runs whenever the event loop is idle until it stops the timer
    // itself.
    m_idle->setInterval(0);
    connect(m_idle, &QTimer::timeout, this, &MainWindow::runIdle);

    refreshCommandState();
    updateLockPanes();
}

MainWindow::~MainWindow()
{
    m_registry.setActiveTarget(nullptr);
    // Removes the window's command handlers so the registry keeps no callbacks into a destroyed
    // window.
    for (int id : {cmd::Exit, cmd::About, cmd::StatusBar, cmd::WindowNew, cmd::WindowCascade, cmd::WindowTileHorz,
                   cmd::WindowTileVert, cmd::WindowArrange, cmd::BlankOpen, cmd::MicOpen, cmd::PrgOpen})
        m_registry.removeHandler(id);
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
        // The native window can be replaced, so the filter is installed on each new handle;
        // m_keyWindow prevents a second install on the same one.
        if (QWindow *handle = windowHandle(); handle && handle != m_keyWindow) {
            handle->installEventFilter(this);
            m_keyWindow = handle;
        }
    }
    if (event->type() == QEvent::StatusTip) {
        // The message pane returns to its idle text when a tip ends.
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        if (tip.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(tip);
        return true;
    }
    return QMainWindow::event(event);
}

// --- Document frames -------------------------------------------------------

QList<ChildFrame *> MainWindow::childFrames() const
{
    QList<ChildFrame *> frames;
    for (QMdiSubWindow *w : m_area->subWindowList())
        if (auto *f = qobject_cast<ChildFrame *>(w))
            frames.append(f);
    return frames;
}

ChildFrame *MainWindow::activeChildFrame() const { return qobject_cast<ChildFrame *>(m_area->activeSubWindow()); }

void MainWindow::addChildFrame(ChildFrame *frame)
{
    m_area->addSubWindow(frame);
    frame->show();
    m_idle->start();
    refreshCommandState();
}

void MainWindow::runIdle()
{
    bool more = false;
    for (ChildFrame *f : childFrames()) {
        const int kind = f->kindId();
        // Only control unit, plotting and research frames get idle steps. Because idleStep() is
        // evaluated first, each of those frames steps every round, not just until one reports more
        // work.
        if (kind == DocKind::ControlUnit || kind == DocKind::Plotting || kind == DocKind::Research)
            more = f->idleStep() || more;
    }
    if (!more)
        m_idle->stop();
}

void MainWindow::openFiles(const QStringList &paths)
{
    DocumentKinds &kinds = DocumentKinds::instance();
    for (const QString &path : paths) {
        // The checks run in order: a known kind, then the file's existence, then whether the kind
        // can open files. Each failure is reported and the next path is tried.
        const QString full = QFileInfo(path).absoluteFilePath();
        const QString shown = QDir::toNativeSeparators(full);
        DocumentKind *kind = kinds.forFile(full);
        if (!kind) {
            showError(msgf(FrameMsg::NotADocument, {shown}));
            continue;
        }
        if (!QFileInfo::exists(full)) {
            showError(msgf(MsgId::FileNotAvailable, {shown}));
            continue;
        }
        if (!kind->canOpenFiles()) {
            showMessage(msgf(FrameMsg::KindNotOpenable, {shown, kind->filterName}));
            continue;
        }
        kind->openFile(full);
    }
}

// --- Closing -----------------------------------------------------------------

bool MainWindow::closeChildFrames()
{
    // The control unit first: the program stays while it is still active.
    for (ChildFrame *f : childFrames()) {
        if (!f->isActiveControlUnit())
            continue;
        // The guard becomes null if the frame is gone. A frame that is still alive and still
        // active means the close was refused, and the exit stops.
        QPointer<ChildFrame> guard(f);
        f->close();
        if (guard && guard->isActiveControlUnit())
            return false;
    }
    // The list is read again, so frames closed in the first pass are skipped; a refused close
    // stops the exit.
    for (ChildFrame *f : childFrames()) {
        if (!f->mayHoldUnsavedWork())
            continue;
        if (!f->close())
            return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The documents open now come back after a restart (read after the
    // windows closed: a new document saved on the way has its file then).
    QList<QPointer<ChildFrame>> frames;
    // Guarded pointers read as null for frames deleted while closing.
    for (ChildFrame *f : childFrames())
        frames << f;
    if (!closeChildFrames()) {
        event->ignore();
        // An exit after a language switch that did not happen: the program
        // keeps its language.
        AppContext::instance().cancelLanguageSwitch();
        return;
    }
    AppContext &app = AppContext::instance();
    if (app.restartRequested()) {
        // The arguments are the restart marker, then each distinct non-empty document file; two
        // windows of one file add it once.
        QStringList args{QString::fromLatin1(AppContext::kRestartedArgument)};
        for (const QPointer<ChildFrame> &f : std::as_const(frames))
            if (f && !f->documentFile().isEmpty() && !args.contains(f->documentFile()))
                args << f->documentFile();
        app.setRestartArguments(args);
    }
    m_timer->stop();
    savePlacement();
    event->accept();
}

// --- Command chords ----------------------------------------------------------

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
        if (handleKey(watched, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::handleKey(QObject *receiver, QKeyEvent *key)
{
    // Keys are taken where they enter the window, before the widget with
    // the focus (and before the document windows) sees them.
    if (receiver != windowHandle())
        return false;
    // Only key-downs count: releasing Ctrl between the two keys of a chord
    // keeps the prefix (typing Ctrl+P, release, Ctrl+N is the usual way);
    // a key pressed without Ctrl clears it.
    if (key->type() == QEvent::KeyRelease)
        return false;
    if (isModifierKey(key->key()))
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
    // Ctrl held together with Alt is not treated as Ctrl.
    const bool ctrl = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    const ChordMachine::Result r = m_chords.keyPress(physicalKey(*key), ctrl, mods & Qt::ShiftModifier);
    // A completed chord is posted so that it runs from the event loop, outside the key event;
    // consumed decides whether the key is swallowed.
    if (r.command != 0)
        postCommand(r.command);
    return r.consumed;
}

} // namespace kvelt
