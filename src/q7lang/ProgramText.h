#pragma once
// The text of a Q7-program: how a line is read, and the .q7prg file.
//
// A line is read so: at most its first 255 characters; leading blanks and
// tabs skipped; cut at its first ';' (the rest is a comment) and at its last
// carriage return. What is left is empty (skipped), a label line (':'
// first) or a statement.
//
// A .q7prg file is UTF-16LE text after the byte-order mark FF FE, lines
// ending with CR LF. A file without the mark, or of odd size, is Windows-1251
// text up to its first zero byte (an old ANSI program), or UTF-8 (see
// decodeSingleByteText).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kvelt::q7lang {

inline constexpr int kMaxLineChars = 255;
inline constexpr int kLabelChars = 9;
inline constexpr int kNameChars = 8;

inline bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The statement text of a raw line (the rules above).
QString statementText(QStringView rawLine);
// The text without any blank or tab.
QString withoutBlanks(QStringView text);
// The text from its first character that is not a blank or tab.
QStringView skipBlanks(QStringView text);
// The items of a stripped parameter list: a run of commas is one separator
// (empty items are skipped).
QList<QStringView> argumentTokens(QStringView text);
// Sequential parameters: each up to its comma, the last one the rest of the
// text. `complete` is false when the text holds fewer than `commas` commas.
struct ArgumentFields {
    QList<QStringView> parts;
    bool complete = false;
};
ArgumentFields argumentFields(QStringView text, int commas);
// The lines of a program text: split at line feeds (a carriage return before
// the feed stays and is cut when the line is read).
QStringList splitProgramLines(const QString &text);

// A text file without the UTF-16 mark: UTF-8 when the bytes are valid UTF-8
// holding characters beyond ASCII (the editors of this platform write it),
// otherwise Windows-1251; up to the first zero byte either way.
QString decodeSingleByteText(const QByteArray &data);
// The text of a .q7prg file's bytes; *fromAnsi tells a file that is not
// UTF-16 (an old ANSI program, or UTF-8), which the editor converts.
QString decodeProgramFile(const QByteArray &data, bool *fromAnsi = nullptr);
// The bytes of a .q7prg file: the byte-order mark and the text in UTF-16LE
// with CR LF line ends.
QByteArray encodeProgramFile(const QString &text);
// Reads a .q7prg file whole. A file that cannot be read fails with 56903
// "The file \"%s\" is not available" as the pending error (nothing in quiet
// mode). Programs larger than 16 MB are not read (the editor holds texts
// of a few thousand lines).
bool readProgramFile(const QString &path, bool quiet, QString *text, bool *fromAnsi = nullptr);

} // namespace kvelt::q7lang
