// The export: the exact bytes of a small file, the values on the grid, the
// null value of the blank, the failures, and an import -> export -> import
// round trip through a Plotting.
#include "las/LasImport.h"
#include "las/LasTexts.h"
#include "las/LasWriter.h"
#include "las/MnemonicTable.h"
#include "las/PlottingExport.h"

#include "base/AtomicFile.h"
#include "base/CodePages.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "common/TestEnv.h"
#include "db/DbNames.h"
#include "plotting/CQ7PlnDoc.h"
#include "LasFixtures.h"

#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::las;

namespace {

// Builds an export curve whose bottom follows from its values: top 100000, step 10 and three
// values give bottom 100020. Depths are in centimetres (100000 is printed as 1000.0 m) and values
// are stored times 10000. An empty vector gives bottom equal to top, and a step of 0 leaves every
// point at top.
LasExportCurve curve(const char *type, const char *name, std::int32_t top, std::int32_t step, const std::vector<std::int32_t> &values)
{
    LasExportCurve c;
    c.type = QString::fromLatin1(type);
    c.name = QString::fromLatin1(name);
    c.top = top;
    c.step = step;
    c.bottom = values.empty() ? top : top + step * std::int32_t(values.size() - 1);
    c.values = values;
    return c;
}

// Each line is encoded in the CP866 code page and ended with CRLF, including the last one, which
// is the form lasFileBytes is expected to produce.
QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += encodeCp866(l) + "\r\n";
    return out;
}

} // namespace

// The blank's @ fields are filled from the header, as the expected text shows: @WELL becomes 101,
// @@KUST becomes @12 and @STRT becomes 1000.00. @DATER and @TIMEB become the date and time, and
// @CUSTM becomes the customer. The NULL line keeps its @WELL untouched.
TEST(LasExport, WritesTheBlankTheCurveLinesAndTheRows)
{
    test::TestEnv env;
    setInterfaceLanguage(Language::English);
    const CurveNamesTable names = test::defaultCurveNames(env.root());
    const QStringList blank = blankLines(QStringLiteral("~Version Information\r\n"
                                                        " VERS.  2.0 : version\r\n"
                                                        "~Well Information\r\n"
                                                        " WELL.  @WELL/@WELL : well @@KUST\r\n"
                                                        " NULL.   -999.25 : null value @WELL\r\n"
                                                        " STRT.M @STRT : top\r\n"
                                                        " DATE.  @DATER @TIMEB : date\r\n"
                                                        " PERF.M @PERF0|@PERF3 : perforations\r\n"
                                                        " COMP.  @CUSTM : Заказчик\r\n"
                                                        "~Curve Information\r\n"
                                                        " DEPT.M : depth\r\n")
                                             .toUtf8());
    // "other" starts 5 decimetres lower, so it fills only rows 1000.5 to 1000.7. "none" is empty,
    // and in the expected text the empty SP curve gets neither a curve line nor a column.
    const std::vector<std::int32_t> gr{12346, 0, -5000}, other{10000, 20000, 30000}, one{1}, none;
    LasExportData d;
    d.header.well = QStringLiteral("101");
    d.header.pad = QStringLiteral("12");
    d.header.research.setStartTime(research::SystemTime::fromDateTime(QDateTime(QDate(2024, 3, 10), QTime(8, 15))));
    d.header.research.setCustomer(QStringLiteral("ООО Нефть"));
    // Only perforations 0 to 2 are set, so @PERF0 yields "1640.00 1646.40" while @PERF3 yields
    // nothing.
    d.header.research.setPerforation(0, 164000, 164640);
    d.header.research.setPerforation(1, 165000, 165100);
    d.header.research.setPerforation(2, 166000, 166100);
    d.header.top = 100000;
    d.header.bottom = 100095; // the last 5 cm are not written
    // ZZ has no entry in the curve names, so its line has no unit and no leading blank. "Bad step"
    // has step 0 and still gets a line and a column, but every row of that column is null.
    d.curves = {curve("GR", "Gamma ray", 100000, 10, gr), curve("ZZ", "Other", 100050, 10, other), curve("SP", "Empty", 100000, 10, none),
                curve("GR", "Bad step", 100000, 0, one)};

    // Each row is the depth followed by one column per written curve. 12346 is printed as 1.235 by
    // rounding at three decimals. Points outside a curve take the NULL value of the blank,
    // -999.25, printed as -999.250.
    const QByteArray expected = crlf({
        QStringLiteral("~Version Information"),
        QStringLiteral(" VERS.  2.0 : version"),
        QStringLiteral("~Well Information"),
        QStringLiteral(" WELL.  101/101 : well @12"),
        QStringLiteral(" NULL.   -999.25 : null value @WELL"),
        QStringLiteral(" STRT.M 1000.00 : top"),
        QStringLiteral(" DATE.  2024.03.10 08:15 : date"),
        QStringLiteral(" PERF.M 1640.00 1646.40| : perforations"),
        QStringLiteral(" COMP.  ООО Нефть : Заказчик"),
        QStringLiteral("~Curve Information"),
        QStringLiteral(" DEPT.M : depth"),
        QStringLiteral(" GR  .UR/H         :Gamma ray"), // the LAS text keeps its leading blank
        QStringLiteral("ZZ  .              :Other"),
        QStringLiteral(" GR  .UR/H         :Bad step"),
        QStringLiteral("~Ascii Log Data"),
        QStringLiteral("1000.0      1.235   -999.250   -999.250"),
        QStringLiteral("1000.1      0.000   -999.250   -999.250"),
        QStringLiteral("1000.2     -0.500   -999.250   -999.250"),
        QStringLiteral("1000.3   -999.250   -999.250   -999.250"),
        QStringLiteral("1000.4   -999.250   -999.250   -999.250"),
        QStringLiteral("1000.5   -999.250      1.000   -999.250"),
        QStringLiteral("1000.6   -999.250      2.000   -999.250"),
        QStringLiteral("1000.7   -999.250      3.000   -999.250"),
        QStringLiteral("1000.8   -999.250   -999.250   -999.250"),
        QStringLiteral("1000.9   -999.250   -999.250   -999.250"),
    });
    // lasFileBytes takes the blank already split into lines, so no file is read here.
    const QByteArray bytes = lasFileBytes(blank, d, names);
    EXPECT_EQ(bytes, expected) << bytes.toStdString();
    // Cyrillic arrives in the OEM code page.
    EXPECT_TRUE(bytes.contains("\x8E\x8E\x8E \x8D\xA5\xE4\xE2\xEC"));

    // Through files: the blank read, the result replaced as a whole.
    const QString blankPath = env.writeFile(QStringLiteral("blank.txt"), blank.join(QStringLiteral("\n")).toUtf8());
    // The output already exists with other bytes, so an equal result proves the file is replaced
    // rather than appended to.
    const QString out = env.writeFile(QStringLiteral("out/x.las"), "old content");
    // The blank on disk is joined with bare LF, yet the written file must match the CRLF bytes
    // expected above.
    ASSERT_TRUE(exportLasFile(blankPath, out, d, names)) << takePendingError().toStdString();
    QByteArray written;
    ASSERT_TRUE(readWholeFile(out, &written));
    EXPECT_EQ(written, expected);
}

// curveValueAt returns the stored value divided by 10000 at a depth, or the fallback (-1 here)
// when no point applies. The curve has top 100050, step 10 and values 1, 2 and 3.
TEST(LasExport, ValuesOnTheGridAndTheNullValue)
{
    const std::vector<std::int32_t> v{10000, 20000, 30000};
    LasExportCurve c = curve("GR", "x", 100050, 10, v);
    const struct {
        const char *name;
        std::int32_t bottom, step, depth;
        double value;
    } cases[] = {
        {"above the top", 100070, 10, 100040, -1},
        {"at the top", 100070, 10, 100050, 1.0},
        {"between points: the point above", 100070, 10, 100065, 2.0},
        {"at the bottom", 100070, 10, 100070, 3.0},
        {"below the bottom", 100070, 10, 100080, -1},
        {"a bottom past the values", 100200, 10, 100100, -1},
        {"a step of 0", 100070, 0, 100050, -1},
        {"a negative step", 100070, -10, 100060, -1},
    };
    for (const auto &k : cases) {
        c.bottom = k.bottom;
        c.step = k.step;
        EXPECT_DOUBLE_EQ(curveValueAt(c, k.depth, -1), k.value) << k.name;
    }
    // The number after the mnemonic and its optional unit is read. A text that is not a number, or
    // one out of double range, gives 0.
    const struct {
        const char *line;
        double value;
    } nulls[] = {
        {" NULL.   -999.25 : null value", -999.25},
        {"NULL.-9999:", -9999},
        {" NULL.M  -1.5 : with a unit", -1.5},
        {" NULL.   none : not a number", 0},
        {" NULL.   1e999 : out of range", 0},
    };
    for (const auto &n : nulls) {
        // Every case is still recognized as a NULL line, even one whose value does not parse.
        EXPECT_TRUE(isNullLine(QString::fromLatin1(n.line)));
        EXPECT_DOUBLE_EQ(nullValueOfLine(QString::fromLatin1(n.line)), n.value) << n.line;
    }
    // Recognition is case sensitive: a lowercase "null" is not a NULL line.
    EXPECT_FALSE(isNullLine(QStringLiteral(" null. -999.25")));
}

// Each row must equal printf "%6.1f %10.3f" applied to depth/100 and value/10000. The cases cover
// rounding ties, small negatives, the int32 extremes and a sweep of values.
TEST(LasExport, RowsAreFormattedAsPrintfFormatsThem)
{
    // Ties at the fourth decimal, negative values near zero, the extremes.
    std::vector<std::int32_t> v{0, 1, 4, 5, 6, -1, -4, -5, -6, 12345, -12345, 99995, -99995, INT32_MAX, INT32_MIN, 10000, -10000};
    // About 46000 values are added, every 13 from -300007 on, to cover many digits after the third
    // decimal.
    for (std::int32_t x = -300007; x <= 300007; x += 13)
        v.push_back(x);
    // Depths on whole decimetres, and depths ending in 5 cm (ties of "%6.1f").
    for (const std::int32_t top : {0, 100005}) {
        LasExportData d;
        d.header.top = top;
        // The bottom is set so that every value falls on its own row.
        d.header.bottom = top + std::int32_t(10 * (v.size() - 1));
        d.curves = {curve("GR", "x", top, 10, v)};
        // With an empty blank and no curve names, the output begins with the curve line and
        // "~Ascii Log Data", so rows start at index 2.
        const QByteArray bytes = lasFileBytes({}, d, CurveNamesTable());
        // Splitting on LF leaves the CR at the end of each line, which is why the expected string
        // ends with "\r".
        const QList<QByteArray> lines = bytes.split('\n');
        ASSERT_GE(lines.size(), qsizetype(v.size() + 2)); // the curve line and "~Ascii Log Data" first
        for (size_t i = 0; i < v.size(); ++i) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%6.1f %10.3f\r", (top + 10.0 * double(i)) / 100.0, v[i] / 10000.0);
            ASSERT_EQ(lines[qsizetype(i + 2)], QByteArray(expected)) << top << " " << v[i];
        }
    }
}

// Each failure must leave a pending error that names the file at fault: the unreadable blank, or
// else the output that could not be written.
TEST(LasExport, FailuresNameTheirFiles)
{
    test::TestEnv env;
    const CurveNamesTable names;
    LasExportData d;
    // Clearing first ensures that the error compared below comes from this call.
    clearPendingError();
    EXPECT_FALSE(exportLasFile(env.root() + QStringLiteral("/missing.txt"), env.root() + QStringLiteral("/x.las"), d, names));
    EXPECT_EQ(takePendingError(), msgf(LasMsg::FileNotAvailable, {env.root() + QStringLiteral("/missing.txt")}));
    // The blank here is valid, so the failure can only come from the output folder, which does not
    // exist.
    const QString blank = env.writeFile(QStringLiteral("b.txt"), "~Curve\n");
    const QString out = env.root() + QStringLiteral("/no/such/folder/x.las");
    EXPECT_FALSE(exportLasFile(blank, out, d, names));
    EXPECT_EQ(takePendingError(), msgf(LasMsg::FileNotWritten, {out}));
}

// In a fresh environment, with no path stored, the proposed blank is the default one, and that
// file already exists with a "~Curve" section and a -999.25 null value.
TEST(LasExport, DefaultBlankIsInstalledOnceAndProposedWhenNoneIsStored)
{
    test::TestEnv env;
    EXPECT_EQ(proposedBlankPath(), defaultBlankPath());
    QByteArray text;
    ASSERT_TRUE(readWholeFile(defaultBlankPath(), &text));
    EXPECT_TRUE(text.contains("~Curve"));
    EXPECT_TRUE(text.contains("-999.25"));
    // An edited default blank is never overwritten.
    ASSERT_TRUE(writeFileAtomic(defaultBlankPath(), "edited"));
    // installDefaultBlank reports success and leaves an existing file as it is.
    ASSERT_TRUE(installDefaultBlank(env.home()));
    ASSERT_TRUE(readWholeFile(defaultBlankPath(), &text));
    EXPECT_EQ(text, QByteArray("edited"));
    // A stored path takes precedence over the default.
    storeBlankPath(QStringLiteral("/somewhere/blank.txt"));
    EXPECT_EQ(proposedBlankPath(), QStringLiteral("/somewhere/blank.txt"));
}

// Curves imported from a LAS file, put into a Plotting, exported with the
// default blank and imported again keep their stored values.
TEST(LasExport, ImportExportImportKeepsTheStoredValues)
{
    // Values with up to three decimals go in through parseLas and storeCurves, come out through a
    // Plotting with the default blank, and must be read back equal.
    test::TestEnv env;
    setInterfaceLanguage(Language::English);
    const CurveNamesTable names = test::defaultCurveNames(env.root());
    const QString wellDir = test::makeWell(env.root());
    QByteArray data;
    // Eleven GR values, including 1234.567 and 0. SP runs from -12.345 down by 1 per row.
    const char *gr[] = {"12.345", "1234.567", "0.5", "7", "8.001", "9.999", "10", "11.25", "0", "3.141", "2.718"};
    for (int i = 0; i <= 10; ++i)
        data += QByteArray::number(1000 + i * 0.1, 'f', 1) + ' ' + gr[i] + ' ' + QByteArray::number(-12.345 - i, 'f', 3) + '\n';
    LasFile first;
    ASSERT_EQ(parseLas("~V\n VERS. 2.0 :\n WRAP. NO :\n~W\n STRT.M 1000.0 :\n STOP.M 1001.0 :\n STEP.M 0.1 :\n NULL. -999.25 :\n"
                       "~C\n DEPT.M :\n GR.UR/H :\n SP.MV :\n~A\n"
                           + data,
                       &first),
              LasRead::Ok);
    // GR and SP map to curve types of the same name, so columnTypes gives both columns a type.
    MnemonicTable table;
    table.setType("GR", QStringLiteral("GR"));
    table.setType("SP", QStringLiteral("SP"));

    const QDateTime t0(QDate(2024, 3, 10), QTime(8, 15));
    QString research;
    QDateTime start;
    bool created = false;
    ResearchChoice rc;
    rc.create = true;
    rc.start = t0;
    ASSERT_EQ(resolveResearch(wellDir, rc, QStringLiteral("Field"), QStringLiteral("101"), QStringLiteral("12"), &research, &start, &created),
              Outcome::Done);
    const QString researchDir = joinPath(wellDir, research);
    NewRunInfo run;
    run.start = t0;
    // The first Run is named "00.00.00" with offset 0 and is created anew.
    ASSERT_TRUE(storeCurves(first, columnTypes(first, table, names), researchDir, QStringLiteral("00.00.00"), true, run, 0, names, nullptr));

    db::RunData stored;
    ASSERT_TRUE(db::readAllCurves(joinPath(researchDir, QStringLiteral("00.00.00")), &stored));
    plotting::CQ7PlnDoc doc;
    plotting::AddCurveSettings settings;
    // storeCurves also writes a TTT curve. It is left out of the Plotting, so the export holds
    // only GR and SP, as checked below.
    for (const db::DbCurve &c : stored.curves) {
        if (c.desc.mnemonic() == QLatin1String("TTT"))
            continue;
        plotting::SCrvPlnW p;
        p.setHead(c.desc.head(), false);
        p.values = c.values;
        p.loaded = true;
        ASSERT_GE(doc.addCurve(p, -1, settings), 0);
    }
    QFile blank(QString::fromLatin1(kDefaultBlankResource));
    ASSERT_TRUE(blank.open(QIODevice::ReadOnly));
    // The blank comes from the built-in resource, and the empty arguments of exportDataOf are
    // passed as they stand.
    const QByteArray exported = lasFileBytes(blankLines(blank.readAll()), exportDataOf(doc, {}, {}, {}, {}), names);

    LasFile second;
    ASSERT_EQ(parseLas(exported, &second), LasRead::Ok) << takePendingError().toStdString() << exported.toStdString();
    ASSERT_EQ(second.curves.size(), 2u);
    EXPECT_EQ(second.curves[0].mnemonic, QByteArray("GR"));
    EXPECT_EQ(second.curves[1].mnemonic, QByteArray("SP"));
    EXPECT_EQ(second.rows(), 11);
    // The second Run is "01.00.00" with an offset of 3600 s, one hour after the Research.
    ASSERT_TRUE(storeCurves(second, columnTypes(second, table, names), researchDir, QStringLiteral("01.00.00"), true, run, 3600, names,
                            nullptr));
    db::RunData again;
    ASSERT_TRUE(db::readAllCurves(joinPath(researchDir, QStringLiteral("01.00.00")), &again));
    // Both Runs hold their own TTT curve, so the counts match. That curve is skipped in the
    // comparison, since its values come from the Run rather than from the file.
    ASSERT_EQ(again.curves.size(), stored.curves.size());
    for (size_t i = 0; i < stored.curves.size(); ++i) {
        if (stored.curves[i].desc.mnemonic() == QLatin1String("TTT"))
            continue;
        EXPECT_EQ(again.curves[i].desc.mnemonic(), stored.curves[i].desc.mnemonic());
        EXPECT_EQ(again.curves[i].desc.top(), stored.curves[i].desc.top());
        // Exact equality works because values stored times 10000 with three decimals survive
        // printing at "%10.3f": 12.345 is stored as 123450, printed as 12.345 and stored again as
        // 123450.
        EXPECT_EQ(again.curves[i].values, stored.curves[i].values) << stored.curves[i].desc.name().toStdString();
    }
}
