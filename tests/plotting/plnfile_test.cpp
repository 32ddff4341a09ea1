// The Plotting file: layout of an empty Plotting, byte-exact round trips,
// damaged files, the legacy conversion and atomic saves.
#include "PlotFixtures.h"
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "plotting/PlnFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::plotting;
using namespace kvelt::plotting::test;

namespace {

// Entries are placed through the model, so they sit at cells 1 and 2. The two primitives are a
// text one (type 0) carrying a set reserved word and a band (type 7) with a top and a bottom.
PlnFileData sample()
{
    CQ7PlnDoc doc;
    doc.addCurve(makeCurve(QStringLiteral("GR"), QStringLiteral("Gamma ray"), 100000, 10, ramp(50, 0, 1000)), -1, plainSettings());
    doc.addCurve(makeCurve(QStringLiteral("ILR"), QStringLiteral("Resistivity"), 100000, 10, ramp(50, 10000, 500)), -1, plainSettings());
    PlnFileData d = doc.data();
    d.researchName = QStringLiteral("2024.03.10 09.26");
    SPrimPlnW p;
    p.setType(0);
    p.setTop(100200);
    // Non-ASCII text is stored as UTF-16, two bytes per unit plus a terminator, as the size check
    // in the round trip counts.
    p.text = QStringLiteral(u"<Т>\"Пласт\" <П2>");
    QByteArray reserved = p.raw();
    setU32(reserved, SPrimPlnW::kReserved + 4, 0xDEADBEEF); // a reserved word survives
    p.setRaw(reserved);
    d.primitives.push_back(p);
    SPrimPlnW band;
    band.setType(7);
    band.setTop(100100);
    band.setBottom(100300);
    band.text = QStringLiteral(u"<Л1> <П2>");
    d.primitives.push_back(band);
    return d;
}

} // namespace

TEST(PlnFile, EmptyPlottingIs132Bytes)
{
    // An empty Plotting is 132 bytes: the 76-byte head, four-byte words after the entries and
    // after the curves, a 40-byte research name, another four-byte word and the four-byte
    // primitive count.
    const QByteArray b = plottingBytes(PlnFileData{});
    EXPECT_EQ(b.size(), 132);
    PlnFileData back;
    ASSERT_EQ(parsePlotting(b, &back), PlnParse::Ok);
    // Parsing an empty Plotting gives defaults of one level, the depth column plus one strip, one
    // screen strip and five divisions.
    EXPECT_EQ(back.view.head.levels(), 1);
    EXPECT_EQ(back.view.head.strips(), 2);
    EXPECT_EQ(back.view.head.screenStrips(), 1);
    EXPECT_EQ(back.view.head.divisions(), 5);
    EXPECT_TRUE(back.curves.empty());
    EXPECT_TRUE(back.primitives.empty());
}

TEST(PlnFile, RoundTripIsByteExact)
{
    const QByteArray bytes = plottingBytes(sample());
    // Each curve adds a 120-byte entry and a 252-byte curve record. Each primitive adds a 64-byte
    // header and its text in two-byte units including the terminator.
    EXPECT_EQ(bytes.size(), 132 + 2 * (120 + 252) + 2 * 64 + 2 * (QString::fromUtf16(u"<Т>\"Пласт\" <П2>").size() + 1) + 2 * (QString::fromUtf16(u"<Л1> <П2>").size() + 1));
    PlnFileData back;
    ASSERT_EQ(parsePlotting(bytes, &back), PlnParse::Ok);
    // Writing the parsed data again gives identical bytes, so no field, reserved words included,
    // is dropped or altered.
    EXPECT_EQ(plottingBytes(back), bytes);
    ASSERT_EQ(back.primitives.size(), 2u);
    EXPECT_EQ(back.primitives[0].text, QStringLiteral(u"<Т>\"Пласт\" <П2>"));
    EXPECT_EQ(getU32(back.primitives[0].raw(), SPrimPlnW::kReserved + 4), 0xDEADBEEFu);
    EXPECT_EQ(back.curves[1].name(), QStringLiteral("Resistivity"));
    EXPECT_EQ(back.researchName, QStringLiteral("2024.03.10 09.26"));
}

// Zero counts in the head are recomputed on parse. Levels become the highest level + 1 = 1, and
// strips become the rightmost cell end plus the depth column, 0..2 = 3.
TEST(PlnFile, ZeroLevelAndStripCountsAreRecomputed)
{
    PlnFileData d = sample();
    d.view.head.setLevels(0);
    d.view.head.setStrips(0);
    PlnFileData back;
    ASSERT_EQ(parsePlotting(plottingBytes(d), &back), PlnParse::Ok);
    EXPECT_EQ(back.view.head.levels(), 1);
    EXPECT_EQ(back.view.head.strips(), 3); // entries in cells 1 and 2
}

TEST(PlnFile, DamagedFilesAreRefused)
{
    const QByteArray good = plottingBytes(sample());
    // Every truncation is refused, never read in part.
    for (qsizetype n = 0; n < good.size(); ++n) {
        PlnFileData d;
        EXPECT_NE(parsePlotting(good.left(n), &d), PlnParse::Ok) << "length " << n;
    }
    // Offsets follow the layout in the size check: the entry count is at 32 in the 76-byte head,
    // then 120-byte entries, four bytes, 252-byte curves, four bytes, the 40-byte research name,
    // four bytes and the primitive count at prims - 4.
    const qsizetype entries = 32 + 44, curves = entries + 2 * 120 + 4;
    const qsizetype prims = curves + 2 * 252 + 4 + 40 + 4 + 4;
    struct Case {
        const char *what;
        qsizetype offset;
        std::uint32_t value;
    };
    // Each case alters one 32-bit word. The cases show a cap of 400 entries, left strips 1..50
    // with left + width at most 51, levels 0..7, and text lengths (at 56 in the first primitive's
    // header) that must fit the file.
    const Case cases[] = {
        {"entry count over 400", 32, 401},
        {"entry count beyond the file", 32, 3},
        {"huge entry count", 32, 0xFFFFFFFFu},
        {"left strip 51", entries + 80, 51},
        {"negative left strip", entries + 80, 0xFFFFFFFFu},
        {"width 0", entries + 84, 0},
        {"left + width 52", entries + 84, 51},
        {"level 8", entries + 96, 8},
        {"wrong first separator", entries + 240, 0},
        {"wrong curve separator", curves + 504, 0x12345678},
        {"primitive count beyond the file", prims - 4, 3},
        {"huge primitive count", prims - 4, 0x40000000u},
        {"text length beyond the file", prims + 56, 1000},
        {"negative text length", prims + 56, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        QByteArray bad = good;
        setU32(bad, c.offset, c.value);
        PlnFileData d;
        EXPECT_EQ(parsePlotting(bad, &d), PlnParse::Invalid) << c.what;
    }
    // A text that is not terminated.
    QByteArray unterminated = good;
    // The last text ends in a two-byte zero terminator. Writing 'x' into its first byte leaves the
    // text without an end.
    unterminated[good.size() - 2] = 'x';
    PlnFileData d;
    EXPECT_EQ(parsePlotting(unterminated, &d), PlnParse::Invalid);
}

// A failed readPlottingFile leaves its message as a pending error, naming the file without folder
// or extension.
TEST(PlnFile, ReaderMessages)
{
    kvelt::test::TestEnv env;
    setInterfaceLanguage(Language::English);
    // Sixty zero bytes are reported as an unconverted legacy Plotting, not as a damaged one.
    const QString legacy = env.writeFile(QStringLiteral("old.q7pln"), QByteArray(60, '\0'));
    const QString broken = env.writeFile(QStringLiteral("broken.q7pln"), plottingBytes(sample()).left(200));
    PlnFileData d;
    // Clearing first ensures each message taken comes from the read just before it.
    clearPendingError();
    EXPECT_FALSE(readPlottingFile(legacy, &d));
    EXPECT_EQ(takePendingError(), QStringLiteral("Unconverted Plotting \"old\""));
    EXPECT_FALSE(readPlottingFile(broken, &d));
    EXPECT_EQ(takePendingError(), QStringLiteral("The Plotting \"broken\"\ncannot be read"));
}

namespace {

// A legacy ANSI Plotting with one curve and one text primitive.
QByteArray legacyFile()
{
    // The legacy layout is the head, one entry of kLegacySize with cp1251 strings, a separator,
    // one legacy curve record, a separator, a 20-byte cp1251 research name, a separator, the
    // primitive count and each primitive followed by its cp1251 text.
    ByteWriter w;
    SBlnViewHeadW head;
    head.setCount(1);
    head.setLevels(1);
    head.setStrips(3);
    head.setScreenStrips(2);
    head.setDivisions(5);
    head.write(w);
    QByteArray e(SINF_CRVW::kLegacySize, '\0');
    ByteWriter ew(&e);
    ew.cp1251(QStringLiteral(u"Гамма"), SINF_CRVA::kNameSize);
    ew.cp1251(QStringLiteral("GR"), SINF_CRVA::kMnemonicSize);
    setI32(e, SINF_CRVA::kLeft, 1);
    setI32(e, SINF_CRVA::kWidth, 2);
    setU32(e, SINF_CRVA::kLevel, 0x33); // level 3 in the low bits
    setI32(e, SINF_CRVA::kScale, 200000);
    setI32(e, SINF_CRVA::kOffset, 10000);
    setU32(e, SINF_CRVA::kColour, 0x0000FF);
    w.bytes(e);
    writeSeparator(w);
    QByteArray c(SCrvPlnW::kLegacySize, '\0');
    ByteWriter cw(&c);
    cw.cp1251(QStringLiteral("GR"), db::SCrvA::kMnemonicSize);
    cw.cp1251(QStringLiteral(u"Гамма"), db::SCrvA::kNameSize);
    // The low bit is set so that the masking done by the conversion can be seen.
    setU32(c, db::SCrvA::kFlags, 0x80000001u);
    setI32(c, db::SCrvA::kCount, 11);
    setI32(c, db::SCrvA::kTop, 150000);
    setI32(c, db::SCrvA::kBottom, 150100);
    setI32(c, db::SCrvA::kStep, 10);
    setI32(c, db::SCrvA::kMinimum, -5);
    setI32(c, db::SCrvA::kMaximum, 70000);
    // The research name, run name and run label sit at kLegacyNames within the curve record, after
    // the database fields.
    ByteWriter tail(&c, SCrvPlnW::kLegacyNames);
    tail.cp1251(QStringLiteral("2024.03.10 09.26"), SCrvPlnW::kResearchUnits);
    tail.cp1251(QStringLiteral("00.25.12"), SCrvPlnW::kRunUnits);
    tail.cp1251(QStringLiteral("00.25"), SCrvPlnW::kRunLabelUnits);
    w.bytes(c);
    writeSeparator(w);
    w.cp1251(QStringLiteral("2024.03.10 09.26"), 20);
    writeSeparator(w);
    w.u32(1);
    const QString t = QStringLiteral(u"<Т>\"Пласт\" <П2>");
    SPrimPlnW p;
    p.setTop(150050);
    // The length counts the terminator, the same count cp1251 writes on the next line.
    p.setTextLength(std::int32_t(t.size() + 1));
    p.write(w);
    w.cp1251(t, int(t.size() + 1));
    return w.take();
}

} // namespace

// Conversion rewrites the file in the current format at the same path and reports that it did so.
// No replacement file is left beside it.
TEST(PlnFile, LegacyFileIsConvertedInPlace)
{
    kvelt::test::TestEnv env;
    const QString path = env.writeFile(QStringLiteral("old.q7pln"), legacyFile());
    bool converted = false;
    ASSERT_TRUE(convertLegacyPlotting(path, &converted));
    EXPECT_TRUE(converted);
    EXPECT_FALSE(QFile::exists(replacementPath(path)));
    PlnFileData d;
    ASSERT_TRUE(readPlottingFile(path, &d));
    ASSERT_EQ(d.view.entries.size(), 1u);
    const SINF_CRVW &e = d.view.entries[0];
    EXPECT_EQ(e.name(), QStringLiteral(u"Гамма"));
    EXPECT_EQ(e.mnemonic(), QStringLiteral("GR"));
    EXPECT_EQ(e.left(), 1);
    EXPECT_EQ(e.width(), 2);
    // 0x33 keeps only its low bits as the level, giving 3.
    EXPECT_EQ(e.level(), 3);
    EXPECT_EQ(e.scale(), 200000);
    EXPECT_EQ(e.offset(), 10000);
    EXPECT_EQ(e.colour(), 0x0000FFu);
    const SCrvPlnW &c = d.curves[0];
    EXPECT_EQ(c.name(), QStringLiteral(u"Гамма"));
    EXPECT_EQ(c.flags(), 0x80000000u); // only bits 30 and 31 are kept
    EXPECT_EQ(c.count(), 11);
    EXPECT_EQ(c.top(), 150000);
    EXPECT_EQ(c.step(), 10);
    EXPECT_EQ(c.maxValue(), 70000);
    EXPECT_EQ(c.researchName(), QStringLiteral("2024.03.10 09.26"));
    EXPECT_EQ(c.runName(), QStringLiteral("00.25.12"));
    EXPECT_EQ(c.runLabel(), QStringLiteral("00.25"));
    EXPECT_EQ(d.researchName, QStringLiteral("2024.03.10 09.26"));
    ASSERT_EQ(d.primitives.size(), 1u);
    EXPECT_EQ(d.primitives[0].text, QStringLiteral(u"<Т>\"Пласт\" <П2>"));
    // The structure check of the documents list accepts the converted file.
    EXPECT_TRUE(checkPlottingFile(path));
}

// A truncated legacy file fails conversion. Its bytes stay unchanged, and the structure check
// still rejects it.
TEST(PlnFile, DamagedLegacyFileIsLeftAlone)
{
    kvelt::test::TestEnv env;
    const QByteArray bytes = legacyFile().left(150);
    const QString path = env.writeFile(QStringLiteral("old.q7pln"), bytes);
    EXPECT_FALSE(convertLegacyPlotting(path));
    QByteArray after;
    ASSERT_TRUE(readWholeFile(path, &after));
    EXPECT_EQ(after, bytes);
    EXPECT_FALSE(checkPlottingFile(path));
}

// A folder at the replacement path makes the write fail. save then returns false, the old file
// keeps its bytes, the document stays modified and the user gets a message.
TEST(PlnFile, FailedSaveKeepsOldFileAndModifiedFlag)
{
    kvelt::test::TestEnv env;
    ScriptedInteraction ui;
    // For its scope, messages to the user are recorded in ui.events instead of shown.
    ScopedInteraction scoped(&ui);
    setInterfaceLanguage(Language::English);
    const QString path = env.root() + QStringLiteral("/p.q7pln");
    CQ7PlnDoc doc;
    doc.setPath(path);
    // The first save of the empty document creates the file whose bytes the failed save must keep.
    ASSERT_TRUE(doc.save());
    QByteArray before;
    ASSERT_TRUE(readWholeFile(path, &before));
    doc.addCurve(makeCurve(QStringLiteral("GR"), QStringLiteral("G"), 0, 10, ramp(5, 0, 1)), -1, plainSettings());
    ASSERT_TRUE(doc.isModified());
    // A folder in the way of the replacement file makes the write fail.
    ASSERT_TRUE(QDir().mkpath(replacementPath(path) + QStringLiteral("/x")));
    EXPECT_FALSE(doc.save());
    EXPECT_TRUE(doc.isModified());
    QByteArray after;
    ASSERT_TRUE(readWholeFile(path, &after));
    EXPECT_EQ(after, before);
    ASSERT_FALSE(ui.events.empty());
    EXPECT_EQ(ui.events.back().text, QStringLiteral("The Plotting could not be wrote"));
}

// A viewing-only Plotting refuses to save, creates no file and shows exactly one message.
TEST(PlnFile, ViewingOnlyPlottingIsNotSaved)
{
    kvelt::test::TestEnv env;
    ScriptedInteraction ui;
    ScopedInteraction scoped(&ui);
    setInterfaceLanguage(Language::English);
    CQ7PlnDoc doc;
    doc.setPath(env.root() + QStringLiteral("/v.q7pln"));
    doc.setViewingOnly(true);
    EXPECT_FALSE(doc.save());
    EXPECT_FALSE(QFile::exists(doc.path()));
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].text, QStringLiteral("This Plotting is for viewing only\nand cannot be saved"));
}
