// Start and end of the program: the program buffer, the single-instance
// lock, the language switch, shutdown, and the effects of the option sheets.
#include "app/AppContext.h"
#include "app/Options.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"
#include "common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kvelt;

namespace {

// Every test starts and ends with a fresh AppContext singleton and Russian as the interface
// language, so a held lock, loaded settings or an English switch cannot leak from one test into
// the next. The members are built in declaration order and destroyed in reverse: scoped is
// declared after ui, so it is gone before the ScriptedInteraction it points at is destroyed.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppContext::resetInstance();
        // Russian is the baseline; tests that check English texts switch explicitly and rely on
        // TearDown to switch back.
        setInterfaceLanguage(Language::Russian);
    }
    void TearDown() override
    {
        AppContext::resetInstance();
        setInterfaceLanguage(Language::Russian);
    }
    test::TestEnv env;
    ScriptedInteraction ui;
    ScopedInteraction scoped{&ui};
};

} // namespace

TEST_F(Lifecycle, ProgramBufferIsExactly4000Bytes)
{
    // The buffer file lives in the test home folder; writeFile below takes a path relative to the
    // environment root, hence the "home/" prefix there.
    const QString path = env.home() + QStringLiteral("/Q7.buf");
    QByteArray good;
    {
        // The good image is 1000 floats i/4, 4000 bytes in all, so value 999 reads 249.75 and the
        // float at byte offset 4 reads 0.25.
        ByteWriter w;
        for (int i = 0; i < 1000; ++i)
            w.f32(float(i) / 4);
        good = w.data();
    }
    struct Case {
        const char *what;
        qint64 size; // -1: no file
        bool keepsValues;
    };
    // Only an exact size is accepted: the 4001-byte case starts with a complete good image and is
    // still rejected, so the check is for equality, not a minimum.
    const Case cases[] = {{"missing", -1, false}, {"empty", 0, false}, {"3999 bytes", 3999, false},
                          {"4001 bytes", 4001, false}, {"4000 bytes", 4000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        if (c.size >= 0)
            env.writeFile(QStringLiteral("home/Q7.buf"), (good + good).left(c.size));
        // The singleton is rebuilt before each load so the file just written is read, not a buffer
        // left from the previous case.
        AppContext::resetInstance();
        AppContext &ctx = AppContext::instance();
        ASSERT_TRUE(ctx.loadProgramBuffer());
        // Even a missing or rejected file ends up as exactly 4000 bytes on disk, and a rejected
        // one is all zeros.
        EXPECT_EQ(QFileInfo(path).size(), 4000);
        EXPECT_EQ(ctx.programBuffer().value(999), c.keepsValues ? 999.0f / 4 : 0.0f);
        if (!c.keepsValues) {
            EXPECT_EQ(test::readFileBytes(path), QByteArray(4000, '\0'));
        }
    }

    // Stores outside 0..999 are ignored; the buffer is written back at exit.
    CQ7PrgBuf &buf = AppContext::instance().programBuffer();
    // After the loop the last case has kept the good values; the two out-of-range stores must
    // change nothing, and only index 0 is overwritten.
    buf.store(1000, 5.0f);
    buf.store(-1, 5.0f);
    buf.store(0, -2.5f);
    EXPECT_EQ(buf.value(1000), 0.0f);
    // Shutdown writes the buffer back: offset 0 holds the stored -2.5, offset 4 still holds value
    // 1 of the good image, 1/4 = 0.25.
    AppContext::instance().shutdown();
    const QByteArray after = test::readFileBytes(path);
    ASSERT_EQ(after.size(), 4000);
    EXPECT_EQ(getF32(after, 0), -2.5f);
    EXPECT_EQ(getF32(after, 4), 0.25f);
}

TEST_F(Lifecycle, SecondCopyIsRefusedInEnglish)
{
    AppContext &first = AppContext::instance();
    // Asking again while already holding the lock succeeds rather than being refused as a second
    // copy.
    ASSERT_TRUE(first.acquireInstanceLock());
    EXPECT_TRUE(first.acquireInstanceLock()); // the holder asking again

    // A separate AppContext, not the singleton, plays the second copy; its refusal shows exactly
    // one error box, in English although the fixture set Russian.
    AppContext second;
    EXPECT_FALSE(second.acquireInstanceLock());
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].text, QStringLiteral("Only one instance of the program can be launched"));
    EXPECT_EQ(ui.events[0].icon, MsgIcon::Error);

    // A restart releases the lock first, so the new copy is admitted.
    first.releaseInstanceLock();
    // Releasing the holder's lock is enough for another context to take it; the second one
    // releases too so nothing is held after the test.
    EXPECT_TRUE(second.acquireInstanceLock());
    second.releaseInstanceLock();
}

TEST_F(Lifecycle, LanguageSwitchAskAndRestart)
{
    AppContext &ctx = AppContext::instance();
    ctx.loadSettings();
    // The raw snapshot is compared byte for byte below, so any stray change to the program info
    // would show.
    ctx.programInfo().setEnglishInterface(5); // any nonzero value is English
    const QByteArray before = ctx.programInfo().raw();

    // No: nothing changes.
    ui.answers = {Answer::No};
    // With No the switch returns false and leaves the settings untouched; the question text is
    // built from three messages in order.
    EXPECT_FALSE(ctx.switchLanguage());
    EXPECT_EQ(ctx.programInfo().raw(), before);
    EXPECT_FALSE(ctx.restartRequested());
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, ScriptedInteraction::Event::Question);
    EXPECT_EQ(ui.events[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.events[0].text, msg(57089) + msg(56850) + msg(57090));

    // A cancel without a switch does nothing.
    ctx.cancelLanguageSwitch();
    EXPECT_EQ(ctx.programInfo().raw(), before);

    // Yes, then the exit is cancelled by an unsaved document: back as before.
    ui.answers = {Answer::Yes};
    // Yes flips the stored language at once (English 5 becomes 0) and marks a restart; cancelling
    // afterwards restores the exact raw bytes and clears the restart flag.
    EXPECT_TRUE(ctx.switchLanguage());
    EXPECT_EQ(ctx.programInfo().englishInterface(), 0u);
    EXPECT_TRUE(ctx.restartRequested());
    ctx.cancelLanguageSwitch();
    EXPECT_EQ(ctx.programInfo().raw(), before);
    EXPECT_FALSE(ctx.restartRequested());

    // Yes and the exit goes through: the settings are saved with the new
    // language and a new copy is started after the lock is released.
    ASSERT_TRUE(ctx.acquireInstanceLock());
    // Without this flag shutdown writes no settings, as the next test shows.
    ctx.setSettingsLoaded(true);
    bool lockFreeAtStart = false;
    // The hook stands in for launching a process: a probe context tries the lock at that moment,
    // with a quiet interaction of its own so a refusal box would not land in ui.events, and
    // returning true reports a successful start.
    ctx.hooks().startProcess = [&] {
        AppContext probe;
        ScriptedInteraction quiet;
        ScopedInteraction s(&quiet);
        lockFreeAtStart = probe.acquireInstanceLock();
        probe.releaseInstanceLock();
        return true;
    };
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(ctx.switchLanguage());
    EXPECT_TRUE(ctx.shutdown());
    EXPECT_TRUE(ctx.restartStarted());
    EXPECT_TRUE(lockFreeAtStart);
    // A fresh instance reading the saved settings sees the switched language, so shutdown saved
    // after the switch.
    AppContext::resetInstance();
    AppContext &next = AppContext::instance();
    next.loadSettings();
    EXPECT_EQ(next.interfaceLanguageFromSettings(), Language::Russian);
}

TEST_F(Lifecycle, ShutdownSavesOnlyAfterLoadAndRemovesTemp)
{
    AppContext &ctx = AppContext::instance();
    // Files are nested one folder deep so the removal checked below has to cover subfolders too.
    ASSERT_TRUE(ctx.prepareTempFolder());
    env.writeFile(QStringLiteral("home/TEMP/certificate.docx"), "x");
    env.writeFile(QStringLiteral("home/TEMP/sub/part.tmp"), "y");
    ctx.loadSettings();

    // A second copy refused at start: nothing written, and the TEMP folder of
    // the copy that runs is left alone.
    {
        // A refused copy's shutdown must not delete the TEMP folder the running copy uses.
        AppContext running;
        ASSERT_TRUE(running.acquireInstanceLock());
        AppContext refused;
        EXPECT_FALSE(refused.acquireInstanceLock());
        refused.shutdown();
        EXPECT_TRUE(QFileInfo::exists(ctx.tempFolder() + QStringLiteral("/certificate.docx")));
    }

    // Start-up failed before the paths were read (the lock was held):
    // nothing written, TEMP removed.
    ASSERT_TRUE(ctx.acquireInstanceLock());
    ctx.shutdown();
    EXPECT_TRUE(SettingsStore::instance().names(SettingsRoot::User).isEmpty());
    EXPECT_TRUE(SettingsStore::instance().names(SettingsRoot::Station).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ctx.tempFolder()));
    EXPECT_TRUE(QFileInfo::exists(ctx.programFolder()));

    ctx.releaseInstanceLock();
    ASSERT_TRUE(ctx.prepareTempFolder());
    // Once marked loaded, shutdown writes eight user values and three station values; the names
    // are joined into the failure message to show which ones appeared.
    ctx.setSettingsLoaded(true);
    ctx.shutdown();
    EXPECT_FALSE(QFileInfo::exists(ctx.tempFolder()));
    const QStringList user = SettingsStore::instance().names(SettingsRoot::User);
    const QStringList station = SettingsStore::instance().names(SettingsRoot::Station);
    EXPECT_EQ(user.size(), 8) << user.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(station.size(), 3) << station.join(QLatin1Char(',')).toStdString();
    // The station value "Sborka of Modules" is written, but with no bytes.
    EXPECT_EQ(SettingsStore::instance().read(SettingsRoot::Station, QStringLiteral("Sborka of Modules"))->size(), 0);
}

TEST_F(Lifecycle, SystemOptionsApplyWithItsEffects)
{
    AppContext &ctx = AppContext::instance();
    ctx.loadSettings();
    ctx.setDbPath(QStringLiteral("/data/db"));
    int closed = 0, reloaded = 0, recoloured = 0, redrawn = 0, open = 2;
    bool closeCancelled = false;
    auto &h = ctx.hooks();
    // The open hook reports the count only for an empty path; the close hook checks it gets an
    // empty path as well and returns false to act as a cancelled save question.
    h.openDatabaseDocuments = [&](const QString &path) { return path.isEmpty() ? open : 0; };
    h.closeDatabaseDocuments = [&](const QString &path) {
        EXPECT_TRUE(path.isEmpty());
        ++closed;
        return !closeCancelled;
    };
    h.reloadInformation = [&] { ++reloaded; };
    h.recolourProgramDocuments = [&] { ++recoloured; };
    h.redrawAllViews = [&] { ++redrawn; };

    // Same folder, colours changed only on the "Plotting" page.
    SystemOptions o = SystemOptions::from(ctx);
    // The colorizer as it was when the sheet opened; apply compares the sheet's colorizer with it
    // to decide whether programs need re-colouring.
    const EditorColorizer atOpen = ctx.editorColorizer();
    o.curveThickness = 3;
    o.pixelsPerCm = 55;
    o.plottingMode = 1;
    o.colours[4] = 0x123456;
    ASSERT_TRUE(o.validate().isEmpty());
    // Only plotting values changed, so the one effect is a single redraw: no close, reload,
    // re-colouring or message.
    applySystemOptions(ctx, o, atOpen);
    EXPECT_EQ(ctx.graphicInfo().curveThickness(), 3u);
    EXPECT_EQ(ctx.graphicInfo().pixelsPerCm(), 55u);
    EXPECT_EQ(ctx.graphicInfo().plottingMode(), 1u);
    EXPECT_EQ(ctx.graphicInfo().curveColour(4), 0x123456u);
    EXPECT_EQ(closed + reloaded + recoloured, 0);
    EXPECT_EQ(redrawn, 1);
    EXPECT_TRUE(ui.events.empty());

    // A new database folder (differs only in case) with a working well and
    // open database documents: one message, documents closed, well cleared,
    // "Information" reloaded; a changed colorizer re-colours the programs.
    ctx.setWorkWellSelected(true);
    o = SystemOptions::from(ctx);
    // The new path differs from the old only in letter case and still counts as a new folder. With
    // two open documents one message with no icon is shown, they are closed, the working well is
    // cleared and the information reloaded; the italic entry differs from the passed colorizer, so
    // programs are re-coloured once.
    o.dbPath = QStringLiteral("/data/DB");
    o.colorizer.setEntryItalic(5, true);
    applySystemOptions(ctx, o, ctx.editorColorizer());
    EXPECT_EQ(ctx.dbPath(), QStringLiteral("/data/DB"));
    EXPECT_FALSE(ctx.workWellSelected());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reloaded, 1);
    EXPECT_EQ(recoloured, 1);
    EXPECT_TRUE(ctx.editorColorizer().entryItalic(5));
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].text, msg(57089) + msg(16404));
    EXPECT_EQ(ui.events[0].icon, MsgIcon::None);

    // A modified document whose save question was cancelled stays open: the
    // database and the working well stay as they were.
    ui.clear();
    // Close is still asked (closed goes to 2), but when it fails the path, the well and the reload
    // count all stay as before.
    closeCancelled = true;
    ctx.setWorkWellSelected(true);
    o.dbPath = QStringLiteral("/data/kept");
    applySystemOptions(ctx, o, ctx.editorColorizer());
    EXPECT_EQ(ctx.dbPath(), QStringLiteral("/data/DB"));
    EXPECT_TRUE(ctx.workWellSelected());
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(reloaded, 1);
    closeCancelled = false;

    // Without open documents: no message, the well is still cleared.
    ui.clear();
    // With nothing open the close hook is not called at all, yet the folder change still clears
    // the well and reloads.
    open = 0;
    ctx.setWorkWellSelected(true);
    o.dbPath = QStringLiteral("/data/other");
    applySystemOptions(ctx, o, ctx.editorColorizer());
    EXPECT_TRUE(ui.events.empty());
    EXPECT_FALSE(ctx.workWellSelected());
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(reloaded, 2);

    // A 256-character path fails validation.
    o.blanksPath = QString(256, u'b');
    EXPECT_FALSE(o.validate().isEmpty());
}

TEST_F(Lifecycle, MeasuringOptionsGoToTheirFields)
{
    AppContext &ctx = AppContext::instance();
    ctx.loadSettings();
    const std::uint32_t portWordBefore = ctx.measureInfo().portWord();
    MeasuringOptions o = MeasuringOptions::from(ctx);
    // The defaults a fresh settings load gives to the sheet.
    EXPECT_EQ(o.comPort, 1u);
    EXPECT_EQ(o.pulsesPerMetre, 100u);
    EXPECT_EQ(o.movementWindowCm, 100u);
    EXPECT_TRUE(o.transparent);
    EXPECT_EQ(o.transparencyPercent, 40u);

    struct Bad {
        std::function<void(MeasuringOptions &)> set;
    };
    // Each entry sets one value just outside its range: port 0 and 100, pulses 9 and 10000, window
    // 49 and 201, a 256-character path.
    const Bad bad[] = {{[](MeasuringOptions &m) { m.comPort = 0; }},          {[](MeasuringOptions &m) { m.comPort = 100; }},
                       {[](MeasuringOptions &m) { m.pulsesPerMetre = 9; }},   {[](MeasuringOptions &m) { m.pulsesPerMetre = 10000; }},
                       {[](MeasuringOptions &m) { m.movementWindowCm = 49; }}, {[](MeasuringOptions &m) { m.movementWindowCm = 201; }},
                       {[](MeasuringOptions &m) { m.gradPath = QString(256, u'g'); }}};
    for (const Bad &b : bad) {
        // A copy per entry so each bad value is checked on its own against otherwise valid
        // options.
        MeasuringOptions m = o;
        b.set(m);
        EXPECT_FALSE(m.validate().isEmpty());
    }
    // The message text follows the interface language, here English for the port range 1 to 99.
    setInterfaceLanguage(Language::English);
    MeasuringOptions m = o;
    m.comPort = 100;
    EXPECT_EQ(m.validate(), QStringLiteral("Enter an integer between 1 and 99."));

    o.controlUnitType = 3;
    o.comPort = 12;
    o.depthGauge = 2;
    // 9999 and 50 are accepted, so these values sit inside the ranges the bad cases probe from
    // outside.
    o.pulsesPerMetre = 9999;
    o.movementWindowCm = 50;
    o.gradPath = QStringLiteral("/data/grad");
    o.dualScoreAbove = true;
    o.transparent = false;
    o.transparencyPercent = 5;
    ASSERT_TRUE(o.validate().isEmpty());
    int applied = 0;
    ctx.hooks().measuringOptionsApplied = [&] { ++applied; };
    applyMeasuringOptions(ctx, o);
    const MeasureInfo &mi = ctx.measureInfo();
    // Bits 16 to 30 of the port word are kept; the rest is rebuilt: port 12 in the low byte,
    // control unit type 3 from bit 8, and bit 31 set. With the old bits masked off that is
    // 0x8000030C.
    EXPECT_EQ(mi.portWord(), (portWordBefore & 0x7FFF0000u) | 12u | (3u << 8) | (1u << 31));
    EXPECT_EQ(mi.depthGaugeType(), 2u);
    // The pulse count sits in the low 16 bits; 9999 fits.
    EXPECT_EQ(mi.pulsesWord() & 0xFFFFu, 9999u);
    EXPECT_EQ(mi.movementWindowCm(), 50u);
    EXPECT_EQ(ctx.gradPath(), QStringLiteral("/data/grad"));
    EXPECT_EQ(ctx.programInfo().transparentDepthWindow(), 0u);
    EXPECT_EQ(ctx.programInfo().transparencyPercent(), 5u);
    // The applied hook runs once per apply.
    EXPECT_EQ(applied, 1);
}

// Not a fixture test, so it switches the language back to Russian itself at the end. Index 16 of
// the time scale comes back as its own number.
TEST(AppStrings, NamesOfChoicesInBothLanguages)
{
    setInterfaceLanguage(Language::Russian);
    EXPECT_EQ(controlUnitTypeName(0), QStringLiteral("v2 с USB-портом"));
    EXPECT_EQ(depthGaugeName(2), QStringLiteral("импульсы / направление"));
    EXPECT_EQ(oscTimeScaleName(15), QStringLiteral("100 мс"));
    setInterfaceLanguage(Language::English);
    EXPECT_EQ(controlUnitTypeName(3), QStringLiteral("v3 USB-RS485(FTDI)"));
    EXPECT_EQ(oscAmplitudeScaleName(6), QStringLiteral("1 V"));
    EXPECT_EQ(oscTimeScaleName(16), QStringLiteral("16"));
    setInterfaceLanguage(Language::Russian);
}
