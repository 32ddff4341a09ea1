/*
 * Routes every user-facing call through one replaceable UserInteraction and supplies its
 * command-line and scripted forms. interaction() reads an atomic pointer and falls back to a
 * built-in CliInteraction answering No, so the free helpers such as showError and askYesNo always
 * have a target; setInteraction and ScopedInteraction swap the pointer. CliInteraction writes to
 * stderr and answers from presets, ScriptedInteraction records events and answers from queues, and
 * their progress objects either print percentages or do nothing.
 */
#include "base/UserInteraction.h"
#include "base/Messages.h"
#include "base/PendingError.h"

#include <atomic>
#include <cstdio>

namespace kvelt {
namespace {

CliInteraction g_default;
// Null means no implementation is installed; interaction() then uses g_default.
std::atomic<UserInteraction *> g_current{nullptr};

void printErr(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fprintf(stderr, "%s\n", b.constData());
    std::fflush(stderr);
}

class CliProgress : public Progress {
public:
    CliProgress(QString title, bool shown) : m_title(std::move(title)), m_shown(shown) {}
    ~CliProgress() override
    {
        // The percentage line is rewritten with a carriage return and never ends in a newline, so
        // one newline is added on destruction if anything was printed.
        if (m_shown && m_lastPercent >= 0)
            std::fprintf(stderr, "\n");
    }
    void setRange(qint64 total) override { m_total = total; }
    void setValue(qint64 value) override
    {
        if (!m_shown || m_total <= 0)
            return;
        // Whole percent, truncated: total 200 and value 37 give 18. Calls that stay within the
        // same percent print nothing, so the line changes only when the figure does.
        const int percent = int(value * 100 / m_total);
        if (percent == m_lastPercent)
            return;
        m_lastPercent = percent;
        std::fprintf(stderr, "\r%s %3d%%", m_title.toUtf8().constData(), percent);
        std::fflush(stderr);
    }
    void setText(const QString &text) override { m_title = text; }
    bool cancelled() const override { return false; }

private:
    QString m_title;
    bool m_shown;
    qint64 m_total = 0;
    int m_lastPercent = -1;
};

class NullProgress : public Progress {
public:
    void setRange(qint64) override {}
    void setValue(qint64) override {}
    void setText(const QString &) override {}
    bool cancelled() const override { return false; }
};

} // namespace

UserInteraction &interaction()
{
    UserInteraction *ui = g_current.load();
    return ui ? *ui : g_default;
}

void setInteraction(UserInteraction *ui) { g_current.store(ui); }

void showError(const QString &text) { interaction().message(text, MsgIcon::Error); }
void showMessage(const QString &text) { interaction().message(text, MsgIcon::None); }
void showInformation(const QString &text) { interaction().message(text, MsgIcon::Information); }
bool askYesNo(const QString &text) { return interaction().ask(text, false, MsgIcon::Question) == Answer::Yes; }
bool askYesNo(const QString &text, Answer preselected)
{
    return interaction().askPreselected(text, false, MsgIcon::Question, preselected) == Answer::Yes;
}
bool confirm(const QString &text) { return askYesNo(confirmationText(text)); }

void showPendingErrorBox()
{
    if (!hasPendingError())
        return;
    showError(takePendingError());
}

void CliInteraction::message(const QString &text, MsgIcon) { printErr(text); }

Answer CliInteraction::ask(const QString &text, bool, MsgIcon)
{
    printErr(text);
    printErr(m_preset == Answer::Yes ? QStringLiteral("-> Yes") : m_preset == Answer::No ? QStringLiteral("-> No") : QStringLiteral("-> Cancel"));
    return m_preset;
}

int CliInteraction::choose(const QString &title, const QStringList &items, int current)
{
    printErr(title);
    // The preset choice wins over current; an index outside items gives -1, e.g. preset 5 with
    // three items.
    const int pick = m_choice >= 0 ? m_choice : current;
    return pick >= 0 && pick < items.size() ? pick : -1;
}

std::unique_ptr<Progress> CliInteraction::progress(const QString &title)
{
    return std::make_unique<CliProgress>(title, m_progressShown);
}

void ScriptedInteraction::message(const QString &text, MsgIcon icon) { events.push_back({Event::Message, text, icon}); }

Answer ScriptedInteraction::ask(const QString &text, bool, MsgIcon icon)
{
    events.push_back({Event::Question, text, icon});
    if (answers.empty())
        return fallback;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

Answer ScriptedInteraction::askPreselected(const QString &text, bool withCancel, MsgIcon icon, Answer preselected)
{
    const Answer a = ask(text, withCancel, icon);
    // ask pushes exactly one Question event, so back() is that event and receives the preselected
    // answer.
    events.back().preselected = preselected;
    return a;
}

int ScriptedInteraction::choose(const QString &title, const QStringList &, int current)
{
    events.push_back({Event::Choice, title, MsgIcon::None});
    // With no scripted choice left, the caller's current index is returned as is.
    if (choices.empty())
        return current;
    const int c = choices.front();
    choices.pop_front();
    return c;
}

std::unique_ptr<Progress> ScriptedInteraction::progress(const QString &) { return std::make_unique<NullProgress>(); }

QStringList ScriptedInteraction::texts() const
{
    QStringList out;
    for (const Event &e : events)
        out << e.text;
    return out;
}

// The previous pointer may be null; restoring it in the destructor lets nested scopes unwind in
// reverse order.
ScopedInteraction::ScopedInteraction(UserInteraction *ui) : m_previous(g_current.load()) { setInteraction(ui); }
ScopedInteraction::~ScopedInteraction() { setInteraction(m_previous); }

} // namespace kvelt
