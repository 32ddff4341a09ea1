// The Blank file: sizes of its layout, the conformance of the reader and
// writer, the legacy conversion, and Plottings made from a Blank.
#include "PlotFixtures.h"
#include "common/FormatConformance.h"
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "db/RunFile.h"
#include "plotting/BlankFile.h"
#include "plotting/CQ7BlnDoc.h"
#include "plotting/PlotFromBlank.h"
#include "plotting/PlotGeometry.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::plotting;

namespace {

SINF_CRVW entry(const QString &name, const QString &mnemonic, int left, int width, int level, std::int32_t scale = 0)
{
    SINF_CRVW e;
    e.setName(name);
    e.setMnemonic(mnemonic);
    e.setLeft(left);
    e.setWidth(width);
    e.setLevel(level);
    e.setScale(scale);
    e.setColour(0x00C000);
    return e;
}

BlankView threeEntries()
{
    BlankView v;
    v.entries = {entry(QStringLiteral("Gamma ray"), QStringLiteral("GR"), 1, 1, 0, 150 * 10000),
                 entry(QStringLiteral("Resistivity"), QStringLiteral("ILR"), 2, 2, 0),
                 entry(QStringLiteral("SP"), QStringLiteral("SP"), 2, 2, 1)};
    v.fitHeaderToEntries();
    v.entries[1].setKept92(0xA5A5A5A5); // a kept word survives
    return v;
}

// A legacy file of two entries: the view header, 80-byte entries with
// Windows-1251 names, the separator.
QByteArray legacyTwoEntries()
{
    ByteWriter w;
    BlankView v;
    v.head.setCount(2);
    v.head.setStrips(3);
    v.head.write(w);
    const struct {
        const char16_t *name;
        const char *mnemonic;
        int left;
    } rows[] = {{u"Гамма-каротаж", "GR", 1}, {u"Кажущееся сопротивление", "ILR", 2}};
    for (const auto &r : rows) {
        QByteArray e(SINF_CRVW::kLegacySize, '\0');
        const QByteArray name = encodeCp1251(QString::fromUtf16(r.name));
        e.replace(SINF_CRVA::kName, int(name.size()), name);
        e.replace(SINF_CRVA::kMnemonic, int(qstrlen(r.mnemonic)), r.mnemonic);
        setI32(e, SINF_CRVA::kLeft, r.left);
        setI32(e, SINF_CRVA::kWidth, 1);
        setU32(e, SINF_CRVA::kLevel, 0x30 | 1); // level 1 in the low four bits
        setI32(e, SINF_CRVA::kScale, 50 * 10000);
        setU32(e, SINF_CRVA::kColour, 0x0000FF);
        w.bytes(e);
    }
    writeSeparator(w);
    return w.take();
}

} // namespace

TEST(BlankFile, SizesFollowTheEntryCount)
{
    EXPECT_EQ(blankBytes(threeEntries()).size(), 440); // 32 + 44 + 3 x 120 + 4
    EXPECT_EQ(blankFileSize(3), 440);
    EXPECT_EQ(legacyBlankFileSize(2), 208);
    // n as large as a 32-bit count can be: no overflow in the size.
    EXPECT_EQ(legacyBlankFileSize(0xFFFFFFFFll), 48 + 80 * 0xFFFFFFFFll);
}

TEST(BlankFile, ConformsToTheFormatRules)
{
    kvelt::test::TestEnv env;
    const QString path = env.root() + QStringLiteral("/Correlation.q7bln");
    const QByteArray good = blankBytes(threeEntries());
    BlankView back;
    const kvelt::test::FileFormat format{path, [&](bool quiet) {
                                      std::optional<QuietErrors> q;
                                      if (quiet)
                                          q.emplace();
                                      return readBlankFile(path, &back);
                                  },
                                  [&] { return writeBlankFile(path, back); }, msgf(MsgId::FileInvalid, {path})};
    kvelt::test::expectRoundTripKeepsEveryByte(format, good);
    EXPECT_EQ(back.entries[1].kept92(), 0xA5A5A5A5u);
    kvelt::test::expectDamagedRefused(format, good,
                               {kvelt::test::droppedTail(1),
                                {"one byte more", [](QByteArray b) { return b + '\0'; }},
                                kvelt::test::u32At(32, 2),                         // n off by one: the size no longer fits
                                kvelt::test::u32At(32, 0xFFFFFFFFu),               // a count beyond any file
                                kvelt::test::u32At(32 + 44 + 360, 0xFADAFADBu),    // wrong separator
                                kvelt::test::i32At(32 + 44 + 120 + 80, 50),        // left 50 + width 2 > 51
                                kvelt::test::i32At(32 + 44 + 84, 0),               // width 0
                                kvelt::test::byteAt(0, 'X')});                      // not a header: a legacy file of the wrong size
    kvelt::test::expectEveryTruncationRefused(format, good);
}

TEST(BlankFile, LegacyFileIsConvertedInPlace)
{
    kvelt::test::TestEnv env;
    const QString path = env.root() + QStringLiteral("/Old.q7bln");
    const QByteArray legacy = legacyTwoEntries();
    ASSERT_EQ(legacy.size(), 208);

    // Any other size is refused and the file left alone.
    for (const QByteArray &wrong : {legacy.left(207), legacy + '\0'}) {
        ASSERT_TRUE(kvelt::test::writeFileBytes(path, wrong));
        BlankView v;
        EXPECT_FALSE(readBlankFile(path, &v));
        EXPECT_EQ(takePendingError(), msgf(MsgId::FileInvalid, {path}));
        EXPECT_EQ(kvelt::test::readFileBytes(path), wrong);
    }

    // The converted file cannot be written ("<name>_" is taken by a
    // folder): 56900, the legacy file intact.
    ASSERT_TRUE(kvelt::test::writeFileBytes(path, legacy));
    ASSERT_TRUE(QDir().mkpath(replacementPath(path)));
    BlankView v;
    EXPECT_FALSE(readBlankFile(path, &v));
    EXPECT_EQ(takePendingError(), msgf(MsgId::FileNotCreated, {path}));
    EXPECT_EQ(kvelt::test::readFileBytes(path), legacy);
    ASSERT_TRUE(QDir(replacementPath(path)).removeRecursively());

    bool converted = false;
    ASSERT_TRUE(readBlankFile(path, &v, &converted)) << takePendingError().toStdString();
    EXPECT_TRUE(converted);
    EXPECT_EQ(kvelt::test::readFileBytes(path).size(), 32 + 44 + 2 * 120 + 4);
    EXPECT_FALSE(QFileInfo::exists(replacementPath(path)));
    ASSERT_EQ(v.entries.size(), 2u);
    EXPECT_EQ(v.entries[1].name(), QString::fromUtf16(u"Кажущееся сопротивление"));
    EXPECT_EQ(v.entries[1].mnemonic(), QStringLiteral("ILR"));
    EXPECT_EQ(v.entries[1].left(), 2);
    EXPECT_EQ(v.entries[1].level(), 1);
    EXPECT_EQ(v.entries[1].scale(), 50 * 10000);
    EXPECT_EQ(v.entries[1].colour(), 0x0000FFu);
    // Read again: now a current file, nothing to convert.
    ASSERT_TRUE(readBlankFile(path, &v, &converted));
    EXPECT_FALSE(converted);
}

TEST(BlankFile, EmptyBlankIsNotSaved)
{
    kvelt::test::TestEnv env;
    const QString path = env.root() + QStringLiteral("/New.q7bln");
    CQ7BlnDoc doc;
    EXPECT_FALSE(doc.saveAs(path));
    EXPECT_EQ(takePendingError(), msg(BlnMsg::Empty));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(doc.path().isEmpty());
}

TEST(BlankFile, DocumentShowsItsEntriesAsALayout)
{
    kvelt::test::TestEnv env;
    const QString path = env.root() + QStringLiteral("/Layout.q7bln");
    ASSERT_TRUE(writeBlankFile(path, threeEntries()));
    CQ7BlnDoc doc;
    ASSERT_TRUE(doc.open(path));
    EXPECT_EQ(doc.title(), QStringLiteral("Layout"));
    // One curve record per entry naming its type, none with values.
    ASSERT_EQ(doc.layout()->curves().size(), 3u);
    EXPECT_EQ(doc.layout()->curves()[2].name(), QStringLiteral("SP"));
    EXPECT_FALSE(doc.layout()->curves()[0].drawable());
    EXPECT_FALSE(doc.isModified());
    doc.layout()->view().entries[0].setLeft(3);
    doc.setModified(true);
    ASSERT_TRUE(doc.save());
    BlankView back;
    ASSERT_TRUE(readBlankFile(path, &back));
    EXPECT_EQ(back.entries[0].left(), 3);
}

TEST(BlankFile, PlottingFromBlankTakesTheRunsCurvesByNameThenType)
{
    kvelt::test::TestEnv env;
    const QString research = QStringLiteral("2024.03.10 09.26"), run = QStringLiteral("00.25.12");
    const QString runDir = env.root() + QLatin1Char('/') + research + QLatin1Char('/') + run;
    ASSERT_TRUE(QDir().mkpath(runDir));
    db::RunData data;
    auto curve = [](const QString &m, const QString &name, std::int32_t lo, std::int32_t hi) {
        db::DbCurve c;
        c.desc.setMnemonic(m);
        c.desc.setName(name);
        c.desc.setTop(100000);
        c.desc.setStep(10);
        c.values = {lo, hi, lo};
        c.updateFromValues();
        return c;
    };
    data.curves = {curve(QStringLiteral("ILR"), QStringLiteral("Deep resistivity"), 20000, 480000),
                   curve(QStringLiteral("GR"), QStringLiteral("Natural gamma"), 10000, 90000),
                   curve(QStringLiteral("ILR"), QStringLiteral("Resistivity"), 10000, 20000)};
    ASSERT_TRUE(db::writeAllCurves(runDir, data)) << takePendingError().toStdString();

    PlnFileData d = plottingFromBlank(threeEntries());
    ASSERT_EQ(d.curves.size(), 3u);
    EXPECT_TRUE(d.curves[0].runName().isEmpty());
    EXPECT_EQ(fillFromRun(&d, runDir, research, run), 2);
    // "Resistivity" is taken by name although another ILR comes first; GR
    // by type; SP has no curve in the Run and stays empty.
    EXPECT_EQ(d.curves[1].name(), QStringLiteral("Resistivity"));
    EXPECT_EQ(d.curves[0].name(), QStringLiteral("Natural gamma"));
    EXPECT_TRUE(d.curves[2].runName().isEmpty());
    EXPECT_EQ(d.curves[0].researchName(), research);
    EXPECT_EQ(d.curves[0].runName(), run);
    EXPECT_EQ(d.researchName, research);
    // A Blank scale stays; a scale of 0 becomes the curve's automatic one,
    // never 0.
    EXPECT_EQ(d.view.entries[0].scale(), 150 * 10000);
    EXPECT_EQ(d.view.entries[1].scale(), automaticScale(10000, 20000).scale);
    EXPECT_GT(d.view.entries[1].scale(), 0);
    EXPECT_EQ(d.view.entries[2].scale(), 0);

    EXPECT_EQ(fillFromRun(&d, env.root() + QStringLiteral("/missing"), research, run), -1);
    EXPECT_TRUE(hasPendingError());
    clearPendingError();
}
