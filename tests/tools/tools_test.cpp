// Tool description database: file layout, legacy conversion, damaged files,
// exchange files and the limits of the editing operations.
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "tools/ToolBase.h"
#include "tools/ToolTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::tools;
using kvelt::test::TestEnv;

namespace {

// Builds a module whose channels are numbered from 1 and whose readings are named R0, R1 and so
// on, with the basic channel cycling over the channel indexes. For example, 2 channels and 3
// readings give basic channels 0, 1 and 0. Several tests use it as the raw material for tools and
// then check counts or references against it.
Module makeModule(const QString &name, int channels, int readings)
{
    Module m;
    m.rec.setName(name);
    for (int i = 0; i < channels; ++i) {
        SDesChnW c;
        c.setNumber(i + 1);
        m.channels.push_back(c);
    }
    for (int i = 0; i < readings; ++i) {
        SDesParW p;
        p.setMnemonic(QStringLiteral("R%1").arg(i));
        // With no channels the basic channel is 0, which also keeps the modulo from dividing by
        // zero.
        p.setBasicChannel(channels ? i % channels : 0);
        m.readings.push_back(p);
    }
    return m;
}

// A tool with bytes the program does not interpret set everywhere.
CToolBD sampleBase()
{
    // One tool with two modules, GR (1 channel, 1 reading) and TMP (2 channels, 2 readings), so
    // its file has 3 readings and 3 channels in total. The exchange test's expected file sizes
    // rest on these counts.
    CToolBD db;
    Tool t;
    t.rec.setName(QStringLiteral("Прибор-1"));
    t.rec.setVoltage(180);
    t.rec.setTelemetry(2);
    t.rec.setWord(76, 0xA5A5A5A5u);            // telemetry settings
    // The listed fields hold 50 in the low bits, 7 from bit 9 and 100 from bit 14, which gives
    // 0xF0190E32 once the top nibble is added.
    t.rec.setWord(80, 0xF0000000u | (100u << 14) | (7u << 9) | 50u); // unlisted bits 28-31
    t.rec.setWord(100, 0x12345678u); // reserved 84..135
    t.modules.push_back(makeModule(QStringLiteral("GR"), 1, 1));
    t.modules.push_back(makeModule(QStringLiteral("TMP"), 2, 2));
    // Additional numbers count from 1 with 0 for none, as the editing test below shows, so 1 here
    // names R0 rather than the reading itself.
    t.modules[1].readings[1].setAdditional(1);
    // Bits 16-23 of this word hold 0xAB, which the round-trip test reads back through
    // preservedBits().
    t.modules[1].readings[1].setWord(16, 0x00AB0123u); // bits 16-23 preserved
    t.modules[1].readings[1].setFlag(true);
    t.modules[1].channels[0].setWord(8, 0xDEADBEEFu); // channel reserved
    t.modules[1].rec.setWord(100, 0x01020304u);       // module reserved
    db.tools.push_back(t);
    return db;
}

} // namespace

// Saves the sample base, loads it and checks that the bytes written again equal the file and that
// every uninterpreted byte survived. It then installs the default descriptions, checks that they
// do not overwrite an existing file, and checks how the file name follows the language.
TEST(ToolFile, SaveLoadSaveIsByteIdenticalAndKeepsUnlistedBytes)
{
    TestEnv env;
    const CToolBD db = sampleBase();
    const QString path = env.root() + QStringLiteral("/Tools");
    ASSERT_TRUE(db.save(path));
    CToolBD again;
    ASSERT_TRUE(again.load(path));
    // A byte-identical comparison covers every reserved and unlisted field at once, not only the
    // ones checked one by one below.
    EXPECT_EQ(again.toBytes(), test::readFileBytes(path));
    const SDesParW &p = again.tools[0].modules[1].readings[1];
    EXPECT_EQ(p.preservedBits(), 0xAB);
    EXPECT_TRUE(p.flag());
    EXPECT_EQ(again.tools[0].rec.telemetrySettings(), 0xA5A5A5A5u);
    // The top nibble of word 80 was set to 0xF in sampleBase and is not part of any listed field.
    EXPECT_EQ(again.tools[0].rec.word(80) >> 28, 0xFu);

    // The default descriptions load, pass every check and save unchanged.
    const QString grad = env.root() + QStringLiteral("/grad");
    // The file name depends on the interface language: with English the defaults land at grad +
    // "/Tools", as the next lines expect, while Russian gives "Аппаратура" (checked at the end).
    setInterfaceLanguage(Language::English);
    ASSERT_TRUE(installDefaultToolFile(grad));
    const QString def = grad + QStringLiteral("/Tools");
    CToolBD d;
    ASSERT_TRUE(d.load(def));
    EXPECT_GE(d.tools.size(), 3u);
    EXPECT_EQ(d.toBytes(), test::readFileBytes(def));
    // An existing file is never replaced by the defaults.
    CToolBD one = sampleBase();
    ASSERT_TRUE(one.save(def));
    // The second install still reports success, but the file keeps the sample base written just
    // before.
    ASSERT_TRUE(installDefaultToolFile(grad));
    EXPECT_EQ(test::readFileBytes(def), one.toBytes());
    setInterfaceLanguage(Language::Russian);
    EXPECT_EQ(CToolBD::filePath(grad), grad + QStringLiteral("/Аппаратура"));
}

// Checks the file layout: a 32-byte header, the 4-byte tool count, 140-byte tool records, then
// module (144), reading (32) and channel (16) blocks, each set ended by a 4-byte separator. Here
// the readings total 2+0+4 = 6 and the channels 1+0+3 = 4.
TEST(ToolFile, BlockCountsFollowTheStoredCounts)
{
    CToolBD db;
    Tool t;
    t.rec.setName(QStringLiteral("T"));
    t.modules = {makeModule(QStringLiteral("A"), 1, 2), makeModule(QStringLiteral("B"), 0, 0), makeModule(QStringLiteral("C"), 3, 4)};
    db.tools.push_back(t);
    const QByteArray b = db.toBytes();
    // header, T, tool, sep, 3 modules, sep, 6 readings, sep, 4 channels, sep
    const qsizetype sep1 = 32 + 4 + 140;
    // Worked offsets: sep1 = 176, sep2 = 176+4+432 = 612, sep3 = 612+4+192 = 808, sep4 = 808+4+64
    // = 876, so the file is 880 bytes.
    const qsizetype sep2 = sep1 + 4 + 3 * 144;
    const qsizetype sep3 = sep2 + 4 + 6 * 32;
    const qsizetype sep4 = sep3 + 4 + 4 * 16;
    ASSERT_EQ(b.size(), sep4 + 4);
    for (qsizetype s : {sep1, sep2, sep3, sep4})
        EXPECT_EQ(getU32(b, s), kSeparator) << s;
    // The module count of the tool sits in bits 16-21 of its word 72. The tool record starts at
    // 36, after the header and the count.
    EXPECT_EQ(bitsOf(getU32(b, 36 + 72), 16, 21), 3u);

    std::vector<Tool> back;
    ASSERT_TRUE(CToolBD::parse(b, &back));
    ASSERT_EQ(back[0].modules.size(), 3u);
    EXPECT_EQ(back[0].modules[2].readings.size(), 4u);
    EXPECT_EQ(back[0].modules[2].readings[3].mnemonic(), QStringLiteral("R3"));

    // An empty base still writes a header and a count, and parsing that gives no tools rather than
    // failing.
    std::vector<Tool> none;
    CToolBD empty;
    ASSERT_TRUE(CToolBD::parse(empty.toBytes(), &none));
    EXPECT_TRUE(none.empty());
}

// A legacy file has no header. It holds the tool count, 52-byte tool records (a 36-byte name and
// four words, the last one dropped), 50-byte module records with one-byte counts, 10-byte readings
// and 4-byte channels. Loading converts it through the "<name>_" file and keeps the words the new
// layout also has.
TEST(ToolFile, LegacyFileIsConvertedFieldByFieldThroughTheUnderscoreFile)
{
    TestEnv env;
    ByteWriter w;
    w.u32(1);
    w.cp1251(QStringLiteral("Прибор"), 36);
    w.u32(0x8000A5B4u | (2u << 16)); // module count 2 in bits 16-21, bit 31 kept
    w.u32(0x11223344u);
    w.u32(0xFFFFFFFFu);
    w.u32(0x99999999u); // legacy reserved: dropped
    writeSeparator(w);
    for (int m = 0; m < 2; ++m) {
        w.cp1251(m ? QStringLiteral("Модуль") : QStringLiteral("GR"), 36);
        // Module GR gets no readings and no channels, and module "Модуль" gets 1 reading and 2
        // channels. That matches the single reading and the two channels written below.
        w.u8(m ? 1 : 0); // readings
        w.u8(m ? 2 : 0); // channels
        w.u32(0xFFFFFFFFu);
        w.zeros(8);
    }
    writeSeparator(w);
    w.cp1251(QStringLiteral("ТМ"), 4);
    // The low bits give basic channel 1 and the top bit is the flag. The table below expects both
    // as separate fields after conversion.
    w.u8(0x81); // channel 1, flag
    w.u8(0);
    w.u32(0xFFFFFFFFu);
    writeSeparator(w);
    for (int c = 0; c < 2; ++c) {
        // Channel numbers 5 and 6, so channels[1] must read 6 after conversion. The trailing 0xEE
        // byte must not reach the upper byte of word 0.
        w.u8(std::uint8_t(c + 5));
        w.u8(3);
        w.u8(2);
        w.u8(0xEE);
    }
    writeSeparator(w);
    const QByteArray legacy = w.take();
    const QString path = env.writeFile(QStringLiteral("Tools"), legacy);

    CToolBD db;
    ASSERT_TRUE(db.load(path));
    // After a successful conversion the underscore file is gone and the original path now starts
    // with the file header, so the legacy file was replaced in place.
    EXPECT_FALSE(QFileInfo::exists(replacementPath(path)));
    EXPECT_TRUE(hasFileHeader(test::readFileBytes(path)));
    ASSERT_EQ(db.tools.size(), 1u);
    const Tool &t = db.tools[0];
    const Module &m = t.modules.at(1);
    // Each expectation carries its field name, so a failure says which converted field differs.
    struct Row {
        const char *field;
        qint64 got, want;
    } rows[] = {
        {"tool word 72 unchanged", t.rec.word(72), 0x8000A5B4 | (2 << 16)},
        {"tool word 76 unchanged", t.rec.word(76), 0x11223344},
        {"tool word 80 unchanged", t.rec.word(80), 0xFFFFFFFF},
        {"tool reserved zero", getU32(t.rec.raw(), 84), 0},
        {"module readings", m.rec.readingCount(), 1},
        {"module channels", m.rec.channelCount(), 2},
        {"module length+current bits", m.rec.word(80), 0x03FF03FF},
        {"reading channel", m.readings[0].basicChannel(), 1},
        {"reading flag", m.readings[0].flag(), 1},
        {"reading word16: bits 0-9 and 16-23", m.readings[0].word(16), 0x00FF03FF},
        {"channel number", m.channels[1].number(), 6},
        {"channel computer handling", m.channels[1].computerHandling(), 3},
        {"channel unit handling", m.channels[1].unitHandling(), 2},
        {"channel word 0 upper byte", m.channels[1].word(0) >> 24, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.got, r.want) << r.field;
    EXPECT_EQ(t.name(), QStringLiteral("Прибор"));
    EXPECT_EQ(m.name(), QStringLiteral("Модуль"));
    EXPECT_EQ(m.readings[0].mnemonic(), QStringLiteral("ТМ"));

    // A conversion that cannot write its "<name>_" file leaves the legacy
    // file in place and loads nothing.
    const QString path2 = env.writeFile(QStringLiteral("second/Tools"), legacy);
    // A folder at the replacement path makes creating the underscore file fail, so the conversion
    // stops before touching the legacy file.
    QDir().mkpath(replacementPath(path2)); // the temporary name is taken by a folder
    CToolBD db2;
    clearPendingError();
    EXPECT_FALSE(db2.load(path2));
    EXPECT_EQ(takePendingError(), msgf(ToolMsg::FileCannotBeCreated, {replacementPath(path2)}));
    EXPECT_EQ(test::readFileBytes(path2), legacy);
    EXPECT_TRUE(db2.tools.empty());
}

// Each damaged file must fail to load with the same message, leave the database empty, stay
// byte-for-byte as written and leave no underscore file behind. A missing file is reported with a
// different message that names the path.
TEST(ToolFile, DamagedFilesAreRefusedAndLeftAsTheyAre)
{
    TestEnv env;
    const QByteArray good = sampleBase().toBytes();
    QByteArray wrongSep = good;
    // Offset 176 is the first separator, right after the single tool record.
    setU32(wrongSep, 32 + 4 + 140, 0xFADAFADBu);
    QByteArray tooMany = good;
    // Offset 32 is the tool count that follows the header. The check rejects counts above 1000.
    setU32(tooMany, 32, 1001);
    QByteArray hugeModules = good; // module count 63 with a file far too short
    setU32(hugeModules, 36 + 72, withBits(getU32(good, 36 + 72), 16, 21, 63));
    QByteArray badReference = good; // first reading of module 0 takes channel 5 of 1
    // 472 is where the reading block starts: header, count, tool, separator, two modules and
    // separator. Byte 8 of a reading holds its basic channel, and module 0 (GR) has only one
    // channel.
    const qsizetype readings = 32 + 4 + 140 + 4 + 2 * 144 + 4;
    setU32(badReference, readings + 8, 5);
    QByteArray legacyShort;
    {
        ByteWriter w;
        // Claims two legacy tools but holds only one 52-byte tool record.
        w.u32(2);
        w.zeros(52);
        legacyShort = w.take();
    }
    QByteArray legacyTooMany;
    {
        ByteWriter w;
        w.u32(5000);
        legacyTooMany = w.take();
    }
    const struct {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"short", good.left(good.size() - 3)},
        {"header only", good.left(34)},
        {"wrong separator", wrongSep},
        {"T above 1000", tooMany},
        {"counts do not fit the file", hugeModules},
        {"reading refers to a missing channel", badReference},
        {"legacy short", legacyShort},
        {"legacy T above 1000", legacyTooMany},
    };
    for (const auto &c : cases) {
        const QString path = env.writeFile(QStringLiteral("Tools"), c.data);
        CToolBD db;
        clearPendingError();
        EXPECT_FALSE(db.load(path)) << c.what;
        EXPECT_EQ(takePendingError(), msg(ToolMsg::ToolsFileBroken)) << c.what;
        EXPECT_TRUE(db.tools.empty()) << c.what;
        // A refused file must not be rewritten, not even partly converted.
        EXPECT_EQ(test::readFileBytes(path), c.data) << c.what;
        EXPECT_FALSE(QFileInfo::exists(replacementPath(path))) << c.what;
    }
    CToolBD db;
    EXPECT_FALSE(db.load(env.root() + QStringLiteral("/missing")));
    EXPECT_EQ(takePendingError(), msgf(MsgId::FileNotAvailable, {env.root() + QStringLiteral("/missing")}));
}

// Exports one tool and one module with scripted answers, then imports them into another base.
// Missing owners, repeated imports, truncated files, bad references and names that cannot be file
// name parts are all covered.
TEST(ToolExchange, ExportImportWithQuestionsNamesAndBrokenFiles)
{
    TestEnv env;
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    CToolBD src = sampleBase();
    const QString dir = env.root();

    // One Yes for each export question.
    ui.answers = {Answer::Yes, Answer::Yes};
    QString toolFile, moduleFile;
    ASSERT_EQ(src.exportTool(0, dir, &toolFile), Exchange::Done);
    ASSERT_EQ(src.exportModule(0, 1, dir, &moduleFile), Exchange::Done);
    EXPECT_EQ(toolFile, dir + QStringLiteral("/Прибор-1.exptoo"));
    EXPECT_EQ(moduleFile, dir + QStringLiteral("/TMP.expmod"));
    ASSERT_EQ(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[0].text, msgf(ToolMsg::ExportToolQuestion, {QStringLiteral("Прибор-1"), toolFile}));
    // The export file holds the tool block layout without the file header.
    EXPECT_EQ(test::readFileBytes(toolFile), CToolBD::toolExportBytes(src.tools[0]));
    // A tool export is the tool record plus its blocks with no header: 2 modules, 3 readings and 3
    // channels. A module export still carries its tool's 140-byte record, followed by one module,
    // 2 readings and 2 channels.
    EXPECT_EQ(test::readFileBytes(toolFile).size(), 140 + 4 + 2 * 144 + 4 + 3 * 32 + 4 + 3 * 16 + 4);
    EXPECT_EQ(test::readFileBytes(moduleFile).size(), 140 + 4 + 144 + 4 + 2 * 32 + 4 + 2 * 16 + 4);

    // Module of a tool that is not in the list: 17430, nothing changes.
    CToolBD dst;
    ASSERT_TRUE(dst.addTool(QStringLiteral("Other")));
    const QByteArray before = dst.toBytes();
    // The module file's tool record names "Прибор-1", which dst does not hold, so the import fails
    // and leaves dst unchanged.
    EXPECT_EQ(dst.importModule(moduleFile), Exchange::Failed);
    EXPECT_EQ(takePendingError(), msg(ToolMsg::ModuleToolMissing));
    EXPECT_EQ(dst.toBytes(), before);

    // New tool appended; the same tool again asks 17426: No keeps, Yes replaces.
    EXPECT_EQ(dst.importTool(toolFile), Exchange::Done);
    ASSERT_EQ(dst.tools.size(), 2u);
    EXPECT_EQ(CToolBD::toolExportBytes(dst.tools[1]), CToolBD::toolExportBytes(src.tools[0]));
    // Dropping a module makes a replacement visible: No keeps one module and Yes brings back two.
    dst.tools[1].modules.pop_back();
    ui.clear();
    ui.answers = {Answer::No};
    EXPECT_EQ(dst.importTool(toolFile), Exchange::Cancelled);
    EXPECT_EQ(dst.tools[1].modules.size(), 1u);
    EXPECT_EQ(ui.events.at(0).text, msg(ToolMsg::ToolAlreadyInList));
    ui.answers = {Answer::Yes};
    EXPECT_EQ(dst.importTool(toolFile), Exchange::Replaced);
    EXPECT_EQ(dst.tools.size(), 2u);
    EXPECT_EQ(dst.tools[1].modules.size(), 2u);
    ui.answers = {Answer::Yes};
    // dst now holds the tool, so the module import asks about the existing module before replacing
    // it.
    EXPECT_EQ(dst.importModule(moduleFile), Exchange::Replaced);
    EXPECT_EQ(ui.events.back().text, msg(ToolMsg::ModuleAlreadyInList));

    // Broken exchange files.
    const QString brokenTool = env.writeFile(QStringLiteral("b.exptoo"), test::readFileBytes(toolFile).chopped(2));
    // 150 bytes keep the tool record and separator but only 6 bytes of the module record.
    const QString brokenModule = env.writeFile(QStringLiteral("b.expmod"), test::readFileBytes(moduleFile).left(150));
    EXPECT_EQ(dst.importTool(brokenTool), Exchange::Failed);
    EXPECT_EQ(takePendingError(), msg(ToolMsg::ToolFileBroken));
    EXPECT_EQ(dst.importModule(brokenModule), Exchange::Failed);
    EXPECT_EQ(takePendingError(), msg(ToolMsg::ModuleFileBroken));
    // A module whose reading names a missing channel is broken too.
    QByteArray badRef = test::readFileBytes(moduleFile);
    // Byte 8 of the second reading is its basic channel. Setting it to 9 points past the module's
    // 2 channels.
    setU32(badRef, 140 + 4 + 144 + 4 + 32 + 8, 9);
    EXPECT_EQ(dst.importModule(env.writeFile(QStringLiteral("r.expmod"), badRef)), Exchange::Failed);
    EXPECT_EQ(takePendingError(), msg(ToolMsg::ModuleFileBroken));

    // Names that cannot be file name parts are neither exported nor imported.
    CToolBD odd = sampleBase();
    odd.tools[0].rec.setName(QStringLiteral("../evil"));
    EXPECT_EQ(odd.exportTool(0, dir), Exchange::Failed);
    EXPECT_TRUE(hasPendingError());
    clearPendingError();
    // toolExportBytes writes the bytes without the name check that exportTool applies, so the
    // import side's check is tested on its own.
    const QString oddFile = env.writeFile(QStringLiteral("odd.exptoo"), CToolBD::toolExportBytes(odd.tools[0]));
    const QByteArray dstBefore = dst.toBytes();
    EXPECT_EQ(dst.importTool(oddFile), Exchange::Failed);
    EXPECT_EQ(takePendingError(), msg(MsgId::NameInvalidChars));
    odd.tools[0].rec.setName(QStringLiteral(".."));
    EXPECT_EQ(dst.importTool(env.writeFile(QStringLiteral("dots.exptoo"), CToolBD::toolExportBytes(odd.tools[0]))), Exchange::Failed);
    EXPECT_EQ(dst.toBytes(), dstBefore);
    EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/evil.exptoo")));
}

// Fills each list up to its maximum through the editing calls and checks the refusal and the
// message one step past it. The full tool must then survive a write and a parse.
TEST(ToolEditing, CountsStayWithinTheirFieldWidths)
{
    CToolBD db;
    // The tools are pushed directly, bypassing addTool, only to reach the limit quickly.
    for (int i = 0; i < kMaxTools; ++i)
        db.tools.push_back(Tool{});
    EXPECT_FALSE(db.addTool(QStringLiteral("one more")));
    EXPECT_EQ(takePendingError(), msgf(ToolMsg::TooManyTools, {kMaxTools}));
    db.tools.resize(1);
    db.tools[0].rec.setName(QStringLiteral("T"));
    for (int i = 0; i < kMaxModules; ++i)
        ASSERT_TRUE(db.addModule(0, QStringLiteral("M%1").arg(i)));
    EXPECT_FALSE(db.addModule(0, QStringLiteral("M64")));
    EXPECT_EQ(takePendingError(), msgf(ToolMsg::TooManyModules, {kMaxModules}));
    // A reading needs a channel to refer to, so it is refused before the module has any channel.
    EXPECT_FALSE(db.addReading(0, 0, QStringLiteral("X")));
    EXPECT_EQ(takePendingError(), msg(ToolMsg::NoChannels));
    for (int i = 0; i < kMaxChannels; ++i)
        ASSERT_TRUE(db.addChannel(0, 0));
    EXPECT_FALSE(db.addChannel(0, 0));
    EXPECT_EQ(takePendingError(), msgf(ToolMsg::TooManyChannels, {kMaxChannels}));
    for (int i = 0; i < kMaxReadings; ++i)
        ASSERT_TRUE(db.addReading(0, 0, QStringLiteral("R")));
    EXPECT_FALSE(db.addReading(0, 0, QStringLiteral("R")));
    EXPECT_EQ(takePendingError(), msgf(ToolMsg::TooManyReadings, {kMaxReadings}));
    // The full tool still saves and reads back with every count.
    std::vector<Tool> back;
    ASSERT_TRUE(CToolBD::parse(db.toBytes(), &back));
    EXPECT_EQ(back[0].modules.size(), size_t(kMaxModules));
    EXPECT_EQ(back[0].modules[0].readings.size(), size_t(kMaxReadings));
    EXPECT_EQ(back[0].modules[0].channels.size(), size_t(kMaxChannels));

    // Names follow the user-entered name rule and are unique in their list.
    EXPECT_FALSE(db.addTool(QStringLiteral("a/b")));
    EXPECT_EQ(takePendingError(), msg(MsgId::NameInvalidChars));
    // A name of spaces only counts as empty.
    EXPECT_FALSE(db.renameTool(0, QStringLiteral("  ")));
    EXPECT_EQ(takePendingError(), msg(MsgId::NameEmpty));
    // Module 1 is M1, and taking M0's name is refused because module names are unique within a
    // tool.
    EXPECT_FALSE(db.renameModule(0, 1, QStringLiteral("M0")));
    EXPECT_EQ(takePendingError(), msgf(ToolMsg::DuplicateModule, {QStringLiteral("M0")}));
}

// Uses a module with 2 channels and readings R0, R1 and R2 (basic channels 0, 1 and 0). It checks
// range limits, references that follow moves and deletions, and the no-supply telemetry reset.
TEST(ToolEditing, ReadingReferencesStayInsideTheirModule)
{
    CToolBD db;
    ASSERT_TRUE(db.addTool(QStringLiteral("T")));
    ASSERT_TRUE(db.addModule(0, QStringLiteral("M")));
    db.tools[0].modules[0] = makeModule(QStringLiteral("M"), 2, 3);
    // basic channel within 0..1, additional within 0..3 and not itself
    EXPECT_FALSE(db.setBasicChannel(0, 0, 0, 2));
    // The message carries the highest allowed channel index, 1.
    EXPECT_EQ(takePendingError(), msgf(ToolMsg::BasicOutOfRange, {1}));
    EXPECT_TRUE(db.setBasicChannel(0, 0, 0, 1));
    EXPECT_FALSE(db.setAdditional(0, 0, 0, 4));
    // 4 is out of range and 1 names R0 itself. Both calls fail, and only the pending error from
    // the second remains to clear.
    EXPECT_FALSE(db.setAdditional(0, 0, 0, 1));
    clearPendingError();
    EXPECT_TRUE(db.setAdditional(0, 0, 0, 3)); // R0 takes R2 as second argument
    // Moving R2 up keeps R0 pointing at it.
    EXPECT_EQ(db.moveReading(0, 0, 2, -1), 1);
    EXPECT_EQ(db.tools[0].modules[0].readings[0].additional(), 2);
    // A reading used as an additional one, or a channel in use, is not deleted.
    EXPECT_FALSE(db.deleteReading(0, 0, 1));
    EXPECT_FALSE(db.deleteChannel(0, 0, 1));
    clearPendingError();
    // Deleting an unused reading before a referenced one renumbers the reference.
    ASSERT_TRUE(db.setAdditional(0, 0, 0, 0));
    ASSERT_TRUE(db.setAdditional(0, 0, 2, 2));
    // R0 is removed, so R1 (index 1 now) must have its reference to R2 renumbered from 2 to 1.
    ASSERT_TRUE(db.deleteReading(0, 0, 0));
    EXPECT_EQ(db.tools[0].modules[0].readings[1].additional(), 1);
    EXPECT_TRUE(CToolBD::referencesValid(db.tools[0].modules[0]));

    // Telemetry index 13: no supply, thresholds or gains.
    SDesTooW t;
    t.setTelemetry(kTelemetryNoSupply);
    t.setVoltage(200);
    t.setNegativePolarity(true);
    t.setThresholdNegRaw(100);
    t.setThresholdPosRaw(50);
    t.setGainNeg(9);
    t.setGainPos(0);
    t.setWord(76, 0x1234u);
    // Returns true because fields changed. The second call at the end returns false because
    // nothing is left to reset.
    EXPECT_TRUE(CToolBD::applyNoSupply(t));
    EXPECT_EQ(t.voltage(), 0);
    EXPECT_FALSE(t.negativePolarity());
    EXPECT_EQ(t.thresholdNegRaw() + t.thresholdPosRaw(), 0);
    // The two five-bit fields at bits 9-13 and 23-27 of word 80 both end at 1, although 9 and 0
    // were set. The settings word 76 is left alone.
    EXPECT_EQ(t.bits(80, 9, 13), 1u);
    EXPECT_EQ(t.bits(80, 23, 27), 1u);
    EXPECT_EQ(t.telemetrySettings(), 0x1234u);
    EXPECT_FALSE(CToolBD::applyNoSupply(t));
}
