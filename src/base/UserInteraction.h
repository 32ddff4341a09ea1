#pragma once
// How core code reaches the user: message boxes, questions, choices and
// progress. The GUI implements it with dialogs on the interface thread
// (blocking queued calls from worker threads), the CLI with stderr and
// answers given by options, tests with a scripted double. Core code never
// opens a dialog itself.

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

namespace kvelt {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class Answer { Yes, No, Cancel };

class Progress {
public:
    virtual ~Progress() = default;
    virtual void setRange(qint64 total) = 0;
    virtual void setValue(qint64 value) = 0;
    virtual void setText(const QString &text) = 0;
    // True once the user asked to stop.
    virtual bool cancelled() const = 0;
};

class UserInteraction {
public:
    virtual ~UserInteraction() = default;
    virtual void message(const QString &text, MsgIcon icon) = 0;
    // Yes/No (or Yes/No/Cancel when withCancel) question.
    virtual Answer ask(const QString &text, bool withCancel, MsgIcon icon) = 0;
    // The same with the answer whose button is preselected (Enter gives it):
    // questions before a removal or an overwrite preselect No.
    virtual Answer askPreselected(const QString &text, bool withCancel, MsgIcon icon, Answer preselected)
    {
        (void)preselected;
        return ask(text, withCancel, icon);
    }
    // Choose one item; returns its index or -1 when cancelled.
    virtual int choose(const QString &title, const QStringList &items, int current) = 0;
    // Progress of long work; the object lives until the work ends.
    virtual std::unique_ptr<Progress> progress(const QString &title) = 0;
};

// The program-wide implementation (never null: a CLI implementation answering
// "No" is installed until the program or a tool installs its own).
UserInteraction &interaction();
void setInteraction(UserInteraction *ui);

// Conveniences over interaction().
void showError(const QString &text);
void showMessage(const QString &text);
void showInformation(const QString &text);
bool askYesNo(const QString &text);
// A Yes/No question with `preselected` as the preselected button.
bool askYesNo(const QString &text, Answer preselected);
// The system's confirmation: "ATTENTION!!!   " + text + "\n\nDo you ..." Yes/No.
bool confirm(const QString &text);
// Shows the pending error with an error icon and clears it (nothing when
// there is none).
void showPendingErrorBox();

// Command-line implementation: messages go to stderr, questions take the
// preset answer (stated on stderr), choices take the preset index.
class CliInteraction : public UserInteraction {
public:
    explicit CliInteraction(Answer preset = Answer::No, int choice = -1) : m_preset(preset), m_choice(choice) {}
    void message(const QString &text, MsgIcon icon) override;
    Answer ask(const QString &text, bool withCancel, MsgIcon icon) override;
    int choose(const QString &title, const QStringList &items, int current) override;
    std::unique_ptr<Progress> progress(const QString &title) override;
    void setPreset(Answer a) { m_preset = a; }
    void setProgressShown(bool shown) { m_progressShown = shown; }

private:
    Answer m_preset;
    int m_choice;
    bool m_progressShown = true;
};

// Test double: records every message and question, answers from a script.
class ScriptedInteraction : public UserInteraction {
public:
    struct Event {
        enum Kind { Message, Question, Choice } kind;
        QString text;
        MsgIcon icon;
        Answer preselected = Answer::Yes; // of a question
    };
    void message(const QString &text, MsgIcon icon) override;
    Answer ask(const QString &text, bool withCancel, MsgIcon icon) override;
    Answer askPreselected(const QString &text, bool withCancel, MsgIcon icon, Answer preselected) override;
    int choose(const QString &title, const QStringList &items, int current) override;
    std::unique_ptr<Progress> progress(const QString &title) override;

    // Answers consumed in order; when empty, questions get `fallback`.
    std::deque<Answer> answers;
    std::deque<int> choices;
    Answer fallback = Answer::No;
    std::vector<Event> events;
    QStringList texts() const;
    void clear() { events.clear(); }
};

// Installs an interaction for the lifetime of the object (tests, tools).
class ScopedInteraction {
public:
    explicit ScopedInteraction(UserInteraction *ui);
    ~ScopedInteraction();
    ScopedInteraction(const ScopedInteraction &) = delete;
    ScopedInteraction &operator=(const ScopedInteraction &) = delete;

private:
    UserInteraction *m_previous;
};

} // namespace kvelt
