/*
 * Keeps one pending error text per thread in a thread_local record. Setting stores the text unless
 * that thread is in quiet mode, and taking or clearing empties it. QuietErrors saves and restores
 * the quiet flag, so nested scopes unwind correctly.
 */
#include "base/PendingError.h"

namespace kvelt {
namespace {

struct Pending {
    QString text;
    bool set = false;
    bool quiet = false;
};

Pending &pending()
{
    thread_local Pending p;
    return p;
}

} // namespace

void setPendingError(const QString &text)
{
    Pending &p = pending();
    // In quiet mode an error set earlier stays untouched.
    if (p.quiet)
        return;
    p.text = text;
    p.set = true;
}

bool hasPendingError() { return pending().set; }
QString pendingError() { return pending().text; }

QString takePendingError()
{
    Pending &p = pending();
    QString t = p.text;
    p.text.clear();
    p.set = false;
    return t;
}

void clearPendingError()
{
    Pending &p = pending();
    p.text.clear();
    p.set = false;
}

bool raiseError(const QString &text)
{
    setPendingError(text);
    return false;
}

QuietErrors::QuietErrors() : m_previous(pending().quiet) { pending().quiet = true; }
QuietErrors::~QuietErrors() { pending().quiet = m_previous; }
bool quietErrors() { return pending().quiet; }

} // namespace kvelt
