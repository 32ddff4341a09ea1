// The documents checked by a real office suite: a .docx and an .xlsx made
// by the layer are converted with LibreOffice in headless mode, and the
// text and the computed values of the results are checked.
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "office/Excel.h"
#include "office/Word.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::office;

namespace {

// Converts the files with soffice into `filter` in the folder `out`.
bool convert(const QString &soffice, const QString &profile, const QString &filter, const QStringList &files, const QString &out)
{
    QProcess p;
    // The output is never read; only the exit status and exit code decide the result.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The profile folder is passed as a file URL instead of the default profile, and all three
    // conversions below share it.
    p.start(soffice, QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                 QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                 QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), out}
                         + files);
    // Waits up to 180000 ms, which is three minutes. On a timeout the process is killed and
    // reaped, and the conversion counts as failed.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // Success needs both a normal exit and exit code 0; a crash gives false whatever code is read.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString fileText(const QString &path)
{
    QByteArray b;
    // A failed read is ignored. The text is then empty and the checks that follow fail on it.
    readWholeFile(path, &b);
    return QString::fromUtf8(b);
}

} // namespace

TEST(RealOfficeSuite, ConvertsTheDocumentAndTheWorkbook)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Without soffice on the PATH the test is skipped, not failed.
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/install-deps.sh installs "
                        "libreoffice-writer-nogui and libreoffice-calc-nogui when the machine can";
    test::TestEnv env;
    setInterfaceLanguage(Language::English);
    const QString dir = env.root();

    // Paragraphs, a table with borders and a fill, a superscript.
    {
        auto app = word::Application::start(dir);
        ASSERT_TRUE(app);
        app->documents().add();
        word::Selection &s = app->selection();
        s.paragraphFormat().setAlignment(word::wd::AlignCenter);
        s.font().setBold(true);
        // Bold and centring apply to the first paragraph only; both are reset before the next
        // text.
        s.typeText(QStringLiteral("Report of the Research"));
        s.typeParagraph();
        s.font().setBold(false);
        s.paragraphFormat().setAlignment(word::wd::AlignLeft);
        s.typeText(QStringLiteral("Volume 12 m"));
        // Only "3" is superscript, so the HTML must show "<sup>3</sup>" right after "Volume 12 m".
        s.font().setSuperscript(true);
        s.typeText(QStringLiteral("3"));
        s.font().setSuperscript(false);
        s.typeParagraph();
        word::Table t = app->activeDocument().tables().add(s.range(), 2, 2);
        const QStringList texts = {QStringLiteral("Depth"), QStringLiteral("GR"), QStringLiteral("1500.0"), QStringLiteral("12.5")};
        for (int i = 0; i < 4; ++i) {
            // i walks the 2×2 table row by row: 0→(1,1), 1→(1,2), 2→(2,1), 3→(2,2).
            word::Cell c = t.cell(i / 2 + 1, i % 2 + 1);
            c.select();
            s.typeText(texts[i]);
            word::Border b = c.borders().item(word::wd::BorderBottom);
            b.setLineStyle(7);
            b.setLineWidth(6);
        }
        t.cell(1, 1).shading().setBackgroundPatternColor(0xCCCCCC);
        // Moves to the last line of the document so the closing text lands at the end.
        s.goTo(word::wd::GoToLine, word::wd::GoToLast);
        s.typeText(QStringLiteral("Ёмкость — конец отчёта"));
        app->activeDocument().saveAs(dir + QStringLiteral("/report.docx"));
    }
    // Values, formulas over them, a second sheet and a chart.
    {
        auto app = excel::Application::start(dir);
        excel::Workbook &book = app->workbooks().add();
        excel::Worksheet &s = book.activeSheet();
        // B2 has leading spaces but still counts as a number. The sum is 12.5+14+13.5 = 40 and the
        // doubled average is 40/3*2 = 26.6666666666667. Since 40 > 30, D5 gives "high", and '0042
        // stays the text "0042".
        const char *cells[][2] = {{"A1", "depth"}, {"B1", "GR"}, {"A2", "1500"}, {"B2", "  12.5"}, {"A3", "1500.1"},
                                  {"B3", "14"},    {"A4", "1500.2"}, {"B4", "13.5"}, {"B5", "=SUM(B2:B4)"},
                                  {"C5", "=AVERAGE(B2:B4)*2"}, {"D5", "=IF(B5>30,\"high\",\"low\")"}, {"E5", "'0042"}};
        for (const auto &c : cells)
            s.range(QString::fromLatin1(c[0])).setFormula(QString::fromUtf8(c[1]));
        const excel::Range place = s.range(QStringLiteral("F2"), QStringLiteral("M16"));
        excel::Chart chart = s.chartObjects().add(place.left(), place.top(), place.width(), place.height()).chart();
        chart.setChartType(excel::xl::XYScatterLines);
        chart.setSourceData(s.range(QStringLiteral("A1"), QStringLiteral("B4")), excel::xl::Columns);
        chart.setHasTitle(true);
        chart.chartTitle().setCaption(QStringLiteral("Gamma"));
        chart.seriesCollection(1).trendlines().add(excel::xl::Linear).setDisplayEquation(true);
        book.saveAs(dir + QStringLiteral("/book.xlsx"));
    }

    const QString profile = dir + QStringLiteral("/profile");
    ASSERT_TRUE(convert(soffice, profile, QStringLiteral("html"), {dir + QStringLiteral("/report.docx")}, dir));
    const QString html = fileText(dir + QStringLiteral("/report.html"));
    // Tags are stripped and whitespace collapsed, so "Volume 12 m" and the superscript "3" join as
    // "Volume 12 m3".
    const QString text = QString(html).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).simplified();
    for (const char *piece : {"Report of the Research", "Volume 12 m3", "Depth", "GR", "1500.0", "12.5", "Ёмкость — конец отчёта"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << "\n" << text.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<sup>3</sup>"))) << html.toStdString();
    // Either form of the bottom border in the HTML is accepted.
    EXPECT_TRUE(html.contains(QStringLiteral("border-bottom: 4.5")) || html.contains(QStringLiteral("double"))) << html.toStdString();

    ASSERT_TRUE(convert(soffice, profile, QStringLiteral("csv"), {dir + QStringLiteral("/book.xlsx")}, dir));
    const QStringList rows = fileText(dir + QStringLiteral("/book.csv")).split(QLatin1Char('\n'));
    ASSERT_GE(rows.size(), 5);
    // Row 1 has five fields because the used cells reach column E. Row 5 starts with an empty
    // field because A5 holds nothing.
    EXPECT_EQ(rows[0].trimmed(), QStringLiteral("depth,GR,,,"));
    EXPECT_EQ(rows[4].trimmed(), QStringLiteral(",40,26.6666666666667,high,0042")) << rows.join(u'|').toStdString();
    ASSERT_TRUE(convert(soffice, profile, QStringLiteral("fods"), {dir + QStringLiteral("/book.xlsx")}, dir));
    const QString flat = fileText(dir + QStringLiteral("/book.fods"));
    // The flat file keeps the chart; its class and regression type show that the scatter chart and
    // its linear trend line survived conversion.
    EXPECT_TRUE(flat.contains(QStringLiteral("chart:class=\"chart:scatter\""))) << "no scatter chart";
    EXPECT_TRUE(flat.contains(QStringLiteral("chart:regression-type=\"linear\""))) << "no linear trend line";
}
