/*
 * Keeps the table of kvelt-cli subcommands and the helpers they share. Each Command object adds
 * its name, usage text and handler to registry() during static initialization; dispatch looks up
 * the first argument and passes the rest to the handler, whose result is the exit status. Handlers
 * parse their words with Args, write through out, err and printJson, and end with usage() or
 * refused() on failure.
 */
#include "cli/Cli.h"
#include "app/AppContext.h"
#include "base/Messages.h"
#include "base/PendingError.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <map>

namespace kvelt::cli {

struct Entry {
    const char *usage;
    Handler handler;
};

std::map<QString, Entry> &registry()
{
    // A function-local static is built on first use, so Command objects in other files can
    // register during static initialization whatever the file order.
    static std::map<QString, Entry> r;
    return r;
}

Command::Command(const char *name, const char *usageText, Handler handler)
{
    // A second registration under the same name replaces the first.
    registry()[QString::fromLatin1(name)] = Entry{usageText, handler};
}

Args::Args(const QStringList &raw, const QSet<QString> &flags, const QSet<QString> &options)
{
    for (int i = 0; i < raw.size(); ++i) {
        const QString &a = raw[i];
        if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            QString name = a;
            QString value;
            bool hasValue = false;
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            // Only the first '=' splits, so --lang=a=b gives the value "a=b".
            if (eq > 0) {
                name = a.left(eq);
                value = a.mid(eq + 1);
                hasValue = true;
            }
            // A flag written with a value falls through to the option test and, if it is not an
            // option, is an unknown option; parsing stops at the first error.
            if (flags.contains(name) && !hasValue) {
                m_flags.insert(name);
            } else if (options.contains(name)) {
                if (!hasValue) {
                    if (i + 1 >= raw.size()) {
                        m_error = QStringLiteral("option %1 needs a value").arg(name);
                        return;
                    }
                    value = raw[++i];
                }
                // A repeated option keeps its last value in m_options and every value in
                // m_repeated.
                m_options.insert(name, value);
                m_repeated[name].append(value);
            } else {
                m_error = QStringLiteral("unknown option %1").arg(a);
                return;
            }
        } else if (a.startsWith(QLatin1Char('-')) && a.size() == 2 && options.contains(a)) {
            if (i + 1 >= raw.size()) {
                m_error = QStringLiteral("option %1 needs a value").arg(a);
                return;
            }
            m_options.insert(a, raw[i + 1]);
            m_repeated[a].append(raw[++i]);
        } else {
            m_positional << a;
        }
    }
}

bool applyLanguage(const Args &a)
{
    Language lang = AppContext::startLanguage();
    const QString opt = a.option(QStringLiteral("--lang"));
    // An empty --lang, as in --lang=, counts as absent and keeps the start language.
    if (opt == QLatin1String("en"))
        lang = Language::English;
    else if (opt == QLatin1String("ru"))
        lang = Language::Russian;
    else if (!opt.isEmpty())
        return false;
    setInterfaceLanguage(lang);
    return true;
}

QString pathArgument(const QString &arg)
{
    return arg.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(arg));
}

bool exists(const QString &path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return true;
    return raiseError(msgf(MsgId::FileNotAvailable, {path}));
}

void out(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stdout);
}

void err(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fprintf(stderr, "%s\n", b.constData());
}

void printJson(const QJsonValue &v)
{
    QJsonDocument doc = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
    out(QString::fromUtf8(doc.toJson(QJsonDocument::Indented)));
}

int usage(const char *name)
{
    auto it = registry().find(QString::fromLatin1(name));
    if (it != registry().end())
        err(QStringLiteral("usage:\n") + QString::fromUtf8(it->second.usage));
    return kUsage;
}

int refused()
{
    if (hasPendingError())
        err(takePendingError());
    return kRefused;
}

int dispatch(const QStringList &args)
{
    // Help asked for explicitly goes to stdout with status 0; no arguments at all is a usage
    // error, printed to stderr with status 2.
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("help")) {
        QString text = QStringLiteral("usage: kvelt-cli COMMAND ...\n  kvelt-cli --version\n");
        // std::map keeps the names sorted, so the help lists commands alphabetically.
        for (const auto &[name, e] : registry())
            text += QString::fromUtf8(e.usage) + QLatin1Char('\n');
        (args.isEmpty() ? err : out)(text);
        return args.isEmpty() ? kUsage : kOk;
    }
    if (args[0] == QLatin1String("--version")) {
        out(QStringLiteral("kvelt-cli " KVELT_VERSION));
        return kOk;
    }
    auto it = registry().find(args[0]);
    if (it == registry().end()) {
        err(QStringLiteral("unknown command: %1 (kvelt-cli --help lists them)").arg(args[0]));
        return kUsage;
    }
    return it->second.handler(args.mid(1));
}

} // namespace kvelt::cli
