// The Word layer: the WordprocessingML each member writes, tables and the
// selection, and templates whose marks an editor split across runs.
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "office/DocxPackage.h"
#include "office/DocxWriter.h"
#include "office/OfficeReader.h"
#include "office/Word.h"
#include "office/Zip.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::office;
using namespace kvelt::office::word;

namespace {

// Each test starts its own application rooted in the system temp folder; start gives a null
// pointer for a folder that does not exist.
std::unique_ptr<Application> startWord() { return Application::start(QDir::tempPath()); }

// Builds the package parts from the body and keeps only the main part's XML, which the checks
// below search for a fragment.
std::string documentXml(Document &d) { return docxParts(d.body()).document; }

// Paragraph texts in index order, including the paragraphs of table cells, so an empty cell shows
// as an empty string.
QStringList paragraphs(const Document &d)
{
    QStringList out;
    for (int i = 0; i < d.paragraphCount(); ++i)
        out << d.paragraphText(i);
    return out;
}

} // namespace

// Each member of the paragraph format, the font and the cells once, with
// the XML it must give.
TEST(WordXml, EachFormattingMemberWritesItsElement)
{
    // A label for the trace, an action on a fresh document, and a fragment that must appear in the
    // main part once "x" has been typed.
    struct Case {
        const char *what;
        std::function<void(Application &)> act;
        const char *xml;
    };
    // The format objects of the selection; what is set on them applies to the text typed after the
    // action.
    const auto pf = [](Application &a) { return a.selection().paragraphFormat(); };
    const auto font = [](Application &a) { return a.selection().font(); };
    // Adds a 2 x 2 table at the insertion point and returns its top-left cell; cell indices start
    // at 1.
    const auto cell = [](Application &a) {
        Selection &s = a.selection();
        return a.activeDocument().tables().add(s.range(), 2, 2).cell(1, 1);
    };
    const std::vector<Case> cases = {
        {"justified", [&](Application &a) { pf(a).setAlignment(wd::AlignJustify); }, "<w:jc w:val=\"both\"/>"},
        {"indents in points from centimetres", [&](Application &a) {
             // Indents are given in points and written in twentieths of a point: 1.5 x 28.35 =
             // 42.525 pt gives 850.5, written 851; 2 x 28.35 = 56.7 pt gives 1134. A negative
             // first-line indent is written as w:hanging with its size.
             pf(a).setLeftIndent(1.5 * 28.35);
             pf(a).setRightIndent(2 * 28.35);
             pf(a).setFirstLineIndent(-1.5 * 28.35);
         }, "<w:ind w:left=\"851\" w:right=\"1134\" w:hanging=\"851\"/>"},
        {"spacing and a multiple line", [&](Application &a) {
             // 6 pt before is 120 twentieths. A multiple rule takes the spacing in points against
             // a 12-point line: 14.4 / 12 x 240 = 288, rule auto; space15 gives 1.5 x 240 = 360.
             pf(a).setSpaceBefore(6);
             pf(a).setSpaceAfter(0);
             pf(a).setLineSpacingRule(wd::LineSpaceMultiple);
             pf(a).setLineSpacing(1.2 * 12);
         }, "<w:spacing w:before=\"120\" w:after=\"0\" w:line=\"288\" w:lineRule=\"auto\"/>"},
        {"one and a half lines", [&](Application &a) { pf(a).space15(); }, "w:line=\"360\" w:lineRule=\"auto\""},
        {"font name", [&](Application &a) { font(a).setName(QStringLiteral("Arial")); }, "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\""},
        {"size in half points", [&](Application &a) { font(a).setSize(16); }, "<w:sz w:val=\"32\"/>"},
        {"bold", [&](Application &a) { font(a).setBold(true); }, "<w:b/>"},
        {"italic", [&](Application &a) { font(a).setItalic(true); }, "<w:i/>"},
        {"double underline", [&](Application &a) { font(a).setUnderline(3); }, "<w:u w:val=\"double\"/>"},
        {"wavy underline", [&](Application &a) { font(a).setUnderline(11); }, "<w:u w:val=\"wave\"/>"},
        {"superscript", [&](Application &a) { font(a).setSuperscript(true); }, "<w:vertAlign w:val=\"superscript\"/>"},
        {"subscript", [&](Application &a) { font(a).setSubscript(true); }, "<w:vertAlign w:val=\"subscript\"/>"},
        {"outline", [&](Application &a) { font(a).setOutline(true); }, "<w:outline/>"},
        {"emboss", [&](Application &a) { font(a).setEmboss(true); }, "<w:emboss/>"},
        {"engrave", [&](Application &a) { font(a).setEngrave(true); }, "<w:imprint/>"},
        {"colour from BGR", [&](Application &a) { font(a).setColor(0x0000FF); }, "<w:color w:val=\"FF0000\"/>"},
        {"cell fill from BGR", [&](Application &a) { cell(a).shading().setBackgroundPatternColor(0x00FF00); }, "w:fill=\"00FF00\""},
        {"cell border", [&](Application &a) {
             // Line style 3 is written as dashSmallGap and width 8 as w:sz 8; colours are taken as
             // BGR, so 0xFF0000 is written as 0000FF, as the font colour 0x0000FF is written as
             // FF0000.
             Border b = cell(a).borders().item(wd::BorderLeft);
             b.setLineStyle(3);
             b.setLineWidth(8);
             b.setColor(0xFF0000);
         }, "<w:tcBorders><w:left w:val=\"dashSmallGap\" w:sz=\"8\" w:space=\"0\" w:color=\"0000FF\"/></w:tcBorders>"},
        {"auto-fit table", [&](Application &a) {
             // Allowing auto-fit and fitting to content is what writes the autofit layout.
             Table t = a.activeDocument().tables().add(a.selection().range(), 1, 3);
             t.setAllowAutoFit(true);
             t.autoFitBehavior(wd::AutoFitContent);
         }, "<w:tblLayout w:type=\"autofit\"/>"},
    };
    // A new application and document per case, so a setting made by one case cannot show up in the
    // XML of another.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto app = startWord();
        ASSERT_TRUE(app);
        app->documents().add();
        c.act(*app);
        // The typed character gives the formatted paragraph a run to carry the font properties.
        app->selection().typeText(QStringLiteral("x"));
        EXPECT_NE(documentXml(app->activeDocument()).find(c.xml), std::string::npos) << documentXml(app->activeDocument());
    }
}

TEST(WordXml, TextIsEscapedTabsAndBreaksAreElementsAndHyphenationIsASetting)
{
    auto app = startWord();
    Document &d = app->documents().add();
    // The input holds XML specials, the control character 1 and a lone high surrogate; the
    // expected output escapes the specials, drops the other two, and turns tab into w:tab and
    // vertical tab into w:br, each starting a new preserved w:t.
    app->selection().typeText(QStringLiteral("a<b&\"c") + QChar(1) + QStringLiteral("d\te\vf") + QChar(0xD800));
    // Hyphenation is a document setting, so it is looked for in the settings part, not in the
    // body.
    d.setAutoHyphenation(true);
    const DocxParts parts = docxParts(d.body());
    EXPECT_NE(parts.document.find("a&lt;b&amp;&quot;cd</w:t><w:tab/><w:t xml:space=\"preserve\">e</w:t><w:br/><w:t xml:space=\"preserve\">f</w:t>"),
              std::string::npos)
        << parts.document;
    EXPECT_NE(parts.settings.find("<w:autoHyphenation/>"), std::string::npos);
}

// A table typed cell by cell, rows added below, then text after the table:
// the order the Q7 Word statements use.
TEST(WordModel, TablesCellsRowsAndTheTextAfter)
{
    auto app = startWord();
    Document &d = app->documents().add();
    Selection &s = app->selection();
    // The CR LF pair ends a paragraph: "Head" and "line" become two paragraphs.
    s.typeText(QStringLiteral("Head\r\nline"));
    // The table goes in at the insertion point, which is after "line".
    Table t = d.tables().add(s.range(), 2, 2);
    // The table copies of the font and paragraph format, as WD_TABLE keeps them.
    const Font tableFont = s.font().duplicate();
    // Duplicates are copies independent of the selection; the bold set next must not reach them,
    // and the centring set on tablePf must reach the cells.
    ParagraphFormat tablePf = s.paragraphFormat().duplicate();
    s.font().setBold(true);
    EXPECT_FALSE(tableFont.bold()); // a duplicate does not follow the selection
    tablePf.setAlignment(wd::AlignCenter);
    // Selecting a cell and typing replaces its text. The font is set before typing so the new run
    // takes it; the paragraph format is set afterwards on the cell's paragraph.
    const auto typeCell = [&](int r, int c, const QString &text) {
        Cell cell = t.cell(r, c);
        cell.select();
        s.setFont(tableFont);
        s.typeText(text);
        s.setParagraphFormat(tablePf);
    };
    typeCell(1, 1, QStringLiteral("a"));
    typeCell(1, 1, QStringLiteral("A")); // the cell's text is replaced
    typeCell(2, 2, QStringLiteral("d"));
    t.cell(2, 2).shading().setBackgroundPatternColor(0xC0C0C0);
    // The selection is in cell (2,2) after the last typeCell, so one row is added below row 2 and
    // takes its formatting, shading included.
    s.insertRowsBelow(1);
    EXPECT_EQ(t.rows().count(), 3);
    EXPECT_EQ(t.cell(3, 2).shading().backgroundPatternColor(), 0xC0C0C0); // formatted like its row
    // Row 4 and column 3 are beyond a 3 x 2 table.
    EXPECT_THROW(t.cell(4, 1), Failure);
    EXPECT_THROW(t.cell(1, 3), Failure);
    // Going to the last line puts the insertion point after the table, so "tail" becomes a
    // paragraph after it.
    s.goTo(wd::GoToLine, wd::GoToLast);
    s.typeText(QStringLiteral("tail"));
    // The table goes where the insertion point was (after "line"); the text
    // typed after the end of the table follows it.
    EXPECT_EQ(paragraphs(d), (QStringList{QStringLiteral("Head"), QStringLiteral("line"), QStringLiteral("A"), QString(), QString(),
                                          QStringLiteral("d"), QString(), QString(), QStringLiteral("tail")}));
    // Rows and cells of the data are counted from 0, so rows[0][0] is cell (1,1).
    const TableData &td = t.data();
    EXPECT_FALSE(td.rows[0][0].paragraphs[0].runs[0].font.bold);
    EXPECT_EQ(td.rows[0][0].paragraphs[0].format.alignment, wd::AlignCenter);
    // Out of range values fail as the automation calls do.
    EXPECT_THROW(s.font().setUnderline(5), Failure);
    EXPECT_THROW(s.paragraphFormat().setSpaceAfter(-1), Failure);
    EXPECT_THROW(d.tables().add(s.range(), 0, 2), Failure);
    EXPECT_THROW(t.cell(1, 1).borders().item(-5), Failure);
}

TEST(WordModel, SaveWritesTheWholeFileAndQuitEndsTheApplication)
{
    test::TestEnv env;
    // A root folder that does not exist gives no application.
    EXPECT_FALSE(Application::start(env.root() + QStringLiteral("/no/such/folder")));
    auto app = Application::start(env.root());
    Document &d = app->documents().add();
    app->selection().typeText(QStringLiteral("Report"));
    const QString path = env.root() + QStringLiteral("/Report.docx");
    // Format 1 is refused, and so is a folder that does not exist; after both, saving to a valid
    // path succeeds.
    EXPECT_THROW(d.saveAs(path, 1), Failure);                         // not a Word document format
    EXPECT_THROW(d.saveAs(env.root() + QStringLiteral("/none/x.docx")), Failure); // no such folder
    d.saveAs(path);
    EXPECT_TRUE(d.saved());
    QByteArray bytes;
    ASSERT_TRUE(readWholeFile(path, &bytes));
    EXPECT_EQ(readDocxText(bytes).value_or(QStringList()), QStringList{QStringLiteral("Report")});
    // No file named with a trailing underscore is left beside the saved one.
    EXPECT_FALSE(QFileInfo::exists(path + QLatin1Char('_')));
    // After quitting, the application takes no new documents.
    app->quit(wd::DoNotSaveChanges);
    EXPECT_THROW(app->documents().add(), Failure);
}

// A template as an office suite leaves it: marks split over runs with their
// own formatting, spelling marks between runs, a mark in a table cell, a
// mark present twice and one that is the start of a longer word.
TEST(WordTemplate, MarksSplitAcrossRunsAreReplacedInTheFirstRunsFormat)
{
    test::TestEnv env;
    // "@FIELD" is split over a plain run, a bold run, an italic run after a proofErr, and a run
    // starting "D"; "@KUST" is split by a bookmark in a table cell; "@WELL" appears twice;
    // "@PERF12" begins with "@PERF1"; "@field" differs only in case.
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:body>"
        "<w:p w:rsidR=\"00A1\"><w:r><w:t xml:space=\"preserve\">Field: </w:t></w:r>"
        "<w:r><w:rPr><w:b/></w:rPr><w:t>@FI</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
        "<w:r><w:rPr><w:i/></w:rPr><w:t>EL</w:t></w:r><w:r><w:t>D, well @WELL and @WELL</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1000\"/></w:tabs></w:pPr>"
        "<w:r><w:t>1.</w:t></w:r><w:r><w:t>@PERF1</w:t></w:r><w:r><w:t xml:space=\"preserve\"> @PERF12</w:t></w:r></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>@</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"k\"/>"
        "<w:r><w:t>KU</w:t></w:r><w:bookmarkEnd w:id=\"0\"/><w:r><w:t>ST</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:r><w:t>Пласт: @field</w:t></w:r></w:p>"
        "<w:sectPr/></w:body></w:document>";
    // The main part is typed as a template; the saved package must type it as a document.
    const QByteArray types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/></Types>";
    const QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"/word/document.xml\"/></Relationships>";
    // The bytes only have to come back unchanged; they are never decoded as an image.
    const QByteArray picture("\x89PNG not really", 15);
    const QByteArray templ = makeZip({{QStringLiteral("[Content_Types].xml"), types}, {QStringLiteral("_rels/.rels"), rels},
                                      {QStringLiteral("word/document.xml"), document}, {QStringLiteral("word/media/logo.png"), picture}});
    const QString templatePath = env.writeFile(QStringLiteral("form.dotx"), templ);

    auto app = startWord();
    Document &d = app->documents().open(templatePath);
    Find find = app->selection().find();
    // Each call first moves to the start of the story so the search covers the whole document.
    // ReplaceOne changes only the first match, so the second "@WELL" stays; whole word keeps
    // "@PERF1" from matching inside "@PERF12", and match case leaves "@field" alone. Returns
    // whether a match was found.
    const auto replace = [&](const char *mark, const QString &value) {
        find.parent().homeKey(wd::UnitStory);
        FindArgs a;
        a.findText = QString::fromLatin1(mark);
        a.matchCase = true;
        a.matchWholeWord = true;
        a.replaceWith = value;
        a.replace = wd::ReplaceOne;
        return find.execute(a);
    };
    EXPECT_TRUE(replace("@FIELD", QStringLiteral("Sosnovy Mys")));
    EXPECT_TRUE(replace("@WELL", QStringLiteral("17a")));
    EXPECT_TRUE(replace("@KUST", QStringLiteral("3")));
    // The tabs in the value become w:tab elements between the pieces of text.
    EXPECT_TRUE(replace("@PERF1", QStringLiteral("\t1500.0\t1510.5")));
    EXPECT_FALSE(replace("@MUFT0", QStringLiteral("x"))); // not in the form: nothing happens
    const QString page = env.root() + QStringLiteral("/page.docx");
    d.saveAs(page);

    QByteArray bytes;
    ASSERT_TRUE(readWholeFile(page, &bytes));
    // The table cell is read back as "| 3 |"; the second "@WELL", "@PERF12" and "@field" are
    // unchanged.
    EXPECT_EQ(readDocxText(bytes).value_or(QStringList()),
              (QStringList{QStringLiteral("Field: Sosnovy Mys, well 17a and @WELL"), QStringLiteral("1.\t1500.0\t1510.5 @PERF12"),
                           QStringLiteral("| 3 |"), QStringLiteral("Пласт: @field")}));
    const std::optional<std::vector<ZipEntry>> entries = readZip(bytes);
    ASSERT_TRUE(entries);
    const QString xml = QString::fromUtf8(findEntry(*entries, QStringLiteral("word/document.xml"))->data);
    // The value is in the bold run that held the mark's start; the other
    // pieces of the mark are gone; the rest of the XML is as it was.
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Sosnovy Mys</w:t>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:rPr><w:i/></w:rPr><w:t/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:proofErr w:type=\"spellStart\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:tab/><w:t xml:space=\"preserve\">1500.0</w:t><w:tab/><w:t xml:space=\"preserve\">1510.5</w:t>")));
    EXPECT_EQ(findEntry(*entries, QStringLiteral("word/media/logo.png"))->data, picture);
    // A template's main part is saved as a document's.
    EXPECT_TRUE(findEntry(*entries, QStringLiteral("[Content_Types].xml"))->data.contains("wordprocessingml.document.main+xml"));
    // The form itself is unchanged.
    QByteArray after;
    // The template is opened and saved under another path, so its file must be byte for byte what
    // was written.
    ASSERT_TRUE(readWholeFile(templatePath, &after));
    EXPECT_EQ(after, templ);
}

// Files that are not Word documents are refused whole, never half read.
TEST(WordTemplate, DamagedFilesAreRefused)
{
    auto app = startWord();
    app->documents().add();
    app->selection().typeText(QStringLiteral("Text"));
    // The good package is checked readable first, so each refusal below comes from its damage
    // alone.
    const QByteArray good = app->activeDocument().docxBytes();
    ASSERT_TRUE(readDocxText(good));
    QByteArray flipped = good;
    // XOR with 0x55 always changes the byte, a third of the way into the archive.
    flipped[flipped.size() / 3] = char(flipped[flipped.size() / 3] ^ 0x55);
    // The relationship finds the main part, but its XML stops after an open w:p.
    const QByteArray badXml = makeZip({{QStringLiteral("_rels/.rels"),
                                        "<Relationships><Relationship Type=\"x/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
                                       {QStringLiteral("word/document.xml"), "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"}});
    // A well-formed part with an internal entity in a document type declaration is refused all the
    // same.
    const QByteArray dtd = makeZip({{QStringLiteral("_rels/.rels"),
                                     "<Relationships><Relationship Type=\"x/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
                                    {QStringLiteral("word/document.xml"), "<!DOCTYPE d [<!ENTITY a \"aaaa\">]><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">&a;</w:document>"}});
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a zip", QByteArrayLiteral("PK\x03\x04 this is not an archive")},
        {"cut short", good.left(good.size() / 2)},
        {"a damaged byte", flipped},
        {"no main part", makeZip({{QStringLiteral("word/document.xml"), "<w:document/>"}})},
        {"unfinished XML", badXml},
        {"a document type declaration", dtd},
    };
    // Each case must be refused by the text reader and by the package reader alike.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(readDocxText(c.bytes));
        EXPECT_FALSE(DocxPackage::read(c.bytes));
    }
}
