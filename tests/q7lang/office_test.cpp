// The Word and Excel statements: a report and a workbook written into the
// working well and read back, the refusals, and the run's cleanup.
#include "Q7Fixture.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "office/OfficeReader.h"
#include "office/OfficeTexts.h"
#include "office/Zip.h"
#include "q7lang/Q7Texts.h"

#include <QFileInfo>

using namespace kvelt;
using namespace kvelt::q7test;
namespace Msg = kvelt::q7lang::Q7Msg;
namespace OfficeMsg = kvelt::office::OfficeMsg;

namespace {

// Each test gets a program folder with TEMP and a well containing one dated subfolder, used as a
// save destination. No program buffer is set.
class Q7Office : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = env.root() + QStringLiteral("/program");
        well = env.root() + QStringLiteral("/well");
        QDir().mkpath(program + QStringLiteral("/TEMP"));
        QDir().mkpath(well + QStringLiteral("/2023.05.17 10.20"));
    }
    RunEnvironment environment()
    {
        RunEnvironment e;
        e.programFolder = program;
        e.tempFolder = program + QStringLiteral("/TEMP");
        e.wellDir = well;
        return e;
    }
    RunResult run(const QString &text) { return runProgram(text, environment()); }
    // Uses EXPECT rather than ASSERT, so a missing file yields empty bytes and the later checks
    // fail visibly.
    QByteArray file(const QString &relative)
    {
        QByteArray bytes;
        EXPECT_TRUE(readWholeFile(well + QLatin1Char('/') + relative, &bytes)) << relative.toStdString();
        return bytes;
    }
    // The main XML part of a .docx.
    static QString documentXml(const QByteArray &docx)
    {
        const std::optional<std::vector<office::ZipEntry>> entries = office::readZip(docx);
        const office::ZipEntry *e = entries ? office::findEntry(*entries, QStringLiteral("word/document.xml")) : nullptr;
        return e ? QString::fromUtf8(e->data) : QString();
    }

    test::TestEnv env;
    QString program, well;
};

TEST_F(Q7Office, WordReportWithParagraphsFontsAndATable)
{
    // WD_SET_FONT takes eight comma-separated fields ending with a comma, and empty fields keep
    // the previous setting. The paragraph line converts as follows: 1.5 cm gives 851 twentieths of
    // a point, 2 cm gives 1134, -1.5 becomes a hanging indent of 851, 6 pt before gives 120, and
    // 1.2 lines gives 1.2·240 = 288. Colours are BGR: 255 is red FF0000 and 65535 is yellow
    // FFFF00. The expected text shows the added row inserted after row 2.
    const RunResult r = run(QStringLiteral(
        "FLOAT I\n"
        "WD_CREATE\n"
        "WD_SET_FONT Arial,16,0,1,0,0,0,\n"
        "WD_TYPE_TEXT Отчёт по скважине\n"
        "WD_SET_PRGR W, 1.5, 2, -1.5, 6, 0, 1.2\n"
        "WD_NEW_PRGR\n"
        "WD_SET_FONT ,12,1,0,,1,,255\n"
        "WD_TYPE_TEXT m\n"
        "WD_SET_FONT ,,0,,,0,,\n"
        "WD_SET_PRGR ,,, 0,,,\n"
        "WD_NEW_PRGR\n"
        "WD_TABLE 3, 2\n"
        "FOR I, 1, 3, 1\n"
        "  WD_CELL I, 1,row %I\\1.0%,,,,,\n"
        "ENDFOR\n"
        "WD_CELL 2,2,x,65535,LB,3,8,\n"
        "WD_CELL 3,2,,,A,,,\n"
        "WD_ADD_ROW\n"
        "WD_END_TABLE\n"
        "WD_TYPE_TEXT after the table\n"
        "WD_SAVE_&_CLOSE 2023.05.17 10.20\\Report\n"
        "WD_TYPE_TEXT closed\n"));
    // The document is closed by WD_SAVE_&_CLOSE: the last line has none.
    EXPECT_EQ(r.error(), OfficeMsg::WordNoDocument);
    EXPECT_EQ(r.line(), 22);
    // The save name gets the .docx extension, and its backslash becomes a subfolder of the well.
    const QByteArray docx = file(QStringLiteral("2023.05.17 10.20/Report.docx"));
    EXPECT_EQ(office::readDocxText(docx).value_or(QStringList()),
              (QStringList{QStringLiteral("Отчёт по скважине"), QStringLiteral("m"), QStringLiteral("| row 1 |  |"),
                           QStringLiteral("| row 2 | x |"), QStringLiteral("|  |  |"), QStringLiteral("| row 3 |  |"),
                           QStringLiteral("after the table")}));
    const QString xml = documentXml(docx);
    // Justified, indents in twentieths of a point (1.5 cm = 42.525 pt), 6 pt
    // before, a multiple spacing of 1.2 lines; then only the first-line
    // indent changed.
    EXPECT_TRUE(xml.contains(QStringLiteral("w:jc w:val=\"both\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("w:left=\"851\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("w:right=\"1134\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("w:hanging=\"851\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("w:before=\"120\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("w:line=\"288\" w:lineRule=\"auto\""))) << xml.toStdString();
    // Arial 16 bold; then italic red superscript 12 pt.
    EXPECT_TRUE(xml.contains(QStringLiteral("w:ascii=\"Arial\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:b/>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:vertAlign w:val=\"superscript\"/>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("w:color w:val=\"FF0000\""))) << xml.toStdString();
    // Cell (2,2): yellow fill (BGR 0x00FFFF), left and bottom borders; the
    // row added below it (the selection's row) is formatted like it.
    EXPECT_TRUE(xml.contains(QStringLiteral("w:fill=\"FFFF00\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:left w:val=\"dashSmallGap\" w:sz=\"8\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:bottom w:val=\"dashSmallGap\" w:sz=\"8\""))) << xml.toStdString();
    // Nothing is left behind in the temporary folder.
    EXPECT_TRUE(filesBelow(program + QStringLiteral("/TEMP")).isEmpty());
}

TEST_F(Q7Office, ExcelWorkbookWithSheetsFormulasAndAChartWithATrendLine)
{
    // Cell addresses are case-insensitive and may have a space before the row number, as in "a1"
    // and "B %R\1.0%". For R = 2, D is 1000 + 1 = 1001, and for R = 11 it is 1005.5. Text starting
    // with "=" is stored as a formula. The bare XD_SHEET adds a third sheet. The first chart spans
    // A1:C11, giving two series.
    const RunResult r = run(QStringLiteral(
        "FLOAT R, D\n"
        "XD_CREATE Замер\n"
        "XD_CELL_OUT a1,Depth\n"
        "XD_CELL_OUT B1,GR\n"
        "XD_CELL_OUT C1,SP\n"
        "FOR R, 2, 11, 1\n"
        "  D = 1000 + R * 0.5\n"
        "  XD_CELL_OUT A%R\\1.0%,%D%\n"
        "  XD_CELL_OUT B %R\\1.0%,=A%R\\1.0%*2\n"
        "  XD_CELL_OUT C%R\\1.0%, %R%\n"
        "ENDFOR\n"
        "XD_CELL_OUT D1,=SUM(B2:B11)\n"
        "XD_CHART A1, C11, E2, L20, 3, R, te2,Depth,Value,Log\n"
        "XD_CHART A1, B11, E22, L40, 7, Left, ,X,Y,Second\n"
        "XD_SHEET Итог\n"
        "XD_CELL_OUT b2,глубина\n"
        "XD_SHEET\n"
        "XD_SAVE_&_CLOSE Survey\n"));
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    const std::optional<office::WorkbookText> book = office::readXlsxText(file(QStringLiteral("Survey.xlsx")));
    ASSERT_TRUE(book);
    const QStringList lines = office::workbookLines(*book);
    // Three sheets in order: the named first one, the added ones after it.
    ASSERT_EQ(book->sheets.size(), 3u);
    EXPECT_EQ(book->sheets[0].name, QStringLiteral("Замер"));
    EXPECT_EQ(book->sheets[1].name, QStringLiteral("Итог"));
    // The row R = 11 puts 11 in C11 and 1005.5 in A11, which are the last values of the loop.
    for (const char *line : {"Замер!A1\tDepth", "Замер!A2\t1001", "Замер!A11\t1005.5", "Замер!B2\t=A2*2", "Замер!D1\t=SUM(B2:B11)",
                             "Замер!C11\t11", "Итог!B2\tглубина"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << lines.join(u'\n').toStdString();
    ASSERT_EQ(book->charts.size(), 2u);
    const office::ChartText &c = book->charts[0];
    EXPECT_EQ(c.kind, QStringLiteral("scatter"));
    EXPECT_EQ(c.series, 2);
    EXPECT_EQ(c.title, QStringLiteral("Log"));
    EXPECT_EQ(c.axisTitles, (QStringList{QStringLiteral("Depth"), QStringLiteral("Value")}));
    // The one-letter legend text "R" comes out as the position "r".
    EXPECT_EQ(c.legend, QStringLiteral("r"));
    EXPECT_TRUE(c.hasGridlines);
    EXPECT_EQ(c.trendlines, QStringList{QStringLiteral("linear with equation")});
    // A legend text of more than one letter gives none; no trend line.
    EXPECT_EQ(book->charts[1].legend, QString());
    EXPECT_TRUE(book->charts[1].trendlines.isEmpty());
    // Type 3 draws straight lines without markers; a type of 7 is taken as
    // 4, markers without lines.
    const std::optional<std::vector<office::ZipEntry>> entries = office::readZip(file(QStringLiteral("Survey.xlsx")));
    ASSERT_TRUE(entries);
    const office::ZipEntry *lines3 = office::findEntry(*entries, QStringLiteral("xl/charts/chart1.xml"));
    const office::ZipEntry *markers = office::findEntry(*entries, QStringLiteral("xl/charts/chart2.xml"));
    ASSERT_TRUE(lines3 && markers);
    EXPECT_TRUE(lines3->data.contains("<c:symbol val=\"none\"/>"));
    EXPECT_FALSE(lines3->data.contains("<a:noFill/></a:ln>"));
    EXPECT_FALSE(markers->data.contains("<c:symbol val=\"none\"/>"));
    EXPECT_TRUE(markers->data.contains("<a:noFill/></a:ln>"));
}

TEST_F(Q7Office, RefusalsNameTheirMessage)
{
    // Each case is a separate run. WD_SET_FONT with seven fields or no trailing comma, and
    // XD_CHART with nine fields, stop on a missing character. Sheet names clash regardless of
    // case, since "Two" and "two" collide. A zero-row table and a 5000-point font are refused by
    // Word itself.
    const struct {
        const char *program;
        int error;
    } cases[] = {
        {"WD_TABLE 2,2", OfficeMsg::WordNoDocument},
        {"WD_TYPE_TEXT x", OfficeMsg::WordNoDocument},
        {"WD_CREATE\nWD_CREATE", OfficeMsg::WordDocumentOpen},
        {"WD_CREATE\nWD_TABLE 2,2\nWD_TABLE 2,2", OfficeMsg::WordTableOpen},
        {"WD_CREATE\nWD_CELL 1,1,x,,,,,", OfficeMsg::WordNoTable},
        {"WD_CREATE\nWD_END_TABLE", OfficeMsg::WordNoTable},
        {"WD_CREATE\nWD_ADD_ROW", OfficeMsg::WordNoTable},
        {"WD_CREATE\nWD_TABLE 8,1\nWD_CELL 9,1,x,,,,,", OfficeMsg::WordInvalidCell},
        {"WD_CREATE\nWD_TABLE 8,1\nWD_CELL 1,0,x,,,,,", OfficeMsg::WordInvalidCell},
        {"WD_CREATE\nWD_TABLE 8,1\nWD_CELL 1,1", Msg::MissingChar},
        {"WD_CREATE\nWD_TABLE 8,1\nWD_CELL 1,1,,,LB", Msg::MissingChar},
        {"WD_CREATE\nWD_TABLE 8", Msg::MissingChar},
        {"WD_CREATE\nWD_SET_PRGR L,1,2", Msg::MissingChar},
        {"WD_CREATE\nWD_SET_FONT Arial,16,0,1,0,0,0", Msg::MissingChar},
        {"WD_CREATE\nWD_SET_FONT Arial, 16,0,1,0,0,0,", Msg::UnknownName},
        {"STRING S\nWD_CREATE\nWD_SET_FONT ,,,,,,,S", Msg::TypeMismatch},
        {"WD_CREATE\nWD_TABLE 0,2", OfficeMsg::WordError},
        {"WD_CREATE\nWD_SET_FONT ,5000,,,,,,", OfficeMsg::WordError},
        {"XD_CELL_OUT B2,x", OfficeMsg::ExcelNoWorkbook},
        {"XD_SHEET", OfficeMsg::ExcelNoWorkbook},
        {"XD_CREATE\nXD_CREATE", OfficeMsg::ExcelWorkbookOpen},
        {"XD_CREATE\nXD_CELL_OUT B2", Msg::MissingChar},
        {"XD_CREATE\nXD_CELL_OUT 2B,x", OfficeMsg::ExcelCellOutput},
        {"XD_CREATE\nXD_CELL_OUT B2,=SUM(B1", OfficeMsg::ExcelCellOutput},
        {"XD_CREATE\nXD_SHEET Bad[name", OfficeMsg::ExcelNewSheet},
        {"XD_CREATE\nXD_SHEET Two\nXD_SHEET two", OfficeMsg::ExcelNewSheet},
        {"XD_CREATE\nXD_CHART A1,B3,D1,F9,0,,t,X,Y", Msg::MissingChar},
        {"XD_CREATE\nXD_CHART A1,C3,D1,F9,0,,te5,X,Y,T", OfficeMsg::ExcelChart},
        {"XD_CREATE\nXD_CHART A1,C3,D1,F9x,0,,,X,Y,T", OfficeMsg::ExcelChart},
        {"XD_CREATE Bad:name", OfficeMsg::ExcelError},
    };
    for (const auto &c : cases) {
        const RunResult r = run(QString::fromUtf8(c.program));
        EXPECT_EQ(r.error(), c.error) << c.program;
    }
    // Nothing was saved by any of them: the run's cleanup quits unsaved.
    EXPECT_TRUE(filesBelow(well).isEmpty()) << filesBelow(well).join(u' ').toStdString();
    EXPECT_TRUE(filesBelow(program + QStringLiteral("/TEMP")).isEmpty());
}

TEST_F(Q7Office, WithoutAWorkingWellTheUserIsAsked)
{
    // Each statement is tried twice: with a host that offers no well, and with one that supplies
    // the fixture's well.
    for (const char *statement : {"WD_CREATE", "XD_CREATE"}) {
        RunEnvironment e = environment();
        e.wellDir.clear();
        TestHost host;
        RunResult r = runProgram(QString::fromLatin1(statement), e, host);
        EXPECT_EQ(r.error(), Msg::NoWorkingWell) << statement;
        EXPECT_EQ(host.wellRequests, 1);
        // A well chosen on request receives the document.
        TestHost chooses;
        chooses.wellOnRequest = well;
        // left(2) turns the statement into its prefix, so the second line is "WD_SAVE_&_CLOSE
        // asked" or "XD_SAVE_&_CLOSE asked".
        r = runProgram(QStringLiteral("%1\n%2_SAVE_&_CLOSE asked").arg(QLatin1String(statement), QLatin1String(statement).left(2)), e, chooses);
        EXPECT_TRUE(r.ok()) << statement << r.outcome.message.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(well + QStringLiteral("/asked.docx")));
    EXPECT_TRUE(QFileInfo::exists(well + QStringLiteral("/asked.xlsx")));
}

// A save that fails is shown and the program goes on with nothing open; a
// name never leaves the well; a failed save keeps the file it would replace.
TEST_F(Q7Office, FailedSavesAreShownAndTheProgramGoesOn)
{
    // Kept.xlsx starts with five bytes of content, which must still be there after the failed
    // save.
    ASSERT_TRUE(writeFileAtomic(well + QStringLiteral("/Kept.xlsx"), QByteArrayLiteral("older")));
    // The replacement cannot be written beside it.
    ASSERT_TRUE(QDir().mkpath(well + QStringLiteral("/Kept.xlsx_")));
    TestHost host;
    const RunResult r = runProgram(QStringLiteral("WD_CREATE\n"
                                                  "WD_SAVE_&_CLOSE no such\\folder\\Report\n"
                                                  "WD_CREATE\n"
                                                  "WD_SAVE_&_CLOSE ..\\..\\outside\n"
                                                  "XD_CREATE\n"
                                                  "XD_SAVE_&_CLOSE Kept\n"
                                                  "XD_CREATE\n"
                                                  "XD_SAVE_&_CLOSE ..\\outside\n"
                                                  "TRACE went on\n"),
                                   environment(), host);
    // The run still succeeds: save failures are reported as messages, not as run errors.
    ASSERT_TRUE(r.ok()) << r.outcome.message.toStdString();
    ASSERT_EQ(r.messages.size(), 5) << r.messages.join(u'\n').toStdString(); // four failed saves, then the TRACE
    // Backslashes in the save name become slashes under the well, and .docx is appended.
    EXPECT_EQ(r.messages[0], msgf(OfficeMsg::WordNotSaved, {well + QStringLiteral("/no such/folder/Report.docx")}));
    EXPECT_TRUE(r.messages[1].contains(QStringLiteral("outside")));
    EXPECT_EQ(r.messages[2], msgf(OfficeMsg::ExcelNotSaved, {well + QStringLiteral("/Kept.xlsx")}));
    EXPECT_EQ(r.trace, QStringList{QStringLiteral("went on")});
    // Neither name with ".." produced a file at the test root.
    EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/outside.docx")));
    EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/outside.xlsx")));
    QByteArray kept;
    ASSERT_TRUE(readWholeFile(well + QStringLiteral("/Kept.xlsx"), &kept));
    EXPECT_EQ(kept, QByteArrayLiteral("older"));
}

} // namespace
