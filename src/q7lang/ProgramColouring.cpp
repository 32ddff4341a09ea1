/*
 * Splits a line of program text into coloured spans in one left-to-right scan: comments, '$'
 * method calls, '#' function calls, symbols, numbers and keywords of the core, Word and Excel
 * tables. ColourScheme turns the editor colorizer's settings into a font and character formats.
 * ProgramHighlighter paints each block plain first and then lays the spans over it, and the scan
 * never steps back, so spans do not overlap.
 */
#include "q7lang/ProgramColouring.h"

#include "processing/Methods.h"
#include "q7lang/Functions.h"
#include "q7lang/Statements.h"

#include <QHash>
#include <QTextDocument>

namespace kvelt::q7lang {

namespace {

// Each of these characters becomes a one-character Symbol span.
bool isSymbol(char16_t c)
{
    switch (c) {
    case u'!': case u'$': case u'%': case u'(': case u')': case u'*': case u'+': case u',': case u'-':
    case u'/': case u':': case u'<': case u'=': case u'>': case u'?': case u'[': case u'\\': case u']':
    case u'{': case u'}':
        return true;
    default:
        return false;
    }
}

// The characters after which a digit begins a number.
bool opensNumber(char16_t c)
{
    switch (c) {
    case u' ': case u'\t': case u'(': case u'*': case u'+': case u',': case u'-': case u'/': case u'=':
    case u'[': case u'{':
        return true;
    default:
        return false;
    }
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// QChar rules, so non-Latin letters count as word characters too.
bool isWordChar(char16_t c) { return QChar(c).isLetterOrNumber() || c == u'_'; }
// A keyword counts only when a blank, tab, CR or LF follows it, or the text ends.
bool isKeywordEnd(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

int skipBlanksFrom(QStringView s, int i)
{
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    return i;
}

// The Russian short names of the methods a '$' call may name.
const QHash<QString, bool> &methodShortNames()
{
    // Built once on first use; only the presence of a key is ever queried.
    static const QHash<QString, bool> names = [] {
        QHash<QString, bool> h;
        for (const processing::MethodDescriptor &m : processing::methodTable())
            h.insert(QString::fromUtf8(m.shortRu), true);
        return h;
    }();
    return names;
}

// The length of the keyword of `table` the text at `i` begins with (followed
// by a blank, tab or the end), or 0.
int keywordAt(QStringView s, int i, std::span<const SOperDesc> table)
{
    for (const SOperDesc &d : table) {
        const int end = i + d.keywordLength;
        if (end > s.size())
            continue;
        bool same = true;
        for (int k = 0; k < d.keywordLength && same; ++k)
            same = s[i + k].unicode() == char16_t(d.keyword[k]);
        // A keyword that is just the prefix of a longer word does not match, and the first
        // matching entry in table order wins.
        if (same && (end == s.size() || isKeywordEnd(s[end].unicode())))
            return d.keywordLength;
    }
    return 0;
}

} // namespace

void colourSpans(QStringView s, std::vector<ColourSpan> &out)
{
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const char16_t c = s[i].unicode();
        // Checked first, so nothing after ';' on the line gets any other colour.
        if (c == u';') {
            int end = i;
            while (end < n && s[end] != u'\r' && s[end] != u'\n')
                ++end;
            out.push_back({i, end - i, Element::Comment});
            i = end;
            continue;
        }
        // '$', four characters naming a method, optional blanks, then '{'. For "$ABCD {" with ABCD
        // a known name, the span covers six characters and stops before the brace, which is then
        // coloured as a symbol.
        if (c == u'$' && i + 4 < n) {
            const int brace = skipBlanksFrom(s, i + 5);
            if (brace < n && s[brace] == u'{' && methodShortNames().contains(s.mid(i + 1, 4).toString())) {
                out.push_back({i, brace - i, Element::Method});
                i = brace;
                continue;
            }
        }
        // When no known function name followed by '[' is found, only the '#' is skipped
        // uncoloured, and the name is scanned again as ordinary words.
        if (c == u'#') {
            int end = i + 1;
            while (end < n && s[end] != u' ' && s[end] != u'\t' && s[end] != u'[')
                ++end;
            const int bracket = skipBlanksFrom(s, end);
            if (end > i + 1 && bracket < n && s[bracket] == u'[' && findFunction(s.mid(i + 1, end - i - 1)) >= 0) {
                out.push_back({i, bracket - i, Element::Function});
                i = bracket;
            } else {
                ++i;
            }
            continue;
        }
        if (isSymbol(c)) {
            out.push_back({i, 1, Element::Symbol});
            ++i;
            continue;
        }
        // A digit starts a number only after a blank or an operator-like character, so the 1 in A1
        // and a digit in the first column are not numbers.
        if (isDigit(c) && i > 0 && opensNumber(s[i - 1].unicode())) {
            int end = i;
            while (end < n && isDigit(s[end].unicode()))
                ++end;
            if (end < n && s[end] == u'.') {
                ++end;
                while (end < n && isDigit(s[end].unicode()))
                    ++end;
            }
            // The exponent is taken only when a digit follows it: "2.5e+3" gives six characters,
            // while in "2e" only the "2" is coloured.
            if (end < n && (s[end] == u'e' || s[end] == u'E')) {
                int e = end + 1;
                if (e < n && (s[e] == u'+' || s[e] == u'-'))
                    ++e;
                if (e < n && isDigit(s[e].unicode())) {
                    while (e < n && isDigit(s[e].unicode()))
                        ++e;
                    end = e;
                }
            }
            out.push_back({i, end - i, Element::Number});
            i = end;
            continue;
        }
        if (c >= u'A' && c <= u'Z') {
            const QStringView rest = s.mid(i);
            int len = 0;
            Element e = Element::Operator;
            // The prefix alone picks the table, so a WD_ word is checked only against the Word
            // table.
            if (rest.startsWith(u"WD_")) {
                len = keywordAt(s, i, wordTable());
                e = Element::WordOperator;
            } else if (rest.startsWith(u"XD_")) {
                len = keywordAt(s, i, excelTable());
                e = Element::ExcelOperator;
            } else {
                len = keywordAt(s, i, keywordTable());
            }
            // On no match, control falls through to the word skip below, so keywords inside longer
            // identifiers are never coloured.
            if (len > 0) {
                out.push_back({i, len, e});
                i += len;
                continue;
            }
        }
        if (isWordChar(c)) {
            while (i < n && isWordChar(s[i].unicode()))
                ++i;
            continue;
        }
        ++i;
    }
}

std::vector<ColourSpan> colourSpans(QStringView line)
{
    std::vector<ColourSpan> out;
    colourSpans(line, out);
    return out;
}

// COLORREF layout: red in the low byte, then green, then blue. For example, 0x00FF0000 gives (0,
// 0, 255).
QColor colorrefColour(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

ColourScheme ColourScheme::from(const EditorColorizer &r, bool userRegime, bool forceEdit)
{
    ColourScheme s;
    // In the user regime without forced editing, plain text and every element except comments take
    // the background colour, which hides the program while keeping comments readable.
    const bool hide = userRegime && !forceEdit;
    s.background = colorrefColour(r.backgroundColour());
    QString face = r.faceName();
    if (face.isEmpty())
        face = QStringLiteral("Courier New");
    s.font = QFont(face);
    s.font.setStyleHint(QFont::Monospace);
    s.font.setFixedPitch(true);
    const int twips = r.fontHeightTwips();
    // Twips divided by 20 give points, so 200 becomes 10 pt. Heights outside 120 to 1440 (6 to 72
    // pt) fall back to 10 pt.
    s.font.setPointSizeF(twips >= 120 && twips <= 1440 ? twips / 20.0 : 10.0);
    s.plain.setForeground(hide ? s.background : colorrefColour(r.plainTextColour()));
    for (int i = 0; i < kElementCount; ++i) {
        QTextCharFormat f;
        const bool visible = !hide || Element(i) == Element::Comment;
        f.setForeground(visible ? colorrefColour(r.entryColour(i)) : s.background);
        f.setFontWeight(r.entryBold(i) ? 700 : 400);
        f.setFontItalic(r.entryItalic(i));
        s.element[size_t(i)] = f;
    }
    return s;
}

ProgramHighlighter::ProgramHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

void ProgramHighlighter::setScheme(ColourScheme scheme)
{
    m_scheme = std::move(scheme);
    // Repaints every block with the new scheme.
    rehighlight();
}

void ProgramHighlighter::highlightBlock(const QString &text)
{
    setFormat(0, int(text.size()), m_scheme.plain);
    // One buffer is reused for every block, and it is cleared before each scan.
    m_spans.clear();
    colourSpans(text, m_spans);
    for (const ColourSpan &sp : m_spans)
        setFormat(sp.start, sp.length, m_scheme.element[size_t(sp.element)]);
}

} // namespace kvelt::q7lang
