/*
 * Implements the host calls that the interpreter makes from its worker thread. Each call is
 * wrapped in onGui, so boxes, dialogs and window updates run on the interface thread while the
 * worker waits for the result. Run start, run end, error lines and the Plotting hand-over go to
 * the program window through a guarded pointer, so none of them reaches a destroyed window. The
 * set of keywords without a handler is cleared when each run starts and feeds the status line once
 * per keyword.
 */
#include "q7lang/ui/DesktopHost.h"
#include "app/ui/MainWindow.h"
#include "q7lang/ProgramRun.h"
#include "q7lang/ui/CQ7PrgFrm.h"
#include "q7lang/ui/ProgramCurvesUi.h"
#include "q7lang/ui/ProgramDialogWindow.h"

#include "app/AppContext.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "db/ui/DbUiCommands.h"
#include "q7lang/ui/CQ7PrgFrm.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace kvelt::q7lang::ui {

DesktopHost::DesktopHost(CQ7PrgFrm *frame, QWidget *window) : m_frame(frame), m_window(window) {}

void DesktopHost::message(const QString &text, MsgIcon icon)
{
    // The desktop's boxes are the program's own, parented by the main window.
    onGui([&] { interaction().message(text, icon); });
}

Answer DesktopHost::ask(const QString &text, bool withCancel, MsgIcon icon, Answer preset)
{
    // Capturing by reference holds because onGui does not return until the lambda has finished.
    return onGui([&] { return interaction().ask(text, withCancel, icon, preset); });
}

void DesktopHost::reportError(int errorId, const QString &text, int line)
{
    (void)errorId;
    // Both steps run in one interface-thread call, so the error line is shown before the modal box
    // appears; errorId plays no part.
    onGui([&] {
        // The line of the error is shown before its message.
        if (m_frame)
            m_frame->showRunLine(line);
        interaction().message(text, MsgIcon::Error);
    });
}

void DesktopHost::runStarted()
{
    onGui([&] {
        // Cleared on the interface thread like every other use of m_skipped, so each new run
        // reports every missing statement again.
        m_skipped.clear();
        if (m_frame)
            m_frame->onRunStarted();
    });
}

void DesktopHost::runEnded(const RunOutcome &outcome)
{
    onGui([&] {
        if (m_frame)
            m_frame->onRunEnded(outcome);
    });
}

QString DesktopHost::chooseWorkingWell()
{
    return onGui([&] {
        AppContext &a = AppContext::instance();
        // Asks for a well only when none is selected; if none is selected after that, an empty
        // string is returned.
        if (!a.workWellSelected() && m_window)
            db::ui::chooseWorkWell(m_window->window());
        return a.workWellSelected() ? db::workWellDir(a.dbPath(), a.workWellField(), a.workWellNumber()) : QString();
    });
}

void DesktopHost::tone(int hertz, int milliseconds)
{
    (void)hertz, (void)milliseconds;
    // The requested pitch and length are ignored; only the system beep sounds.
    onGui([] { QApplication::beep(); });
}

void DesktopHost::statementWithoutHandler(const QString &keyword, const QString &arguments)
{
    (void)arguments;
    onGui([&] {
        // Noted once per statement and run in the main window's status line.
        if (m_skipped.contains(keyword))
            return;
        m_skipped.insert(keyword);
        // The keyword stays in the status bar for 5000 ms; nothing is shown when the top-level
        // window is not a QMainWindow.
        if (auto *main = qobject_cast<QMainWindow *>(m_window ? m_window->window() : nullptr))
            main->statusBar()->showMessage(keyword, 5000);
    });
}

bool DesktopHost::showDialog(ProgramDialog &dialog)
{
    return onGui([&] { return showProgramDialog(m_window, dialog); });
}

std::optional<InputCurveChoice> DesktopHost::chooseInputCurve(const InputCurveRequest &request)
{
    return onGui([&] { return ui::chooseInputCurve(m_window, request); });
}

std::optional<RunChoice> DesktopHost::chooseRun(const QString &wellDir, const QString &prompt)
{
    return onGui([&] { return ui::chooseRun(m_window, wellDir, prompt); });
}

std::optional<ResearchChoice> DesktopHost::chooseResearch(const QString &wellDir)
{
    return onGui([&] { return ui::chooseResearch(m_window, wellDir); });
}

bool DesktopHost::openPlotting(PlottingHandOver &&handOver)
{
    return onGui([&] {
        auto *main = dynamic_cast<MainWindow *>(m_window.data());
        if (!main)
            return false;
        // The program waits paused until the Plotting window closes (or the
        // user continues it from the program window).
        std::weak_ptr<ProgramRun> run = m_frame ? m_frame->run() : nullptr;
        return ui::openPlotting(*main, std::move(handOver), [run] {
            if (const std::shared_ptr<ProgramRun> r = run.lock())
                r->continueAfterPlotting();
        });
    });
}

// The list follows the hash set's order, not the order in which the statements were met.
QStringList DesktopHost::skippedStatements() const { return QStringList(m_skipped.begin(), m_skipped.end()); }

} // namespace kvelt::q7lang::ui
