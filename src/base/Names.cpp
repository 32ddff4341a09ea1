/*
 * Checks a user-entered name: trims it and refuses empty names, forbidden characters, NUL, "." and
 * "..", raising the pending error on refusal. isValidUserName repeats this with errors silenced
 * and needs trimming to change nothing.
 */
#include "base/Names.h"
#include "base/Messages.h"
#include "base/PendingError.h"

namespace kvelt {

QString checkUserName(const QString &name, bool *ok)
{
    const QString t = name.trimmed();
    *ok = false;
    if (t.isEmpty()) {
        raiseError(msg(MsgId::NameEmpty));
        return {};
    }
    static const QString forbidden = QStringLiteral("*?<>:\"/\\|");
    for (QChar c : t) {
        if (forbidden.contains(c) || c.unicode() == 0) {
            raiseError(msg(MsgId::NameInvalidChars));
            return {};
        }
    }
    if (t == QLatin1String(".") || t == QLatin1String("..")) {
        raiseError(msg(MsgId::NameInvalidChars));
        return {};
    }
    *ok = true;
    return t;
}

bool isValidUserName(const QString &name)
{
    QuietErrors quiet;
    bool ok = false;
    const QString t = checkUserName(name, &ok);
    // So " a" fails here even though it trims to the valid "a".
    return ok && t == name;
}

} // namespace kvelt
