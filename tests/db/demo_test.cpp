// The demo database: it builds, the program's lists show all of it, every
// Run reads, and the same seed gives the same bytes.
#include "db/DbLists.h"
#include "db/RunConversion.h"
#include "db/RunFile.h"
#include "db/demo/DemoDatabase.h"
#include "app/refs/ReferenceData.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "common/TestEnv.h"

#include <QDirIterator>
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
    const QString grad = env.root() + QStringLiteral("/grad");
    ASSERT_TRUE(buildDemoDatabase(dir, &s, &error, grad)) << error.toStdString();
    EXPECT_EQ(s.wells, 6); // three wells under the field names of each language
    EXPECT_EQ(s.runRecords, 6); // down, up and at a point in the first well of each language
    EXPECT_FALSE(buildDemoDatabase(dir, &s, &error)); // an existing database is not overwritten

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
                        const int d = int(getU32(l.header(j), 100) & 3);
                        (d == 0 ? points : d == 1 ? down : up)++;
                        RunData data;
                        ASSERT_TRUE(readAllCurves(l.entryPath(j), &data));
                        EXPECT_FALSE(data.curves.empty());
                    }
                }
            }
        }
        EXPECT_EQ(wells, 3);
        EXPECT_EQ(records, 3);
        EXPECT_GE(runs, 10);
        EXPECT_GT(points, 0);
        EXPECT_GT(up, 0);
        EXPECT_GT(down, 0);
    }

    // The string's modules have their graduation files beside the tool
    // descriptions, in both languages.
    EXPECT_EQ(QDir(grad).entryList(QDir::Files).size(), 2 * 5 + 2);

    // Deterministic: a second build gives the same Run and run record files.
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
    EXPECT_GT(compared, 20);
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
