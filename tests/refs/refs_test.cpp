// Reference files "Curve names" and "Information": the text format, the
// loaders' rules and messages, the lookups and the shipped defaults.
#include "app/refs/ReferenceData.h"
#include "app/refs/ReferenceText.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kvelt;
using kvelt::test::TestEnv;
using kvelt::test::utf16File;

namespace {

const QString kEnterpriseEn = QStringLiteral("\u0415nterprise");  // Cyrillic Е, then Latin

class RefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setInterfaceLanguage(Language::English);
        clearPendingError();
    }
    void TearDown() override { clearPendingError(); }

    // Loads a "Curve names" text; returns the pending error ("" on success).
    QString loadCurves(const QByteArray &bytes)
    {
        const QString path = env.writeFile(QStringLiteral("Curve names"), bytes);
        clearPendingError();
        const bool ok = refs.loadCurveNames(path);
        EXPECT_EQ(ok, !hasPendingError());
        return takePendingError();
    }
    QString loadCurves(const QString &text) { return loadCurves(utf16File(text)); }

    QString loadInfo(const QByteArray &bytes)
    {
        const QString path = env.writeFile(QStringLiteral("Information"), bytes);
        clearPendingError();
        const bool ok = refs.loadInformationFile(path);
        EXPECT_EQ(ok, !hasPendingError());
        EXPECT_EQ(ok, refs.informationLoaded());
        return takePendingError();
    }
    QString loadInfo(const QString &text) { return loadInfo(utf16File(text)); }

    TestEnv env;
    ReferenceData refs;
};

// An English "Information" text with every section; `replace` swaps the
// body of one section (by section name), `drop` leaves one out.
QString infoText(const QString &section = {}, const QString &body = {}, bool drop = false)
{
    const QList<QPair<QString, QString>> sections = {
        {QStringLiteral("Field"), QStringLiteral("Sosnovy Mys\nYarkaya Griva\n")},
        {QStringLiteral("Well type"), QStringLiteral("Exploration\n")},
        {QStringLiteral("Logging type"), QStringLiteral("Inclinometry\n")},
        {QStringLiteral("Customer"), QStringLiteral("Kedrovneft LLC\n")},
        {QStringLiteral("Operative"), QStringLiteral("Ivanov A.P.\n")},
        {QStringLiteral("Conditions"), QStringLiteral("Open hole\nUncased hole\nThrough tubing\nTools in the tubing\n")},
        {kEnterpriseEn, QStringLiteral("Tayozhnaya Expedition\n")},
    };
    QString t = QStringLiteral("header line before any section\n");
    for (const auto &[name, lines] : sections) {
        if (name == section && drop)
            continue;
        t += QLatin1Char(':') + name + QLatin1Char('\n') + (name == section ? body : lines);
    }
    return t;
}

} // namespace

TEST(CStringArrayMy, IndexOutsideGivesFallback)
{
    CStringArrayMy l(QStringLiteral("Unknown field"));
    EXPECT_EQ(l.at(0), QStringLiteral("Unknown field"));  // empty list
    l.append(QStringLiteral("A"));
    l.append(QString());
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(l.at(0), QStringLiteral("A"));
    EXPECT_EQ(l.at(1), QString());  // an empty entry is an entry
    for (std::int64_t i : {std::int64_t(-1), std::int64_t(2), std::int64_t(1) << 40, INT64_MIN})
        EXPECT_EQ(l.at(i), QStringLiteral("Unknown field")) << i;
    l.clear();
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(l.fallback(), QStringLiteral("Unknown field"));
}

// splitReferenceText returns nullopt unless the bytes start with the little-endian mark FF FE.
// Otherwise it splits the text on LF only, drops a last line that has no LF, and strips trailing
// spaces and tabs while keeping leading ones. With comments on, a line holding two or more '*'
// loses everything from the first '*', then its trailing blanks. So "A * B *" gives "A" and "**"
// gives "", but a single '*', as in "Well 12*" or "*", stays.
TEST(ReferenceText, SplittingTrimmingAndComments)
{
    struct Case {
        QByteArray bytes;
        bool comments;
        std::optional<QStringList> lines;
    };
    // The mark plus "a\n" is an even number of bytes. Appending one byte makes the length odd,
    // which tests that a half code unit at the end is dropped.
    const QByteArray bomAbc = utf16File(QStringLiteral("a\n"));
    const Case cases[] = {
        {utf16File(QStringLiteral("a\n"), false), false, std::nullopt},             // no byte-order mark
        {QByteArray(), false, std::nullopt},                                          // empty file
        {QByteArray("\xFF", 1), false, std::nullopt},                                 // one odd byte
        {QByteArray("\xFE\xFF", 2), false, std::nullopt},                             // big-endian mark
        {utf16File(QString()), false, QStringList{}},                                 // mark only
        {utf16File(QStringLiteral("a\nlast")), false, QStringList{"a"}},              // unterminated last line
        {utf16File(QStringLiteral("  a \t \n\n\t\n")), false, QStringList{"  a", "", ""}},
        {bomAbc + QByteArray("\x62", 1), false, QStringList{"a"}},                    // odd final byte ignored
        {utf16File(QStringLiteral("a\rb\n")), false, QStringList{"a\rb"}},           // a lone CR is text
        {utf16File(QStringLiteral("Well 12 *note*\nWell 12*\nA * B *\n*\n**\nx *y* \n")), true,
         QStringList{"Well 12", "Well 12*", "A", "*", "", "x"}},
        {utf16File(QStringLiteral("Well 12 *note*\n")), false, QStringList{"Well 12 *note*"}},
    };
    for (const Case &c : cases) {
        const auto got = splitReferenceText(c.bytes, c.comments);
        // ASSERT rather than EXPECT, so that a case with no value is never dereferenced below. The
        // hex dump names the failing input.
        ASSERT_EQ(got.has_value(), c.lines.has_value()) << c.bytes.toHex().constData();
        if (got) {
            EXPECT_EQ(*got, *c.lines) << c.bytes.toHex().constData();
        }
    }
}

// A "Curve names" file needs a section line equal to ":Curve", with case and leading blanks
// significant but trailing blanks allowed. The section holds entries of three lines each: name,
// mnemonic line, scale. Text before the section is skipped, and the next ':' line ends it. A
// section with no entry gives 56835, and a partial entry gives 56837.
TEST_F(RefsTest, CurveNamesMessages)
{
    // A complete valid file with text before the section and an entry whose mnemonic line carries
    // LAS text after '='.
    const QString groups = QStringLiteral(
        "the program reads only the section\n:Curve\nGamma ray\nGR = GR  .API\n100\n");
    struct Case {
        QString text;
        QString error;  // "" for success
    };
    // Errors about a single entry take the entry's name line as their argument.
    const QString nameLine = QStringLiteral("Gamma ray");
    const Case cases[] = {
        {QStringLiteral(":Curves\nGamma\nGR\n1\n"), msgf(56834, {":Curve"})},
        {QStringLiteral(":curve\nGamma\nGR\n1\n"), msgf(56834, {":Curve"})},  // case-sensitive
        {QStringLiteral(" :Curve\nGamma\nGR\n1\n"), msgf(56834, {":Curve"})}, // leading blank stays
        {QStringLiteral("x\n:Curve\n"), msgf(56835, {":Curve"})},            // section line is the last
        {QStringLiteral(":Curve\n:Other\nGamma\nGR\n1\n"), msgf(56835, {":Curve"})},
        {QStringLiteral(":Curve\nGamma\nGR\n1\nNeutron\n"), msgf(56837, {":Curve"})},
        {QStringLiteral(":Curve\nGamma\nGR\n1"), msgf(56837, {":Curve"})},   // scale on an unterminated line
        {QStringLiteral(":Curve  \t\nGamma\nGR\n1\n"), QString()},           // trailing blanks of the section line
        {QStringLiteral(":Curve\nGamma\nGR\n1\n:Other\nx\n"), QString()},
        {QStringLiteral(":Curve\nGamma ray\nGRAD\n1\n"), msgf(56838, {nameLine})},
        {QStringLiteral(":Curve\nGamma ray\nGRAD = GR .API\n1\n"), msgf(56838, {nameLine})},
        {QStringLiteral(":Curve\nGamma ray\nGR\n1:200\n"), msgf(56839, {nameLine})},
        {QStringLiteral(":Curve\nGamma ray\nGR\n-5\n"), msgf(56839, {nameLine})},
        {QStringLiteral(":Curve\nGamma ray\nGR\n2147483648\n"), msgf(56839, {nameLine})},
        {QStringLiteral(":Curve\nGamma ray\nGR\n99999999999999999999999999\n"), msgf(56839, {nameLine})},
        {QStringLiteral(":Curve\nGamma ray\nGR\n 100\n"), msgf(56839, {nameLine})},  // leading blank stays
    };
    for (const Case &c : cases)
        EXPECT_EQ(loadCurves(c.text), c.error) << c.text.toStdString();
    EXPECT_EQ(loadCurves(groups), QString());

    // The file itself.
    EXPECT_EQ(loadCurves(utf16File(groups, false)), msg(56846));
    EXPECT_EQ(loadCurves(groups.toUtf8()), msg(56846));
    // A path inside a folder that does not exist. The error carries the full path.
    const QString missing = env.root() + QStringLiteral("/nowhere/Curve names");
    EXPECT_FALSE(refs.loadCurveNames(missing));
    EXPECT_EQ(takePendingError(), msgf(56903, {missing}));
}

// A name line with "--->" makes a vector curve. The name is the trimmed text before the arrow.
// After the arrow, any text up to '(' is skipped, then the count in parentheses is read, then that
// many blank-separated components. Extra words are ignored, and empty parentheses mean zero
// components. Every rejected form gives 56849 with the whole line.
TEST_F(RefsTest, VectorCurveLines)
{
    struct Case {
        QString nameLine;
        bool ok;
        QString name;
        QStringList components;
    };
    const Case cases[] = {
        {QStringLiteral("Velocity ---> (3) VX VY VZ"), true, QStringLiteral("Velocity"), {"VX", "VY", "VZ"}},
        {QStringLiteral("Velocity \t--->xx(3)VX    VY  VZ extra words"), true, QStringLiteral("Velocity"), {"VX", "VY", "VZ"}},
        {QStringLiteral("Empty ---> ()"), true, QStringLiteral("Empty"), {}},
        {QStringLiteral("Velocity ---> (65)") + QStringLiteral(" C").repeated(65), false, {}, {}},
        {QStringLiteral("Velocity ---> (64)") + QStringLiteral(" C").repeated(64), true, QStringLiteral("Velocity"), QStringList(64, QStringLiteral("C"))},
        {QStringLiteral("Velocity ---> (3a) VX VY VZ"), false, {}, {}},
        {QStringLiteral("Velocity ---> (3) VX VY"), false, {}, {}},
        {QStringLiteral("Velocity ---> 3) VX VY VZ"), false, {}, {}},
        {QStringLiteral("Velocity ---> (3 VX VY VZ"), false, {}, {}},
        {QStringLiteral("Velocity (3) ---> VX VY VZ"), false, {}, {}},                   // "(" before the arrow
        {QStringLiteral("Velocity ---> (18446744073709551619) VX"), false, {}, {}},      // would wrap to 3
    };
    for (const Case &c : cases) {
        // Each name line is placed in a one-entry file with mnemonic VEL and scale 10, so only the
        // name line can fail.
        const QString err = loadCurves(QStringLiteral(":Curve\n") + c.nameLine + QStringLiteral("\nVEL\n10\n"));
        SCOPED_TRACE(c.nameLine.toStdString());
        if (!c.ok) {
            EXPECT_EQ(err, msgf(56849, {c.nameLine}));
            EXPECT_TRUE(refs.curveNames().isEmpty());
            continue;
        }
        ASSERT_EQ(err, QString());
        const SCurveName &e = refs.curveNames().entry(0);
        EXPECT_EQ(e.name, c.name);
        EXPECT_TRUE(e.isVector());
        // The vector field packs kVectorCurveBit with the component count. Three components give
        // kVectorCurveBit | 3.
        EXPECT_EQ(e.vector, kVectorCurveBit | std::uint32_t(c.components.size()));
        EXPECT_EQ(e.components, c.components);
    }
}

// Entries are kept in file order, so the table's entries 0 to 5 follow the six name lines below.
TEST_F(RefsTest, CurveEntriesAndLookups)
{
    // 40 characters, to show the name being cut to its first 35.
    const QString longName = QStringLiteral("N").repeated(40);
    ASSERT_EQ(loadCurves(QStringLiteral(":Curve\n"
                                        "Gamma ray\nGR = GR .API   \n100 \n"
                                        "Gamma, second\nGR\n7\n"
                                        "%1\nLN\n\n"
                                        "Short\n\n5\n"
                                        "Long LAS\nLAS=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n1\n"
                                        "Short with equals\nA=B\n1\n")
                             .arg(longName)),
              QString());
    const CurveNamesTable &t = refs.curveNames();
    ASSERT_EQ(t.count(), 6);
    EXPECT_EQ(t.entry(0).mnemonic, QStringLiteral("GR"));
    // A mnemonic line longer than three characters must have '=' at index 3. "GR = GR .API   "
    // gives mnemonic "GR" and LAS text " GR .API": the leading blank after '=' stays and the
    // trailing blanks go.
    EXPECT_EQ(t.entry(0).lasText, QStringLiteral(" GR .API"));
    EXPECT_EQ(t.entry(0).scale, 100);
    EXPECT_FALSE(t.entry(0).isVector());
    // A mnemonic line with no '=' gives empty LAS text.
    EXPECT_EQ(t.entry(1).lasText, QString());
    EXPECT_EQ(t.entry(2).name, longName.left(35));
    // The entry's scale line is empty, and an empty scale line is read as 0 rather than refused.
    EXPECT_EQ(t.entry(2).scale, 0);                   // empty scale line
    EXPECT_EQ(t.entry(3).mnemonic, QString());        // empty mnemonic line
    // The LAS text keeps only 19 characters after '=': A through S.
    EXPECT_EQ(t.entry(4).lasText, QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    EXPECT_EQ(t.entry(5).mnemonic, QStringLiteral("A=B"));  // short line: all of it

    // Duplicates: the first entry wins everywhere.
    EXPECT_EQ(t.indexOf(u"GR"), 0);
    EXPECT_EQ(t.nameOf(u"GR"), QStringLiteral("Gamma ray"));
    EXPECT_EQ(t.lasTextOf(u"GR"), QStringLiteral(" GR .API"));
    EXPECT_EQ(t.defaultScaleOf(u"GR"), 100);
    // choiceText is "mnemonic (name)".
    EXPECT_EQ(t.entry(0).choiceText(), QStringLiteral("GR (Gamma ray)"));
    // Exact, case-sensitive comparison; unknown types.
    EXPECT_EQ(t.indexOf(u"gr"), -1);
    // An unknown mnemonic gets the default scale 100, and its name and LAS text both fall back to
    // the same language-dependent text.
    EXPECT_EQ(t.defaultScaleOf(u"XYZ"), 100);
    EXPECT_EQ(t.nameOf(u"XYZ"), QStringLiteral("Unknown curve"));
    EXPECT_EQ(t.lasTextOf(u"XYZ"), QStringLiteral("Unknown curve"));
    // The fallback is taken at lookup time, so switching language after loading changes what an
    // unknown mnemonic shows.
    setInterfaceLanguage(Language::Russian);
    EXPECT_EQ(t.nameOf(u"XYZ"), QStringLiteral("Неизвестная кривая"));

    // A failed load leaves no half-read table behind.
    EXPECT_NE(loadCurves(QStringLiteral(":Кривая\nГамма\nGR\n1\nБыстрая\nGRAD\n1\n")), QString());
    EXPECT_TRUE(refs.curveNames().isEmpty());
}

// The section names looked for, and the file names themselves, follow the interface language in
// effect at load time.
TEST_F(RefsTest, SectionNamesFollowTheInterfaceLanguage)
{
    const QString en = QStringLiteral(":Curve\nGamma\nGR\n1\n");
    setInterfaceLanguage(Language::Russian);
    // English text under a Russian interface: the ":Кривая" section is not found.
    EXPECT_EQ(loadCurves(en), QStringLiteral("Секция \":Кривая\" не найдена в файле \"Информация\""));
    EXPECT_EQ(loadCurves(QStringLiteral(":Кривая\nГамма\nGR\n1\n")), QString());
    EXPECT_EQ(refs.curveNames().nameOf(u"GR"), QStringLiteral("Гамма"));
    // infoText has only English section names, so the Russian loader reports the first section it
    // looks for.
    EXPECT_EQ(loadInfo(infoText()), msgf(56834, {QStringLiteral(":Площадь")}));
    EXPECT_EQ(curveNamesFileName(), QStringLiteral("Имена кривых"));
    EXPECT_EQ(informationFileName(), QStringLiteral("Информация"));
    setInterfaceLanguage(Language::English);
    EXPECT_EQ(curveNamesFileName(), QStringLiteral("Curve names"));
    EXPECT_EQ(informationFileName(), QStringLiteral("Information"));
}

// Information lists keep blank lines as empty entries and keep leading blanks. They strip '*'
// comments by the same rule as the splitter and cut each entry to a per-list length.
TEST_F(RefsTest, InformationListsAndRules)
{
    // The Field section is replaced by lines with comments, a blank line, an indented line and a
    // 40-character line.
    ASSERT_EQ(loadInfo(infoText(QStringLiteral("Field"),
                                QStringLiteral("Well 12 *note*\nWell 12*\nA * B *\n\n  Indented\n") +
                                    QStringLiteral("F").repeated(40) + QLatin1Char('\n')) +
                       QStringLiteral("\n\n")),  // blank lines at the end belong to the last section
              QString());
    EXPECT_EQ(refs.fields().items(),
              (QStringList{"Well 12", "Well 12*", "A", "", "  Indented", QStringLiteral("F").repeated(35)}));
    // Enterprise is the last section, so the two blank lines appended after it become two empty
    // entries.
    EXPECT_EQ(refs.enterprises().items(), (QStringList{"Tayozhnaya Expedition", "", ""}));
    // The enterprise name is the first entry of that list.
    EXPECT_EQ(refs.enterpriseName(), QStringLiteral("Tayozhnaya Expedition"));
    // Each list has its own fallback text for an index outside it, here 99 against two entries.
    EXPECT_EQ(refs.fields().at(99), QStringLiteral("Unknown field"));
    EXPECT_EQ(refs.wellTypes().at(-1), QStringLiteral("Unknown well type"));
    EXPECT_EQ(refs.loggingTypes().at(5), QStringLiteral("Unknown Research type"));
    EXPECT_EQ(refs.customers().at(5), QStringLiteral("Unknown customer"));
    EXPECT_EQ(refs.operatives().at(5), QStringLiteral("Unknown operator"));
    // Conditions come in pairs: name, description.
    EXPECT_EQ(refs.conditionNames(), (QStringList{"Open hole", "Through tubing"}));
    EXPECT_EQ(refs.conditionName(1), QStringLiteral("Through tubing"));
    EXPECT_EQ(refs.conditionDescription(1), QStringLiteral("Tools in the tubing"));
    // Index 2 would need a fifth and sixth line, so both accessors give the fallback, even for the
    // largest 64-bit index.
    EXPECT_EQ(refs.conditionName(2), QStringLiteral("Unknown condition"));
    EXPECT_EQ(refs.conditionDescription(INT64_MAX), QStringLiteral("Unknown condition"));

    // Limits: 35 for most lists, 29 well type, 63 logging type.
    ASSERT_EQ(loadInfo(infoText(QStringLiteral("Logging type"), QStringLiteral("L").repeated(70) + QLatin1Char('\n'))), QString());
    // 70 characters cut to 63.
    EXPECT_EQ(refs.loggingTypes().at(0), QStringLiteral("L").repeated(63));
    ASSERT_EQ(loadInfo(infoText(QStringLiteral("Well type"), QStringLiteral("W").repeated(40) + QLatin1Char('\n'))), QString());
    // 40 characters cut to 29.
    EXPECT_EQ(refs.wellTypes().at(0), QStringLiteral("W").repeated(29));
}

// The encoding check, section presence and empty sections are tested here. Each failure must empty
// every list that an earlier load filled.
TEST_F(RefsTest, InformationMessagesAndFailedLoad)
{
    struct Case {
        QByteArray bytes;
        QString error;
    };
    const Case cases[] = {
        {utf16File(infoText(), false), msg(56843)},
        {infoText().toUtf8(), msg(56843)},
        {utf16File(infoText(QStringLiteral("Customer"), {}, true)), msgf(56834, {":Customer"})},
        {utf16File(infoText(kEnterpriseEn, {}, true)), msgf(56834, {QLatin1Char(':') + kEnterpriseEn})},
        // The English section name must begin with the Cyrillic letter.
        {utf16File(infoText(kEnterpriseEn, {}, true) + QStringLiteral(":Enterprise\nX\n")), msgf(56834, {QLatin1Char(':') + kEnterpriseEn})},
        {utf16File(infoText(QStringLiteral("Operative"), QString())), msgf(56835, {":Operative"})},
        // The only entry is on an unterminated last line: the section is empty.
        {utf16File(infoText(kEnterpriseEn, {}, true) + QLatin1Char(':') + kEnterpriseEn + QStringLiteral("\nLast")), msgf(56835, {QLatin1Char(':') + kEnterpriseEn})},
    };
    for (const Case &c : cases) {
        // Each failure follows a good load: the lists must be emptied.
        ASSERT_EQ(loadInfo(infoText()), QString());
        ASSERT_EQ(refs.fields().count(), 2);
        EXPECT_EQ(loadInfo(c.bytes), c.error);
        // Covers every RefList value from 0 to kRefListCount - 1, not just the list the case
        // damages.
        for (int l = 0; l < kRefListCount; ++l)
            EXPECT_TRUE(refs.list(RefList(l)).isEmpty());
        // After the failure, lookups fall back to the unknown text.
        EXPECT_EQ(refs.fields().at(0), QStringLiteral("Unknown field"));
    }
    // English message 8207 also begins with U+0415, the letter kEnterpriseEn starts with.
    EXPECT_EQ(msg(8207, Language::English).at(0).unicode(), 0x0415);
}

// loadInformation tries the database folder's "Information" first and the program folder's second.
// An empty database folder skips straight to the program folder. When neither file exists, the
// error names the program folder's path.
TEST_F(RefsTest, InformationIsLookedUpInTheDatabaseFolderFirst)
{
    const QString db = env.root() + QStringLiteral("/db");
    const QString prog = env.root() + QStringLiteral("/prog");
    QDir().mkpath(db);
    QDir().mkpath(prog);
    // ASSERT inside the lambda only returns from the lambda, so a failed open ends the write, not
    // the test.
    auto write = [](const QString &path, const QString &field) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf16File(infoText(QStringLiteral("Field"), field + QLatin1Char('\n'))));
    };
    write(prog + QStringLiteral("/Information"), QStringLiteral("FromProgram"));
    EXPECT_TRUE(refs.loadInformation(db, prog));
    EXPECT_EQ(refs.fields().at(0), QStringLiteral("FromProgram"));
    write(db + QStringLiteral("/Information"), QStringLiteral("FromDatabase"));
    EXPECT_TRUE(refs.loadInformation(db, prog));
    EXPECT_EQ(refs.fields().at(0), QStringLiteral("FromDatabase"));
    // An empty database path ignores db/Information even though it exists now.
    EXPECT_TRUE(refs.loadInformation(QString(), prog));
    EXPECT_EQ(refs.fields().at(0), QStringLiteral("FromProgram"));

    const QString none = env.root() + QStringLiteral("/none");
    // Neither file exists. The message names the program folder's file, not the database folder's.
    EXPECT_FALSE(refs.loadInformation(db + QStringLiteral("/x"), none));
    EXPECT_EQ(takePendingError(), msgf(56903, {none + QStringLiteral("/Information")}));
    // The loaded flag is reset even though earlier loads in this test succeeded.
    EXPECT_FALSE(refs.informationLoaded());
}

// The startup loaders show the pending error first with an error icon, then a summary without an
// icon, and leave no pending error behind. ScriptedInteraction records the messages instead of
// showing them, for as long as the ScopedInteraction lives.
TEST_F(RefsTest, FailedLoadsShowThePendingErrorThenTheSummary)
{
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    const QString prog = env.root() + QStringLiteral("/prog");
    // The program folder holds no "Curve names" file.
    EXPECT_FALSE(loadCurveNamesAtStartup(refs, prog));
    ASSERT_EQ(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[0].text, msgf(56903, {prog + QStringLiteral("/Curve names")}));
    EXPECT_EQ(ui.events[0].icon, MsgIcon::Error);
    EXPECT_EQ(ui.events[1].text, QStringLiteral("Data from the file \"Curve names\" are not read, without this program operation is impossible"));
    EXPECT_EQ(ui.events[1].icon, MsgIcon::None);
    EXPECT_FALSE(hasPendingError());

    ui.clear();
    // Eight-bit text with CRLF and no byte-order mark.
    env.writeFile(QStringLiteral("prog/Information"), QByteArray("plain text\r\n"));
    // An empty database folder, so only the program folder is searched.
    EXPECT_FALSE(loadInformationWithMessages(refs, QString(), prog));
    ASSERT_EQ(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[0].text, QStringLiteral("The file \"Information\" must be in Unicode-format"));
    EXPECT_EQ(ui.events[0].icon, MsgIcon::Error);
    EXPECT_EQ(ui.events[1].text, QStringLiteral("Data from the file \"Information\" is not read, without this program operation is impossible"));
    EXPECT_EQ(ui.events[1].icon, MsgIcon::None);
    EXPECT_FALSE(hasPendingError());
}

// installDefaultReferenceFiles writes both the English and the Russian names of both files. Each
// starts with FF FE and ends with CR LF as UTF-16LE code units, and no copy with '_' appended is
// left.
TEST_F(RefsTest, ShippedDefaultsInstallAndLoadInBothLanguages)
{
    const QString prog = env.home();
    ASSERT_TRUE(installDefaultReferenceFiles(prog));
    for (const QString &name : {QStringLiteral("Curve names"), QStringLiteral("Имена кривых"),
                               QStringLiteral("Information"), QStringLiteral("Информация")}) {
        QFile f(prog + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        EXPECT_TRUE(data.startsWith("\xFF\xFE"));
        EXPECT_TRUE(data.endsWith(QByteArray("\r\0\n\0", 4)));
        EXPECT_FALSE(QFile::exists(prog + QLatin1Char('/') + name + QLatin1Char('_')));
    }
    // Index 0 collects English mnemonics and index 1 Russian ones, in table order, so the
    // comparison below also checks that the order matches.
    QStringList mnemonics[2];
    for (Language lang : {Language::English, Language::Russian}) {
        setInterfaceLanguage(lang);
        ScriptedInteraction ui;
        ScopedInteraction scope(&ui);
        // Both shipped files must load in each language without showing a single message.
        ASSERT_TRUE(loadCurveNamesAtStartup(refs, prog));
        ASSERT_TRUE(loadInformationWithMessages(refs, QString(), prog));
        EXPECT_TRUE(ui.events.empty());
        const CurveNamesTable &t = refs.curveNames();
        EXPECT_GE(t.count(), 40);
        int vectors = 0;
        for (const SCurveName &e : t.entries()) {
            mnemonics[lang == Language::English ? 0 : 1] << e.mnemonic;
            vectors += e.isVector();
            EXPECT_LE(e.name.size(), kCurveNameMaxChars);
            // A scale of 0 is accepted here, as the empty scale line in the entries test shows.
            EXPECT_GE(e.scale, 0) << e.mnemonic.toStdString(); // 0: chosen from the curve's values
            EXPECT_FALSE(e.lasText.isEmpty()) << e.mnemonic.toStdString();
        }
        EXPECT_GE(vectors, 3);
        // These mnemonics must exist in both languages.
        for (const char16_t *m : {u"TTT", u"LMM", u"MK", u"NAT", u"GR", u"SP", u"DT", u"CAL", u"TEM"})
            EXPECT_GE(t.indexOf(m), 0) << QString::fromUtf16(m).toStdString();
        EXPECT_TRUE(refs.informationLoaded());
        for (int l = 0; l < kRefListCount; ++l)
            EXPECT_FALSE(refs.list(RefList(l)).isEmpty());
        // Conditions are read in name and description pairs, so an odd count would leave a name
        // without its description.
        EXPECT_EQ(refs.conditions().count() % 2, 0);
        EXPECT_FALSE(refs.enterpriseName().isEmpty());
    }
    // The same curve types in both languages: mnemonics are the key of stored curves.
    EXPECT_EQ(mnemonics[0], mnemonics[1]);

    // An existing file is never replaced.
    const QString own = prog + QStringLiteral("/Information");
    // The installed file is replaced by one with arbitrary content. A second install must succeed
    // yet leave that content as it is.
    QFile::remove(own);
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
    f.close();
    ASSERT_TRUE(installDefaultReferenceFiles(prog));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine"));
}

TEST_F(RefsTest, DamagedDefaultFilesFailCleanly)
{
    // Every cut of a real file, and single damaged code units, give either a
    // table or a message: never a crash or a half-read result.
    ASSERT_TRUE(installDefaultReferenceFiles(env.home()));
    QFile f(env.home() + QStringLiteral("/Curve names"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // Cuts every 41 bytes from 0, which is an empty file, so both odd and even lengths occur. Each
    // cut must give either an error and an empty table, or no error and a non-empty table.
    for (qsizetype cut = 0; cut < good.size(); cut += 41) {
        const QString err = loadCurves(good.left(cut));
        EXPECT_EQ(err.isEmpty(), !refs.curveNames().isEmpty()) << cut;
    }
    // Starting at byte 2 keeps the byte-order mark intact. Each changed byte alters the low or
    // high byte of one UTF-16 code unit. The replacement, chosen by position mod 3, is ':', which
    // can start a section line, '\0', or '(', which feeds the vector count parser.
    for (qsizetype at = 2; at < good.size(); at += 29) {
        QByteArray bad = good;
        bad[at] = char(at % 3 == 0 ? ':' : at % 3 == 1 ? '\0' : '(');
        const QString err = loadCurves(bad);
        EXPECT_EQ(err.isEmpty(), !refs.curveNames().isEmpty()) << at;
    }
}
