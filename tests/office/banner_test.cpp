// Banner pages: the texts of the marks, and the page of a demo Research
// made from the example blank forms.
#include "common/TestEnv.h"

#include "app/refs/ReferenceData.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/DbLists.h"
#include "db/WellFile.h"
#include "db/demo/DemoDatabase.h"
#include "office/OfficeReader.h"
#include "plotting/BannerPage.h"
#include "research/ResearchInfoFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::plotting;

namespace {
// Searches the pairs in order and returns the first match. An absent mark gives a sentinel that
// differs from the empty text expected for blank intervals and collars, so a dropped mark fails
// the check instead of passing as empty.
QString valueOf(const BannerValues &v, const QString &mark)
{
    for (const auto &[m, text] : v)
        if (m == mark)
            return text;
    return QStringLiteral("<missing>");
}
} // namespace

TEST(BannerValues, FormatsAndEntriesTestedOneByOne)
{
    research::ResearchInfo info;
    info.setWellType(QStringLiteral("Нагнетательная"));
    // The word is unsigned, so -1250 is stored by its bit pattern. The expected "-12.5" shows that
    // the banner reads it as signed centimetres and divides by 100.
    info.setWord(research::ResearchInfo::kLoopLengthCm, std::uint32_t(std::int32_t(-1250)));
    info.setWord(research::ResearchInfo::kCasingDiameterMm, 168);
    info.setWord(research::ResearchInfo::kPressureShutX100, 5120);
    // Depths are in hundredths: 150000 and 151050 give "\t1500.0\t1510.5", with a tab before each
    // bound. An interval left unset gives empty text.
    info.setPerforation(1, 150000, 151050); // the first interval is 0
    // Collars 0 and 2 are set and collar 1 between them is not, so the check proves that a zero
    // collar yields empty text rather than "0.0".
    info.setStartingCollar(0, 201630);
    info.setStartingCollar(2, 203680); // the second collar is 0
    research::SystemTime t;
    t.year = 2009;
    t.month = 3;
    t.day = 7;
    t.hour = 8;
    t.minute = 5;
    info.setStartTime(t);
    // The four well texts fill @FIELD, @WELL, @KUST and @ISPLN and the other marks come from info.
    // Values never set, such as @NKTDM and @ZABOY, still get "0" and "0.0".
    const BannerValues v = bannerValues({QStringLiteral("Field"), QStringLiteral("17a"), QStringLiteral("3"), QStringLiteral("Expedition")}, info);
    const struct {
        const char *mark;
        QString text;
    } cases[] = {
        {"@FIELD", QStringLiteral("Field")}, {"@WELL", QStringLiteral("17a")}, {"@KUST", QStringLiteral("3")},
        {"@ISPLN", QStringLiteral("Expedition")}, {"@TYPEW", QStringLiteral("Нагнетательная")},
        {"@PETLA", QStringLiteral("-12.5")}, {"@UDVLS", QStringLiteral("51.2")}, {"@KOLDM", QStringLiteral("168")},
        {"@NKTDM", QStringLiteral("0")}, {"@ZABOY", QStringLiteral("0.0")},
        {"@PERF0", QString()}, {"@PERF1", QStringLiteral("\t1500.0\t1510.5")}, {"@PERF9", QString()},
        {"@MUFT0", QStringLiteral("2016.3")}, {"@MUFT1", QString()}, {"@MUFT2", QStringLiteral("2036.8")},
        {"@DATER", QStringLiteral("2009.03.07")}, {"@TIMEB", QStringLiteral("08:05")},
    };
    // The mark is streamed on failure, so a mismatch names it.
    for (const auto &c : cases)
        EXPECT_EQ(valueOf(v, QString::fromLatin1(c.mark)), c.text) << c.mark;
    // The order of replacement: the well, the Research texts, the values,
    // the intervals and collars, the date and time.
    ASSERT_EQ(v.size(), 37u);
    EXPECT_EQ(v.front().first, QStringLiteral("@FIELD"));
    // Indices 8 and 20 fix where the groups start: slots 0..7 hold the well and Research texts,
    // 8..19 the values, and the intervals begin at 20.
    EXPECT_EQ(v[8].first, QStringLiteral("@PETLA"));
    EXPECT_EQ(v[20].first, QStringLiteral("@PERF0"));
    EXPECT_EQ(v.back().first, QStringLiteral("@TIMEB"));
}

// The banner page of a demo Research from both example blank forms; a
// second filling replaces the first page.
TEST(BannerPage, DemoResearchFromTheExampleForms)
{
    // TestEnv gives a scratch root; the demo database, the blank forms and the page all live under
    // it.
    test::TestEnv env;
    // The interface language is global state; setting it here keeps the test from depending on
    // what an earlier test left.
    setInterfaceLanguage(Language::English);
    const QString root = env.root() + QStringLiteral("/db");
    QString error;
    ASSERT_TRUE(db::buildDemoDatabase(root, nullptr, &error)) << error.toStdString();
    // Takes the first Research file found anywhere under the database. The folders above it are
    // the Research, the well and the field, in that order.
    QDirIterator it(root, {QStringLiteral("Q7.q7res")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    const QFileInfo resFile(it.next());
    const QString researchDir = resFile.absolutePath();
    const QString wellDir = QFileInfo(researchDir).absolutePath();
    const QString fieldDir = QFileInfo(wellDir).absolutePath();
    const std::optional<research::ResearchInfo> info = research::readResearchInfoFile(resFile.absoluteFilePath(), false);
    ASSERT_TRUE(info);
    db::SWellIdW id;
    // The well file is found by the field folder and the well folder's name; id supplies the
    // number and pad put on the page.
    ASSERT_TRUE(db::readWellFile(fieldDir, QFileInfo(wellDir).fileName(), false, &id));
    const BannerWell well{QFileInfo(fieldDir).fileName(), id.number(), id.pad(), QStringLiteral("Expedition")};

    installExampleBanners(env.root() + QStringLiteral("/Blanks"));
    // The path depends only on the well folder and the Research folder's name, so both fillings
    // below write the same file.
    const QString page = bannerPagePath(wellDir, QFileInfo(researchDir).fileName());
    EXPECT_EQ(QFileInfo(page).fileName(), QStringLiteral("Титульный лист.docx"));
    // Russian is filled first and English second. The English texts checked below therefore prove
    // that the second filling replaced the first page rather than adding to it.
    for (Language lang : {Language::Russian, Language::English}) {
        const QString form = env.root() + QStringLiteral("/Blanks/") + exampleBannerFileName(lang);
        ASSERT_TRUE(QFileInfo::exists(form));
        // On failure the pending error is printed, so the message of a failed filling is shown.
        ASSERT_EQ(fillBannerPage(form, page, bannerValues(well, *info), env.root()), BannerResult::Done) << takePendingError().toStdString();
    }
    QByteArray bytes;
    ASSERT_TRUE(readWholeFile(page, &bytes));
    const QStringList lines = office::readDocxText(bytes).value_or(QStringList());
    const research::SystemTime t = info->startTime();
    EXPECT_EQ(lines.value(0), QStringLiteral("Expedition"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Field %1, well %2, pad %3").arg(well.field, well.number, well.pad))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("| Type of logging | %1 |").arg(info->researchType())));
    // Month, day, hour and minute are zero-padded to two digits, with two spaces between date and
    // time. This matches @DATER and @TIMEB in the first test.
    EXPECT_TRUE(lines.contains(QStringLiteral("| Date and time of the Research | %1.%2.%3  %4:%5 |")
                                   .arg(t.year)
                                   .arg(t.month, 2, 10, QLatin1Char('0'))
                                   .arg(t.day, 2, 10, QLatin1Char('0'))
                                   .arg(t.hour, 2, 10, QLatin1Char('0'))
                                   .arg(t.minute, 2, 10, QLatin1Char('0'))));
    EXPECT_TRUE(lines.contains(QStringLiteral("| Loop length, m | -12.5 |")));
    EXPECT_FALSE(lines.join(u'\n').contains(QLatin1Char('@'))); // every mark replaced
    // The page is listed as the Research's banner page.
    db::CListShp banners;
    // Listing the Research folder must find exactly this one page.
    ASSERT_TRUE(banners.build(researchDir));
    EXPECT_EQ(banners.names(), QStringList{QStringLiteral("Титульный лист.docx")});

    // Failures: a form that is not a .docx, a page that cannot be written.
    const QString notDocx = env.writeFile(QStringLiteral("old.doc"), QByteArrayLiteral("\xD0\xCF\x11\xE0 binary"));
    // A form that is not a .docx stops with TemplateUnreadable and leaves a pending error naming
    // the form. takePendingError clears it, so each later check sees only its own error.
    EXPECT_EQ(fillBannerPage(notDocx, page, {}, env.root()), BannerResult::TemplateUnreadable);
    EXPECT_EQ(takePendingError(), msgf(56410, {notDocx}));
    const QString form = env.root() + QStringLiteral("/Blanks/") + exampleBannerFileName(Language::English);
    const QString nowhere = env.root() + QStringLiteral("/no such folder/Титульный лист.docx");
    // A page in a folder that does not exist gives NotSaved, with the page's path in the message.
    EXPECT_EQ(fillBannerPage(form, nowhere, {}, env.root()), BannerResult::NotSaved);
    EXPECT_EQ(takePendingError(), msgf(56403, {nowhere}));
    // A fourth argument that points at a folder that does not exist gives NotStarted.
    EXPECT_EQ(fillBannerPage(form, page, {}, env.root() + QStringLiteral("/none")), BannerResult::NotStarted);
    EXPECT_EQ(takePendingError(), msg(56400));
}
