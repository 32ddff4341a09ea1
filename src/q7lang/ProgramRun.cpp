/*
 * Runs a Q7 program on its own thread, allowing one run at a time through a process-wide flag. The
 * run thread and the returned handle share one Session, so whichever ends last frees it. The
 * interpreter talks to the window through a HostProxy, and detaching it makes every call answer
 * with defaults. The handle controls the run through RunControl states. Completion is published
 * under a mutex with a condition variable for wait().
 */
#include "q7lang/ProgramRun.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kvelt::q7lang {

namespace {

// Set by start's compare-exchange, cleared by the run thread when it ends or by start when the
// thread cannot be created.
std::atomic<bool> g_running{false};

// Forwards to the window's host while it is attached; afterwards answers as
// a window that is gone: nothing shown, the default answer, Cancel.
class HostProxy : public ProgramHost {
public:
    explicit HostProxy(ProgramHost *target) : m_target(target) {}
    void detach() { m_attached.store(false); }
    bool attached() const { return m_attached.load(); }

    void message(const QString &text, MsgIcon icon) override
    {
        if (attached())
            m_target->message(text, icon);
    }
    Answer ask(const QString &text, bool withCancel, MsgIcon icon, Answer preset) override
    {
        return attached() ? m_target->ask(text, withCancel, icon, preset) : preset;
    }
    void reportError(int errorId, const QString &text, int line) override
    {
        if (attached())
            m_target->reportError(errorId, text, line);
    }
    void runStarted() override
    {
        if (attached())
            m_target->runStarted();
    }
    void runEnded(const RunOutcome &o) override
    {
        if (attached())
            m_target->runEnded(o);
    }
    bool showDialog(ProgramDialog &dialog) override { return attached() && m_target->showDialog(dialog); }
    QString chooseWorkingWell() override { return attached() ? m_target->chooseWorkingWell() : QString(); }
    std::optional<InputCurveChoice> chooseInputCurve(const InputCurveRequest &r) override
    {
        return attached() ? m_target->chooseInputCurve(r) : std::nullopt;
    }
    std::optional<RunChoice> chooseRun(const QString &wellDir, const QString &prompt) override
    {
        return attached() ? m_target->chooseRun(wellDir, prompt) : std::nullopt;
    }
    std::optional<ResearchChoice> chooseResearch(const QString &wellDir) override
    {
        return attached() ? m_target->chooseResearch(wellDir) : std::nullopt;
    }
    bool openPlotting(PlottingHandOver &&h) override { return attached() && m_target->openPlotting(std::move(h)); }
    void tone(int hertz, int ms) override
    {
        if (attached())
            m_target->tone(hertz, ms);
    }
    void statementWithoutHandler(const QString &keyword, const QString &arguments) override
    {
        if (attached())
            m_target->statementWithoutHandler(keyword, arguments);
    }

private:
    ProgramHost *m_target;
    std::atomic<bool> m_attached{true};
};

} // namespace

// The last reference can be dropped on the run thread itself, which cannot join itself, so it
// detaches there.
struct ProgramRun::Session {
    explicit Session(ProgramHost &host) : proxy(&host) {}
    ~Session()
    {
        if (thread.joinable()) {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
    }
    RunControl control;
    HostProxy proxy;
    QStringList lines;
    RunEnvironment env;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    RunOutcome outcome;
};

ProgramRun::ProgramRun(std::shared_ptr<Session> s) : m_s(std::move(s)) {}

std::shared_ptr<ProgramRun> ProgramRun::start(const QStringList &lines, ProgramHost &host, RunEnvironment env)
{
    bool expected = false;
    if (!g_running.compare_exchange_strong(expected, true))
        return nullptr;
    auto s = std::make_shared<Session>(host);
    s->lines = lines;
    s->env = std::move(env);
    // When the environment's plotting settings are not marked fromApplication, the application's
    // settings replace them.
    if (!s->env.plotting.fromApplication)
        s->env.plotting = applicationPlottingSettings();
    // Set before the thread exists so that state() reads Running at once.
    s->control.set(RunState::Running);
    try {
        // The lambda holds its own reference, so the session outlives a destroyed handle.
        s->thread = std::thread([s]() mutable {
            RunOutcome outcome;
            {
                // The interpreter is destroyed in this scope before runEnded is reported.
                Interpreter in(s->proxy);
                in.setEnvironment(std::move(s->env));
                in.setControl(&s->control);
                in.load(s->lines);
                outcome = in.run();
            }
            s->proxy.runEnded(outcome);
            {
                // finished and outcome change together under the lock that wait() and outcome()
                // take.
                std::lock_guard<std::mutex> lock(s->mutex);
                s->outcome = outcome;
                s->finished = true;
            }
            g_running.store(false);
            s->ended.notify_all();
            // Drops the thread's reference; if it is the last, the Session is destroyed here and
            // its destructor detaches the thread.
            s.reset();
        });
    } catch (...) {
        // Thread creation failed, so the flag is released for a later start.
        g_running.store(false);
        return nullptr;
    }
    return std::shared_ptr<ProgramRun>(new ProgramRun(std::move(s)));
}

bool ProgramRun::anyRunning() { return g_running.load(); }

ProgramRun::~ProgramRun()
{
    // A run still going loses its host and is asked to stop; the thread keeps the session until it
    // ends.
    if (!finished())
        detach();
}

RunState ProgramRun::state() const { return m_s->control.state(); }

void ProgramRun::pause()
{
    // pause and resume act only from Running and Paused, so they never revive a Stopped run.
    if (state() == RunState::Running)
        m_s->control.set(RunState::Paused);
}

void ProgramRun::resume()
{
    if (state() == RunState::Paused)
        m_s->control.set(RunState::Running);
}

void ProgramRun::togglePause()
{
    if (state() == RunState::Running)
        pause();
    else
        resume();
}

void ProgramRun::stop() { m_s->control.set(RunState::Stopped); }

void ProgramRun::continueAfterPlotting() { m_s->control.endHandOver(); }

int ProgramRun::line() const { return m_s->control.line(); }

// True when the run finished within ms milliseconds; the predicate guards against spurious
// wake-ups.
bool ProgramRun::wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_s->mutex);
    return m_s->ended.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_s->finished; });
}

bool ProgramRun::finished() const
{
    std::lock_guard<std::mutex> lock(m_s->mutex);
    return m_s->finished;
}

RunOutcome ProgramRun::outcome() const
{
    std::lock_guard<std::mutex> lock(m_s->mutex);
    return m_s->outcome;
}

void ProgramRun::detach()
{
    // Detaching the proxy first means nothing from the stopping run reaches the host.
    m_s->proxy.detach();
    stop();
}

} // namespace kvelt::q7lang
