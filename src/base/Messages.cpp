/*
 * Loads numbered interface texts from resource files into one hash table per language on first
 * use, and formats them printf-style without regard to the C locale. msg and its helpers pick the
 * table by the current interface language, falling back to "#<id>". formatText walks a format,
 * collects each directive's flags, width and precision, pads strings itself and hands numbers to
 * formatNumber, which goes through snprintf. The composed attention, refusal and confirmation
 * texts join fixed message numbers with caller text.
 */
#include "base/Messages.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <atomic>
#include <charconv>
#include <cstdio>

namespace kvelt {
namespace {

// Shared by all threads and Russian until setInterfaceLanguage runs; atomic, so msg on any thread
// may read it while another thread sets it.
std::atomic<Language> g_language{Language::Russian};

struct Tables {
    QHash<int, QString> en;
    QHash<int, QString> ru;
};

QString unescape(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'\\' || i + 1 >= s.size()) {
            out.append(c);
            continue;
        }
        const QChar n = s[++i];
        switch (n.unicode()) {
        case u'n': out.append(u'\n'); break;
        case u't': out.append(u'\t'); break;
        case u'r': out.append(u'\r'); break;
        case u'0': out.append(QChar(0)); break;
        case u'u':
            // Without four hex digits inside the text, the escape yields a plain 'u' and the
            // following characters are copied as ordinary text.
            if (i + 4 < s.size()) {
                bool ok = false;
                const ushort code = s.mid(i + 1, 4).toUShort(&ok, 16);
                if (ok) {
                    out.append(QChar(code));
                    i += 4;
                    break;
                }
            }
            out.append(n);
            break;
        default: out.append(n); break;
        }
    }
    return out;
}

// Later files in name order overwrite numbers seen before, since insert replaces. Files that
// cannot be opened are skipped, and so are blank and '#' lines, lines without a tab after a number
// and lines whose number does not parse.
void loadInto(QHash<int, QString> &table, const QString &suffix)
{
    QDir dir(QStringLiteral(":/strings"));
    const QStringList files = dir.entryList({QStringLiteral("*.") + suffix + QStringLiteral(".txt")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (QStringView line : QStringView(text).split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype tab = line.indexOf(u'\t');
            if (tab <= 0)
                continue;
            bool ok = false;
            const int id = line.left(tab).toInt(&ok);
            if (!ok)
                continue;
            table.insert(id, unescape(line.mid(tab + 1)));
        }
    }
}

// Static local initialisation runs once even when the first calls come from several threads at
// once; afterwards the tables are only read.
const Tables &tables()
{
    static const Tables t = [] {
        Tables t;
        loadInto(t.en, QStringLiteral("en"));
        loadInto(t.ru, QStringLiteral("ru"));
        return t;
    }();
    return t;
}

// Any language other than English reads the Russian table.
const QHash<int, QString> &tableFor(Language lang)
{
    return lang == Language::English ? tables().en : tables().ru;
}

// Integer conversions get the ll length added, so one long long argument fits every case:
// directive %05 with d becomes %05lld, and 42 gives 00042. %c ignores the directive.
QString formatNumber(const QString &directive, QChar conv, const QVariant &arg)
{
    // the conversion is "%[flags][width][.prec]" without length modifiers.
    QByteArray f = directive.toLatin1();
    char buf[512];
    switch (conv.unicode()) {
    case u'd':
    case u'i':
        f += "lld";
        std::snprintf(buf, sizeof buf, f.constData(), static_cast<long long>(arg.toLongLong()));
        return QString::fromLatin1(buf);
    case u'u':
    case u'x':
    case u'X':
    case u'o':
        f += "ll";
        f += char(conv.unicode());
        std::snprintf(buf, sizeof buf, f.constData(), static_cast<unsigned long long>(arg.toULongLong()));
        return QString::fromLatin1(buf);
    case u'c':
        return arg.typeId() == QMetaType::QChar ? QString(arg.toChar()) : QString(QChar(char16_t(arg.toUInt())));
    default: {
        // Floating conversions: print through snprintf, then normalise any
        // locale decimal separator to '.' (the C library follows LC_NUMERIC).
        f += char(conv.unicode());
        std::snprintf(buf, sizeof buf, f.constData(), arg.toDouble());
        QString s = QString::fromLatin1(buf);
        s.replace(u',', u'.');
        return s;
    }
    }
}

} // namespace

void setInterfaceLanguage(Language lang) { g_language.store(lang); }
Language interfaceLanguage() { return g_language.load(); }

QString msg(int id) { return msg(id, interfaceLanguage()); }

QString msg(int id, Language lang)
{
    const auto &t = tableFor(lang);
    auto it = t.constFind(id);
    if (it != t.constEnd())
        return *it;
    return QStringLiteral("#") + QString::number(id);
}

bool hasMsg(int id, Language lang) { return tableFor(lang).contains(id); }

QList<int> msgIds(Language lang) { return tableFor(lang).keys(); }

// Each directive takes the next argument in order. A conversion letter outside the known set is
// copied as written, yet still uses up an argument. Example: "%-5s|%3d" with "ab" and 7 gives "ab
// |  7".
QString formatText(const QString &format, std::initializer_list<QVariant> args)
{
    QString out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out.append(c);
            continue;
        }
        if (i + 1 < n && format[i + 1] == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }
        // Collect flags, width, precision; skip length modifiers.
        qsizetype j = i + 1;
        QString directive = QStringLiteral("%");
        while (j < n && QStringLiteral("-+ #0").contains(format[j]))
            directive.append(format[j++]);
        while (j < n && format[j].isDigit())
            directive.append(format[j++]);
        if (j < n && format[j] == u'.') {
            directive.append(format[j++]);
            while (j < n && format[j].isDigit())
                directive.append(format[j++]);
        }
        while (j < n && QStringLiteral("hlLqjzt").contains(format[j]))
            ++j;
        if (j >= n) {
            out.append(format.mid(i));
            break;
        }
        const QChar conv = format[j];
        // A missing argument is an invalid QVariant: it gives empty text for %s and zero for
        // numeric conversions.
        const QVariant arg = next != args.end() ? *next++ : QVariant();
        if (conv == u's' || conv == u'S') {
            QString s = arg.toString();
            // width and precision for strings
            static const QRegularExpression re(QStringLiteral("^%(-?)(\\d*)(?:\\.(\\d+))?$"));
            const auto m = re.match(directive);
            if (m.hasMatch()) {
                if (!m.captured(3).isEmpty())
                    s.truncate(m.captured(3).toInt());
                const int width = m.captured(2).toInt();
                if (s.size() < width)
                    s = m.captured(1).isEmpty() ? s.rightJustified(width) : s.leftJustified(width);
            }
            out.append(s);
        } else if (QStringLiteral("diuxXocfFgGeE").contains(conv)) {
            out.append(formatNumber(directive, conv, arg));
        } else {
            out.append(format.mid(i, j - i + 1));
        }
        i = j;
    }
    return out;
}

// The text is looked up in the interface language before substitution.
QString msgf(int id, std::initializer_list<QVariant> args) { return formatText(msg(id), args); }

QString attentionText(const QString &text) { return msg(MsgId::Attention) + text; }

QString refusalText(const QString &reason) { return msg(MsgId::CommandRefused) + reason; }

QString confirmationText(const QString &text) { return msg(MsgId::Attention) + text + msg(MsgId::DoYouReally); }

} // namespace kvelt
