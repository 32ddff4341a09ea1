#pragma once
// The rule for names the user enters (documents, wells, tools, modules):
// trimmed; empty is refused with 56578; any of * ? < > : " / \ | and the
// names "." and ".." are refused with 56577. A name that passes can be a
// path part.

#include <QString>

namespace kvelt {

// Returns the trimmed name, or an empty optional-like QString with the
// pending error set (the message of the rule). `ok` tells which.
QString checkUserName(const QString &name, bool *ok);
// True when the name passes the rule unchanged (names read from files
// before they become path parts).
bool isValidUserName(const QString &name);

} // namespace kvelt
