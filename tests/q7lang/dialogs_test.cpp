// Dialogs of programs: the description the statements build, its layout in
// pixels, the values shown and stored, GET_NUM, and the statements' errors.
#include "Q7Fixture.h"

#include "q7lang/ProgramDialog.h"
#include "q7lang/Q7Texts.h"

#include "base/Messages.h"

using namespace kvelt;
using namespace kvelt::q7test;
namespace Msg = kvelt::q7lang::Q7Msg;

namespace {

// A host that records each dialog as it is handed over (with the values
// shown) and answers it: one line per control, then OK or Cancel.
class DialogHost : public TestHost {
public:
    std::vector<ProgramDialog> shown;
    QStringList answers;

    bool showDialog(ProgramDialog &d) override
    {
        shown.push_back(d);
        for (DialogControl &c : d.controls) {
            if (!answers.isEmpty()) {
                EXPECT_TRUE(c.enter(answers.takeFirst())) << c.label.toStdString();
            }
        }
        return !answers.isEmpty() && answers.takeFirst() == QLatin1String("OK");
    }
};

RunResult runWith(DialogHost &host, const char *program, QStringList answers = {})
{
    host.answers = std::move(answers);
    host.messages.clear();
    host.information.clear();
    return runProgram(QString::fromUtf8(program), {}, host);
}

// A font of 6 x 16 pixels whose texts are 6 pixels a character, 7 in bold.
const DialogFontMetrics kFont{6, 16};
int widthOf(const StaticText &t) { return int(t.text.size()) * (t.bold ? 7 : 6); }

struct LayoutCase {
    const char *program;
    std::vector<StaticText> texts;            // in dialog units
    std::vector<DialogRect> controls;         // in dialog units
    std::vector<std::uint32_t> kindWords;
    std::vector<DialogRect> textPixels, controlPixels;
    DialogRect ok;                            // pixels; Cancel is 84 to its right
    int clientWidth, clientHeight;
};

StaticText text(int left, int top, int height, const char *s, int style = StaticText::kLeftAligned, bool bold = false,
                bool underline = false)
{
    StaticText t;
    t.left = left;
    t.top = top;
    t.height = height;
    t.text = QString::fromUtf8(s);
    t.style = style;
    t.bold = bold;
    t.underline = underline;
    return t;
}

} // namespace

TEST(Q7Dialogs, DescriptionAndLayout)
{
    const LayoutCase cases[] = {
        // The title ends 4 units left of the field at 48 units.
        {"FLOAT X\nDIALOG Well\nGET_NUMBER X,10,12,3,Depth\nACTIV_DIALOG",
         {text(44, 24, 12, "Depth", StaticText::kRightCentred)},
         {{48, 24, 40, 12}},
         {1},
         {{36, 48, 30, 24}},
         {{72, 48, 60, 24}},
         {6, 80, 72, 24},
         168, 112},
        // Only static texts: OK and Cancel under them; style letters in any case.
        {"DIALOG T\nPUT_STRING 2,1,bu,Title\nPUT_STRING 2,3,,Regular text of some length\nACTIV_DIALOG",
         {text(8, 8, 8, "Title", StaticText::kLeftAligned, true, true), text(8, 24, 8, "Regular text of some length")},
         {},
         {},
         {{12, 16, 35, 16}, {12, 48, 162, 16}},
         {},
         {24, 72, 72, 24},
         186, 104},
        // A list of a string array: the title above it, x below 2 is 1,
        // n in bits 8-15.
        {"STRING S[3]\nFLOAT N\nDIALOG T\nLIST N,3,20,4,0,2,Choose,S\nACTIV_DIALOG",
         {text(4, 8, 8, "Choose")},
         {{4, 16, 80, 32}},
         {4 | 3 << 8},
         {{6, 16, 36, 16}},
         {{6, 32, 120, 64}},
         {6, 104, 72, 24},
         168, 136},
        // A check box sized by its caption; COMBO 5 is type 3 and COMBO 0
        // type 1 (bound to a string); no title, no static text.
        {"FLOAT C, K\nSTRING E\nDIALOG T\nCHECK C,3,5,Log\nCOMBO 5,K,2,10,3,1,8,,a,b\nCOMBO 0,E,1,10,3,12,8,,x\n"
         "ACTIV_DIALOG",
         {},
         {{12, 40, 28, 10}, {4, 64, 40, 24}, {48, 64, 40, 24}},
         {3, 5 | 2 << 8 | 3 << 16, 5 | 1 << 8 | 1 << 16},
         {},
         {{18, 80, 42, 20}, {6, 128, 60, 48}, {72, 128, 60, 48}},
         {6, 184, 72, 24},
         168, 216},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.program);
        DialogHost host;
        const RunResult r = runWith(host, c.program);
        ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
        ASSERT_EQ(host.shown.size(), 1u);
        const ProgramDialog &d = host.shown.front();
        EXPECT_FALSE(d.title.trimmed().isEmpty());
        ASSERT_EQ(d.texts.size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const StaticText &got = d.texts[i], &want = c.texts[i];
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(std::tie(got.left, got.top, got.height, got.style, got.bold, got.italic, got.underline),
                      std::tie(want.left, want.top, want.height, want.style, want.bold, want.italic, want.underline))
                << i;
        }
        ASSERT_EQ(d.controls.size(), c.controls.size());
        for (size_t i = 0; i < c.controls.size(); ++i) {
            EXPECT_EQ(d.controls[i].rect, c.controls[i]) << i;
            EXPECT_EQ(d.controls[i].kindWord(), c.kindWords[i]) << i;
            EXPECT_EQ(d.controls[i].controlId, DialogControl::kFirstId + int(i));
        }
        const DialogLayout px = layOut(d, kFont, widthOf);
        EXPECT_EQ(px.texts, c.textPixels);
        EXPECT_EQ(px.controls, c.controlPixels);
        EXPECT_EQ(px.ok, c.ok);
        EXPECT_EQ(px.cancel, (DialogRect{c.ok.left + 84, c.ok.top, 72, 24}));
        EXPECT_EQ(std::pair(px.clientWidth, px.clientHeight), std::pair(c.clientWidth, c.clientHeight));
    }
}

TEST(Q7Dialogs, LayoutKeepsEqualMarginsAndButtonsInside)
{
    // A wide field: the right margin equals the left one (12 px) and the
    // buttons sit at the right edge; a text left of the client area gives
    // no margin.
    ProgramDialog d;
    DialogControl c;
    c.rect = {8, 0, 200, 12};
    d.controls.push_back(c);
    DialogLayout px = layOut(d, kFont, widthOf);
    EXPECT_EQ(px.clientWidth, 12 + 300 + 12);
    EXPECT_EQ(px.cancel.right(), px.clientWidth - 6);
    d.texts.push_back(text(4, 0, 12, "Far too long a title", StaticText::kRightCentred));
    px = layOut(d, kFont, widthOf);
    EXPECT_LT(px.texts[0].left, 0);
    EXPECT_EQ(px.clientWidth, 312);
}

TEST(Q7Dialogs, ValuesShownAndStored)
{
    DialogHost host;
    // Shown: %g of a number, the string, a check box of a value not 0, the
    // list line of the value truncated; an editable combo box starts empty.
    RunResult r = runWith(host,
                          "FLOAT X, C, L, K\nSTRING S, E\nX = 2.5\nC = -1\nL = 1.9\nK = 7\nS = !old\nE = !kept\n"
                          "DIALOG Values\nGET_NUMBER X,10,10,1,Number\nGET_STR S,20,10,3,Text\nCHECK C,2,5,Flag\n"
                          "LIST L,3,10,3,2,8,,a,b,c\nCOMBO 3,K,2,10,3,15,8,,p,q\nCOMBO 2,E,2,10,3,30,8,,u,v\nACTIV_DIALOG R\n"
                          "FLOAT R\nTRACE $S$|$E$|%X%|%C%|%L%|%K%|%R%",
                          {"12abc", "new text", "0", "0", "-1", "typed", "OK"});
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    ASSERT_EQ(host.shown.size(), 1u);
    const std::vector<DialogControl> &shown = host.shown[0].controls;
    EXPECT_EQ(shown[0].text, "2.5");
    EXPECT_EQ(shown[1].text, "old");
    EXPECT_TRUE(shown[2].checked);
    EXPECT_EQ(shown[3].selected, 1);
    EXPECT_EQ(shown[4].selected, 0);   // 7 names no line: line 0
    EXPECT_EQ(shown[5].text, "");
    // Stored after OK: the leading number, the text, 0, the line from 0,
    // -1 for none, the edit part.
    EXPECT_EQ(r.trace, QStringList({"new text|typed|       12|        0|        0|       -1|        1"}));

    // Cancel stores nothing and gives 0; an empty number field stores 0.
    r = runWith(host, "FLOAT X, R\nX = 5\nDIALOG T\nGET_NUMBER X,5,1,1,\nACTIV_DIALOG R\nTRACE %X% %R%", {"", "Cancel"});
    EXPECT_EQ(r.trace, QStringList({"5         0"}));
    r = runWith(host, "FLOAT X, R\nX = 5\nDIALOG T\nGET_NUMBER X,5,1,1,\nACTIV_DIALOG R\nTRACE %X% %R%", {"", "OK"});
    EXPECT_EQ(r.trace, QStringList({"0         1"}));
}

TEST(Q7Dialogs, ControlsReferToTheirVariables)
{
    // The element is chosen when the statement runs; assignments after it
    // (a string growing, the index changing) are seen when the dialog opens
    // and the values go to the variables bound.
    DialogHost host;
    const RunResult r = runWith(host,
                                "FLOAT X[3], I\nSTRING S[2]\nI = 1\nDIALOG T\nGET_NUMBER X[I],5,1,1,\nGET_STR S[2],20,1,3,\n"
                                "I = 3\nX[1] = 4\nS[2] = !a much longer text than the one before\nACTIV_DIALOG\n"
                                "TRACE %X[1]% %X[3]% $S[2]$",
                                {"7", "entered", "OK"});
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].controls[0].text, "4");
    EXPECT_EQ(host.shown[0].controls[1].text, "a much longer text than the one before");
    EXPECT_EQ(r.trace, QStringList({"7         0 entered"}));
}

TEST(Q7Dialogs, ListLines)
{
    DialogHost host;
    // The first n elements of a string array; n below 2 is 1; items; a
    // short item list keeps the items given.
    const struct {
        const char *statement;
        QStringList lines;
    } cases[] = {
        {"LIST N,3,20,4,1,2,Choose,S", {"one", "two", "three"}},
        {"LIST N,2,20,4,1,2,Choose, S ", {"one", "two"}},
        {"LIST N,0,20,4,1,2,,S", {"one"}},
        {"LIST N,2,20,4,1,2,,a,b,c", {"a", "b"}},
        {"LIST N,3,20,4,1,2,,a,b", {"a", "b"}},
        {"LIST N,2,20,4,1,2,,S,x", {"S", "x"}},
        {"COMBO 1,T,2,20,4,1,2,,$S[1]$ is,%N%", {"one is", "        0"}},
    };
    for (const auto &c : cases) {
        host.shown.clear();
        const RunResult r = runWith(host, (QStringLiteral("STRING S[3], T\nFLOAT N\nS[1] = !one\nS[2] = !two\nS[3] = !three\n"
                                                          "DIALOG T\n%1\nACTIV_DIALOG")
                                               .arg(QString::fromUtf8(c.statement)))
                                              .toUtf8()
                                              .constData());
        ASSERT_TRUE(r.ok()) << c.statement << r.outcome.message.toStdString();
        EXPECT_EQ(host.shown.at(0).controls.at(0).lines, c.lines) << c.statement;
    }
}

TEST(Q7Dialogs, GetNum)
{
    DialogHost host;
    RunResult r = runWith(host, "FLOAT X\nX = 1\nGET_NUM X, 2.5, Depth of the shoe, m\nTRACE %X%", {"1234.5", "OK"});
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    ASSERT_EQ(host.shown.size(), 1u);
    const ProgramDialog d = host.shown[0];
    EXPECT_EQ(d.form, ProgramDialog::Form::NumberQuestion);
    EXPECT_EQ(d.title, msg(Msg::GetNumCaption));
    EXPECT_EQ(d.texts.at(0).text, " Depth of the shoe, m");
    EXPECT_EQ(d.controls.at(0).text, "2.5");
    EXPECT_EQ(r.trace, QStringList({"1234.5"}));
    // Cancel keeps the value; so does a field without a valid number.
    for (const QStringList &answers : {QStringList{"7", "Cancel"}, QStringList{"12abc", "OK"}, QStringList{"", "OK"}}) {
        r = runWith(host, "FLOAT X\nX = 1\nGET_NUM X, 2.5, Depth\nTRACE %X%", answers);
        EXPECT_EQ(r.trace, QStringList({"1"})) << answers.join(u'|').toStdString();
    }
    // The fixed form: 272 x 49 units.
    const DialogLayout px = layOut(d, kFont, widthOf);
    EXPECT_EQ(std::pair(px.clientWidth, px.clientHeight), std::pair(408, 98));
    EXPECT_EQ(px.controls.at(0), (DialogRect{12, 64, 102, 24}));
    EXPECT_EQ(px.ok, (DialogRect{252, 64, 66, 24}));
}

TEST(Q7Dialogs, Errors)
{
    const struct {
        const char *program;
        int error;
        int line;
    } cases[] = {
        {"ACTIV_DIALOG", Msg::NoDialog, 1},
        {"DIALOG T\nACTIV_DIALOG", Msg::EmptyDialog, 2},
        {"DIALOG T\nDIALOG U", Msg::DialogNesting, 2},
        {"PUT_STRING 1,1,,x", Msg::NoDialog, 1},
        {"FLOAT X\nGET_NUMBER X,5,1,1,t", Msg::NoDialog, 2},
        {"STRING S\nGET_STR S,5,1,1,t", Msg::NoDialog, 2},
        {"FLOAT X\nCHECK X,1,1,t", Msg::NoDialog, 2},
        {"FLOAT X\nLIST X,1,5,5,1,1,t,a", Msg::NoDialog, 2},
        {"FLOAT X\nCOMBO 3,X,1,5,5,1,1,t,a", Msg::NoDialog, 2},
        {"STRING S[2]\nFLOAT N\nDIALOG T\nLIST N,3,20,4,1,2,Choose,S", Msg::ListTooLong, 4},
        {"FLOAT X\nDIALOG T\nGET_NUMBER X,10,12", Msg::MissingChar, 3},
        {"DIALOG T\nPUT_STRING 1", Msg::MissingChar, 2},
        {"DIALOG T\nPUT_STRING 1,2,b", Msg::MissingChar, 2},
        {"FLOAT X\nDIALOG T\nLIST X,2,5,5,1,1,title", Msg::MissingChar, 3},
        {"FLOAT X\nGET_NUM X", Msg::MissingChar, 2},
        {"FLOAT X\nGET_NUM X,1", Msg::MissingChar, 2},
        {"DIALOG T\nGET_NUMBER Q,10,1,1,t", Msg::UnknownName, 2},
        {"FLOAT X\nDIALOG T\nGET_NUMBER X,L,1,1,t", Msg::UnknownName, 3},
        {"FLOAT X\nDIALOG T\nGET_STR X,10,1,1,t", Msg::TypeMismatch, 3},
        {"STRING S\nDIALOG T\nCOMBO 3,S,1,5,5,1,1,t,a", Msg::TypeMismatch, 3},
        {"FLOAT X\nDIALOG T\nCOMBO 2,X,1,5,5,1,1,t,a", Msg::TypeMismatch, 3},
        {"FLOAT Y[2]\nDIALOG T\nCHECK Y[3],1,1,c", Msg::IndexOutOfBounds, 3},
        {"DIALOG T\nPUT_STRING 1,1,,$Q$", Msg::UnknownName, 2},
        {"DIALOG T\nPUT_STRING 1,1,,a\nACTIV_DIALOG 5", Msg::UnknownName, 3},
        {"DIALOG $Q$", Msg::UnknownName, 1},
        {"FLOAT X\nGET_NUM Q,1,t", Msg::UnknownName, 2},
    };
    for (const auto &c : cases) {
        DialogHost host;
        const RunResult r = runWith(host, c.program);
        EXPECT_EQ(r.error(), c.error) << c.program;
        EXPECT_EQ(r.line(), c.line) << c.program;
        EXPECT_TRUE(host.shown.empty()) << c.program;
    }
}

TEST(Q7Dialogs, AnswersOfATextOnlyHost)
{
    DialogControl list;
    list.kind = ControlKind::List;
    list.lines = {"a", "b"};
    list.selected = 0;
    EXPECT_TRUE(list.enter("1"));
    EXPECT_EQ(list.selected, 1);
    EXPECT_TRUE(list.enter("a"));
    EXPECT_EQ(list.selected, 0);
    EXPECT_TRUE(list.enter(""));
    EXPECT_EQ(list.selected, 0);
    EXPECT_TRUE(list.enter("-1"));
    EXPECT_EQ(list.storedNumber(), -1.0f);
    EXPECT_FALSE(list.enter("2"));
    EXPECT_FALSE(list.enter("c"));
    DialogControl check;
    check.kind = ControlKind::Check;
    EXPECT_TRUE(check.enter("Yes"));
    EXPECT_EQ(check.storedNumber(), 1.0f);
    EXPECT_TRUE(check.enter("0"));
    EXPECT_EQ(check.storedNumber(), 0.0f);
    EXPECT_FALSE(check.enter("maybe"));
}
