#include "app/ui/MainWindow.h"
#include "app/AppContext.h"
#include "app/DocumentKinds.h"
#include "app/WindowPlacement.h"
#include "app/ui/AboutBox.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/Emblem.h"
#include "app/ui/FrameTexts.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "base/ui/GuiTexts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvelt {
namespace {

// Keyboard lock lights as the kernel shows them; nullopt when this machine
// has none to read (a remote or virtual display).
std::optional<bool> lockLight(const QString &name)
{
    const QDir leds(QStringLiteral("/sys/class/leds"));
    if (!leds.exists())
        return std::nullopt;
    const QStringList entries = leds.entryList({QStringLiteral("*::") + name}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return std::nullopt;
    for (const QString &e : entries) {
        QFile f(leds.filePath(e) + QStringLiteral("/brightness"));
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed().toInt() != 0)
            return true;
    }
    return false;
}

bool isModifierKey(int key)
{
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

    m_registry.setActiveTarget([this]() -> CommandTarget * { return activeChildFrame(); });
    connect(&m_registry, &CommandRegistry::stateChanged, this, &MainWindow::refreshCommandState);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] {
        refreshCommandState();
        m_idle->start();
    });

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::updateLockPanes);
    m_timer->start();

    m_idle = new QTimer(this);
    m_idle->setInterval(0);
    connect(m_idle, &QTimer::timeout, this, &MainWindow::runIdle);

    refreshCommandState();
    updateLockPanes();
}

MainWindow::~MainWindow()
{
    m_registry.setActiveTarget(nullptr);
    for (int id : {cmd::Exit, cmd::About, cmd::StatusBar, cmd::WindowNew, cmd::WindowCascade, cmd::WindowTileHorz,
                   cmd::WindowTileVert, cmd::WindowArrange, cmd::BlankOpen, cmd::MicOpen, cmd::PrgOpen})
        m_registry.removeHandler(id);
}

// --- Menus ---------------------------------------------------------------

void MainWindow::buildMenus()
{
    const Language lang = interfaceLanguage();
    for (const MenuNode &top : mainMenu()) {
        QMenu *menu = menuBar()->addMenu(msg(top.textId()));
        menu->setObjectName(QStringLiteral("menu%1").arg(top.id));
        fillMenu(menu, top.children);
        m_menus.append(menu);
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshCommandState);
        if (top.id == kWindowMenuText)
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { listWindows(menu); });
    }
    (void)lang;
}

// The Window menu ends with the open document windows, the active one
// checked.
void MainWindow::listWindows(QMenu *menu)
{
    for (QAction *a : std::as_const(m_windowItems)) {
        menu->removeAction(a);
        a->deleteLater();
    }
    m_windowItems.clear();
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowItems.append(menu->addSeparator());
    int n = 0;
    for (QMdiSubWindow *w : windows) {
        ++n;
        QString title = w->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *a = menu->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title);
        a->setCheckable(true);
        a->setChecked(w == m_area->activeSubWindow());
        QPointer<QMdiSubWindow> guard(w);
        connect(a, &QAction::triggered, this, [this, guard] {
            if (guard)
                m_area->setActiveSubWindow(guard);
        });
        m_windowItems.append(a);
    }
}

void MainWindow::fillMenu(QMenu *menu, const std::vector<MenuNode> &nodes)
{
    QActionGroup *radios = nullptr;
    for (const MenuNode &n : nodes) {
        switch (n.kind) {
        case MenuNode::Separator:
            menu->addSeparator();
            break;
        case MenuNode::Popup: {
            QMenu *sub = menu->addMenu(msg(n.textId()));
            sub->setObjectName(QStringLiteral("menu%1").arg(n.id));
            fillMenu(sub, n.children);
            m_menus.append(sub);
            connect(sub, &QMenu::aboutToShow, this, &MainWindow::refreshCommandState);
            break;
        }
        default: {
            // A key text of the item (after a tab) comes with it; otherwise
            // the chord of the command is shown.
            QString text = msg(n.textId());
            if (!text.contains(QLatin1Char('\t'))) {
                const QString chord = chordText(n.id, interfaceLanguage());
                if (!chord.isEmpty())
                    text += QLatin1Char('\t') + chord;
            }
            QAction *a = menu->addAction(text);
            a->setData(n.id);
            a->setStatusTip(msg(n.id));
            a->setCheckable(n.kind == MenuNode::Check || n.kind == MenuNode::Radio);
            if (n.kind == MenuNode::Radio) {
                if (!radios)
                    radios = new QActionGroup(menu);
                radios->addAction(a);
            }
            const int id = n.id;
            connect(a, &QAction::triggered, this, [this, id] {
                m_registry.execute(id);
                refreshCommandState();
            });
            m_actions.insert(id, a);
            break;
        }
        }
    }
}

void MainWindow::refreshCommandState()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        QAction *a = it.value();
        a->setEnabled(m_registry.isEnabled(it.key()));
        if (a->isCheckable())
            a->setChecked(m_registry.isChecked(it.key()));
    }
    if (m_panes.size() == 6) {
        const AppContext &app = AppContext::instance();
        m_panes[1]->setText(app.graphicInfo().superposition() ? msg(FrameMsg::PaneSupp) : QString());
        m_panes[2]->setText(app.programInfo().editRegime() != 0 ? msg(FrameMsg::PaneEdit) : QString());
    }
}

// --- Status bar ------------------------------------------------------------

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    auto *message = new QLabel(msg(FrameMsg::Ready), bar);
    message->setObjectName(QStringLiteral("paneMessage"));
    bar->addWidget(message, 1);
    m_panes.append(message);
    const struct {
        int textId;
        const char *name;
    } panes[] = {{FrameMsg::PaneSupp, "paneSupp"}, {FrameMsg::PaneEdit, "paneEdit"}, {FrameMsg::PaneNum, "paneNum"},
                 {FrameMsg::PaneCap, "paneCap"}, {FrameMsg::PaneScrl, "paneScrl"}};
    for (const auto &p : panes) {
        auto *label = new QLabel(bar);
        label->setObjectName(QLatin1String(p.name));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Wide enough for its text whether shown or not.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(msg(p.textId)) + 12);
        bar->addPermanentWidget(label);
        m_panes.append(label);
    }
}

QString MainWindow::messagePaneText() const
{
    const QString current = statusBar()->currentMessage();
    return current.isEmpty() ? m_panes.value(0) ? m_panes[0]->text() : QString() : current;
}

void MainWindow::updateLockPanes()
{
    const struct {
        int pane;
        int textId;
        const char *led;
    } locks[] = {{3, FrameMsg::PaneNum, "numlock"}, {4, FrameMsg::PaneCap, "capslock"}, {5, FrameMsg::PaneScrl, "scrolllock"}};
    for (const auto &l : locks) {
        QLabel *label = m_panes.value(l.pane);
        if (!label)
            continue;
        const std::optional<bool> on = lockLight(QLatin1String(l.led));
        // Unknown state: the indicator is shown greyed.
        label->setText(!on || *on ? msg(l.textId) : QString());
        label->setEnabled(on.has_value());
    }
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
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
        QPointer<ChildFrame> guard(f);
        f->close();
        if (guard && guard->isActiveControlUnit())
            return false;
    }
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

// --- Placement ---------------------------------------------------------------

WindowPlacement MainWindow::currentPlacement() const
{
    WindowPlacement p;
    const bool max = isMaximized() || (isMinimized() && (windowState() & Qt::WindowMaximized));
    if (isMinimized()) {
        p.showCmd = WindowPlacement::Minimized;
        if (max)
            p.flags |= WindowPlacement::RestoreToMaximized;
    } else {
        p.showCmd = max ? WindowPlacement::Maximized : WindowPlacement::Normal;
    }
    p.normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    return p;
}

void MainWindow::savePlacement() const
{
    currentPlacement().save(QLatin1String(kPlacementValue));
}

void MainWindow::applyPlacement(const WindowPlacement &placement)
{
    QRect r = placement.normal;
    r.setSize(r.size().expandedTo(QSize(kMinWidth, kMinHeight)));
    // A rectangle on no screen (a monitor since removed) comes back onto the
    // primary screen.
    bool visible = false;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(r);
        if (common.width() >= 64 && common.height() >= 32)
            visible = true;
    }
    if (!visible) {
        if (QScreen *s = QGuiApplication::primaryScreen()) {
            const QRect work = s->availableGeometry();
            r.setSize(r.size().boundedTo(work.size()).expandedTo(QSize(kMinWidth, kMinHeight)));
            r.moveCenter(work.center());
        }
    }
    setGeometry(r);
    if (placement.maximized())
        showFilled();
    else
        showNormal();
}

void MainWindow::showFilled()
{
    showMaximized();
    // Without a window manager a maximize request does nothing: the window
    // then takes the work area itself.
    QTimer::singleShot(250, this, [this] {
        QScreen *s = screen();
        if (!s || !isMaximized())
            return;
        const QRect work = s->availableGeometry();
        if (frameGeometry().width() < work.width() * 9 / 10 || frameGeometry().height() < work.height() * 9 / 10)
            setGeometry(work);
    });
}

void MainWindow::showAtStoredPlacement()
{
    if (const auto p = WindowPlacement::load(QLatin1String(kPlacementValue))) {
        applyPlacement(*p);
    } else {
        // First start: maximized.
        showFilled();
    }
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
    const bool ctrl = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    const ChordMachine::Result r = m_chords.keyPress(physicalKey(*key), ctrl, mods & Qt::ShiftModifier);
    if (r.command != 0)
        postCommand(r.command);
    return r.consumed;
}

} // namespace kvelt
