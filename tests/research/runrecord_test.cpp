// Run record files: the layout and its exact size, legacy conversion,
// damaged records, decoding of frames with known graduations, the robust
// mean of step mode and the exported Research file.
#include "common/FormatConformance.h"
#include "common/RunRecordFixture.h"
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/DbLists.h"
#include "research/ResearchExportFile.h"
#include "research/SInfoPrlW.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <limits>

using namespace kvelt;
using namespace kvelt::research;
using kvelt::test::frame;
using kvelt::test::sampleHead;
using kvelt::test::TestEnv;

namespace {

// Builds three 24-byte frames: four header words, then two float channel values each, which
// matches the two-channel width 16 + 4 * 2. The floats include a negative fraction, a value of 1e9
// and a NaN. This lets decoding show rounding, clamping and NaN handling on the same data.
QByteArray threeFrames()
{
    return frame(1000, 0, 0, std::int32_t(0x80000000u | 1234u), {250.0f, 2.0f})
        + frame(1010, 20, 0x40000000 | 1005, std::int32_t(0xFFFFFFFFu), {-1.23456f, 5.0f})
        + frame(1020, 40, 0, 0, {1e9f, std::numeric_limits<float>::quiet_NaN()});
}

// Writes the bytes under res/ with the run record suffix, so that the check, open and list
// functions find a record whose file name is the given name.
QString fileWith(const TestEnv &env, const QString &name, const QByteArray &bytes)
{
    return env.writeFile(QStringLiteral("res/") + name + QLatin1String(kRunRecordSuffix), bytes);
}

} // namespace

// Each case builds a sample head, serialises it with three frames of filler, and checks three
// things: the byte count matches the layout's fixed-size parts, parsing finds every part, and
// serialising the parsed head gives the same bytes back.
TEST(RunRecord, LayoutRoundTripAndExactSize)
{
    struct Case {
        const char *what;
        bool step;
        std::vector<RunEvent> events;
    };
    const Case cases[] = {
        {"no events: ends after the second separator", false, {}},
        {"events: block and third separator", false, {{12, -30}, {40, 5}}},
        {"step mode: 16 + 80r bytes a frame", true, {}},
    };
    for (const Case &c : cases) {
        RunRecordHead h = sampleHead(1);
        if (c.step)
            h.log.setFlags(h.log.flags() | SInfoLog::kStepMode);
        h.events = c.events;
        // These are the sample head's counts: one module, two channels, four readings and one view
        // entry. The reading and entry counts are asserted after the parse. The channel count is
        // what makes the plain frame width 24 bytes.
        const std::int64_t m = 1, ch = 2, r = 4, n = 1, e = std::int64_t(c.events.size());
        // A step-mode frame holds 80 bytes per reading after its 16 header bytes. A plain frame
        // holds 4 bytes per channel. So step mode is 16 + 320 = 336 bytes, and the plain case is
        // 24 bytes.
        const std::int64_t width = c.step ? 16 + 80 * r : 16 + 4 * ch;
        EXPECT_EQ(h.frameWidth(), width) << c.what;
        // The frame contents do not matter to the layout, only their length. A constant byte is
        // enough, and it still shows the frames are carried through unchanged.
        const QByteArray frames(int(width * 3), '\x11');
        const QByteArray bytes = runRecordBytes(h, frames);
        // For the plain case without events: 32 + 140 + 156 + 176 + 40 + 1376 + 72 + 4 + 44 + 120
        // + 4 = 2164. Two events add 8 * 2 + 4, giving 2184. Step mode has 1008 frame bytes
        // instead of 72, giving 3100. The event block and its separator appear only when there are
        // events.
        const std::int64_t expected = 32 + 140 + 156 + 176 * m + 20 * ch + 344 * r + width * 3 + 4 + 44 + 120 * n + 4
            + (e > 0 ? 8 * e + 4 : 0);
        EXPECT_EQ(bytes.size(), expected) << c.what;

        RunRecordParse p;
        ASSERT_TRUE(parseRunRecord(bytes.constData(), bytes.size(), &p)) << c.what;
        // The frames start right after the file header, the log, the assembly information (32 +
        // 140 + 156 = 328) and the module, channel and reading tables.
        EXPECT_EQ(p.framesOffset, 328 + 176 * m + 20 * ch + 344 * r);
        EXPECT_EQ(p.head.log.frames(), 3u);
        EXPECT_EQ(p.head.events, c.events);
        EXPECT_EQ(p.head.view.entries.size(), 1u);
        EXPECT_EQ(p.head.view.entries[0].name(), QStringLiteral("Гамма"));
        ASSERT_EQ(p.head.assembly.readings.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(p.head.assembly.readings[i].raw(), h.assembly.readings[i].raw());
        // Re-serialising the parsed head around the parsed frame slice must reproduce every byte.
        // This proves the parse keeps each field the layout writes.
        EXPECT_EQ(runRecordBytes(p.head, bytes.mid(int(p.framesOffset), int(p.framesBytes))), bytes) << c.what;
    }
}

TEST(RunRecord, WriterWritesWhatRecordingWrites)
{
    TestEnv env;
    const RunRecordHead h = sampleHead(-1);
    const QString path = QDir(env.root()).filePath(QStringLiteral("01.02.05.q7prl"));
    const QByteArray frames = threeFrames();
    {
        RunRecordWriter w;
        // The writer takes the log and the assembly at open time. Frames are streamed in with
        // append, and the view and events come only with finish.
        ASSERT_TRUE(w.open(path, h.log, h.assembly));
        ASSERT_TRUE(w.append(frames.constData(), frames.size()));
        // Until finish, the data lives in a file beside the target. The target name does not exist
        // yet.
        EXPECT_FALSE(QFileInfo::exists(path)); // written beside, renamed at the end
        ASSERT_TRUE(w.finish(h.view, {{3, 7}}));
    }
    // The events are written by finish, not by open. So the expected bytes use a copy of the head
    // that carries the same event pair.
    RunRecordHead withEvents = h;
    withEvents.events = {{3, 7}};
    QByteArray written;
    ASSERT_TRUE(readWholeFile(path, &written));
    EXPECT_EQ(written, runRecordBytes(withEvents, frames));
    // After finish, no replacement file is left beside the record.
    EXPECT_FALSE(QFileInfo::exists(replacementPath(path)));
    // A writer that never finishes leaves nothing behind.
    {
        RunRecordWriter w;
        ASSERT_TRUE(w.open(QDir(env.root()).filePath(QStringLiteral("x.q7prl")), h.log, h.assembly));
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(env.root()).filePath(QStringLiteral("x.q7prl_"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(env.root()).filePath(QStringLiteral("x.q7prl"))));
}

namespace {

// The legacy form of the sample record, written field by field.
QByteArray legacyBytes(const RunRecordHead &h, const QByteArray &frames)
{
    ByteWriter w;
    SInfoLog log = h.log;
    // The legacy log is given a frame count computed from the frame bytes, using the 24-byte
    // two-channel frame. Three frames give 3.
    log.setFrames(std::uint32_t(frames.size() / (16 + 4 * 2)));
    w.bytes(log.raw());
    // The legacy assembly information is 68 bytes: the tool index (4), a 36-byte CP1251 name,
    // three tool words (12) and four more words (16).
    const tools::SDesTooW tool = h.assembly.info.tool();
    w.i32(h.assembly.info.toolIndex());
    w.cp1251(tool.name(), 36);
    w.u32(tool.word(72));
    w.u32(tool.word(76));
    w.u32(tool.word(80));
    w.u32(0);
    w.u32(1);
    w.u32(2);
    w.u32(4);
    // Each legacy module takes 64 bytes: 36 + 1 + 1 + 4 + 8 zeros + 4 + 6 + 4.
    for (const SDesModSW &m : h.assembly.modules) {
        const tools::SDesModW mod = m.module();
        w.cp1251(mod.name(), 36);
        w.u8(std::uint8_t(mod.readingCount()));
        w.u8(std::uint8_t(mod.channelCount()));
        w.u32(mod.word(80));
        w.zeros(8);
        w.u32(m.moduleIndex());
        w.cp1251(m.factoryNumber(), 6);
        w.u32(m.word(160));
    }
    // Each legacy channel takes 8 bytes: its number byte, three zero bytes and a zero float.
    for (const SDesChnSW &c : h.assembly.channels) {
        w.u8(std::uint8_t(c.channel().number()));
        w.zeros(3);
        w.f32(0);
    }
    // Each legacy reading takes 302 bytes: 4 + 1 + 1 + 4 + 16 + 8 + 8, plus the reading's
    // graduation bytes copied as they are.
    for (const SDesParSW &p : h.assembly.readings) {
        const tools::SDesParW rd = p.reading();
        w.cp1251(rd.mnemonic(), 4);
        w.u8(std::uint8_t(rd.word(8)));
        w.u8(std::uint8_t(rd.word(12)));
        w.u32(rd.word(16));
        w.cp1251(p.name(), 16);
        w.f64(0);
        w.f64(0);
        w.bytes(p.graduation());
    }
    w.bytes(frames);
    writeSeparator(w);
    h.view.head.write(w);
    // Each legacy view entry takes 80 bytes. The 120-byte entry of the current layout is built
    // from these fields during conversion.
    for (const SINF_CRVW &e : h.view.entries) {
        w.cp1251(e.name(), 36);
        w.cp1251(e.mnemonic(), 4);
        w.i32(e.left());
        w.i32(e.width());
        w.zeros(8);
        w.u32(std::uint32_t(e.level()));
        w.i32(e.scale());
        w.i32(e.offset());
        w.zeros(8);
        w.u32(e.colour());
    }
    writeSeparator(w);
    return w.take();
}

} // namespace

TEST(RunRecord, LegacyConversionInPlace)
{
    TestEnv env;
    const RunRecordHead h = sampleHead(1);
    const QByteArray frames = threeFrames();
    const QByteArray legacy = legacyBytes(h, frames);
    // 140 + 68 + 64 + 16 + 1208 + 72 + 4 + 44 + 80 + 4 = 1700 bytes. The legacy form has no file
    // header and no event block.
    EXPECT_EQ(legacy.size(), 140 + 68 + 64 + 8 * 2 + 302 * 4 + 24 * 3 + 4 + 44 + 80 + 4);
    const QString path = fileWith(env, h.name(), legacy);
    clearPendingError();
    // The check refuses a legacy record and leaves the not-converted message pending. A caller can
    // then offer conversion.
    EXPECT_FALSE(checkRunRecord(path, h.name()));
    EXPECT_EQ(takePendingError(), msgf(ResMsg::RunRecordNotConverted, {h.name()}));
    QByteArray header;
    // The header still reads, so the record can be listed and picked for conversion.
    ASSERT_TRUE(readRunRecordHeader(path, &header)); // listed, so it can be converted

    // Conversion rewrites the file at the same path.
    ASSERT_TRUE(convertLegacyRunRecord(path, h.name()));
    QByteArray converted;
    ASSERT_TRUE(readWholeFile(path, &converted));
    // The converted record has the same size as the plain case of the layout test, 2164 bytes. The
    // assembly information grows from 68 to 156 bytes, a module from 64 to 176, a reading from 302
    // to 344 and a view entry from 80 to 120, and a 32-byte file header is added.
    EXPECT_EQ(converted.size(), 32 + 140 + 156 + 176 + 20 * 2 + 344 * 4 + 24 * 3 + 4 + 44 + 120 + 4);
    EXPECT_FALSE(QFileInfo::exists(replacementPath(path)));
    RunRecordParse p;
    ASSERT_TRUE(parseRunRecord(converted.constData(), converted.size(), &p));
    // The frames are copied unchanged. The view name, the factory number and the graduation block
    // survive the field-by-field move.
    EXPECT_EQ(converted.mid(int(p.framesOffset), frames.size()), frames);
    EXPECT_EQ(p.head.view.entries[0].name(), QStringLiteral("Гамма"));
    EXPECT_EQ(p.head.assembly.modules[0].factoryNumber(), QStringLiteral("017a"));
    EXPECT_EQ(p.head.assembly.readings[2].gradBlock(), h.assembly.readings[2].gradBlock());
    EXPECT_TRUE(checkRunRecord(path, h.name()));

    // A legacy file that does not parse stays as it was.
    const QString bad = fileWith(env, QStringLiteral("00.00.09"), legacy.chopped(3));
    EXPECT_FALSE(convertLegacyRunRecord(bad, QStringLiteral("00.00.09")));
    QByteArray kept;
    ASSERT_TRUE(readWholeFile(bad, &kept));
    EXPECT_EQ(kept, legacy.chopped(3));
}

TEST(RunRecord, DamagedRecordsAreRefused)
{
    TestEnv env;
    const RunRecordHead h = sampleHead(1);
    const QByteArray good = runRecordBytes(h, threeFrames());
    RunRecordParse ok;
    ASSERT_TRUE(parseRunRecord(good.constData(), good.size(), &ok));
    // The frames end here. The separator and the view count sit at after and after + 4.
    const std::int64_t after = ok.framesOffset + ok.framesBytes;
    const int asm0 = 32 + 140; // assembly information
    // mod0 = 328 is the first module. par0 = 328 + 176 + 40 = 544 is the first reading, past one
    // module and two 20-byte channels.
    const int mod0 = asm0 + 156, par0 = mod0 + 176 + 40;

    // Read as the program reads a record: checked, then opened and decoded;
    // written back as recording writes it.
    const QString path = fileWith(env, h.name(), good);
    RunRecordParse last;
    // The reader runs the steps in the program's order: check, then open and decode, then a raw
    // parse kept in last. The writer rebuilds the file from last, so it needs a read to have run
    // first. When quiet is set, QuietErrors is alive for the read.
    const test::FileFormat format{
        path,
        [&](bool quiet) {
            std::optional<QuietErrors> silence;
            if (quiet)
                silence.emplace();
            const QByteArray bytes = test::readFileBytes(path);
            return checkRunRecord(path, h.name()) && openRunRecordFile(path, h.name()) != nullptr
                && parseRunRecord(bytes.constData(), bytes.size(), &last);
        },
        [&] {
            const QByteArray bytes = test::readFileBytes(path);
            return writeFileAtomic(path, runRecordBytes(last.head, bytes.mid(qsizetype(last.framesOffset), qsizetype(last.framesBytes))));
        },
        msg(ResMsg::RunRecordInvalid)};
    // Reading the good record and writing it back must leave every byte in place.
    test::expectRoundTripKeepsEveryByte(format, good);
    const std::vector<test::Damage> damages = {
        test::u32At(32 + 8, 0xFFFFFFFFu),              // frame count beyond the file
        test::u32At(32 + 8, 4),                        // one frame too many
        test::u32At(after, 0xFADAFADBu),               // separator after the frames
        test::u32At(after + 4, 401),                   // view count above 400
        test::u32At(after + 4, 2),                     // view count beyond the file
        test::u32At(32 + 12, 0x20000000u),             // event count beyond the file
        test::u32At(asm0 + 144, 64),                   // 64 modules
        test::u32At(asm0 + 148, 0x80000000u),          // channel count
        test::u32At(mod0 + 160, 2u),                   // first reading beyond the readings
        test::u32At(mod0 + 160, 1u << 16),             // first channel beyond the channels
        test::u32At(par0 + 8, 2),                      // reading channel outside its module
        test::u32At(par0 + 12, 5),                     // second reading outside its module
        test::i32At(32 + 72, 3726),                    // a start offset that is not the name
    };
    test::expectDamagedRefused(format, good, damages);
    std::vector<test::Damage> cuts;
    // Cuts are taken every 7 bytes, from the end of the file header to the end of the record. Each
    // one must be refused.
    for (qsizetype n = kFileHeaderSize; n < good.size(); n += 7)
        cuts.push_back(test::truncatedTo(n));
    // Dropping only the last byte must also be refused.
    cuts.push_back(test::droppedTail(1));
    test::expectDamagedRefused(format, good, cuts);

    // Without the file header a record is one to convert (16680).
    clearPendingError();
    // The same record without its file header is taken as a legacy record. The check asks for
    // conversion instead of calling it invalid.
    const QString bare = fileWith(env, h.name(), good.mid(kFileHeaderSize));
    EXPECT_FALSE(checkRunRecord(bare, h.name()));
    EXPECT_EQ(takePendingError(), msgf(ResMsg::RunRecordNotConverted, {h.name()}));

    // The module limit holds even when the file is big enough for them.
    RunRecordHead many = h;
    // With the sample's one module, this makes 64. The bytes for all of them are present, yet the
    // parse still refuses them.
    for (int i = 0; i < 63; ++i)
        many.assembly.modules.push_back(SDesModSW());
    const QByteArray big = runRecordBytes(many, {});
    RunRecordParse p;
    EXPECT_FALSE(parseRunRecord(big.constData(), big.size(), &p));
    // Cutting back to 63 modules gives a record that parses.
    many.assembly.modules.resize(63);
    const QByteArray fits = runRecordBytes(many, {});
    EXPECT_TRUE(parseRunRecord(fits.constData(), fits.size(), &p));

    // A bad view entry costs the view, not the record.
    QByteArray badEntry = good;
    // The width field is at byte 84 of the first 120-byte entry, past the separator and the
    // 44-byte view head. A zero width makes the parse drop all entries but keep the record.
    setU32(badEntry, after + 4 + 44 + 84, 0); // width 0
    ASSERT_TRUE(parseRunRecord(badEntry.constData(), badEntry.size(), &p));
    EXPECT_TRUE(p.head.view.entries.empty());
}

TEST(RunRecord, DecodingWithKnownGraduations)
{
    TestEnv env;
    const RunRecordHead h = sampleHead(1, 3725);
    const QString path = fileWith(env, h.name(), runRecordBytes(h, threeFrames()));
    // On failure, the pending error is printed with the assertion.
    const std::unique_ptr<SInfoPrlW> rec = openRunRecordFile(path, h.name());
    ASSERT_NE(rec, nullptr) << takePendingError().toStdString();
    ASSERT_EQ(rec->frames.count(), 3);
    // The eight columns are the four header words followed by one decoded value for each of the
    // four readings.
    ASSERT_EQ(rec->frames.width(), 8);
    // Header words unchanged; GR = ch0 / 10; TEM = ch1; PRS = 1 + 2 ch0 + 3 ch1;
    // LMM = ch1; clamped to +-200000, NaN 0, x 10000 + 0.5 rounded down.
    const std::int32_t expected[3][8] = {
        {1000, 0, 0, std::int32_t(0x80000000u | 1234u), 250000, 20000, 5070000, 20000},
        {1010, 20, 0x40000000 | 1005, -1, -1235, 50000, 135309, 50000},
        {1020, 40, 0, 0, 2000000000, 0, 0, 0},
    };
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(rec->frames.row(f)[c], expected[f][c]) << "frame " << f << " column " << c;

    // "NAT" is reading r in memory, not in the file's array.
    EXPECT_EQ(rec->readingCount(), 4);
    // reading(4) is one past the four counted readings. It exists in memory, while the assembly
    // information still counts 4.
    EXPECT_EQ(rec->reading(4).mnemonic(), QStringLiteral("NAT"));
    EXPECT_EQ(rec->assembly.info.readingCount(), 4u);
    // The decoded frames live in a mapped "Prl" file of TEMP, gone on close.
    EXPECT_TRUE(rec->frames.mapped());
    const QString temp = rec->frames.tempPath();
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QLatin1String("Prl")));
    EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(tempDir()).absoluteFilePath());
    // Three rows of eight 4-byte values make 96 bytes.
    EXPECT_EQ(QFileInfo(temp).size(), 3 * (4 * 4 + 16));
    // Releasing the frames removes the temporary file.
    rec->frames.release();
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST(RunRecord, ValueUnitsClampAndRound)
{
    // Values are multiplied by 10000, 0.5 is added, and the result is rounded down, after clamping
    // to plus or minus 2e9. For example, -1.23456 becomes -12345.6 + 0.5, rounded down to -12346.
    // And -0.00005 becomes -0.5 + 0.5 = 0. NaN gives 0, and infinity clamps.
    const std::pair<double, std::int32_t> table[] = {
        {0.0, 0}, {1.23456, 12346}, {-1.23456, -12346}, {-1.0, -10000}, {-0.00005, 0}, {200000.0, 2000000000},
        {1e300, 2000000000}, {-1e300, -2000000000}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 2000000000},
    };
    for (auto [v, units] : table)
        EXPECT_EQ(readingValueUnits(v), units) << v;
}

TEST(RunRecord, RobustMeanAndStepMode)
{
    struct Case {
        std::vector<double> x;
        // firstDeviation is the deviation over n of all samples before any are set aside. For 1,
        // 2, 3, 4, 100 the mean is 22, the squared deviations sum to 7610, and sqrt(7610 / 5) is
        // about 39.0128.
        double mean, firstDeviation;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 100}, 3.13888, 39.0128184},
        {{10, 10, 10, 10, 10}, 10, 0},
        {{-5, -6, -5, -6, -5}, -5.4, 0.4898979}, // s / m negative: one pass
        {{0, 0, 0}, 0, 0},
    };
    for (Case c : cases) {
        // s starts at -1, so the check also shows that s is written when the samples are all equal
        // and it becomes 0.
        double s = -1;
        EXPECT_NEAR(robustMean(c.x, &s), c.mean, 1e-6);
        EXPECT_NEAR(s, c.firstDeviation, 1e-6);
    }

    // Step mode: GR with 5 leading samples gets their robust mean, TEM with
    // 4 gets 0; PRS pairs its samples with TEM's; the header words pass.
    RunRecordHead h = sampleHead(0, 60);
    h.log.setFlags(h.log.flags() | SInfoLog::kStepMode);
    QByteArray f = kvelt::test::frame(700, 9, 0, 0, {});
    // Writes the given samples as float bits, then pads the block with zero words up to
    // kStepSamples. Every block therefore takes the same 80 bytes.
    auto block = [&](std::initializer_list<float> samples) {
        int k = 0;
        for (float v : samples) {
            kvelt::test::appendWord(f, std::bit_cast<std::uint32_t>(v));
            ++k;
        }
        for (; k < kStepSamples; ++k)
            kvelt::test::appendWord(f, 0);
    };
    // The zero ends the leading samples, so 55 is not counted. GR divides each sample by 10, which
    // gives 1, 2, 3, 4, 100.
    block({10, 20, 30, 40, 1000, 0, 55}); // GR: 1, 2, 3, 4, 100 after graduation
    block({2, 2, 2, 2});                  // TEM: 4 samples
    // PRS = 1 + 2a + 3b with a = 1. TEM's four 2s give 9, and its zero padding gives 3 for the
    // fifth sample.
    block({1, 1, 1, 1, 1});               // PRS with TEM's samples as b: 9, 9, 9, 9, 3
    block({});                            // LMM: none
    ASSERT_EQ(f.size(), 16 + 80 * 4);
    const FrameDecoder d(h);
    std::vector<std::int32_t> row(8);
    d.decode(f.constData(), row.data());
    EXPECT_EQ(row[0], 700);
    EXPECT_EQ(row[1], 9);
    // GR gets the robust mean of 1, 2, 3, 4, 100. TEM, with only four leading samples, gets 0.
    EXPECT_EQ(row[4], readingValueUnits(3.13888));
    EXPECT_EQ(row[5], 0);
    std::vector<double> prs{9, 9, 9, 9, 3};
    EXPECT_EQ(row[6], readingValueUnits(robustMean(prs)));
    EXPECT_EQ(row[7], 0);
}

TEST(RunRecord, ListedByTheRunRecordList)
{
    TestEnv env;
    const RunRecordHead h = sampleHead(0, 3930); // 01.05.30, at a point
    fileWith(env, h.name(), runRecordBytes(h, threeFrames()));
    // This record's contents name another record, so the list leaves it out even though the bytes
    // are whole.
    fileWith(env, QStringLiteral("00.00.01"), runRecordBytes(h, threeFrames())); // wrong name
    // A record cut by one byte is left out as well.
    fileWith(env, QStringLiteral("00.00.02"), runRecordBytes(sampleHead(0, 2), threeFrames()).chopped(1));
    db::CListPrl list;
    ASSERT_TRUE(list.build(QDir(env.root()).filePath(QStringLiteral("res"))));
    // Only the record whose file name matches its contents is listed.
    ASSERT_EQ(list.names(), QStringList{QStringLiteral("01.05.30")});
    EXPECT_EQ(list.displayName(0), QStringLiteral("01.05E"));
}

TEST(ExportedResearch, RecordsAndDamage)
{
    ResearchInfo info;
    SystemTime t;
    t.year = 2009;
    t.month = 3;
    t.day = 17;
    t.hour = 10;
    t.minute = 5;
    info.setStartTime(t);
    // The stamped research information is the head of the exported file. It is followed by a
    // separator, a record count word, and each record without its 32-byte file header.
    info.stampHeader();
    RunRecordHead a = sampleHead(1, 100), b = sampleHead(-1, 200);
    // Record a is marked for export in its log. The parse clears that flag, as checked below.
    a.log.setFlags(a.log.flags() | SInfoLog::kMarkedForExport);
    ByteWriter w;
    w.bytes(info.raw());
    writeSeparator(w);
    w.u32(2);
    for (const RunRecordHead *h : {&a, &b}) {
        // Without the file header and the event block.
        const QByteArray rec = runRecordBytes(*h, threeFrames());
        w.bytes(rec.mid(kFileHeaderSize));
    }
    const QByteArray file = w.take();
    ExportedResearch e;
    // The name string is compared with the start time set above. A match sets nameMatches.
    ASSERT_TRUE(parseExportedResearch(file.constData(), file.size(), QStringLiteral("2009.03.17 10.05"), &e));
    EXPECT_TRUE(e.nameMatches);
    ASSERT_EQ(e.records.size(), 2u);
    EXPECT_EQ(e.records[0].head.name(), QStringLiteral("00.01.40"));
    EXPECT_EQ(e.records[1].head.log.runType(), -1);
    EXPECT_EQ(e.records[0].head.log.flags() & SInfoLog::kMarkedForExport, 0u);
    EXPECT_EQ(file.mid(int(e.records[1].framesOffset), int(e.records[1].framesBytes)), threeFrames());
    // The second record ends exactly at the end of the file, with nothing left over.
    EXPECT_EQ(e.records[1].end, file.size());

    QByteArray tooMany = file;
    // The record count sits after the research information and its separator. A huge count must be
    // refused with the invalid-record message.
    setU32(tooMany, kResearchInfoSize + 4, 0x7FFFFFFFu);
    clearPendingError();
    EXPECT_FALSE(parseExportedResearch(tooMany.constData(), tooMany.size(), {}, &e));
    EXPECT_EQ(takePendingError(), msg(ResMsg::RunRecordInvalid));
    // The file short by one byte must also be refused.
    EXPECT_FALSE(parseExportedResearch(file.constData(), file.size() - 1, {}, &e));
}
