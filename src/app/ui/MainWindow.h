#pragma once
// The main window: the document area with the emblem, the menu of all
// commands, the status bar with its six panes, the command chords, the
// closing rules and the stored placement ("Window Placement").

#include "app/CommandChords.h"
#include "app/Commands.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMenu;
class QAction;
class QTimer;
#include <QWindow>

namespace kvelt {

class ChildFrame;
class EmblemArea;
struct WindowPlacement;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 640;
    static constexpr int kMinHeight = 480;
    static inline const char *kPlacementValue = "Window Placement";

    explicit MainWindow(CommandRegistry &registry = CommandRegistry::instance(), QWidget *parent = nullptr);
    ~MainWindow() override;

    EmblemArea *documentArea() const { return m_area; }
    CommandRegistry &registry() const { return m_registry; }
    ChordMachine &chords() { return m_chords; }

    // The action of a command's menu item (nullptr when it has none).
    QAction *commandAction(int id) const { return m_actions.value(id); }
    // The status panes in order: message, SUPP, EDIT, NUM, CAP, SCRL (the
    // message pane is the status bar's own message area and is not listed).
    QList<QLabel *> indicatorPanes() const { return m_panes; }
    QString messagePaneText() const;

    // The frames of the document windows.
    QList<ChildFrame *> childFrames() const;
    ChildFrame *activeChildFrame() const;
    void addChildFrame(ChildFrame *frame);

    // Shows the window at the stored placement, maximized when there is none.
    void showAtStoredPlacement();
    // Applies a placement: the normal rectangle (moved onto a screen when it
    // lies off every screen, never below the minimum size) and the show state.
    void applyPlacement(const WindowPlacement &placement);
    WindowPlacement currentPlacement() const;
    void savePlacement() const;
    // Shows the window maximized.
    void showFilled();

    // Posts a command as the chords and the start-up do: it runs from the
    // event loop, through the enabling check.
    void postCommand(int id);

    // Files named on the command line: each opens as a document of its kind,
    // or is reported.
    void openFiles(const QStringList &paths);

    // Re-reads the enabled, checked and pane states.
    void refreshCommandState();

    // The "&Open..." command of a document kind kept outside the database
    // (Blanks 12501, Microprograms 12601, Q7-programs 12701), attached by the
    // subsystem of the kind.
    void attachOpenCommand(int command, int kindId);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildMenus();
    void fillMenu(QMenu *menu, const std::vector<MenuNode> &nodes);
    void buildStatusBar();
    void attachFrameCommands();
    void updateLockPanes();
    void runIdle();
    bool closeChildFrames();
    bool handleKey(QObject *receiver, QKeyEvent *key);
    void tileSubWindows(Qt::Orientation orientation);
    void listWindows(QMenu *menu);

    void openDocumentFile(int command, int kindId);
    QString openFolderOf(int kindId) const;
    QHash<int, QString> m_lastOpenFolder;
    static constexpr int kWindowMenuText = 100016;
    QList<QAction *> m_windowItems;
    void arrangeIcons();

    CommandRegistry &m_registry;
    EmblemArea *m_area = nullptr;
    ChordMachine m_chords;
    QHash<int, QAction *> m_actions;
    QList<QMenu *> m_menus;
    QList<QLabel *> m_panes;
    QTimer *m_timer = nullptr;     // timer 1000: keyboard indicators
    QTimer *m_idle = nullptr;
    QPointer<QWindow> m_keyWindow;
};

} // namespace kvelt
