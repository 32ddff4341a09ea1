#pragma once
// CQ7PrgFrm: the window of a Q7-program inside the main window: the tool bar
// on its left (the insert buttons, the run controls and the line counter)
// and the program text with its bookmark margin. It answers the program
// commands while active (insert, Execute, Pause, Stop, Find, Replace, Save,
// Save as, the bookmarks), runs the program on its worker thread through a
// DesktopHost, and asks before closing with changes or while running.

#include "app/ui/ChildFrame.h"
#include "q7lang/CQ7PrgDoc.h"
#include "q7lang/Interpreter.h"
#include "q7lang/ui/InsertDialogs.h"

#include <QPointer>
#include <memory>

class QLineEdit;
class QTimer;
class QToolButton;

namespace kvelt {
class MainWindow;
}

namespace kvelt::q7lang {
class ProgramRun;
}

namespace kvelt::q7lang::ui {

class CQ7PrgView;
class DesktopHost;


// Commands of the window besides those of the menu.
namespace PrgCmd {
inline constexpr int Mark = 12740;
inline constexpr int NextMark = 12741;
inline constexpr int PreviousMark = 12742;
inline constexpr int RemoveMarks = 12743;
} // namespace PrgCmd

class CQ7PrgFrm : public ChildFrame {
    Q_OBJECT
public:
    CQ7PrgFrm(std::unique_ptr<CQ7PrgDoc> doc, MainWindow *main, QWidget *parent = nullptr);
    ~CQ7PrgFrm() override;

    CQ7PrgDoc *document() const { return m_doc.get(); }
    CQ7PrgView *view() const { return m_view; }
    QLineEdit *lineCounter() const { return m_counter; }
    QToolButton *button(int command) const;
    QString displayName() const;

    QString documentFile() const override;
    bool handlesCommand(int id) const override;
    bool commandEnabled(int id) const override;
    void runCommand(int id) override;

    // ---- the commands' work (also used by tests) ------------------------
    bool save();
    bool saveAs();
    void insertStatement(StatementTable table);
    void insertMethod();
    void insertFunction();
    // Replaces the selection by the insertion (one step of Undo) and puts
    // the caret where it says.
    void insert(const Insertion &ins);
    void execute();
    void togglePause();
    void stop();
    void toggleMark();
    void nextMark();
    void previousMark();
    void removeMarks();
    void find(bool replace);
    FindReplaceDlg *findDialog() const { return m_find; }

    RunState runState() const;
    const std::shared_ptr<ProgramRun> &run() const { return m_run; }
    // The outcome of the last run that ended in this window.
    const std::optional<RunOutcome> &lastOutcome() const { return m_lastOutcome; }
    // Regime and colours again (a regime switch, new options).
    void applyRegime();

    // ---- from the host, on the interface thread ---------------------------
    void onRunStarted();
    void onRunEnded(const RunOutcome &outcome);
    void showRunLine(int line);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void updateTitle();
    void updateCounter();
    void updateRunControls();
    void pollRun();
    bool userRegime() const;
    bool editRegime() const { return !userRegime(); }
    void showConvertedMessage();

    std::unique_ptr<CQ7PrgDoc> m_doc;
    QPointer<MainWindow> m_main;
    CQ7PrgView *m_view;
    QLineEdit *m_counter;
    QHash<int, QToolButton *> m_buttons;
    QString m_untitled;
    std::unique_ptr<DesktopHost> m_host;
    std::shared_ptr<ProgramRun> m_run;
    std::optional<RunOutcome> m_lastOutcome;
    QTimer *m_poll;
    int m_shownLine = -1;
    bool m_closing = false;
    bool m_running = false;   // between runStarted and runEnded
    QPointer<FindReplaceDlg> m_find;

    friend CQ7PrgFrm *openProgramWindow(MainWindow *main, const QString &path);
};

// Opens a .q7prg file in a new window (or brings its window to the front);
// nullptr when it cannot be read (the message was shown).
CQ7PrgFrm *openProgramWindow(MainWindow *main, const QString &path);
// A new empty program in a new window.
CQ7PrgFrm *newProgramWindow(MainWindow *main);
// The open program windows.
const std::vector<CQ7PrgFrm *> &programWindows();

} // namespace kvelt::q7lang::ui
