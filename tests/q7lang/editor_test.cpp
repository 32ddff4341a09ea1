// The program editor without widgets: the colouring tokeniser, bookmarks
// under edits, the insertion texts, the help topics and the .q7prg file.
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/CodePages.h"
#include "base/PendingError.h"
#include "processing/Methods.h"
#include "q7lang/CQ7PrgDoc.h"
#include "q7lang/Functions.h"
#include "q7lang/ProgramColouring.h"
#include "q7lang/ProgramEditing.h"
#include "q7lang/Q7Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::q7lang;

namespace {

// The spans of a line as "text:element" words, e.g. "IF:K (:S".
QString spansText(const QString &line)
{
    static const char *const names[] = {"K", "M", "F", "W", "X", "C", "S", "N"};
    QStringList out;
    for (const ColourSpan &s : colourSpans(line))
        out << line.mid(s.start, s.length) + QLatin1Char(':') + QLatin1String(names[int(s.element)]);
    return out.join(QLatin1Char(' '));
}

TEST(Q7Colouring, SpansOfLines)
{
    struct Case {
        const char *line;
        const char *spans;
    };
    const Case cases[] = {
        {"IF(", "(:S"},                                  // no keyword without a blank after it
        {"IF (X == 1) THEN", "IF:K (:S =:S =:S 1:N ):S THEN:K"},
        {"SHOW_CURVE X", "SHOW_CURVE:K"},                // the longer keyword, not SHOW
        {"SHOW_CURVES X", ""},                           // no keyword inside a longer word
        {"C1 = 12.5e-3", "=:S 12.5e-3:N"},               // a name's digit is no number
        {"X=(3+4.25)*2E+2", "=:S (:S 3:N +:S 4.25:N ):S *:S 2E+2:N"},
        {"X = 1 ; set X", "=:S 1:N ; set X:C"},
        {"; whole line", "; whole line:C"},
        {"Y = #max[ A[1] ]", "=:S #max:F [:S [:S 1:N ]:S ]:S"},
        {"Y = #nosuch[ 1 ]", "=:S [:S 1:N ]:S"},         // unknown function: '#' stays plain
        {"Y = #max A", "=:S"},                           // no '[' after the name
        {"Y = $сглж { A[1], 1 }", "=:S $сглж :M {:S [:S 1:N ]:S ,:S 1:N }:S"},
        {"Y = $abcd{ A }", "=:S $:S {:S }:S"},           // unknown method: '$' is a symbol
        {"WD_SAVE_&_CLOSE \"r\"", "WD_SAVE_&_CLOSE:W"},
        {"XD_CELL_OUT \"B3\", X", "XD_CELL_OUT:X ,:S"},
        {"WD_NOSUCH", ""},
        {"MYIF (1)", "(:S 1:N ):S"},                     // the tail of a name is no keyword
        {"END_PROGRAM", "END_PROGRAM:K"},
        {"\tFOR I, 1, 10, 1", "FOR:K ,:S 1:N ,:S 10:N ,:S 1:N"},
        {"12 = 3", "=:S 3:N"},                           // a digit first on the line is no number
    };
    for (const Case &c : cases) {
        const QString line = QString::fromUtf8(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(spansText(line), QString::fromUtf8(c.spans));
    }
}

TEST(Q7Colouring, UserRegimeShowsOnlyComments)
{
    EditorColorizer r;
    r.setDefaults();
    const ColourScheme edit = ColourScheme::from(r, false);
    const ColourScheme user = ColourScheme::from(r, true);
    const ColourScheme forced = ColourScheme::from(r, true, true);
    const QColor bg = colorrefColour(r.backgroundColour());
    EXPECT_EQ(user.plain.foreground().color(), bg);
    for (int i = 0; i < kElementCount; ++i) {
        SCOPED_TRACE(i);
        const QColor own = colorrefColour(r.entryColour(i));
        EXPECT_EQ(edit.element[size_t(i)].foreground().color(), own);
        EXPECT_EQ(forced.element[size_t(i)].foreground().color(), own);
        EXPECT_EQ(user.element[size_t(i)].foreground().color(), Element(i) == Element::Comment ? own : bg);
    }
    // Red is the low byte of a record colour; bold is weight 700.
    EXPECT_EQ(colorrefColour(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(edit.element[size_t(Element::Method)].fontWeight(), 700);
    EXPECT_EQ(edit.element[size_t(Element::Operator)].fontWeight(), 400);
}

TEST(Q7Bookmarks, MarksFollowEditsAndWrap)
{
    Bookmarks b;
    b.toggle(7);
    b.toggle(3);
    b.toggle(5);
    b.toggle(5);   // a second mark removes it
    EXPECT_EQ(b.lines(), (std::vector<int>{3, 7}));
    EXPECT_EQ(b.next(3), 7);
    EXPECT_EQ(b.next(7), 3);       // wraps to the first
    EXPECT_EQ(b.previous(3), 7);   // wraps to the last
    EXPECT_EQ(b.previous(5), 3);

    struct Edit {
        std::vector<int> before;
        int first, removed, added;
        std::vector<int> after;
    };
    const Edit edits[] = {
        {{3, 7}, 1, 0, 1, {4, 8}},    // Enter on line 1
        {{3, 5}, 3, 0, 2, {3, 7}},    // two lines pasted on line 3 leave its mark
        {{3, 7}, 2, 1, 0, {2, 6}},    // a line break deleted: line 3 joins line 2
        {{3, 5}, 0, 6, 0, {0}},       // everything joined into line 0
        {{1, 4, 9}, 2, 3, 1, {1, 3, 7}},  // three lines replaced by a text of one break
        {{3, 7}, 2, 1, 1, {3, 7}},    // as many breaks as before: nothing moves
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.first);
        Bookmarks m;
        for (int line : e.before)
            m.toggle(line);
        m.linesReplaced(e.first, e.removed, e.added);
        EXPECT_EQ(m.lines(), e.after);
    }
}

TEST(Q7Bookmarks, DocumentShiftsMarksOnTyping)
{
    CQ7PrgDoc doc;
    doc.setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\n"));
    doc.bookmarks().toggle(3);
    doc.bookmarks().toggle(7);
    QTextCursor c(doc.text()->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QStringLiteral("\n"));
    EXPECT_EQ(doc.bookmarks().lines(), (std::vector<int>{4, 8}));
    c.insertText(QStringLiteral("x\ny\n"));   // a paste of two breaks
    EXPECT_EQ(doc.bookmarks().lines(), (std::vector<int>{6, 10}));
    c.deletePreviousChar();                     // Backspace over a break
    EXPECT_EQ(doc.bookmarks().lines(), (std::vector<int>{5, 9}));
    c.insertText(QStringLiteral("no break"));
    EXPECT_EQ(doc.bookmarks().lines(), (std::vector<int>{5, 9}));
}

TEST(Q7Insert, StatementMethodAndFunctionTexts)
{
    const auto kw = keywordTable();
    const Insertion getNumber = statementInsertion(kw[size_t(statementIndexOf(kw, u"GET_NUMBER"))]);
    EXPECT_EQ(getNumber.text, QStringLiteral("GET_NUMBER , , , ,"));
    EXPECT_EQ(getNumber.caret, 11);
    const Insertion elseIns = statementInsertion(kw[size_t(statementIndexOf(kw, u"ELSE"))]);
    EXPECT_EQ(elseIns.text, QStringLiteral("ELSE"));
    EXPECT_EQ(elseIns.caret, 4);
    // One parameter: no comma, and the caret stays within the insertion.
    const Insertion gotoIns = statementInsertion(kw[size_t(statementIndexOf(kw, u"GOTO"))]);
    EXPECT_EQ(gotoIns.text, QStringLiteral("GOTO"));
    EXPECT_EQ(gotoIns.caret, 4);
    EXPECT_EQ(statementIndexOf(kw, u"NOSUCH"), 0);

    const int smoothing = methodRowOf(u"сглж");
    ASSERT_GE(smoothing, 0);
    const Insertion m = methodInsertion(smoothing);
    EXPECT_EQ(m.text, QStringLiteral("$сглж{ , 1 }"));
    EXPECT_EQ(m.caret, 7);
    const Insertion two = methodInsertion(processing::kOneCurveMethods);   // a two-curve method
    EXPECT_TRUE(two.text.contains(QStringLiteral("{ , ")));
    EXPECT_TRUE(two.text.endsWith(QStringLiteral(" }")));

    int maxIndex = findFunction(u"max");
    ASSERT_GE(maxIndex, 0);
    const SFuncDesc &f = functionTable()[size_t(maxIndex)];
    const Insertion fi = functionInsertion(maxIndex);
    QString expected = QStringLiteral("#max[");
    for (int i = 1; i < f.argumentCount(); ++i)
        expected += QStringLiteral(" ,");
    expected += f.argumentCount() > 0 ? QStringLiteral("  ]") : QStringLiteral("]");
    EXPECT_EQ(fi.text, expected);
    EXPECT_EQ(fi.caret, 5);
}

TEST(Q7Insert, OfferedWords)
{
    EXPECT_EQ(wordAround(u"  GOTO Lab", 4), QStringLiteral("GOTO"));
    EXPECT_EQ(wordAround(u"X = 1", 1), QStringLiteral("X"));
    EXPECT_EQ(wordAround(u"", 0), QString());
    EXPECT_EQ(methodNameBefore(u"Y = $сглж{ A }", 12), QStringLiteral("сглж"));
    EXPECT_EQ(methodNameBefore(u"Y = 1", 3), QString());
    EXPECT_EQ(functionNameBefore(u"Y = #max[ A ]", 7), QStringLiteral("max"));
    EXPECT_EQ(functionNameBefore(u"Y = #ab cd", 10), QStringLiteral("ab"));
    const WordRange w = identifierAt(u"X = MY_VAR1+2", 6);
    EXPECT_EQ(w.start, 4);
    EXPECT_EQ(w.length, 7);
    EXPECT_EQ(identifierAt(u"a + b", 2).length, 0);
}

TEST(Q7Help, OneTopicPerStatementInBothLanguages)
{
    for (Language lang : {Language::English, Language::Russian})
        for (StatementTable t : {StatementTable::Keywords, StatementTable::Word, StatementTable::Excel}) {
            const auto table = statementTable(t);
            ASSERT_EQ(helpTopicCount(t, lang), int(table.size()));
            for (size_t k = 0; k < table.size(); ++k) {
                // Each topic opens with its statement's syntax (the topic of THEN
                // shows it within IF), so a topic out of place is seen here.
                const QString topic = helpTopic(t, int(k), lang);
                EXPECT_TRUE(topic.contains(QLatin1String(table[k].keyword))) << table[k].keyword;
            }
        }
    EXPECT_TRUE(helpTopic(StatementTable::Keywords, 999, Language::English).isEmpty());
}

TEST(Q7ProgramFile, RoundTripAndAnsiAndAtomicSave)
{
    test::TestEnv env;
    const QString path = env.root() + QStringLiteral("/p.q7prg");
    CQ7PrgDoc doc;
    doc.setPlainText(QStringLiteral("; Кривая\nX = 1\n"));
    doc.setModified(true);
    ASSERT_TRUE(doc.saveAs(path));
    EXPECT_FALSE(doc.isModified());
    QByteArray bytes;
    ASSERT_TRUE(readWholeFile(path, &bytes));
    const QByteArray expected = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(u"; Кривая\r\nX = 1\r\n"), 2 * 17);
    EXPECT_EQ(bytes, expected);

    CQ7PrgDoc back;
    ASSERT_TRUE(back.open(path));
    EXPECT_FALSE(back.convertedFromAnsi());
    EXPECT_FALSE(back.isModified());
    EXPECT_EQ(back.lines(), (QStringList{QStringLiteral("; Кривая"), QStringLiteral("X = 1"), QString()}));

    // An old ANSI program (Windows-1251), and one of odd size.
    const QString ansi = env.root() + QStringLiteral("/old.q7prg");
    ASSERT_TRUE(writeFileAtomic(ansi, encodeCp1251(QStringLiteral("; Кривая\r\nX = 1\r\n"))));
    CQ7PrgDoc old;
    ASSERT_TRUE(old.open(ansi));
    EXPECT_TRUE(old.convertedFromAnsi());
    EXPECT_FALSE(old.isModified());
    EXPECT_EQ(old.lines().first(), QStringLiteral("; Кривая"));
    const QString odd = env.root() + QStringLiteral("/odd.q7prg");
    ASSERT_TRUE(writeFileAtomic(odd, QByteArray("\xFF\xFE" "X = 1", 7)));
    ASSERT_TRUE(old.open(odd));
    EXPECT_TRUE(old.convertedFromAnsi());

    // A file that cannot be read: 56903.
    clearPendingError();
    EXPECT_FALSE(old.open(env.root() + QStringLiteral("/none.q7prg")));
    EXPECT_TRUE(takePendingError().contains(QStringLiteral("none.q7prg")));

    // A save that cannot create its replacement keeps the good file and the
    // document modified.
    const QString kept = env.root() + QStringLiteral("/k.q7prg");
    ASSERT_TRUE(writeFileAtomic(kept, bytes));
    ASSERT_TRUE(QDir().mkpath(replacementPath(kept)));   // "<name>_" cannot be a file now
    CQ7PrgDoc failing;
    failing.setPlainText(QStringLiteral("Y = 2"));
    failing.setModified(true);
    clearPendingError();
    EXPECT_FALSE(failing.saveAs(kept));
    EXPECT_TRUE(failing.isModified());
    EXPECT_TRUE(takePendingError().contains(QStringLiteral("k.q7prg")));
    QByteArray still;
    ASSERT_TRUE(readWholeFile(kept, &still));
    EXPECT_EQ(still, bytes);
}

} // namespace
