// Settings records of the application: defaults, clamps, the module
// assembly rule, the save/load round trip and the stored text values.
#include "app/AppContext.h"
#include "app/SettingsRecords.h"
#include "base/Bytes.h"
#include "base/SettingsStore.h"
#include "common/FieldOffset.h"
#include "common/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace kvelt;

namespace {

// Turns a setting name into the QString the store takes; the SettingName constants are plain C
// strings and are read as UTF-8.
QString str(const char *n) { return QString::fromUtf8(n); }

void put(SettingsRoot root, const char *name, const QByteArray &data)
{
    // ASSERT_TRUE in a void helper ends only this helper; a failed write marks the test failed,
    // but the calling test runs on.
    ASSERT_TRUE(SettingsStore::instance().write(root, str(name), data));
}

QByteArray stored(SettingsRoot root, const char *name)
{
    // Absent values come back as "<missing>", so a value that is gone never compares equal to one
    // stored empty.
    return SettingsStore::instance().read(root, str(name)).value_or(QByteArray("<missing>"));
}

// A fresh application state loaded from the store as start-up does, on a
// system whose locale gives `locale` (Russian unless said otherwise).
AppContext &loadFresh(Language locale = Language::Russian)
{
    // Drops the previous singleton so no state from an earlier load survives. The first-start
    // language must be set before loadSettings; tests at 210–215 show it counts only while no
    // "Program Info" is stored.
    AppContext::resetInstance();
    AppContext &ctx = AppContext::instance();
    ctx.setFirstStartLanguage(locale);
    ctx.loadSettings();
    return ctx;
}

class Settings : public ::testing::Test {
protected:
    test::TestEnv env;
    // Each test ends by dropping the context, so the next test never sees this one's singleton.
    void TearDown() override { AppContext::resetInstance(); }
};

} // namespace

TEST_F(Settings, CleanStartDefaultsEverything)
{
    AppContext &ctx = loadFresh();
    EXPECT_EQ(ctx.interfaceLanguageFromSettings(), Language::Russian);

    const MeasureInfo &m = ctx.measureInfo();
    // Nothing is stored, so each value below is a record default after the load-time clamps.
    EXPECT_EQ(m.movementWindowCm(), 100u);
    // The defaults pass through the clamps: "комп." 0 becomes 21.
    EXPECT_EQ(m.oscilloscopeWord(), 40u | (16u << 8) | (1u << 14) | (1u << 15) | (21u << 24));
    EXPECT_EQ(m.comPort(), 1u);
    EXPECT_EQ(m.controlUnitType(), 0u);
    EXPECT_EQ(m.pulsesPerMetre(), 100u);
    EXPECT_EQ(m.scoreCaptureWindowCm(), 60u);
    // Time quantum in the low bits, depth step from bit 5, frame divisor from bit 16 (the layout
    // the clamp case at 133 relies on): 10 + 320 + 65536.
    EXPECT_EQ(m.timingWord(), 10u | (10u << 5) | (1u << 16));
    EXPECT_EQ(m.oscAmplitudeScale(), 6u);
    EXPECT_EQ(m.oscTimeScale(), 3u);
    EXPECT_EQ(m.rollerCoefficient(), 1.0f);
    EXPECT_EQ(m.toolIndex(), 0);

    const GraphicInfo &g = ctx.graphicInfo();
    EXPECT_EQ(g.curveColour(0), 0xC00000u);
    EXPECT_EQ(g.curveColour(7), 0x000000u);
    EXPECT_EQ(g.curveThickness(), 2u);
    EXPECT_EQ(g.scaleIndex(), 2u);  // third scale item (1:500)
    // The reserved word has no accessor, so it is read from the raw bytes at its layout offset.
    EXPECT_EQ(getU32(g.raw(), test::fieldOffset(GraphicInfo::layout(), "reserved 40")), 2u);
    EXPECT_EQ(g.pixelsPerCm(), 40u);
    EXPECT_TRUE(g.detailedGrid());
    EXPECT_FALSE(g.superposition());

    const ProgramInfo &p = ctx.programInfo();
    EXPECT_EQ(p.recordingBufferPanel(), 1u);
    EXPECT_EQ(p.transparentDepthWindow(), 1u);
    EXPECT_EQ(p.transparencyPercent(), 40u);
    EXPECT_EQ(p.editRegime(), 0u);
    EXPECT_EQ(p.englishInterface(), 0u);

    const EditorColorizer &c = ctx.editorColorizer();
    EXPECT_EQ(c.entryColour(0), 0x0000FFu);
    EXPECT_EQ(c.entryColour(7), 0x008080u);
    EXPECT_FALSE(c.entryBold(0));
    EXPECT_TRUE(c.entryBold(1));
    EXPECT_TRUE(c.entryBold(2));
    EXPECT_FALSE(c.entryBold(3));
    EXPECT_EQ(c.plainTextColour(), 0x00FF00u);
    EXPECT_EQ(c.formatMask(), 0xF8400002u);
    EXPECT_EQ(c.fontHeightTwips(), 200);
    EXPECT_EQ(c.charSet(), 204);
    EXPECT_EQ(c.pitchAndFamily(), 0x31);
    EXPECT_EQ(c.faceName(), QStringLiteral("Courier New"));
    // Font weight is read from the raw record in the same way.
    EXPECT_EQ(getU16(c.raw(), test::fieldOffset(EditorColorizer::layout(), "font weight")), 400);
    EXPECT_EQ(c.backgroundColour(), 0u);

    EXPECT_TRUE(ctx.dbPath().isEmpty());
    EXPECT_FALSE(ctx.dbPathStored());
    EXPECT_EQ(ctx.workWellId(), QByteArray(64, '\0'));
    EXPECT_TRUE(ctx.modules().isEmpty());
    // loadSettings alone leaves this flag false. The tests set it by hand before each saveSettings
    // that must write everything.
    EXPECT_FALSE(ctx.settingsLoaded());
}

// Each case changes a field of a valid "Measure Info", stores it and checks
// what a start-up makes of it.
struct MeasureCase {
    // Label shown by SCOPED_TRACE, so a failing check names its case.
    const char *what;
    // Changes a record that starts from defaults before it is stored.
    std::function<void(MeasureInfo &)> store;
    // Runs on the record a fresh start loaded.
    std::function<void(const MeasureInfo &)> check;
};

TEST_F(Settings, MeasureInfoClampsAtLoad)
{
    // Bounds shown by these cases: roller coefficient 0.94..1.06, with NaN giving 1.0.
    // Oscilloscope period 23..125, and tuning kept at most period − 1 (period 30 with tuning 40
    // gives 29). Level at most 16, compensation 21..40. Velocity at most 999, COM port 1..99, both
    // type fields at most 3. Amplitude scale 9 becomes 6, time scale 40 becomes 15. Channel and
    // Reading counts always load as 0.
    const std::vector<MeasureCase> cases = {
        {"roller 1.2", [](MeasureInfo &m) { m.setRollerCoefficient(1.2f); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.rollerCoefficient(), 1.06f); }},
        {"roller 0.5", [](MeasureInfo &m) { m.setRollerCoefficient(0.5f); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.rollerCoefficient(), 0.94f); }},
        {"roller NaN", [](MeasureInfo &m) { m.setRollerCoefficient(std::numeric_limits<float>::quiet_NaN()); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.rollerCoefficient(), 1.0f); }},
        {"roller 1.01 kept", [](MeasureInfo &m) { m.setRollerCoefficient(1.01f); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.rollerCoefficient(), 1.01f); }},
        {"quantum 2, step 0, divisor 0",
         [](MeasureInfo &m) { m.setTimingWord(2u | (0u << 5) | (0u << 16) | (1u << 12)); },
         [](const MeasureInfo &m) {
             // Quantum 2 is raised to 4, step 0 to 1 and divisor 0 to 1. The "quantum 31, step 20"
             // case gives upper bounds of 20 and 10.
             EXPECT_EQ(m.timeQuantum(), 4u);
             EXPECT_EQ(m.depthStepCm(), 1u);
             EXPECT_EQ(m.frameDivisor(), 1u);
             // Bit 12 belongs to none of the three fields, so the clamp must rewrite only its own
             // bit ranges.
             EXPECT_EQ(m.timingWord() & (1u << 12), 1u << 12); // other bits kept
         }},
        {"quantum 31, step 20", [](MeasureInfo &m) { m.setTimeQuantum(31); m.setDepthStepCm(20); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.timeQuantum(), 20u); EXPECT_EQ(m.depthStepCm(), 10u); }},
        {"period 30, tuning 40", [](MeasureInfo &m) { m.setOscPeriod(30); m.setOscTuning(40); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.oscPeriod(), 30u); EXPECT_EQ(m.oscTuning(), 29u); }},
        {"period 200", [](MeasureInfo &m) { m.setOscPeriod(200); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.oscPeriod(), 125u); }},
        {"period 5, tuning 30", [](MeasureInfo &m) { m.setOscPeriod(5); m.setOscTuning(30); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.oscPeriod(), 23u); EXPECT_EQ(m.oscTuning(), 22u); }},
        {"level 25, compensation 10", [](MeasureInfo &m) { m.setOscLevel(25); m.setOscCompensation(10); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.oscLevel(), 16u); EXPECT_EQ(m.oscCompensation(), 21u); }},
        {"compensation 63, bit 30 kept", [](MeasureInfo &m) { m.setOscCompensation(63); m.setOscilloscopeWord(m.oscilloscopeWord() | (1u << 30)); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.oscCompensation(), 40u); EXPECT_TRUE(m.oscilloscopeWord() & (1u << 30)); }},
        {"velocity 1500", [](MeasureInfo &m) { m.setEmulationVelocity(1500); m.setCableEquivalent(true); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.emulationVelocity(), 999u); EXPECT_TRUE(m.cableEquivalent()); }},
        {"COM port 0", [](MeasureInfo &m) { m.setComPort(0); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.comPort(), 1u); }},
        {"COM port 150, events kept", [](MeasureInfo &m) { m.setComPort(150); m.setSignalledEventCount(5); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.comPort(), 99u); EXPECT_EQ(m.signalledEventCount(), 5u); }},
        {"control unit type 7, depth gauge 9", [](MeasureInfo &m) { m.setControlUnitType(7); m.setDepthGaugeType(9); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.controlUnitType(), 3u); EXPECT_EQ(m.depthGaugeType(), 3u); }},
        {"oscilloscope scales 9 and 40", [](MeasureInfo &m) { m.setOscAmplitudeScale(9); m.setOscTimeScale(40); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.oscAmplitudeScale(), 6u); EXPECT_EQ(m.oscTimeScale(), 15u); }},
        {"channel and Reading counts emptied", [](MeasureInfo &m) { m.setChannelCount(12); m.setReadingCount(30); },
         [](const MeasureInfo &m) { EXPECT_EQ(m.channelCount(), 0u); EXPECT_EQ(m.readingCount(), 0u); }},
        {"reserved words kept",
         [](MeasureInfo &m) {
             // The reserved words have no setters, so they are patched in a copy of the raw bytes
             // and the copy is written back.
             QByteArray r = m.raw();
             setU32(r, test::fieldOffset(MeasureInfo::layout(), "reserved 16"), 0xDEADBEEF);
             setU32(r, test::fieldOffset(MeasureInfo::layout(), "reserved 40"), 0x12345678);
             m.setRaw(r);
         },
         [](const MeasureInfo &m) {
             EXPECT_EQ(getU32(m.raw(), test::fieldOffset(MeasureInfo::layout(), "reserved 16")), 0xDEADBEEFu);
             EXPECT_EQ(getU32(m.raw(), test::fieldOffset(MeasureInfo::layout(), "reserved 40")), 0x12345678u);
         }},
    };
    // Every case writes the station value again, so each load sees only that case's record.
    for (const MeasureCase &c : cases) {
        SCOPED_TRACE(c.what);
        MeasureInfo m;
        // The record starts from defaults so that only the fields a case changes differ from a
        // valid record.
        m.setDefaults();
        c.store(m);
        put(SettingsRoot::Station, SettingName::MeasureInfo, m.raw());
        // A new context per case; the clamps are applied by the load, not by the setters used in
        // store.
        c.check(loadFresh().measureInfo());
    }
}

TEST_F(Settings, WrongSizedRecordsAreDefaulted)
{
    // Stored with one byte too few or too many: treated as missing.
    MeasureInfo m;
    m.setDefaults();
    m.setComPort(7);
    // One byte beyond the record size. The whole value is discarded, so COM port 7 comes back as
    // the default 1.
    put(SettingsRoot::Station, SettingName::MeasureInfo, m.raw() + QByteArray(1, '\0'));
    ProgramInfo p;
    p.setEnglishInterface(1);
    // ProgramInfo is not defaulted here; only its English flag matters, and the one-byte-short
    // value is dropped whole.
    put(SettingsRoot::User, SettingName::ProgramInfo, p.raw().left(559));
    EditorColorizer c;
    c.setDefaults();
    c.setPlainTextColour(0x123456);
    put(SettingsRoot::User, SettingName::EditorColorizer, c.raw().left(215));

    AppContext &ctx = loadFresh();
    EXPECT_EQ(ctx.measureInfo().comPort(), 1u);
    EXPECT_EQ(ctx.programInfo().englishInterface(), 0u);
    // With "Program Info" treated as missing, the language falls back to the first-start locale.
    EXPECT_EQ(ctx.interfaceLanguageFromSettings(), Language::Russian);
    EXPECT_EQ(ctx.editorColorizer().plainTextColour(), 0x00FF00u);
}

// A first start takes the language of the system locale; once "Program
// Info" is stored, the locale no longer matters.
TEST_F(Settings, FirstStartLanguageFollowsTheLocale)
{
    EXPECT_EQ(loadFresh(Language::English).interfaceLanguageFromSettings(), Language::English);
    EXPECT_EQ(loadFresh(Language::Russian).interfaceLanguageFromSettings(), Language::Russian);
    AppContext &ctx = loadFresh(Language::English);
    // Without this flag the save does not write the records (see 384–385).
    ctx.setSettingsLoaded(true);
    ASSERT_TRUE(ctx.saveSettings());
    // The stored English flag now wins over a Russian locale.
    EXPECT_EQ(loadFresh(Language::Russian).interfaceLanguageFromSettings(), Language::English);
}

TEST_F(Settings, GraphicInfoDefaultsOnlyItsListedFields)
{
    GraphicInfo g;
    g.setDefaults();
    QByteArray r = g.raw();
    const int reserved52 = test::fieldOffset(GraphicInfo::layout(), "reserved 52");
    // A reserved word that a full-size load leaves alone.
    setU32(r, reserved52, 0xAB); // reserved, never defaulted
    setU32(r, test::fieldOffset(GraphicInfo::layout(), "mode word"), (1u << 31) | (1u << 5) | 1u); // superposition, an unknown bit, mode 1
    g.setRaw(r);
    put(SettingsRoot::User, SettingName::GraphicInfo, g.raw());
    AppContext &ctx = loadFresh();
    // A full, valid record comes back byte for byte: mode 1, unknown bit 5 and the reserved word
    // all pass the clamps.
    EXPECT_EQ(ctx.graphicInfo().raw(), g.raw());

    // A 59-byte value over that state: the listed fields get their defaults,
    // the reserved word and the other mode bits keep their values.
    put(SettingsRoot::User, SettingName::GraphicInfo, g.raw().left(59));
    // A reload into the same context, not loadFresh, so the 59-byte value lands on the state
    // loaded above and only the listed fields are reset.
    ctx.loadSettings();
    const GraphicInfo &d = ctx.graphicInfo();
    // Mode 1 goes back to 0. Bit 31 (superposition) and bit 5 in the same word keep their values.
    EXPECT_EQ(d.plottingMode(), 0u);
    EXPECT_TRUE(d.superposition());
    EXPECT_EQ(d.modeWord() & (1u << 5), 1u << 5);
    EXPECT_EQ(getU32(d.raw(), reserved52), 0xABu);
    EXPECT_EQ(d.scaleIndex(), 2u);
    EXPECT_TRUE(d.detailedGrid());
}

TEST_F(Settings, GraphicInfoIndexesAndSizesAreClamped)
{
    struct Case {
        std::uint32_t thickness, scale, ppcm;
        std::uint32_t wantThickness, wantScale, wantPpcm;
    };
    // Bounds: thickness 1..3, scale index 0..5, pixels per cm 20..60. 0xFFFFFFFF gives 5, so the
    // scale index is compared as unsigned.
    const Case cases[] = {
        {0, 6, 5, 1, 5, 20},
        {9, 0xFFFFFFFF, 100, 3, 5, 60},
        {3, 5, 60, 3, 5, 60},
        {1, 0, 20, 1, 0, 20},
    };
    for (const Case &c : cases) {
        GraphicInfo g;
        g.setDefaults();
        g.setCurveThickness(c.thickness);
        g.setScaleIndex(c.scale);
        g.setPixelsPerCm(c.ppcm);
        put(SettingsRoot::User, SettingName::GraphicInfo, g.raw());
        const GraphicInfo &d = loadFresh().graphicInfo();
        EXPECT_EQ(d.curveThickness(), c.wantThickness) << c.thickness;
        EXPECT_EQ(d.scaleIndex(), c.wantScale) << c.scale;
        EXPECT_EQ(d.pixelsPerCm(), c.wantPpcm) << c.ppcm;
    }
}

TEST_F(Settings, ModuleAssemblyOnlyWithExactSize)
{
    struct Case {
        const char *what;
        std::uint32_t count;
        qint64 storedSize; // -1: no value
        int wantCount;
    };
    // Modules load only when the count is below 64 and the stored value is exactly 176 × count
    // bytes. With 268435458 = 2 + 2^28, the 2^28 × 176 part is 11 × 2^32, which leaves 352 after
    // wrapping. The count is still rejected.
    const Case cases[] = {
        {"two modules", 2, 352, 2},
        {"one byte short", 2, 351, 0},
        {"one byte over", 2, 353, 0},
        {"missing value", 2, -1, 0},
        {"63 modules", 63, 63 * 176, 63},
        {"64 modules", 64, 64 * 176, 0},
        // 2 + 2^28 modules: 176 x count wraps to 352 in 32 bits.
        {"count that wraps in 32 bits", 268435458u, 352, 0},
        {"none", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MeasureInfo m;
        m.setDefaults();
        m.setModuleCount(c.count);
        put(SettingsRoot::Station, SettingName::MeasureInfo, m.raw());
        // Clears the value left by the previous case, so the "missing value" case really has none.
        SettingsStore::instance().remove(SettingsRoot::Station, str(SettingName::Modules));
        QByteArray modules;
        if (c.storedSize >= 0) {
            // Bytes hold i*7 truncated to char, so a shifted or partial copy would not compare
            // equal.
            modules.resize(c.storedSize);
            for (qint64 i = 0; i < c.storedSize; ++i)
                modules[i] = char(i * 7);
            put(SettingsRoot::Station, SettingName::Modules, modules);
        }
        AppContext &ctx = loadFresh();
        EXPECT_EQ(ctx.modules().count(), c.wantCount);
        // A rejected module list also sets the count in Measure Info back to 0.
        EXPECT_EQ(ctx.measureInfo().moduleCount(), std::uint32_t(c.wantCount));
        if (c.wantCount > 0) {
            // Accepted modules keep the stored bytes unchanged.
            EXPECT_EQ(ctx.modules().raw(), modules);
        }
    }
}

TEST_F(Settings, SaveAfterLoadIsByteIdentical)
{
    // Valid records with unusual but acceptable contents, reserved bytes and
    // unknown bits set.
    MeasureInfo m;
    m.setDefaults();
    QByteArray mr = m.raw();
    const int tool = test::fieldOffset(MeasureInfo::layout(), "current tool description");
    // A changing byte pattern over the tool description shows any byte the load or save alters.
    for (int i = tool; i < tool + test::fieldSize(MeasureInfo::layout(), "current tool description"); ++i)
        mr[i] = char(i);
    setU32(mr, test::fieldOffset(MeasureInfo::layout(), "reserved 16"), 0xCAFEBABE);
    // The upper half 0x01F4 is velocity 500, bit 9 is cable equivalent and bit 3 is a bit the
    // clamps must keep.
    setU32(mr, test::fieldOffset(MeasureInfo::layout(), "recording state word"),
           0x01F40000u | (1u << 9) | (1u << 3)); // velocity 500, cable equivalent, a run-time bit
    m.setRaw(mr);
    m.setModuleCount(2);
    m.setControlUnitBlank(QStringLiteral("/blanks/Блок.q7bln"));
    // Stored already clamped, so a load followed by a save has no reason to change a byte.
    m.clamp(); // as a previous exit left it
    GraphicInfo g;
    g.setDefaults();
    QByteArray gr = g.raw();
    setU32(gr, test::fieldOffset(GraphicInfo::layout(), "reserved 52"), 0x55AA55AA);
    g.setRaw(gr);
    ProgramInfo p;
    p.setDefaults();
    QByteArray pr = p.raw();
    // ProgramInfo bytes 32..555 get a pattern that the round trip must keep.
    for (int i = 32; i < 556; ++i)
        pr[i] = char(i * 3);
    p.setRaw(pr);
    p.setEnglishInterface(1);
    EditorColorizer c;
    c.setDefaults();
    c.setFaceName(QStringLiteral("DejaVu Sans Mono"));
    QByteArray modules(352, '\x11');
    QByteArray well(64, '\0');
    // Two 16-unit UTF-16 strings fill the 64-byte id: the well number at byte 0 and the pad at
    // byte 32, as 373–374 read them back.
    setUtf16(well, 0, QStringLiteral("1234"), 16);
    setUtf16(well, 32, QStringLiteral("Куст 7"), 16);

    put(SettingsRoot::Station, SettingName::MeasureInfo, m.raw());
    put(SettingsRoot::Station, SettingName::Modules, modules);
    put(SettingsRoot::User, SettingName::GraphicInfo, g.raw());
    put(SettingsRoot::User, SettingName::ProgramInfo, p.raw());
    put(SettingsRoot::User, SettingName::EditorColorizer, c.raw());
    put(SettingsRoot::User, SettingName::WorkWell, well);
    SettingsStore &s = SettingsStore::instance();
    // A 36-unit text field; 420 checks that the save writes 72 bytes for it.
    s.writeString(SettingsRoot::User, str(SettingName::WorkWellField), QStringLiteral("Южное"), 36);
    s.writeString(SettingsRoot::User, str(SettingName::DbPath), QStringLiteral("/data/База"));
    s.writeString(SettingsRoot::User, str(SettingName::BlanksPath), QStringLiteral("/data/blanks"));
    s.writeString(SettingsRoot::User, str(SettingName::ProgramsPath), QStringLiteral("/data/programs"));
    s.writeString(SettingsRoot::Station, str(SettingName::GradPath), QStringLiteral("/data/grad"));

    // The order here sets the layout of before and after: 8 user values, then 3 station values at
    // indices 8..10, which 386–387 use.
    const char *const userNames[] = {SettingName::GraphicInfo, SettingName::ProgramInfo, SettingName::EditorColorizer,
                                     SettingName::WorkWell, SettingName::WorkWellField, SettingName::DbPath,
                                     SettingName::BlanksPath, SettingName::ProgramsPath};
    const char *const stationNames[] = {SettingName::MeasureInfo, SettingName::Modules, SettingName::GradPath};
    QList<QByteArray> before;
    for (const char *n : userNames)
        before << stored(SettingsRoot::User, n);
    for (const char *n : stationNames)
        before << stored(SettingsRoot::Station, n);

    AppContext &ctx = loadFresh();
    EXPECT_EQ(ctx.workWellNumber(), QStringLiteral("1234"));
    EXPECT_EQ(ctx.workWellPad(), QStringLiteral("Куст 7"));
    EXPECT_EQ(ctx.workWellField(), QStringLiteral("Южное"));
    EXPECT_EQ(ctx.dbPath(), QStringLiteral("/data/База"));
    EXPECT_TRUE(ctx.dbPathStored());
    EXPECT_EQ(ctx.interfaceLanguageFromSettings(), Language::English);
    // Changing the global interface language must not alter the saved "Program Info", which still
    // holds English in the byte comparison below.
    setInterfaceLanguage(Language::Russian);

    // Not saved before the start-up got as far as the paths.
    for (const char *n : stationNames)
        SettingsStore::instance().remove(SettingsRoot::Station, str(n));
    // With the loaded flag still false, the save succeeds but writes no station record, as 385
    // checks.
    EXPECT_TRUE(ctx.saveSettings());
    EXPECT_EQ(stored(SettingsRoot::Station, SettingName::MeasureInfo), QByteArray("<missing>"));
    // Puts back the three station values removed above, so the full comparison starts from the
    // original store.
    for (int i = 0; i < 3; ++i)
        put(SettingsRoot::Station, stationNames[i], before[8 + i]);

    ctx.setSettingsLoaded(true);
    ASSERT_TRUE(ctx.saveSettings());
    QList<QByteArray> after;
    for (const char *n : userNames)
        after << stored(SettingsRoot::User, n);
    for (const char *n : stationNames)
        after << stored(SettingsRoot::Station, n);
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].toHex(), before[i].toHex()) << i;
}

TEST_F(Settings, TextValuesWithoutNulAreCutAtTheirArrayEnd)
{
    QByteArray longPath;
    // 300 UTF-16 'A' units with no terminating NUL.
    for (int i = 0; i < 300; ++i)
        longPath.append("A\0", 2);
    put(SettingsRoot::User, SettingName::DbPath, longPath);
    QByteArray longField;
    for (int i = 0; i < 36; ++i)
        longField.append("B\0", 2);
    put(SettingsRoot::User, SettingName::WorkWellField, longField);
    // 60 bytes, short of the 64-byte id, so the whole id loads as zeros.
    put(SettingsRoot::User, SettingName::WorkWell, QByteArray(60, 'x')); // short read

    AppContext &ctx = loadFresh();
    // Cut to 259 characters. The save at 419 writes 520 bytes, that is 260 units, which leaves
    // room for a NUL.
    EXPECT_EQ(ctx.dbPath(), QString(259, u'A'));
    // 36 units are stored, 35 characters are kept, and 421 finds the last unit (bytes 70–71) saved
    // as 0.
    EXPECT_EQ(ctx.workWellField(), QString(35, u'B'));
    EXPECT_EQ(ctx.workWellId(), QByteArray(64, '\0'));

    ctx.setSettingsLoaded(true);
    ASSERT_TRUE(ctx.saveSettings());
    EXPECT_EQ(stored(SettingsRoot::User, SettingName::DbPath).size(), 520);
    EXPECT_EQ(stored(SettingsRoot::User, SettingName::WorkWellField).size(), 72);
    EXPECT_EQ(getU16(stored(SettingsRoot::User, SettingName::WorkWellField), 70), 0);
}
