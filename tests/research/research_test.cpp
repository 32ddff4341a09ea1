// Research information file, Run header and module assembly records.
#include "common/FieldOffset.h"
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "research/ResearchInfoFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kvelt;
using namespace kvelt::research;
using kvelt::test::TestEnv;

namespace {

// A fixed start time whose research name is kName. Seconds and milliseconds do not appear in that
// name.
SystemTime march17()
{
    SystemTime t;
    t.year = 2009;
    t.month = 3;
    t.dayOfWeek = 2;
    t.day = 17;
    t.hour = 10;
    t.minute = 5;
    t.second = 59;
    t.milliseconds = 120;
    return t;
}

// The folder name researchName gives for march17(): year.month.day hour.minute.
const QString kName = QStringLiteral("2009.03.17 10.05");

// A record with every kind of field set, reserved bytes included.
ResearchInfo sampleInfo()
{
    // Nonzero bytes are scattered over 160 to 8191 and over 9032 to the end, which legacy
    // conversion leaves zero. The 172 bytes at 8860 also get values. A round trip of this record
    // therefore proves that bytes the named fields never touch are kept.
    QByteArray raw(kResearchInfoSize, '\0');
    for (int i = 160; i < 8192; i += 97)
        raw[i] = char(i);
    for (int i = 9032; i < kResearchInfoSize; i += 101)
        raw[i] = char(i);
    for (int i = 0; i < 172; ++i)
        raw[8860 + i] = char(i + 1);
    ResearchInfo r(raw);
    // The setters write over the raw bytes at their fields' offsets.
    r.setWell(QStringLiteral("1234"));
    r.setField(QStringLiteral("Северное"));
    r.setStartTime(march17());
    return r;
}

QByteArray legacyRecord()
{
    // The legacy layout: 32 words at 0, then 8-bit cp1251 texts from 8192 of 36, 16, 16, 30, 64,
    // 64, 36 and 36 bytes. These are followed by 2 zero bytes, five words at 8492, a 16-byte text
    // at 8512, the start time at 8528 and 172 bytes at 8544.
    QByteArray raw(kResearchInfoSize, '\0');
    ByteWriter w(&raw);
    for (int i = 0; i < 32; ++i)
        w.u32(std::uint32_t(1000 + i)); // bytes 0..127
    w.seek(8192);
    w.cp1251(QStringLiteral("Северное"), 36);
    w.cp1251(QStringLiteral("1234"), 16);
    w.cp1251(QStringLiteral("К-5"), 16);
    w.cp1251(QStringLiteral("добывающая"), 30);
    w.cp1251(QStringLiteral("ГИС-контроль"), 64);
    w.cp1251(QStringLiteral("резерв"), 64);
    w.cp1251(QStringLiteral("Заказчик"), 36);
    w.cp1251(QStringLiteral("Иванов"), 36);
    w.zeros(2);
    // -250 is stored as its 32-bit two's complement. The conversion test reads it back signed as
    // the loop length.
    for (std::uint32_t v : {std::uint32_t(-250), 1500u, 1200u, 4550u, 3300u})
        w.u32(v);
    w.cp1251(QStringLiteral("ещё"), 16);
    QByteArray st(16, '\0');
    // The start time in its 16-byte form.
    march17().write(st, 0);
    w.bytes(st);
    for (int i = 0; i < 172; ++i)
        w.u8(std::uint8_t(200 - i));
    return raw;
}

QByteArray withSeparator(const QByteArray &record)
{
    ByteWriter w;
    w.bytes(record);
    writeSeparator(w);
    return w.take();
}

} // namespace

TEST(ResearchInfo, WriteReadIsByteIdenticalAndListsStopAtTheFirstZero)
{
    TestEnv env;
    const QString well = env.root() + QStringLiteral("/well");
    QDir().mkpath(well + QLatin1Char('/') + kName);
    ResearchInfo rec = sampleInfo();
    // perforations (100,110) (200,210) then a pair with top 0, then (300,310)
    for (auto [i, top, bottom] : {std::tuple{0, 100, 110}, {1, 200, 210}, {2, 0, 999}, {3, 300, 310}}) {
        rec.setWord(32 + 8 * i, std::uint32_t(top));
        rec.setWord(36 + 8 * i, std::uint32_t(bottom));
    }
    // Starting collars are words at 112 + 4i. The 0 at i = 1 ends the list, leaving only 500.
    for (auto [i, d] : {std::pair{0, 500}, {1, 0}, {2, 700}})
        rec.setWord(112 + 4 * i, std::uint32_t(d));
    ASSERT_TRUE(writeResearchInfo(well, kName, rec));
    const QByteArray file = test::readFileBytes(researchInfoPath(well, kName));
    // The file is the record plus four more bytes, and it begins with the common file header.
    ASSERT_EQ(file.size(), kResearchInfoSize + 4);
    EXPECT_TRUE(hasFileHeader(file));
    const std::optional<ResearchInfo> back = readResearchInfo(well, kName, false);
    ASSERT_TRUE(back);
    // The in-memory copy is stamped the same way, so it can be compared with the bytes read back.
    rec.stampHeader();
    EXPECT_EQ(back->raw(), rec.raw());
    // Writing the record that was read back must reproduce the file byte for byte.
    ASSERT_TRUE(writeResearchInfo(well, kName, *back));
    EXPECT_EQ(test::readFileBytes(researchInfoPath(well, kName)), file);
    EXPECT_EQ(back->perforations().size(), 2u);
    ASSERT_EQ(back->startingCollars().size(), 1u);
    EXPECT_EQ(back->startingCollars()[0], 500u);
}

// A read checks that the stored start time gives the name of the folder it sits in. Identical
// bytes under a folder one minute later are refused. The check holds for both the current and the
// legacy form.
TEST(ResearchInfo, StartTimeMustGiveTheFolderName)
{
    TestEnv env;
    const QString well = env.root() + QStringLiteral("/well");
    const QString other = QStringLiteral("2009.03.17 10.06");
    QDir().mkpath(well + QLatin1Char('/') + kName);
    QDir().mkpath(well + QLatin1Char('/') + other);
    // Stamped as written files are, so that this copy is taken for the current form rather than
    // the legacy one.
    const QByteArray current = [] {
        ResearchInfo r = sampleInfo();
        r.stampHeader();
        return withSeparator(r.raw());
    }();
    const QByteArray legacy = withSeparator(legacyRecord());
    for (const QByteArray &data : {current, legacy}) {
        env.writeFile(QStringLiteral("well/") + kName + QStringLiteral("/Q7.q7res"), data);
        const QString wrong = env.writeFile(QStringLiteral("well/") + other + QStringLiteral("/Q7.q7res"), data);
        EXPECT_TRUE(readResearchInfo(well, kName, false));
        clearPendingError();
        EXPECT_FALSE(readResearchInfo(well, other, false));
        EXPECT_EQ(takePendingError(), msg(kMsgResearchInfoNotAvailable));
        // A record taken for legacy is checked before anything is written back.
        EXPECT_EQ(test::readFileBytes(wrong), data);
    }
    SystemTime bad = march17();
    // Month 13 gives an empty name, so such a time cannot match any folder.
    bad.month = 13;
    EXPECT_TRUE(researchName(bad).isEmpty());
    EXPECT_EQ(researchName(march17()), kName);
}

TEST(ResearchInfo, LegacyRecordIsConvertedFieldByFieldAndReplacedOnFirstRead)
{
    TestEnv env;
    const QByteArray legacy = legacyRecord();
    // The conversion adds the header and moves the 32 legacy words from offset 0 to offset 32.
    const ResearchInfo u = ResearchInfo::fromLegacy(legacy);
    EXPECT_TRUE(u.hasHeader());
    EXPECT_EQ(u.raw().mid(32, 128), legacy.left(128));
    // The current form keeps each text as 16-bit units at fixed offsets, so every field takes
    // twice its legacy byte count. The only exception is the 30-byte type field, which gets 32
    // units. For example, 8192 + 36 × 2 gives 8264.
    const struct {
        int offset, units;
        const char *text;
    } texts[] = {
        {8192, 36, "Северное"}, {8264, 16, "1234"}, {8296, 16, "К-5"}, {8328, 32, "добывающая"},
        {8392, 64, "ГИС-контроль"}, {8520, 64, "резерв"}, {8648, 36, "Заказчик"}, {8720, 36, "Иванов"},
        {8812, 16, "ещё"},
    };
    for (const auto &t : texts)
        EXPECT_EQ(u.text(t.offset, t.units), QString::fromUtf8(t.text)) << t.offset;
    // The five legacy words at 8492 land at 8792, right after the last long text (8720 + 36 × 2).
    EXPECT_EQ(u.raw().mid(8792, 20), legacy.mid(8492, 20));
    EXPECT_EQ(u.loopLength(), -250);
    EXPECT_EQ(u.raw().mid(8844, 16), legacy.mid(8528, 16));
    EXPECT_EQ(u.timeZoneBlock(), legacy.mid(8544, 172));
    // The ranges the legacy record has no source for are zero-filled.
    EXPECT_EQ(u.raw().mid(160, 8032), QByteArray(8032, '\0'));
    EXPECT_EQ(u.raw().mid(9032), QByteArray(7348, '\0'));

    // The first read, even a quiet one, rewrites the file in the current form.
    const QString well = env.root() + QStringLiteral("/well");
    const QString path = env.writeFile(QStringLiteral("well/") + kName + QStringLiteral("/Q7.q7res"), withSeparator(legacy));
    // The quiet flag suppresses messages but still lets the legacy file be rewritten, and the
    // replacement path is gone afterwards.
    ASSERT_TRUE(readResearchInfo(well, kName, true));
    EXPECT_EQ(test::readFileBytes(path), withSeparator(u.raw()));
    EXPECT_FALSE(QFileInfo::exists(replacementPath(path)));
}

TEST(ResearchInfo, DamagedFilesAndFailedWritesChangeNothing)
{
    TestEnv env;
    const QString well = env.root() + QStringLiteral("/well");
    const QString path = researchInfoPath(well, kName);
    ResearchInfo good = sampleInfo();
    good.stampHeader();
    QByteArray wrongSep = withSeparator(good.raw());
    setU32(wrongSep, kResearchInfoSize, 0xFADAFADBu);
    // The three damaged inputs are: a file two bytes short of its separator, a wrong separator
    // value, and an empty file.
    for (const QByteArray &data : {withSeparator(good.raw()).left(kResearchInfoSize + 2), wrongSep, QByteArray()}) {
        env.writeFile(QStringLiteral("well/") + kName + QStringLiteral("/Q7.q7res"), data);
        clearPendingError();
        // The quiet read leaves no pending error. The loud read below reports
        // kMsgResearchInfoNotAvailable, and neither changes the file.
        EXPECT_FALSE(readResearchInfo(well, kName, true));
        EXPECT_FALSE(hasPendingError()); // quiet
        EXPECT_FALSE(readResearchInfo(well, kName, false));
        EXPECT_EQ(takePendingError(), msg(kMsgResearchInfoNotAvailable));
        EXPECT_EQ(test::readFileBytes(path), data);
    }

    // A write that cannot complete reports 16647 and keeps the old file;
    // a legacy file that cannot be rewritten fails the read and stays.
    const QByteArray legacy = withSeparator(legacyRecord());
    env.writeFile(QStringLiteral("well/") + kName + QStringLiteral("/Q7.q7res"), legacy);
    // A folder at the replacement path blocks the write. This makes the explicit write fail, and
    // it also makes the legacy rewrite fail, which in turn fails the read.
    QDir().mkpath(replacementPath(path));
    EXPECT_FALSE(writeResearchInfo(well, kName, good));
    EXPECT_EQ(takePendingError(), msg(kMsgResearchInfoNotWritten));
    EXPECT_FALSE(readResearchInfo(well, kName, false));
    EXPECT_EQ(takePendingError(), msg(kMsgResearchInfoNotAvailable));
    EXPECT_EQ(test::readFileBytes(path), legacy);
}

// fileBytes clears words 0 and 4 and the flags kMonitorOnly, kSecondStageOwed and kMappedFrames.
// It keeps the frame count in word 8, the reserved word 20 and the flags kRecorded,
// kMarkedForExport and kStepMode, plus the low bits.
TEST(RunHeader, FileBytesDropInMemoryStateOnly)
{
    SInfoLog log;
    log.setWord(0, 77);
    log.setWord(4, 0xCAFEBABEu);
    log.setWord(8, 1234);
    log.setWord(20, 0x55555555u); // reserved
    log.setFlags(SInfoLog::kRecorded | SInfoLog::kMarkedForExport | SInfoLog::kStepMode | SInfoLog::kMonitorOnly
                 | SInfoLog::kSecondStageOwed | SInfoLog::kMappedFrames | 3u);
    const SInfoLog f(log.fileBytes());
    EXPECT_EQ(f.word(0), 0u);
    EXPECT_EQ(f.word(4), 0u);
    EXPECT_EQ(f.frames(), 1234u);
    EXPECT_EQ(f.word(20), 0x55555555u);
    EXPECT_EQ(f.flags(), SInfoLog::kRecorded | SInfoLog::kMarkedForExport | SInfoLog::kStepMode | 3u);
    // runType gives 0 and 1 for flag values 0 and 1, and -1 for 2 and 3.
    for (auto [bits, type] : {std::pair{0u, 0}, {1u, 1}, {2u, -1}, {3u, -1}}) {
        log.setFlags(bits);
        EXPECT_EQ(log.runType(), type) << bits;
    }
}

TEST(Assembly, LegacyEntriesConvertFieldByFieldAndTheCurrentFormRoundTrips)
{
    // A legacy entry is laid out as: assembly info of 68 bytes, module 64, channel 8, reading 302,
    // with one of each, as the three counts below say.
    ByteWriter w;
    w.i32(4);                                  // tool index
    w.cp1251(QStringLiteral("Прибор"), 36);
    w.u32(0xFFFFFFFFu);                        // word 72
    w.u32(0x87654321u);                        // word 76
    w.u32(0xFFFFFFFFu);                        // word 80
    w.u32(0xAAAAAAAAu);                        // reserved
    // The module, channel and reading counts, one each. The "counts" row folds them into 111.
    w.u32(1);
    w.u32(1);
    w.u32(1);
    // SDesModSA
    w.cp1251(QStringLiteral("ГК"), 36);
    // These two bytes become the module's reading count in word 72 and its channel count in word
    // 76.
    w.u8(1);
    w.u8(1);
    w.u32(0xFFFFFFFFu);
    w.zeros(8);
    w.u32(2);
    w.cp1251(QStringLiteral("0042"), 6);
    w.u32(0xFFFFFFFFu);
    // SDesChnSA
    w.u8(7);
    w.u8(5);
    w.u8(1);
    w.u8(0xFF);
    w.f32(12.5f);
    // SDesParSA
    w.cp1251(QStringLiteral("ГК"), 4);
    w.u8(0x80);
    w.u8(0);
    w.u32(0xFFFFFFFFu);
    w.cp1251(QStringLiteral("Гамма"), 16);
    w.f64(1.25);
    w.f64(-3.5);
    for (int i = 0; i < 260; ++i)
        w.u8(std::uint8_t(i));
    const QByteArray legacy = w.take();
    ASSERT_EQ(legacy.size(), 68 + 64 + 8 + 302);

    ByteReader r(legacy);
    Assembly a;
    ASSERT_TRUE(a.readLegacy(r));
    EXPECT_TRUE(r.atEnd());
    const SDesModSW &m = a.modules.at(0);
    const SDesChnSW &c = a.channels.at(0);
    const SDesParSW &p = a.readings.at(0);
    // Each converted word keeps only some bits of its all-ones source. Tool word 72 keeps bits
    // 0-8, 9-12, 15 and 16-21: 0x1FF | 0x1E00 | 0x8000 | 0x3F0000 = 0x3F9FFF.
    const struct {
        const char *field;
        qint64 got, want;
    } rows[] = {
        {"tool index", a.info.toolIndex(), 4},
        {"tool word 72: bits 0-8, 9-12, 15, 16-21", a.info.tool().word(72), 0x003F9FFF},
        {"tool word 76: all", a.info.tool().word(76), 0x87654321},
        {"tool word 80: bits 0-27", a.info.tool().word(80), 0x0FFFFFFF},
        {"counts", a.info.moduleCount() * 100 + a.info.channelCount() * 10 + a.info.readingCount(), 111},
        {"module readings in word 72", m.word(72), 1},
        {"module channels in word 76", m.word(76), 1},
        {"module word 80: bits 0-9, 16-25", m.word(80), 0x03FF03FF},
        {"module index", m.moduleIndex(), 2},
        {"module packed: bits 0-10, 16-25", m.word(160), 0x03FF07FF},
        {"channel word 0", c.word(0), 7 | (5 << 8) | (1 << 16)},
        {"reading word 8", p.word(8), 0x80},
        {"reading word 16 keeps 16-23, drops 10-15 and 24-31", p.word(16), 0x00FF03FF},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.got, row.want) << row.field;
    EXPECT_EQ(a.info.tool().name(), QStringLiteral("Прибор"));
    EXPECT_EQ(m.factoryNumber(), QStringLiteral("0042"));
    EXPECT_EQ(getF32(c.raw(), 16), 12.5f);
    EXPECT_EQ(p.reading().mnemonic(), QStringLiteral("ГК"));
    EXPECT_EQ(p.name(), QStringLiteral("Гамма"));
    EXPECT_EQ(ByteReader(p.raw(), 64).f64(), 1.25);
    EXPECT_EQ(ByteReader(p.raw(), 72).f64(), -3.5);
    // The 260-byte graduation table is copied unchanged, while the reserved word at reserved340 is
    // zero.
    EXPECT_EQ(p.graduation(), legacy.right(260));
    EXPECT_EQ(getU32(p.raw(), test::fieldOffset(kSDesParSWLayout, "reserved340")), 0u);

    // The current form: written, read and written again byte for byte,
    // reserved bytes included.
    a.readings[0].setWord(20, 0x01020304u);
    a.modules[0].setWord(170, 0x0A0B0C0Du);
    ByteWriter out;
    a.write(out);
    const QByteArray bytes = out.take();
    // The current sizes are 156 for the info, 176 per module, 20 per channel and 344 per reading.
    ASSERT_EQ(bytes.size(), 156 + 176 + 20 + 344);
    ByteReader in(bytes);
    Assembly b;
    ASSERT_TRUE(b.read(in));
    ByteWriter again;
    b.write(again);
    EXPECT_EQ(again.take(), bytes);

    // Counts that do not fit the bytes are refused before anything is sized.
    QByteArray huge = bytes;
    AssemblyInfo hugeInfo(bytes);
    // 0x7FFFFFFF readings at 344 bytes each would need about 738 GB, far beyond these bytes, so
    // the read is refused and nothing is added to readings.
    hugeInfo.setCounts(hugeInfo.moduleCount(), hugeInfo.channelCount(), 0x7FFFFFFFu);
    huge.replace(0, hugeInfo.kSize, hugeInfo.raw());
    ByteReader hr(huge);
    Assembly h;
    EXPECT_FALSE(h.read(hr));
    EXPECT_TRUE(h.readings.empty());
    QByteArray hugeLegacy = legacy;
    // The legacy module count at its layout offset is set to 0xFFFFFFFF, so the legacy reader must
    // refuse it in the same way.
    setU32(hugeLegacy, test::fieldOffset(kAssemblyInfoALayout, "modules"), 0xFFFFFFFFu);
    ByteReader hl(hugeLegacy);
    EXPECT_FALSE(h.readLegacy(hl));
}
