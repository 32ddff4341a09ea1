// The demo database: it builds, the program's lists show all of it, every
// Run reads, and the same seed gives the same bytes.
#include "db/DbLists.h"
#include "db/RunConversion.h"
#include "db/RunFile.h"
#include "db/demo/DemoDatabase.h"
#include "app/refs/ReferenceData.h"
#include "app/refs/ReferenceText.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "common/TestEnv.h"

#include <QDirIterator>
#include <QFile>
#include <map>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::db;

TEST(DemoDatabase, BuildsAndIsListedLikeRealWork)
{
    test::TestEnv env;
    const QString dir = env.root() + QStringLiteral("/demo");
    DemoSummary s;
    QString error;
    setInterfaceLanguage(Language::English);
    const QString grad = env.root() + QStringLiteral("/grad");
    ASSERT_TRUE(buildDemoDatabase(dir, &s, &error, grad)) << error.toStdString();
    EXPECT_EQ(s.wells, 3);
    EXPECT_EQ(s.runRecords, 3); // down, up and at a point in the first well
    EXPECT_FALSE(buildDemoDatabase(dir, &s, &error)); // an existing database is not overwritten

    // One database in both languages: each "Information" lists the same
    // fields (folders), so both interfaces see the same three wells.
    QStringList fieldsSeen[2];
    for (Language lang : {Language::English, Language::Russian}) {
        setInterfaceLanguage(lang);
        ReferenceData refs;
        ASSERT_TRUE(refs.loadInformation(dir, programDataDir()));
        CListFld fields;
        ASSERT_TRUE(fields.build(dir, refs.fields().items()));
        int wells = 0, runs = 0, points = 0, up = 0, down = 0, records = 0;
        for (int f = 0; f < fields.count(); ++f) {
            CListWel w;
            ASSERT_TRUE(w.build(fields.entryPath(f)));
            for (int i = 0; i < w.count(); ++i, ++wells) {
                CListRes r;
                ASSERT_TRUE(r.build(w.entryPath(i)));
                EXPECT_GE(r.count(), 1);
                for (int k = 0; k < r.count(); ++k) {
                    CListPrl prl;
                    ASSERT_TRUE(prl.build(r.entryPath(k)));
                    records += prl.count();
                    CListLog l;
                    ASSERT_TRUE(l.build(r.entryPath(k)));
                    for (int j = 0; j < l.count(); ++j, ++runs) {
                        const int d = research::SInfoLog(l.header(j)).runType();
                        (d == 0 ? points : d > 0 ? down : up)++;
                        RunData data;
                        ASSERT_TRUE(readAllCurves(l.entryPath(j), &data));
                        EXPECT_FALSE(data.curves.empty());
                    }
                }
            }
        }
        fieldsSeen[lang == Language::English ? 0 : 1] = fields.names();
        EXPECT_EQ(wells, 3);
        EXPECT_EQ(records, 3);
        EXPECT_GE(runs, 10);
        EXPECT_GT(points, 0);
        EXPECT_GT(up, 0);
        EXPECT_GT(down, 0);
    }

    EXPECT_EQ(fieldsSeen[0], fieldsSeen[1]);
    // The lists other than the fields are translated.
    {
        ReferenceData en, ru;
        setInterfaceLanguage(Language::English);
        ASSERT_TRUE(en.loadInformation(dir, programDataDir()));
        setInterfaceLanguage(Language::Russian);
        ASSERT_TRUE(ru.loadInformation(dir, programDataDir()));
        EXPECT_NE(en.wellTypes().items(), ru.wellTypes().items());
        EXPECT_NE(en.conditionNames(), ru.conditionNames());
    }

    // The string's modules have their graduation files beside the tool
    // descriptions.
    EXPECT_EQ(QDir(grad).entryList(QDir::Files).size(), 5 + 1);

    // Deterministic: a second build gives the same Run and run record files.
    setInterfaceLanguage(Language::English);
    const QString again = env.root() + QStringLiteral("/again");
    ASSERT_TRUE(buildDemoDatabase(again, &s, &error));
    QDirIterator it(dir, {QStringLiteral("Q7.q7log"), QStringLiteral("*.q7prl")}, QDir::Files, QDirIterator::Subdirectories);
    int compared = 0;
    while (it.hasNext()) {
        const QString p = it.next();
        QByteArray a, b;
        ASSERT_TRUE(readWholeFile(p, &a));
        ASSERT_TRUE(readWholeFile(again + p.mid(dir.size()), &b));
        EXPECT_EQ(a, b) << p.toStdString();
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

// The default plotting scale of every curve type draws the demo curves of
// that type without wrapping (from 0 across a full strip), in both
// languages' tables; types without a single range give 0 (automatic).
TEST(DemoDatabase, DefaultScalesFitTheDemoCurves)
{
    test::TestEnv env;
    const QString dir = env.root() + QStringLiteral("/demo");
    QString error;
    setInterfaceLanguage(Language::English);
    ASSERT_TRUE(buildDemoDatabase(dir, nullptr, &error)) << error.toStdString();
    ReferenceData tables[2];
    for (int k = 0; k < 2; ++k) {
        const Language lang = k == 0 ? Language::English : Language::Russian;
        QFile f(QStringLiteral(":/defaults/curve-names.%1.txt").arg(k == 0 ? QStringLiteral("en") : QStringLiteral("ru")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        setInterfaceLanguage(lang);
        const QString path = env.writeFile(curveNamesFileName(lang), encodeReferenceText(QString::fromUtf8(f.readAll())));
        ASSERT_TRUE(tables[k].loadCurveNames(path)) << k;
    }
    setInterfaceLanguage(Language::English);
    const CurveNamesTable &en = tables[0].curveNames(), &ru = tables[1].curveNames();
    ASSERT_EQ(en.count(), ru.count());
    for (int i = 0; i < en.count(); ++i) {
        EXPECT_EQ(en.entry(i).mnemonic, ru.entry(i).mnemonic);
        EXPECT_EQ(en.entry(i).scale, ru.entry(i).scale) << en.entry(i).mnemonic.toStdString();
    }

    struct Seen {
        std::int64_t lo = 0, hi = 0;
        bool any = false;
    };
    std::map<QString, Seen> seen;
    QDirIterator it(dir, {QStringLiteral("Q7.q7log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        RunData run;
        ASSERT_TRUE(readAllCurves(QFileInfo(it.next()).absolutePath(), &run));
        for (const DbCurve &c : run.curves) {
            Seen &s = seen[c.desc.mnemonic()];
            s.lo = s.any ? std::min<std::int64_t>(s.lo, c.desc.minValue()) : c.desc.minValue();
            s.hi = s.any ? std::max<std::int64_t>(s.hi, c.desc.maxValue()) : c.desc.maxValue();
            s.any = true;
        }
    }
    ASSERT_GE(seen.size(), 6u);
    for (const auto &[mnemonic, s] : seen) {
        ASSERT_GE(en.indexOf(mnemonic), 0) << mnemonic.toStdString();
        const std::int64_t scale = en.defaultScaleOf(mnemonic);
        if (scale == 0)
            continue; // automatic
        EXPECT_GE(s.lo, 0) << mnemonic.toStdString();
        EXPECT_LE(s.hi, scale * 10000) << mnemonic.toStdString() << " up to " << s.hi / 10000.0 << ", scale " << scale;
        // A realistic range, not one so wide that the curve is a line.
        EXPECT_GE(s.hi - s.lo, scale * 10000 / 10) << mnemonic.toStdString();
    }
}

// The run records convert into curves of the formation: the flowmeter
// reads the whole inflow above the perforations and nothing below them.
TEST(DemoDatabase, RunRecordsConvert)
{
    test::TestEnv env;
    const QString dir = env.root() + QStringLiteral("/demo");
    QString error;
    ASSERT_TRUE(buildDemoDatabase(dir, nullptr, &error)) << error.toStdString();
    ReferenceData refs;
    ASSERT_TRUE(installDefaultReferenceFiles(programDataDir()));
    ASSERT_TRUE(refs.loadCurveNames(joinPath(programDataDir(), curveNamesFileName())));
    QDirIterator it(dir, {QStringLiteral("00.10.00.q7prl")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    const QString path = it.next();
    const QString researchDir = QFileInfo(path).absolutePath();
    const std::unique_ptr<research::SInfoPrlW> rec = research::loadRunRecord(researchDir, QStringLiteral("00.10.00"), false);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(convertRunRecord(researchDir, *rec, false, {}, refs.curveNames()), ConversionResult::Converted);
    RunData run;
    ASSERT_TRUE(readAllCurves(joinPath(researchDir, QStringLiteral("00.10.00")), &run));
    const auto flow = std::find_if(run.curves.begin(), run.curves.end(), [](const DbCurve &c) { return c.desc.mnemonic() == QLatin1String("FLM"); });
    ASSERT_NE(flow, run.curves.end());
    const std::vector<std::int32_t> &v = flow->values;
    ASSERT_GT(v.size(), 1000u);
    EXPECT_NEAR(v.front() / 10000.0, 42.75, 1.0);
    EXPECT_NEAR(v.back() / 10000.0, 0.0, 1.0);
}
