// The LAS reader: line ends, header lines, units, versions, the data rows
// with and without wrap, encodings, every refusal with its message, and
// the sample corpus.
#include "las/LasReader.h"
#include "las/LasTexts.h"

#include "base/Messages.h"
#include "base/PendingError.h"
#include "common/TestEnv.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::las;

namespace {

// Each constant is one section body ending with a line end, so lasText can join the bodies or swap
// any one of them.
const QByteArray kVersion = " VERS.   2.0 : version\n WRAP.   NO : one line per depth step\n";
// STRT, STOP and STEP match the three rows of kData, 1000.0 to 1000.2 by 0.1. NULL is the value
// the reader keeps as the file's null.
const QByteArray kWell = " STRT.M  1000.0 : start\n STOP.M  1000.2 : stop\n STEP.M  0.1 : step\n NULL.  -999.25 : null value\n";
// DEPT is the depth line and is not counted as a curve: for these three lines the reader reports
// two curves, GR and SP.
const QByteArray kCurves = " DEPT.M : depth\n GR  .UR/H : gamma ray\n SP  .MV : potential\n";
// Three rows of depth, GR and SP, in the order that the ~A line of lasText names them.
const QByteArray kData = "1000.0 1.5 -20\n1000.1 2.5 -21\n1000.2 3.5 -22\n";

// Builds a whole file from the four section bodies. Each test swaps only the body it is about and
// keeps the defaults for the rest, so a refusal can be traced to that one body.
QByteArray lasText(const QByteArray &version = kVersion, const QByteArray &well = kWell, const QByteArray &curves = kCurves,
               const QByteArray &data = kData)
{
    return "~Version information\n" + version + "~Well information\n" + well + "~Curve information\n" + curves
        + "~A  DEPTH GR SP\n" + data;
}

// Takes the text by value so the shared constants stay unchanged; QByteArray::replace changes
// every occurrence, not only the first.
QByteArray replaced(QByteArray text, const QByteArray &from, const QByteArray &to) { return text.replace(from, to); }

// The outcome of one parse: the result code, the file it filled, and the pending error text, which
// is empty when the parse succeeds.
struct Read {
    LasRead result;
    LasFile file;
    QString error;
};

Read read(const QByteArray &bytes)
{
    // Clears any error left by an earlier case, so that r.error holds only what this parse
    // reported.
    clearPendingError();
    Read r;
    r.result = parseLas(bytes, &r.file);
    // Taken right after the parse, which also empties the pending error before the next read.
    r.error = takePendingError();
    return r;
}

// Every value of a file in row order: depth (metres) and the curves.
std::vector<double> cells(const LasFile &f)
{
    std::vector<double> out;
    for (std::int64_t r = 0; r < f.rows(); ++r) {
        // depth() is in metres even for a file in feet (3280.84 ft gives 1000.0). Files that
        // differ only in layout or line ends therefore flatten to the same vector.
        out.push_back(f.depth(r));
        for (int c = 0; c < int(f.curves.size()); ++c)
            out.push_back(f.value(r, c));
    }
    return out;
}

} // namespace

// Reads the default file and checks every header item and a few cells. value(r, c) indexes the
// curves after the depth, so value(2, 1) is SP of the third row.
TEST(LasReader, ReadsTheHeaderAndTheRows)
{
    const Read r = read(lasText());
    ASSERT_EQ(r.result, LasRead::Ok) << r.error.toStdString();
    const LasFile &f = r.file;
    EXPECT_EQ(f.version, QStringLiteral("2.0"));
    EXPECT_FALSE(f.wrap);
    EXPECT_FLOAT_EQ(f.nullValue, -999.25f);
    EXPECT_DOUBLE_EQ(f.strt, 1000.0);
    EXPECT_DOUBLE_EQ(f.stop, 1000.2);
    EXPECT_DOUBLE_EQ(f.step, 0.1);
    EXPECT_EQ(f.depthUnit, QStringLiteral("M"));
    ASSERT_EQ(f.curves.size(), 2u);
    EXPECT_EQ(f.curves[0].mnemonic, QByteArray("GR"));
    EXPECT_EQ(f.curves[0].unit, QStringLiteral("UR/H"));
    EXPECT_EQ(f.curves[0].description, QStringLiteral("gamma ray"));
    EXPECT_EQ(f.curves[1].mnemonic, QByteArray("SP"));
    ASSERT_EQ(f.rows(), 3);
    EXPECT_FLOAT_EQ(f.rawDepth(1), 1000.1f);
    EXPECT_FLOAT_EQ(f.value(2, 0), 3.5f);
    EXPECT_FLOAT_EQ(f.value(2, 1), -22.0f);
}

TEST(LasReader, LineEndsAndTheLastLineReadTheSame)
{
    // The CR LF reading is the reference that every other line-end form is compared against.
    const Read crlf = read(replaced(lasText(), "\n", "\r\n"));
    ASSERT_EQ(crlf.result, LasRead::Ok) << crlf.error.toStdString();
    const std::vector<double> expected = cells(crlf.file);
    // 9 = 3 rows × (depth + 2 curves). A shorter vector would mean rows were lost before any
    // comparison.
    ASSERT_EQ(expected.size(), 9u);
    const struct {
        const char *name;
        QByteArray bytes;
    } variants[] = {
        {"LF", lasText()},
        {"CR", replaced(lasText(), "\n", "\r")},
        {"no line end after the last row", lasText().chopped(1)},
        {"CR LF without the last line end", replaced(lasText(), "\n", "\r\n").chopped(2)},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + lasText()},
    };
    for (const auto &v : variants) {
        const Read r = read(v.bytes);
        // ASSERT leaves the test at the first refused variant, so the cell comparison never runs
        // on an empty file.
        ASSERT_EQ(r.result, LasRead::Ok) << v.name << ": " << r.error.toStdString();
        EXPECT_EQ(cells(r.file), expected) << v.name;
    }
}

// Each case replaces the STRT line of kWell. The cases cover no unit, blanks between mnemonic and
// period, an exponent, a leading plus sign and tabs as separators.
TEST(LasReader, UnitAndValueFieldFollowsTheLasRule)
{
    // The unit is the text right after the '.' up to the first blank, the
    // value the rest up to the ':'.
    const struct {
        QByteArray line;
        double strt;
    } cases[] = {
        {" STRT.M  1000.0 : start\n", 1000.0},
        {" STRT. 1000.0 : start\n", 1000.0},
        {" STRT    .M              1000.5     :START DEPTH\n", 1000.5},
        {" STRT.M 1.0005E3 :\n", 1000.5},
        {"STRT.M\t+1000.25\t:\tstart\n", 1000.25},
    };
    for (const auto &c : cases) {
        const Read r = read(lasText(kVersion, replaced(kWell, " STRT.M  1000.0 : start\n", c.line)));
        ASSERT_EQ(r.result, LasRead::Ok) << c.line.constData() << r.error.toStdString();
        EXPECT_DOUBLE_EQ(r.file.strt, c.strt) << c.line.constData();
    }
}

TEST(LasReader, FeetAreReadAsMetres)
{
    // STRT 3280.84 ft × 0.3048 = 1000.0000 m and STEP 0.5 ft × 0.3048 = 0.1524 m; these are the
    // numbers checked below.
    const QByteArray well = " STRT.FT 3280.84 : start\n STOP.FT 3281.84 : stop\n STEP.FT 0.5 : step\n NULL. -999.25 :\n";
    // DEPT.F and STRT.FT both count as feet, so the two units agree and the file is not refused as
    // DepthUnitsDisagree.
    const QByteArray curves = " DEPT.F : depth\n GR.UR/H : gamma\n";
    const Read r = read(lasText(kVersion, well, curves, "3280.84 1\n3281.34 2\n3281.84 3\n"));
    ASSERT_EQ(r.result, LasRead::Ok) << r.error.toStdString();
    EXPECT_TRUE(r.file.feet);
    EXPECT_EQ(r.file.depthUnit, QStringLiteral("F"));
    EXPECT_NEAR(r.file.strt, 1000.0000, 1e-4);
    EXPECT_NEAR(r.file.step, 0.1524, 1e-9);
    EXPECT_NEAR(r.file.depth(0), 1000.0000, 1e-4);
    // The third row, 3281.84 ft, is one foot past 1000.0 m, that is 1000.3048 m.
    EXPECT_NEAR(r.file.depth(2), 1000.3048, 1e-4);
    // FEET on the depth line alone, and units in lower case.
    const Read lower = read(lasText(kVersion, replaced(replaced(well, "FT", ""), ". ", ". "), " DEPT.feet : depth\n GR.UR/H :\n",
                                "3280.84 1\n"));
    ASSERT_EQ(lower.result, LasRead::Ok) << lower.error.toStdString();
    EXPECT_TRUE(lower.file.feet);
    EXPECT_NEAR(lower.file.strt, 1000.0, 1e-4);
}

TEST(LasReader, RowsWrittenUpwardsAreReadDownwards)
{
    // STEP is negative and the rows fall from 1000.2 to 1000.0.
    const QByteArray well = " STRT.M 1000.2 :\n STOP.M 1000.0 :\n STEP.M -0.1 :\n NULL. -999.25 :\n";
    const Read r = read(lasText(kVersion, well, kCurves, "1000.2 3 30\n1000.1 2 20\n1000.0 1 10\n"));
    ASSERT_EQ(r.result, LasRead::Ok);
    // Row 0 now holds the smallest depth, and its GR value 1 moved with it. Whole rows are
    // reversed, not just the depth column.
    EXPECT_FLOAT_EQ(r.file.rawDepth(0), 1000.0f);
    EXPECT_FLOAT_EQ(r.file.value(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(r.file.rawDepth(2), 1000.2f);
    // The data decide, not STEP: growing rows under a negative STEP stay.
    const Read wrongStep = read(lasText(kVersion, well, kCurves, kData));
    ASSERT_EQ(wrongStep.result, LasRead::Ok);
    EXPECT_FLOAT_EQ(wrongStep.file.rawDepth(0), 1000.0f);
}

TEST(LasReader, WrappedRowsReadLikeTheUnwrappedFile)
{
    // The values are split across lines at different points: depth alone, one value per line, two
    // per line, and depth sharing a line with GR. Every row still ends at a line end.
    const QByteArray wrapped = "1000.0\n1.5\n-20\n1000.1\n2.5 -21\n1000.2 3.5\n-22\n";
    // WRAP is accepted in lower case as well.
    const Read w = read(lasText(replaced(kVersion, "WRAP.   NO", "WRAP.   yes"), kWell, kCurves, wrapped));
    ASSERT_EQ(w.result, LasRead::Ok) << w.error.toStdString();
    EXPECT_TRUE(w.file.wrap);
    // Compared with the default unwrapped file, so the wrapped text must give the same nine cells.
    EXPECT_EQ(cells(w.file), cells(read(lasText()).file));
}

TEST(LasReader, SkipsCommentsBlankLinesAndOtherSections)
{
    // Covers a comment before the first section, a blank line in ~Version, a comment in ~Well, a
    // ~Parameter item with a unit, and sections whose lines are no LAS lines at all. Among the
    // rows it covers comments, empty and blank-only lines, and commas and tabs as separators.
    const QByteArray text = "# written by hand\n~Version\n" + kVersion + "\n~Well\n# comment\n" + kWell
        + "~Parameter\n BHT .DEGC 35.5 : temperature\n~Other\n free text without any period or colon\n"
          "~Tops\n whatever is here\n~Curve\n"
        + kCurves + "~A\n# first rows\n1000.0 1.5 -20\n\n   \n1000.1,2.5,-21\n\t1000.2\t3.5\t-22\n";
    const Read r = read(text);
    ASSERT_EQ(r.result, LasRead::Ok) << r.error.toStdString();
    EXPECT_EQ(cells(r.file), cells(read(lasText()).file));
}

TEST(LasReader, DecodesHeaderTextsAsUtf8OrAnsi)
{
    // Cyrillic description, mnemonic and unit in UTF-8. Valid UTF-8 bytes make utf8 true; the ANSI
    // case below makes it false.
    const QByteArray utf8Curves = " DEPT.M : глубина\n ГК.мкР/ч : гамма-каротаж\n SP.MV :\n";
    const Read u = read(lasText(kVersion, kWell, utf8Curves));
    ASSERT_EQ(u.result, LasRead::Ok) << u.error.toStdString();
    EXPECT_TRUE(u.file.utf8);
    EXPECT_EQ(u.file.curves[0].description, QStringLiteral("гамма-каротаж"));
    EXPECT_EQ(u.file.curves[0].unit, QStringLiteral("мкР/ч"));
    // Mnemonics stay the bytes of the file.
    EXPECT_EQ(u.file.curves[0].mnemonic, QByteArray("ГК"));
    // mnemonicText turns the stored bytes into text with the file's own encoding, so the same call
    // gives the same text for both files.
    EXPECT_EQ(u.file.mnemonicText(u.file.curves[0].mnemonic), QStringLiteral("ГК"));

    // The same header in Windows-1251 (not valid UTF-8).
    const QByteArray ansiCurves = " DEPT.M : \xE3\xEB\xF3\xE1\xE8\xED\xE0\n \xC3\xCA.UR/H : \xE3\xE0\xEC\xEC\xE0\n SP.MV :\n";
    const Read a = read(lasText(kVersion, kWell, ansiCurves));
    ASSERT_EQ(a.result, LasRead::Ok) << a.error.toStdString();
    // Bytes that are not valid UTF-8 are decoded as ANSI. utf8 is false, yet the description and
    // the mnemonic text still come out as the expected Cyrillic.
    EXPECT_FALSE(a.file.utf8);
    EXPECT_EQ(a.file.curves[0].description, QStringLiteral("гамма"));
    // The stored mnemonic compares as the raw bytes of the file; only mnemonicText gives it as
    // text.
    EXPECT_EQ(a.file.curves[0].mnemonic, QByteArray("\xC3\xCA"));
    EXPECT_EQ(a.file.mnemonicText(a.file.curves[0].mnemonic), QStringLiteral("ГК"));

    // UTF-16 with a byte-order mark reads as its UTF-8 twin.
    const QString text = QString::fromUtf8(lasText(kVersion, kWell, utf8Curves));
    // FF FE is the little-endian UTF-16 byte-order mark. The loop below writes each UTF-16 unit
    // low byte first, to match it.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const Read w = read(utf16);
    ASSERT_EQ(w.result, LasRead::Ok) << w.error.toStdString();
    EXPECT_EQ(w.file.curves[0].description, QStringLiteral("гамма-каротаж"));
    // Compared with the UTF-8 reading, so decoding UTF-16 must not change the data rows either.
    EXPECT_EQ(cells(w.file), cells(u.file));
}

// Each case is checked for the Refused result and the exact message. msgf fills the message with
// arg, which is one of three things: the offending line without its leading blank and line end,
// the mnemonic of a missing item, or nothing.
TEST(LasReader, RefusesWithTheMessageNamingTheLine)
{
    // Upper-case YES, used by the two wrapped cases near the end of the table.
    const QByteArray wrap = replaced(kVersion, "WRAP.   NO", "WRAP.   YES");
    const struct {
        const char *name;
        QByteArray bytes;
        // The LasMsg id the refusal must carry.
        int id;
        // Left empty for messages that name no line or item.
        QString arg;
    } cases[] = {
        {"no section at all", "just some text\n1 2 3\n", LasMsg::SectionsNotFound, {}},
        {"no data section", lasText().left(lasText().indexOf("~A")), LasMsg::SectionsNotFound, {}},
        {"no curve section", replaced(lasText(), "~Curve information\n" + kCurves, ""), LasMsg::SectionsNotFound, {}},
        {"header line without a period", lasText(kVersion, kWell + " COMP ACME : company\n"), LasMsg::NotLasLine,
         QStringLiteral("COMP ACME : company")},
        {"header line without a colon", lasText(kVersion, kWell + " COMP. ACME\n"), LasMsg::NotLasLine, QStringLiteral("COMP. ACME")},
        {"empty mnemonic", lasText(kVersion, kWell, kCurves + " .OHMM : resistivity\n"), LasMsg::NotLasLine,
         QStringLiteral(".OHMM : resistivity")},
        {"WRAP neither YES nor NO", lasText(replaced(kVersion, "WRAP.   NO", "WRAP.   MAYBE")), LasMsg::NotLasLine,
         QStringLiteral("WRAP.   MAYBE : one line per depth step")},
        {"mnemonic of 16 characters", lasText(kVersion, kWell, kCurves + " ABCDEFGHIJKLMNOP.M : x\n"), LasMsg::MnemonicTooLong,
         QStringLiteral("ABCDEFGHIJKLMNOP.M : x")},
        {"version 3.0", lasText(replaced(kVersion, "2.0", "3.0")), LasMsg::VersionUnsupported, QStringLiteral("VERS.   3.0 : version")},
        {"version 3.1 text", lasText(replaced(kVersion, "2.0 :", "3.1 draft :")), LasMsg::VersionUnsupported,
         QStringLiteral("VERS.   3.1 draft : version")},
        {"no WRAP", lasText(" VERS. 2.0 :\n"), LasMsg::InformationNotFound, QStringLiteral("WRAP")},
        {"no NULL", lasText(kVersion, replaced(kWell, " NULL.  -999.25 : null value\n", "")), LasMsg::InformationNotFound,
         QStringLiteral("NULL")},
        {"no STRT", lasText(kVersion, replaced(kWell, " STRT.M  1000.0 : start\n", "")), LasMsg::InformationNotFound,
         QStringLiteral("STRT")},
        {"STRT not a number", lasText(kVersion, replaced(kWell, "1000.0 : start", "01-JAN-2020 00:00 : start")),
         LasMsg::CannotReadValue, QStringLiteral("STRT.M  01-JAN-2020 00:00 : start")},
        {"NULL out of range", lasText(kVersion, replaced(kWell, "-999.25", "1e999")), LasMsg::CannotReadValue,
         QStringLiteral("NULL.  1e999 : null value")},
        {"depth in seconds", lasText(kVersion, kWell, replaced(kCurves, "DEPT.M", "ETIM.S")), LasMsg::DepthUnitUnsupported,
         QStringLiteral("ETIM.S : depth")},
        {"depth in tenths of an inch", lasText(kVersion, replaced(kWell, "STRT.M", "STRT..1IN")), LasMsg::DepthUnitUnsupported,
         QStringLiteral("STRT..1IN  1000.0 : start")},
        {"feet on STRT, metres on the depth line", lasText(kVersion, replaced(kWell, "STRT.M", "STRT.FT")),
         LasMsg::DepthUnitsDisagree, QStringLiteral("STRT.FT  1000.0 : start")},
        {"text among the values", lasText(kVersion, kWell, kCurves, "1000.0 1.5 -20\n1000.1 abc -21\n"), LasMsg::CannotReadValue,
         QStringLiteral("1000.1 abc -21")},
        {"nan and inf are not numbers", lasText(kVersion, kWell, kCurves, "1000.0 nan -inf\n"), LasMsg::CannotReadValue,
         QStringLiteral("1000.0 nan -inf")},
        {"two signs", lasText(kVersion, kWell, kCurves, "1000.0 +-1.5 -20\n"), LasMsg::CannotReadValue, QStringLiteral("1000.0 +-1.5 -20")},
        {"a number run into text", lasText(kVersion, kWell, kCurves, "1000.0 1.5e -20\n"), LasMsg::CannotReadValue,
         QStringLiteral("1000.0 1.5e -20")},
        {"a decimal comma", lasText(kVersion, kWell, kCurves, "1000.0 1,5 -20\n"), LasMsg::DataLineMismatch,
         QStringLiteral("1000.0 1,5 -20")},
        {"a value missing", lasText(kVersion, kWell, kCurves, "1000.0 1.5\n"), LasMsg::CannotReadValue, QStringLiteral("1000.0 1.5")},
        {"a value too many", lasText(kVersion, kWell, kCurves, "1000.0 1.5 -20 7\n"), LasMsg::DataLineMismatch,
         QStringLiteral("1000.0 1.5 -20 7")},
        {"wrapped row ending inside a line", lasText(wrap, kWell, kCurves, "1000.0\n1.5 -20 1000.1\n2.5 -21\n"),
         LasMsg::DataLineMismatch, QStringLiteral("1.5 -20 1000.1")},
        {"wrapped values not whole rows", lasText(wrap, kWell, kCurves, "1000.0\n1.5 -20\n1000.1\n2.5\n"), LasMsg::DataSectionError, {}},
        {"depth beyond 100 km", lasText(kVersion, kWell, kCurves, "1000.0 1 2\n200000000 1 2\n"), LasMsg::CannotReadValue,
         QStringLiteral("200000000 1 2")},
    };
    // Worked examples: "1000.0 1,5 -20" gives DataLineMismatch because the comma splits 1,5 into
    // two values, four in all for three columns. In "1.5 -20 1000.1" the wrapped row begun by
    // 1000.0 ends inside the line, which is also DataLineMismatch. "1000.0 1.5", one value short,
    // gives CannotReadValue instead.
    for (const auto &c : cases) {
        const Read r = read(c.bytes);
        // EXPECT rather than ASSERT, so every case runs and each failure is reported under its
        // name.
        EXPECT_EQ(r.result, LasRead::Refused) << c.name;
        EXPECT_EQ(r.error, msgf(c.id, {c.arg})) << c.name << ": " << r.error.toStdString();
    }
}

TEST(LasReader, AMnemonicOf15BytesIsRead)
{
    // The 15-byte mnemonic is one byte under the 16 refused above. It adds a third curve, so the
    // row carries depth and three values.
    const Read r = read(lasText(kVersion, kWell, kCurves + " ABCDEFGHIJKLMNO.M : x\n", "1000.0 1 2 3\n"));
    ASSERT_EQ(r.result, LasRead::Ok) << r.error.toStdString();
    // curves[2] is the added curve, after GR and SP.
    EXPECT_EQ(r.file.curves[2].mnemonic, QByteArray("ABCDEFGHIJKLMNO"));
}

TEST(LasReader, QuietModeLeavesNoMessageAndAMissingFileIsNamed)
{
    {
        // Inside this scope a refusal reports nothing; the check after the scope shows that no
        // pending error is left.
        QuietErrors quiet;
        LasFile f;
        // Refused, since the text has only an ~A section.
        EXPECT_EQ(parseLas(QByteArray("~A\n1 2\n"), &f), LasRead::Refused);
    }
    EXPECT_FALSE(hasPendingError());
    LasFile f;
    // A path that cannot be opened is refused, and FileNotAvailable names the path.
    EXPECT_EQ(readLasFile(QStringLiteral("/nonexistent/x.las"), &f), LasRead::Refused);
    EXPECT_EQ(takePendingError(), msgf(LasMsg::FileNotAvailable, {QStringLiteral("/nonexistent/x.las")}));
}

TEST(LasReader, ProgressCanStopTheReading)
{
    QByteArray data;
    // 700000 rows make the text long enough for progress to be reported at least twice before the
    // end.
    for (int i = 0; i < 700000; ++i)
        data += QByteArray::number(1000 + i * 0.1, 'f', 1) + " 1.5 -20\n";
    LasFile f;
    int calls = 0;
    EXPECT_EQ(parseLas(lasText(kVersion, kWell, kCurves, data), &f, [&calls](std::int64_t done, std::int64_t total) {
                  // done never exceeds total on any call.
                  EXPECT_LE(done, total);
                  // Returns true on the first call and false on the second; false stops the read.
                  return ++calls < 2;
              }),
              LasRead::Cancelled);
    // Exactly two calls: the reader stops at the first false and does not call the callback again.
    EXPECT_EQ(calls, 2);
}

TEST(LasReader, AFileIsReadInChunksLikeTheSameBytesInMemory)
{
    test::TestEnv env;
    // Rows of equal length; a comment in the header places a CR LF across
    // the first 1 MB boundary, and an ~Other section larger than 1 MB makes
    // the header span chunks.
    const QByteArray row = "1000.0  1.5000  -20.000\r\n";
    QByteArray other = "~Other\r\n";
    // 3 << 19 = 1572864 bytes, so the ~Other section alone outgrows the first 1 MB chunk.
    while (other.size() < (3 << 19))
        other += " free text of the other section\r\n";
    QByteArray head = "~Version\r\n VERS. 2.0 :\r\n WRAP. NO :\r\n~Well\r\n" + kWell + other + "~Curve\r\n" + kCurves
        + "~A\r\n";
    head.replace("\n ", "\r\n ");
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data += row;
    // The header is read in 1 MB and then 2 MB: the data's first chunk ends
    // at 2 MB, where a row's CR is put by a comment line of the right length.
    const qsizetype boundary = 1 << 21, width = row.size();
    // c is the length of the comment line to insert: "#", c-3 'x' characters and CR LF. It puts
    // the data start H at H ≡ boundary + 1 (mod width), so one row ends exactly at boundary + 1,
    // with its CR at boundary - 1 and its LF at boundary. The +3 keeps c at least 3. The double
    // modulo keeps it non-negative, since % can yield a negative value in C++.
    const qsizetype c = 3 + (((boundary + 1 - head.size() - 3) % width) + width) % width;
    // Inserted before ~Curve, so everything after it, the data included, shifts by exactly c
    // bytes.
    head.insert(head.indexOf("~Curve"), "#" + QByteArray(c - 3, 'x') + "\r\n");
    const QByteArray text = head + data;
    // These two assertions check the arithmetic above: a CR as the last byte of the first 2 MB and
    // its LF as the first byte after.
    ASSERT_EQ(text.at(boundary - 1), '\r');
    ASSERT_EQ(text.at(boundary), '\n');
    const QString path = env.writeFile(QStringLiteral("big.las"), text);
    LasFile fromFile;
    ASSERT_EQ(readLasFile(path, &fromFile), LasRead::Ok) << takePendingError().toStdString();
    const Read inMemory = read(text);
    ASSERT_EQ(inMemory.result, LasRead::Ok);
    EXPECT_EQ(fromFile.rows(), 200000);
    // Reading the file in chunks and reading the same bytes in memory must give identical cells.
    EXPECT_EQ(cells(fromFile), cells(inMemory.file));
    // A refused row far into the file is named the same way.
    QByteArray bad = text;
    // Replaces the first six bytes of the third row from the end, "1000.0", with "1000.x".
    bad.replace(bad.size() - row.size() * 3, 6, "1000.x");
    const QString badPath = env.writeFile(QStringLiteral("bad.las"), bad);
    // Clears the error pending from the earlier reads, so that the message checked below comes
    // from this read.
    clearPendingError();
    EXPECT_EQ(readLasFile(badPath, &fromFile), LasRead::Refused);
    EXPECT_EQ(takePendingError(), msgf(LasMsg::CannotReadValue, {QStringLiteral("1000.x  1.5000  -20.000")}));
}

// Every file of the sample corpus is read to the end or refused with the
// message of its fault; none crashes or hangs.
TEST(LasReader, SampleCorpus)
{
    // The corpus folder comes from KVELT_LAS_CORPUS. The test fails, rather than passes, when the
    // variable is unset or does not name a folder.
    const QString dir = qEnvironmentVariable("KVELT_LAS_CORPUS");
    ASSERT_TRUE(QFileInfo(dir).isDir()) << "KVELT_LAS_CORPUS: " << dir.toStdString();
    // The files refused, with the reason.
    const QMap<QString, int> refused = {
        // Version 3.0 files: their sections are not those of 2.0.
        {QStringLiteral("3.0/las-30a-revised-2010.las"), LasMsg::VersionUnsupported},
        {QStringLiteral("3.0/sample_3.0.las"), LasMsg::VersionUnsupported},
        {QStringLiteral("issue79.las"), LasMsg::VersionUnsupported},
        // Depth columns in feet under STRT/STOP in metres (or the reverse):
        // one of them is wrong, and which one cannot be told.
        {QStringLiteral("1.2/issue-264-dot-delimiter.las"), LasMsg::DepthUnitsDisagree},
        {QStringLiteral("autodepthindex_M_FT.las"), LasMsg::DepthUnitsDisagree},
        {QStringLiteral("issue83.las"), LasMsg::DepthUnitsDisagree},
        {QStringLiteral("null_policy_runon.las"), LasMsg::DepthUnitsDisagree},
        // Indexes that are not depths in metres or feet (time, 0.1 inch,
        // bracketed and misspelt units).
        {QStringLiteral("2.0/sample_2.0_based.las"), LasMsg::DepthUnitUnsupported},
        {QStringLiteral("autodepthindex_point_one_inch.las"), LasMsg::DepthUnitUnsupported},
        {QStringLiteral("sample_bracketed_units.las"), LasMsg::DepthUnitUnsupported},
        {QStringLiteral("sample_cyrillic_depth_unit.las"), LasMsg::DepthUnitUnsupported},
        // Date and time indexes.
        {QStringLiteral("data_characters.las"), LasMsg::CannotReadValue},
        {QStringLiteral("data_characters_numeric.las"), LasMsg::CannotReadValue},
        // Header lines without the period or the colon of a LAS line, or
        // without a mnemonic.
        {QStringLiteral("alog.las"), LasMsg::NotLasLine},
        {QStringLiteral("issue92.las"), LasMsg::NotLasLine},
        {QStringLiteral("lasio_issue_271.las"), LasMsg::NotLasLine},
        {QStringLiteral("sparse_curves.las"), LasMsg::NotLasLine},
        {QStringLiteral("mnemonic_leading_period.las"), LasMsg::NotLasLine},
        {QStringLiteral("mnemonic_missing.las"), LasMsg::NotLasLine},
        {QStringLiteral("mnemonic_missing_multiple.las"), LasMsg::NotLasLine},
        {QStringLiteral("sample_issue105_b.las"), LasMsg::NotLasLine},
        // Required items missing.
        {QStringLiteral("barebones.las"), LasMsg::InformationNotFound},
        {QStringLiteral("blank_line.las"), LasMsg::InformationNotFound},
        {QStringLiteral("missing_a_section.las"), LasMsg::InformationNotFound},
        {QStringLiteral("missing_null.las"), LasMsg::InformationNotFound},
        {QStringLiteral("missing_wrap.las"), LasMsg::InformationNotFound},
        {QStringLiteral("sample_TVD.las"), LasMsg::InformationNotFound},
        {QStringLiteral("sample_write_sect_widths.las"), LasMsg::InformationNotFound},
        // Not LAS at all, or no data section.
        {QStringLiteral("barebones2.las"), LasMsg::SectionsNotFound},
        {QStringLiteral("header_only.las"), LasMsg::SectionsNotFound},
        {QStringLiteral("not_a_las_file.las"), LasMsg::SectionsNotFound},
        // Values that are not numbers ("(null)", "ERR", "-", "-1.#IND",
        // "****").
        {QStringLiteral("null_policy_(null).las"), LasMsg::CannotReadValue},
        {QStringLiteral("null_policy_ERR.las"), LasMsg::CannotReadValue},
        {QStringLiteral("null_policy_dashes.las"), LasMsg::CannotReadValue},
        {QStringLiteral("null_policy_ind.las"), LasMsg::CannotReadValue},
        {QStringLiteral("sample_lastcolblanked.las"), LasMsg::CannotReadValue},
        // Fewer columns than curve lines, more columns than curve lines,
        // decimal commas.
        {QStringLiteral("excess_curves.las"), LasMsg::CannotReadValue},
        {QStringLiteral("sample_write_sect_widths_12.las"), LasMsg::DataLineMismatch},
        {QStringLiteral("comma_decimal_mark.las"), LasMsg::DataLineMismatch},
    };
    int read = 0, total = 0;
    // Recurses into subfolders such as 1.2, 2.0 and 3.0, which is why some keys carry a folder.
    QDirIterator it(dir, {QStringLiteral("*.las")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(dir).relativeFilePath(path);
        ++total;
        LasFile f;
        clearPendingError();
        const LasRead r = readLasFile(path, &f);
        const QString error = takePendingError();
        if (refused.contains(name)) {
            EXPECT_EQ(r, LasRead::Refused) << name.toStdString();
            // Compares only the first 20 characters of the message formatted without an argument,
            // since the real message carries text taken from the file.
            EXPECT_TRUE(error.startsWith(msgf(refused[name], {}).left(20))) << name.toStdString() << ": " << error.toStdString();
        } else {
            EXPECT_EQ(r, LasRead::Ok) << name.toStdString() << ": " << error.toStdString();
            // A file read as Ok must also yield at least one row.
            EXPECT_GT(f.rows(), 0) << name.toStdString();
            ++read;
        }
    }
    // A listed name that is absent from the corpus is never counted, which leaves total - read
    // below refused.size().
    EXPECT_EQ(total - read, refused.size());
    // More than half of the corpus must read as Ok.
    EXPECT_GT(read, total / 2);
}
