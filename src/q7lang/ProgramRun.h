#pragma once
// ProgramRun: a Q7-program running on its worker thread, as the program
// window (and kvelt-cli) drives it: Execute starts it, Pause toggles between
// running and paused, Stop ends it before its next line.
//
// At most one program runs in the process: the guard is taken atomically
// before the worker starts (start() returns null when it is taken; the
// caller shows 17674) and released when the worker has finished its
// cleanup. The worker keeps the run alive: dropping the last handle of a
// running program stops it and detaches the host (the window that is
// closing is never called again); the run is freed when the worker ends.

#include "q7lang/Interpreter.h"

#include <QStringList>
#include <memory>

namespace kvelt::q7lang {

class ProgramRun {
public:
    // Starts a run of `lines` (the program text, one entry per line).
    static std::shared_ptr<ProgramRun> start(const QStringList &lines, ProgramHost &host, RunEnvironment env);
    // True while any program runs in the process.
    static bool anyRunning();

    ~ProgramRun();
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    RunState state() const;
    void pause();
    void resume();
    // Pause / Continue of the program window.
    void togglePause();
    void stop();
    // The Plotting a program handed over closed (or was continued from): the
    // program goes on unless the user paused or stopped it meanwhile.
    void continueAfterPlotting();
    // The line being run, from 0.
    int line() const;

    // Waits up to `ms` for the worker to end; true when it has ended.
    bool wait(int ms);
    bool finished() const;
    // How the run ended (meaningful once finished).
    RunOutcome outcome() const;
    // The window is closing: its host is not called any more (messages are
    // dropped, questions get their default answer, dialogs are cancelled)
    // and the program is stopped.
    void detach();

private:
    struct Session;
    explicit ProgramRun(std::shared_ptr<Session> s);
    std::shared_ptr<Session> m_s;
};

} // namespace kvelt::q7lang
