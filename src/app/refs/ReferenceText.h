#pragma once
// The common text format of the reference files "Curve names" and
// "Information": UTF-16LE beginning with the byte-order mark U+FEFF, lines
// ending in CR LF. Lines are split at every CR LF; trailing blanks and tabs
// are stripped (leading ones stay); a last line without CR LF is not part of
// the text; empty lines stay. A section starts at the line ":" + name
// (compared exactly) and ends before the next line beginning with ':'.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvelt {

// Decodes a reference file. nullopt when the first code unit is not U+FEFF
// (the caller raises its own "must be in Unicode-format" message). A final
// odd byte is ignored.
std::optional<QStringList> splitReferenceText(const QByteArray &data, bool commentRule);

// Strips trailing blanks and tabs.
QString trimTrailingBlanks(const QString &line);
// The "Information" comment rule on a trimmed line: a line ending in '*'
// whose text contains another '*' is cut at that star and trimmed again
// ("Well 12 *note*" -> "Well 12"); with no second star the line is kept.
QString applyCommentRule(const QString &line);

// Index of the line ":" + name, or -1.
int findSection(const QStringList &lines, const QString &name);
// Number of lines after the section line `at` up to the next line that
// begins with ':' or the end.
int sectionLength(const QStringList &lines, int at);

// The same format produced from text (lines split at LF or CR LF; every line,
// the last included, is terminated by CR LF): how the default reference files
// are installed.
QByteArray encodeReferenceText(const QString &text);

} // namespace kvelt
