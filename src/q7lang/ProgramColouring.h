#pragma once
// Colouring of Q7-program text: the tokeniser that finds the program's
// elements on a line, and the highlighter that gives them the colours of
// the "Editor Colorizer" record on a QTextDocument.
//
// The rules, scanned from a line's first character:
//   ';'   up to the end of the line: a comment;
//   '$'   followed by a method's Russian short name (4 characters), blanks
//         or tabs and '{': a method call from '$' up to the '{';
//   '#'   followed by a '#' function's short name, blanks or tabs and '[':
//         a function call from '#' up to the '['; otherwise plain;
//   one of  ! $ % ( ) * + , - / : < = > ? [ \ ] { }  a symbol;
//   a digit right after a blank, tab or one of ( * + , - / = [ {  a number:
//         digits, an optional '.' and digits, an optional exponent;
//   a capital Latin letter: a keyword of the statement table (of the Word
//         table after "WD_", of the Excel table after "XD_") when the text
//         begins with it and a blank, tab or the end of the line follows;
//         a word that is no keyword stays plain as a whole, so the tail of
//         a name is never taken for a keyword.
// Every construct ends on its line, so lines are coloured independently and
// typing re-colours only the lines it changed.

#include "app/SettingsRecords.h"

#include <QSyntaxHighlighter>
#include <QStringView>
#include <QTextCharFormat>
#include <array>
#include <cstdint>
#include <vector>

namespace kvelt::q7lang {

// The elements in the order of the colour entries of "Editor Colorizer".
enum class Element : std::uint8_t {
    Operator = 0, Method = 1, Function = 2, WordOperator = 3, ExcelOperator = 4, Comment = 5, Symbol = 6, Number = 7
};
inline constexpr int kElementCount = 8;

struct ColourSpan {
    int start = 0;
    int length = 0;
    Element element = Element::Symbol;
    bool operator==(const ColourSpan &) const = default;
};

// The coloured spans of one line (without its line break), in text order;
// text outside every span is plain.
std::vector<ColourSpan> colourSpans(QStringView line);
// Appends to `out` instead of returning a new vector (the highlighter).
void colourSpans(QStringView line, std::vector<ColourSpan> &out);

// The formats of the elements from a record. In the user regime (unless
// `forceEdit`) every element but the comments, and the plain text, take the
// background colour: only the comments are visible.
struct ColourScheme {
    QTextCharFormat plain;
    std::array<QTextCharFormat, kElementCount> element;
    QColor background;
    QFont font;

    static ColourScheme from(const EditorColorizer &record, bool userRegime, bool forceEdit = false);
};

// A colour of the record (COLORREF: red in the low byte).
QColor colorrefColour(std::uint32_t colorref);

// Colours a QTextDocument line by line; Qt re-colours the lines a change
// touched (from the first changed line to the caret), never the others,
// and colouring never marks the document modified.
class ProgramHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit ProgramHighlighter(QTextDocument *document);
    // New colours: the whole text is coloured again.
    void setScheme(ColourScheme scheme);
    const ColourScheme &scheme() const { return m_scheme; }

protected:
    void highlightBlock(const QString &text) override;

private:
    ColourScheme m_scheme;
    std::vector<ColourSpan> m_spans;
};

} // namespace kvelt::q7lang
