/*
 * Reads the text of a Q7-program. splitProgramLines cuts a text into lines, and statementText
 * turns one raw line into its statement, cutting the carriage return that splitting leaves in
 * place. argumentTokens and argumentFields split a parameter list. readProgramFile checks the
 * file's size, reads it whole and passes the bytes to decodeProgramFile, which takes UTF-16LE
 * after the mark or hands the bytes to decodeSingleByteText to choose between UTF-8 and
 * Windows-1251.
 */
#include "q7lang/ProgramText.h"

#include "app/ExamplePrograms.h"

#include "base/CodePages.h"
#include "base/Messages.h"
#include "base/PendingError.h"

#include <QFile>
#include <QStringDecoder>

namespace kvelt::q7lang {

namespace {
// Checked against the file's size before anything is read, so an oversized file is never loaded
// into memory.
constexpr qint64 kMaxProgramFileBytes = 16 * 1024 * 1024;
}

// The steps run in a fixed order: cap at 255 characters, skip leading blanks, cut at the first
// ';', cut at the last CR. Example: "  GOTO :A ; jump\r" gives "GOTO :A " (trailing blanks stay).
QString statementText(QStringView raw)
{
    QStringView s = raw.left(kMaxLineChars);
    s = skipBlanks(s);
    const qsizetype semi = s.indexOf(u';');
    if (semi >= 0)
        s = s.left(semi);
    const qsizetype cr = s.lastIndexOf(u'\r');
    if (cr >= 0)
        s = s.left(cr);
    return s.toString();
}

QString withoutBlanks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isBlank(c))
            out.append(c);
    return out;
}

QStringView skipBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.mid(i);
}

// Example: "a,,b," gives ["a", "b"]. The views point into `text`, which must outlive them.
QList<QStringView> argumentTokens(QStringView text)
{
    QList<QStringView> out;
    for (QStringView part : text.split(u','))
        if (!part.isEmpty())
            out.append(part);
    return out;
}

// Example: "a,b,c" with commas 1 gives ["a", "b,c"], complete. With commas 3 it gives ["a", "b"]
// and complete false: the text after the last comma found is not appended.
ArgumentFields argumentFields(QStringView text, int commas)
{
    ArgumentFields f;
    qsizetype from = 0;
    for (int i = 0; i < commas; ++i) {
        const qsizetype c = text.indexOf(u',', from);
        if (c < 0)
            return f;
        f.parts.append(text.mid(from, c - from));
        from = c + 1;
    }
    f.parts.append(text.mid(from));
    f.complete = true;
    return f;
}

// Example: "x\ny\n" gives ["x", "y"], and "" gives no lines. A CR before each LF stays in its
// line.
QStringList splitProgramLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // A text that ends with a line break has no further line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    return lines;
}

QString decodeSingleByteText(const QByteArray &data)
{
    // Only the bytes before the first zero byte count, whichever decoding is chosen.
    const qsizetype zero = data.indexOf('\0');
    const QByteArrayView bytes(data.constData(), zero >= 0 ? zero : data.size());
    // Text written by the editors of this platform: UTF-8 (with or without
    // its mark) that holds characters beyond ASCII. Windows-1251 text is
    // never valid UTF-8 once it holds a letter beyond ASCII.
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && quint8(c) < 0x80;
    // Only text with a byte of 0x80 or more tries UTF-8. Pure ASCII always goes to the
    // Windows-1251 decoder.
    if (!ascii) {
        // A stateless decoder over the whole view. Any invalid sequence sets hasError, and the
        // text then falls back to Windows-1251.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            // A UTF-8 mark decodes to U+FEFF and is dropped from the text.
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            return text;
        }
    }
    return decodeCp1251(bytes);
}

QString decodeProgramFile(const QByteArray &data, bool *fromAnsi)
{
    // The UTF-16 path needs both the FF FE mark and an even size. A file with the mark but an odd
    // size is decoded as single-byte text.
    const bool unicode = data.size() >= 2 && (data.size() % 2) == 0 && quint8(data[0]) == 0xFF && quint8(data[1]) == 0xFE;
    if (fromAnsi)
        *fromAnsi = !unicode;
    if (unicode)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + 2), (data.size() - 2) / 2);
    return decodeSingleByteText(data);
}

QByteArray encodeProgramFile(const QString &text) { return programFileBytes(text); }

// On failure `*text` is left untouched. Too large, not openable and a read error all report the
// same "not available" message, and quiet mode suppresses it.
bool readProgramFile(const QString &path, bool quiet, QString *text, bool *fromAnsi)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxProgramFileBytes) {
        if (!quiet)
            setPendingError(msgf(MsgId::FileNotAvailable, {path}));
        return false;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (!quiet)
            setPendingError(msgf(MsgId::FileNotAvailable, {path}));
        return false;
    }
    *text = decodeProgramFile(data, fromAnsi);
    return true;
}

} // namespace kvelt::q7lang
