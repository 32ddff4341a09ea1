#pragma once
// DesktopHost: the ProgramHost of a program window. The interpreter calls
// it on its worker thread; every call that shows something or reads the
// application runs on the interface thread through onGui (a blocking queued
// call; a direct call when already there). The worker never touches a
// widget: the window polls the line being run and is told when the run
// starts and ends.
//
// A window that closes while its program runs detaches its run first
// (ProgramRun::detach), so the host is not called after it is gone; a call
// still waiting in the queue is dropped with the host and returns its
// default.

#include "q7lang/Host.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <type_traits>

class QWidget;

namespace kvelt::q7lang::ui {

class CQ7PrgFrm;

class DesktopHost : public QObject, public ProgramHost {
    Q_OBJECT
public:
    // `frame`: the program window whose program runs; `window`: the parent
    // of the boxes and dialogs (the main window).
    DesktopHost(CQ7PrgFrm *frame, QWidget *window);

    // Runs f on the interface thread and returns its result.
    template <class F>
    auto onGui(F &&f)
    {
        using R = std::invoke_result_t<F &>;
        if (QThread::currentThread() == thread())
            return f();
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(this, [&] { f(); }, Qt::BlockingQueuedConnection);
        } else {
            R result{};
            QMetaObject::invokeMethod(this, [&] { result = f(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }

    void message(const QString &text, MsgIcon icon) override;
    Answer ask(const QString &text, bool withCancel, MsgIcon icon, Answer preset) override;
    void reportError(int errorId, const QString &text, int line) override;
    void runStarted() override;
    void runEnded(const RunOutcome &outcome) override;
    QString chooseWorkingWell() override;
    void tone(int hertz, int milliseconds) override;
    void statementWithoutHandler(const QString &keyword, const QString &arguments) override;
    bool showDialog(ProgramDialog &dialog) override;
    std::optional<InputCurveChoice> chooseInputCurve(const InputCurveRequest &request) override;
    std::optional<RunChoice> chooseRun(const QString &wellDir, const QString &prompt) override;
    std::optional<ResearchChoice> chooseResearch(const QString &wellDir) override;
    bool openPlotting(PlottingHandOver &&handOver) override;

    // The statements without a handler met in the current run (for the
    // window's status line).
    QStringList skippedStatements() const;

private:
    QPointer<CQ7PrgFrm> m_frame;
    QPointer<QWidget> m_window;
    QSet<QString> m_skipped;   // interface thread only
};

} // namespace kvelt::q7lang::ui
