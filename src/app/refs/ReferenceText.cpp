/*
 * Decodes and encodes the reference files' text form: UTF-16LE with a leading byte order mark and
 * CR LF line ends. splitReferenceText turns bytes into lines, dropping trailing blanks and, when
 * asked, a trailing '*...*' comment. findSection and sectionLength then locate a ':'-headed
 * section and count its lines up to the next ':' line. encodeReferenceText writes text back in the
 * same form.
 */
#include "app/refs/ReferenceText.h"

namespace kvelt {

QString trimTrailingBlanks(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return end == line.size() ? line : line.left(end);
}

QString applyCommentRule(const QString &line)
{
    if (line.size() < 2 || !line.endsWith(u'*'))
        return line;
    // Looks for the opening star before the final one. For example, "Oil field *main*" gives "Oil
    // field", while "abc*" has no opening star and stays as it is.
    const qsizetype star = line.lastIndexOf(u'*', line.size() - 2);
    if (star < 0)
        return line;
    return trimTrailingBlanks(line.left(star));
}

std::optional<QStringList> splitReferenceText(const QByteArray &data, bool commentRule)
{
    // Whole UTF-16 code units only: a final odd byte is ignored.
    const qsizetype units = data.size() / 2;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    auto unit = [bytes](qsizetype i) { return char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    // Data without the little-endian BOM, such as UTF-8 or big-endian text, is refused.
    if (units < 1 || unit(0) != 0xFEFF)
        return std::nullopt;

    QStringList lines;
    QString current;
    for (qsizetype i = 1; i < units; ++i) {
        const char16_t c = unit(i);
        // Only the CR LF pair ends a line; a lone CR or LF stays inside the current line.
        if (c == u'\r' && i + 1 < units && unit(i + 1) == u'\n') {
            QString line = trimTrailingBlanks(current);
            if (commentRule)
                line = applyCommentRule(line);
            lines.append(line);
            current.clear();
            ++i;
            continue;
        }
        current.append(QChar(c));
    }
    // Whatever follows the last CR LF is not a line of the file.
    return lines;
}

int findSection(const QStringList &lines, const QString &name)
{
    const QString header = QLatin1Char(':') + name;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i] == header)
            return i;
    return -1;
}

int sectionLength(const QStringList &lines, int at)
{
    int n = 0;
    // Counts lines up to the next ':' line or the end. Blank lines inside a section count as
    // entries.
    for (int i = at + 1; i < lines.size() && !lines[i].startsWith(u':'); ++i)
        ++n;
    return n;
}

QByteArray encodeReferenceText(const QString &text)
{
    QString t = text;
    // Normalises to LF and adds a final newline, so the last line survives splitReferenceText,
    // which drops text after the last CR LF. Then every LF becomes CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!t.isEmpty() && !t.endsWith(u'\n'))
        t.append(u'\n');
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray out;
    out.reserve(2 + t.size() * 2);
    // The BOM is FF FE, followed by each UTF-16 unit written low byte first.
    out.append("\xFF\xFE", 2);
    for (QChar c : t) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace kvelt
