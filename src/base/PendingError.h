#pragma once
// The pending error: a reader that fails formats its message into the
// pending error of its thread and abandons the operation; the caller shows
// it (error icon) and clears it. Each thread has its own, so the link thread
// and the Q7-program worker never clobber the interface thread's error.

#include <QString>

namespace kvelt {

void setPendingError(const QString &text);
bool hasPendingError();
QString pendingError();
// Returns the text and clears it.
QString takePendingError();
void clearPendingError();

// Sets the pending error and returns false: `return raiseError(msgf(...));`
bool raiseError(const QString &text);

// Quiet mode of readers (while lists are built): a failure sets nothing.
// Scoped: QuietErrors q; ... restores the previous mode on exit.
class QuietErrors {
public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;

private:
    bool m_previous;
};
bool quietErrors();

} // namespace kvelt
