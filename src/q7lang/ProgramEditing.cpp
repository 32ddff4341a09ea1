/*
 * Keeps the editor's text-side helpers. Bookmarks sit in a sorted vector searched by binary search
 * and shifted when lines are added or joined. The insertion texts and caret positions are built
 * from the statement, method and function tables. The word, method-name and identifier extraction
 * works on one line around the caret. Help topics are split from resource texts on first use and
 * cached per table and language under a mutex.
 */
#include "q7lang/ProgramEditing.h"

#include "base/Numbers.h"
#include "processing/Methods.h"
#include "q7lang/Functions.h"
#include "q7lang/ProgramText.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <algorithm>

namespace kvelt::q7lang {

// ---- bookmarks -------------------------------------------------------------

bool Bookmarks::isMarked(int line) const { return std::binary_search(m_lines.begin(), m_lines.end(), line); }

// lower_bound finds the mark or the place that keeps the vector sorted, so toggling never adds a
// duplicate; negative lines are ignored.
void Bookmarks::toggle(int line)
{
    if (line < 0)
        return;
    auto it = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    if (it != m_lines.end() && *it == line)
        m_lines.erase(it);
    else
        m_lines.insert(it, line);
}

// upper_bound gives the first mark strictly after the line, wrapping to the first mark, e.g. marks
// {2, 5, 9}: next(5) = 9, next(9) = 2.
int Bookmarks::next(int line) const
{
    if (m_lines.empty())
        return -1;
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), line);
    return it != m_lines.end() ? *it : m_lines.front();
}

// lower_bound gives the first mark not before the line, so the one before it is strictly earlier;
// e.g. marks {2, 5, 9}: previous(2) wraps to 9.
int Bookmarks::previous(int line) const
{
    if (m_lines.empty())
        return -1;
    auto it = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    return it != m_lines.begin() ? *(it - 1) : m_lines.back();
}

void Bookmarks::linesReplaced(int first, int removedBreaks, int addedBreaks)
{
    // With equal counts no line changes its number.
    if (removedBreaks == addedBreaks || m_lines.empty())
        return;
    const int oldLast = first + removedBreaks;   // last old line the change touched
    const int newLast = first + addedBreaks;
    // E.g. first 3, two breaks removed, none added: marks up to 3 stay, marks 4 and 5 go to 3,
    // marks from 6 move up by 2. The mapping never reverses the order, so the vector stays sorted.
    for (int &m : m_lines) {
        if (m <= first)
            continue;
        if (m > oldLast)
            m += addedBreaks - removedBreaks;
        else if (m > newLast)
            m = newLast;
    }
    // Joined lines can leave two marks on the same line; unique keeps one.
    m_lines.erase(std::unique(m_lines.begin(), m_lines.end()), m_lines.end());
}

// ---- insertion -------------------------------------------------------------

Insertion statementInsertion(const SOperDesc &d)
{
    Insertion ins;
    ins.text = QString::fromLatin1(d.keyword, d.keywordLength);
    // E.g. a 5-letter keyword with 3 parameters gives "KEYWD , ," with the caret at 6, before the
    // first comma; with 1 parameter the text is only the keyword and the caret is clamped to 5.
    const int n = d.parameterCount();
    for (int i = 1; i < n; ++i)
        ins.text += QStringLiteral(" ,");
    // After the keyword's blank; never past the inserted text.
    ins.caret = n > 0 ? std::min(d.keywordLength + 1, int(ins.text.size())) : d.keywordLength;
    return ins;
}

Insertion methodInsertion(int row)
{
    const auto table = processing::methodTable();
    Insertion ins;
    // An unknown row gives an empty text with the caret at 0.
    if (row < 0 || row >= int(table.size()))
        return ins;
    const processing::MethodDescriptor &m = table[size_t(row)];
    ins.text = QStringLiteral("$") + QString::fromUtf8(m.shortRu) + QStringLiteral("{ ");
    // Rows from kOneCurveMethods on take two curves, so an empty slot for the second one comes
    // first.
    if (row >= processing::kOneCurveMethods)
        ins.text += QStringLiteral(", ");
    for (std::uint32_t i = 0; i < m.paramCount && i < m.params.size(); ++i)
        ins.text += QStringLiteral(", ") + formatShortest(double(m.params[i].defaultValue));
    ins.text += QStringLiteral(" }");
    // Past '$', the four-character name, '{' and the blank: where the first curve is typed.
    ins.caret = 7;
    return ins;
}

Insertion functionInsertion(int index)
{
    const auto table = functionTable();
    Insertion ins;
    if (index < 0 || index >= int(table.size()))
        return ins;
    const SFuncDesc &f = table[size_t(index)];
    ins.text = QStringLiteral("#") + f.shortNameText() + QStringLiteral("[");
    ins.caret = int(ins.text.size());
    const int k = f.argumentCount();
    // E.g. 3 arguments give "#name[ , ,  ]", 1 gives "#name[  ]", none gives "#name[]"; the caret
    // stays right after the '['.
    if (k > 0) {
        for (int i = 1; i < k; ++i)
            ins.text += QStringLiteral(" ,");
        ins.text += QStringLiteral("  ]");
    } else {
        ins.text += QStringLiteral("]");
    }
    return ins;
}

QString wordAround(QStringView line, int column)
{
    line = line.left(kMaxLineChars);
    column = std::clamp(column, 0, int(line.size()));
    int start = column;
    while (start > 0 && !isBlank(line[start - 1]))
        --start;
    int end = column;
    // A '\r' ends the word too, so a line read with CRLF endings does not carry it into the word.
    while (end < line.size() && !isBlank(line[end]) && line[end] != u'\r')
        ++end;
    return line.mid(start, end - start).toString();
}

QString methodNameBefore(QStringView line, int column)
{
    const QStringView before = line.left(std::clamp(column, 0, int(line.size())));
    const qsizetype dollar = before.lastIndexOf(u'$');
    // The 4 characters are taken from the whole line, even past the column, and fewer when the
    // line ends sooner.
    return dollar < 0 ? QString() : line.mid(dollar + 1, 4).toString();
}

QString functionNameBefore(QStringView line, int column)
{
    const QStringView before = line.left(std::clamp(column, 0, int(line.size())));
    const qsizetype hash = before.lastIndexOf(u'#');
    if (hash < 0)
        return QString();
    int end = int(hash) + 1;
    // The name runs on past the column until a blank, '[', '\r' or the line's end.
    while (end < line.size() && !isBlank(line[end]) && line[end] != u'[' && line[end] != u'\r')
        ++end;
    return line.mid(hash + 1, end - hash - 1).toString();
}

WordRange identifierAt(QStringView line, int column)
{
    line = line.left(kMaxLineChars);
    column = std::clamp(column, 0, int(line.size()));
    // QChar's test admits letters and digits of any script.
    const auto word = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    int start = column;
    while (start > 0 && word(line[start - 1]))
        --start;
    int end = column;
    while (end < line.size() && word(line[end]))
        ++end;
    return {start, end - start};
}

int statementIndexOf(std::span<const SOperDesc> table, QStringView word)
{
    // Returns 0 when nothing matches, the same as a match of entry 0.
    for (size_t i = 0; i < table.size(); ++i)
        if (word == QLatin1String(table[i].keyword, table[i].keywordLength))
            return int(i);
    return 0;
}

int methodRowOf(QStringView name)
{
    // An empty name returns at once.
    if (name.isEmpty())
        return -1;
    const auto table = processing::methodTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (name == QString::fromUtf8(table[i].shortRu) || name == QString::fromUtf8(table[i].shortEn))
            return int(i);
    return -1;
}

// ---- help topics -------------------------------------------------------------

std::span<const SOperDesc> statementTable(StatementTable t)
{
    switch (t) {
    case StatementTable::Word:
        return wordTable();
    case StatementTable::Excel:
        return excelTable();
    case StatementTable::Keywords:
        break;
    }
    // Keywords, and any value outside the enumeration, use the statement table.
    return keywordTable();
}

namespace {

QString helpResource(StatementTable t, Language lang)
{
    // The resource path doubles as the cache key of topics().
    const char *name = t == StatementTable::Word ? "word" : t == StatementTable::Excel ? "excel" : "statements";
    return QStringLiteral(":/q7help/%1.%2.txt")
        .arg(QLatin1String(name), lang == Language::Russian ? QStringLiteral("ru") : QStringLiteral("en"));
}

const QStringList &topics(StatementTable t, Language lang)
{
    static QMutex mutex;
    static QHash<QString, QStringList> loaded;
    const QString key = helpResource(t, lang);
    // The lock is held through the load, so concurrent first calls load a text once.
    QMutexLocker lock(&mutex);
    auto it = loaded.find(key);
    if (it == loaded.end()) {
        QStringList list;
        QFile f(key);
        // A missing resource caches an empty list, so it is not tried again.
        if (f.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(f.readAll());
            QString current;
            bool started = false;
            for (const QString &line : text.split(u'\n')) {
                // Text before the first marker is dropped; each topic is trimmed.
                if (line.trimmed() == QLatin1String("**** START TOPIC ****")) {
                    if (started)
                        list << current.trimmed();
                    current.clear();
                    started = true;
                } else if (started) {
                    current += line + u'\n';
                }
            }
            if (started)
                list << current.trimmed();
        }
        it = loaded.insert(key, list);
    }
    return *it;
}

} // namespace

QString helpTopic(StatementTable table, int index, Language lang)
{
    const QStringList &list = topics(table, lang);
    // An index outside the topics gives an empty text.
    return index >= 0 && index < list.size() ? list[index] : QString();
}

int helpTopicCount(StatementTable table, Language lang) { return int(topics(table, lang).size()); }

} // namespace kvelt::q7lang
