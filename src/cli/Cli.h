#pragma once
// kvelt-cli: one binary, subcommands registered by the files of this folder
// (one file per subsystem: SettingsCommands.cpp, RefsCommands.cpp, ...).
// Exit status: 0 success, 1 refused input (the system's messages on
// stderr), 2 bad usage.

#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kvelt::cli {

inline constexpr int kOk = 0;
inline constexpr int kRefused = 1;
inline constexpr int kUsage = 2;

// Parsed arguments of one subcommand. Flags take no value ("--json"),
// options take one ("--lang en" or "--lang=en"); anything else is positional.
class Args {
public:
    Args(const QStringList &raw, const QSet<QString> &flags, const QSet<QString> &options);
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool flag(const QString &name) const { return m_flags.contains(name); }
    bool has(const QString &name) const { return m_options.contains(name); }
    QString option(const QString &name, const QString &fallback = {}) const { return m_options.value(name, fallback); }
    // Every value of an option given several times, in order.
    QStringList options(const QString &name) const { return m_repeated.value(name); }
    const QStringList &positional() const { return m_positional; }

private:
    QSet<QString> m_flags;
    QHash<QString, QString> m_options;
    QHash<QString, QStringList> m_repeated;
    QStringList m_positional;
    QString m_error;
};

using Handler = int (*)(const QStringList &args);

// Registers "name" (the first word, e.g. "settings") with its usage lines.
struct Command {
    Command(const char *name, const char *usage, Handler handler);
};

// Sets the interface language of the command: the one the program would
// start in (the stored "Program Info"), or --lang en|ru. False for another
// --lang value (bad usage).
bool applyLanguage(const Args &a);

// Output helpers: UTF-8 to stdout / stderr.
void out(const QString &text);
void err(const QString &text);
void printJson(const QJsonValue &v);
// Prints "usage: ..." for the command to stderr and returns kUsage.
int usage(const char *name);
// Shows the pending error (if any) and returns kRefused.
int refused();

} // namespace kvelt::cli
