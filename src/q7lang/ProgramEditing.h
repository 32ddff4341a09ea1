#pragma once
// What the program editor does with text, without widgets: the bookmarks
// and how they follow edits, the texts the insert commands put into the
// program, the words they offer, and the help topics of the statements.

#include "base/Messages.h"
#include "q7lang/Statements.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>
#include <vector>

namespace kvelt::q7lang {

// ---- bookmarks -------------------------------------------------------------

// Marked lines (from 0), ascending, without duplicates. They live with the
// open document only.
class Bookmarks {
public:
    const std::vector<int> &lines() const { return m_lines; }
    bool isMarked(int line) const;
    // Marks the line, or removes its mark.
    void toggle(int line);
    void clear() { m_lines.clear(); }
    // The first mark after `line`, else the first mark; -1 without marks.
    int next(int line) const;
    // The last mark before `line`, else the last mark; -1 without marks.
    int previous(int line) const;
    // The text from line `first` changed: `removedBreaks` line breaks were
    // taken out there and `addedBreaks` put in. Marks below the changed
    // lines move with their text; marks on lines that were joined stay on
    // the line they were joined into.
    void linesReplaced(int first, int removedBreaks, int addedBreaks);

private:
    std::vector<int> m_lines;
};

// ---- insertion -------------------------------------------------------------

// A text to insert and where the caret goes, from the insertion's start.
struct Insertion {
    QString text;
    int caret = 0;
};

// A statement: the keyword and n - 1 times " ," (n its parameter count);
// the caret one position after the keyword when it takes parameters.
Insertion statementInsertion(const SOperDesc &statement);
// A '$' call of a method (a row of the processing method table): the
// Russian short name, "{ ", the default parameters as ", %g" (a two-curve
// method first ", " for its second curve) and " }"; the caret where the
// first curve is typed.
Insertion methodInsertion(int methodRow);
// A '#' call of a function (an entry of the function table): the short name,
// '[' and k - 1 times " ," and "  ]" for k arguments, or "]"; the caret
// after the '['.
Insertion functionInsertion(int functionIndex);

// The word offered to the statement choice: the word around `column` in the
// line's first 255 characters, words bounded by blanks and tabs.
QString wordAround(QStringView line, int column);
// The 4 characters after the last '$' before `column` (the method offered).
QString methodNameBefore(QStringView line, int column);
// The text after the last '#' before `column`, up to a blank, tab or '['.
QString functionNameBefore(QStringView line, int column);
// The word at `column` for Find and Replace (letters, digits and '_' within
// the line's first 255 characters): its start and length, length 0 if none.
struct WordRange {
    int start = 0;
    int length = 0;
};
WordRange identifierAt(QStringView line, int column);

// The entry of a table whose keyword equals `word`, else 0.
int statementIndexOf(std::span<const SOperDesc> table, QStringView word);
// The method table row whose Russian or English short name equals `name`,
// else -1.
int methodRowOf(QStringView name);

// ---- help topics -------------------------------------------------------------

enum class StatementTable { Keywords, Word, Excel };
std::span<const SOperDesc> statementTable(StatementTable t);

// The help topic of the k-th statement of a table in a language: the texts
// ship as resources split at lines "**** START TOPIC ****", topic k
// belonging to the k-th keyword. Loaded once per table and language.
QString helpTopic(StatementTable table, int index, Language lang);
// The number of topics the table's help text holds.
int helpTopicCount(StatementTable table, Language lang);

} // namespace kvelt::q7lang
