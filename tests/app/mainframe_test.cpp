// The command model of the main window: enabling rules, routing to the
// active document, the settings toggles, the menu texts in both languages,
// the document kinds and the stored window placement.
#include "app/AppContext.h"
#include "app/CommandChords.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/WindowPlacement.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/SettingsStore.h"
#include "common/FieldOffset.h"
#include "common/TestEnv.h"

#include <gtest/gtest.h>

#include <set>

using namespace kvelt;

namespace {

// The four application states fed to the registry as conditions.
struct Flags {
    bool well = false, program = false, measuring = false, edit = false;
};

// The lambdas hold a reference to f, so assigning to f later changes enabling without registering
// again; f must outlive every use of r.
void supply(CommandRegistry &r, Flags &f)
{
    r.setCondition(Condition::WorkWellSelected, [&f] { return f.well; });
    r.setCondition(Condition::ProgramExecuting, [&f] { return f.program; });
    r.setCondition(Condition::MeasuringRunning, [&f] { return f.measuring; });
    r.setCondition(Condition::EditRegime, [&f] { return f.edit; });
}

// Stands for an active document: it claims Save and Superposition, disables Superposition for
// itself and records what it runs.
class Target : public CommandTarget {
public:
    bool handlesCommand(int id) const override { return id == cmd::Save || id == cmd::Superposition; }
    bool commandEnabled(int id) const override { return id != cmd::Superposition; }
    void runCommand(int id) override { ran.push_back(id); }
    std::vector<int> ran;
};

} // namespace

TEST(Commands, EnablingRules)
{
    CommandRegistry r;
    Flags f;
    supply(r, f);
    int runs = 0;
    // Commands whose enabling depends on the state flags.
    const std::vector<int> ruled = {12301, 12302, 12303, 12330, 12331, 12332, 12350, 12351,
                                    12371, 12900, 12300, 12801, 12811, 12700};
    // A command without a handler is disabled whatever the state.
    f = {true, false, false, true};
    // The flags here favour most of the list, yet with no handler every one is disabled.
    for (int id : ruled)
        EXPECT_FALSE(r.isEnabled(id)) << id;
    for (int id : ruled)
        r.setHandler(id, {[&runs] { ++runs; }, {}, {}});

    const struct {
        const char *state;
        Flags flags;
        std::set<int> enabled;
    } cases[] = {
        {"nothing selected", {false, false, false, false}, {12300, 12801, 12811}},
        {"working well", {true, false, false, false},
         {12301, 12302, 12303, 12330, 12331, 12332, 12350, 12351, 12371, 12900, 12300, 12801, 12811}},
        {"program executing", {false, true, false, false}, {12801, 12811}},
        {"measuring", {false, false, true, false}, {12300}},
        {"edit regime", {false, false, false, true}, {12300, 12801, 12811, 12700}},
    };
    for (const auto &c : cases) {
        f = c.flags;
        for (int id : ruled)
            EXPECT_EQ(r.isEnabled(id), c.enabled.count(id) == 1) << c.state << ": " << id;
    }
    // A disabled command does not run; an enabled one does.
    f = {};
    // Execute checks enabling first and returns false without running the handler.
    EXPECT_FALSE(r.execute(12301));
    EXPECT_EQ(runs, 0);
    f.well = true;
    EXPECT_TRUE(r.execute(12301));
    EXPECT_EQ(runs, 1);

    // The handler's own condition counts too.
    bool own = false;
    // The handler's own condition is combined with the registry's rules; the result follows it at
    // each query.
    r.setHandler(cmd::Review, {[] {}, [&own] { return own; }, {}});
    EXPECT_FALSE(r.isEnabled(cmd::Review));
    own = true;
    EXPECT_TRUE(r.isEnabled(cmd::Review));
}

TEST(Commands, ChordGoesThroughTheEnablingCheck)
{
    // Ctrl+C without a working well does not open the curves dialog.
    CommandRegistry r;
    Flags f;
    supply(r, f);
    int curves = 0;
    r.setHandler(cmd::Curves, {[&curves] { ++curves; }, {}, {}});
    ChordMachine m(Language::English);
    // The chord machine does not check enabling: it consumes the stroke and names the command even
    // when no working well exists.
    const auto hit = m.keyPress('C', true, false);
    ASSERT_EQ(hit.command, cmd::Curves);
    EXPECT_TRUE(hit.consumed);
    EXPECT_FALSE(r.execute(hit.command));
    EXPECT_EQ(curves, 0);
    f.well = true;
    EXPECT_TRUE(r.execute(m.keyPress('C', true, false).command));
    EXPECT_EQ(curves, 1);
}

TEST(Commands, ActiveDocumentIsAskedFirst)
{
    CommandRegistry r;
    Target t;
    Target *active = nullptr;
    // The active target is a function called at each query, so changing active afterwards takes
    // effect without registering again.
    r.setActiveTarget([&active]() -> CommandTarget * { return active; });
    int global = 0;
    r.setHandler(cmd::Superposition, {[&global] { ++global; }, {}, {}});

    // Save has no global handler, so with no document it is disabled.
    EXPECT_FALSE(r.isEnabled(cmd::Save)); // no document: nothing to save
    EXPECT_TRUE(r.execute(cmd::Superposition));
    EXPECT_EQ(global, 1);

    active = &t;
    // Save runs in the document.
    EXPECT_TRUE(r.execute(cmd::Save));
    // The document's own disabling wins over the global handler.
    EXPECT_FALSE(r.execute(cmd::Superposition));
    EXPECT_EQ(t.ran, std::vector<int>{cmd::Save});
    EXPECT_EQ(global, 1);
}

class SettingsCommands : public ::testing::Test {
protected:
    // The settings commands read the singleton, so it is rebuilt around each test.
    void SetUp() override { AppContext::resetInstance(); }
    void TearDown() override { AppContext::resetInstance(); }
    test::TestEnv env;
};

TEST_F(SettingsCommands, TogglesKeepTheirStateAndOtherBits)
{
    AppContext &app = AppContext::instance();
    app.loadSettings();
    CommandRegistry r;
    // Registers the settings toggles and their conditions on r, working on the singleton's
    // settings.
    attachSettingsCommands(r);

    // Fresh settings: scale 1:500 marked, detailed grid on, both regimes off.
    EXPECT_TRUE(r.isChecked(12442));
    for (int id : {12440, 12441, 12443, 12444, 12445})
        EXPECT_FALSE(r.isChecked(id)) << id;
    EXPECT_TRUE(r.isChecked(cmd::DetailedGrid));
    EXPECT_FALSE(r.isChecked(cmd::EditRegime));

    // Superposition: bit 31 of the mode word; the plotting mode bits stay.
    app.graphicInfo().setPlottingMode(1);
    ASSERT_TRUE(r.execute(cmd::Superposition));
    // Superposition toggles only bit 31, so plotting mode 1 in the low bits survives both
    // executions.
    EXPECT_EQ(app.graphicInfo().modeWord(), 0x80000001u);
    ASSERT_TRUE(r.execute(cmd::Superposition));
    EXPECT_EQ(app.graphicInfo().modeWord(), 0x00000001u);

    // Edit regime: checked item and the rule of "New" Q7-program.
    r.setHandler(cmd::PrgNew, {[] {}, {}, {}});
    EXPECT_FALSE(r.isEnabled(cmd::PrgNew));
    ASSERT_TRUE(r.execute(cmd::EditRegime));
    EXPECT_EQ(app.programInfo().editRegime(), 1u);
    EXPECT_TRUE(r.isChecked(cmd::EditRegime));
    EXPECT_TRUE(r.isEnabled(cmd::PrgNew));

    // Scale items are a radio group over offset 36.
    ASSERT_TRUE(r.execute(12445));
    EXPECT_EQ(app.graphicInfo().scaleIndex(), 5u);
    EXPECT_TRUE(r.isChecked(12445));
    EXPECT_FALSE(r.isChecked(12442));

    ASSERT_TRUE(r.execute(cmd::DetailedGrid));
    EXPECT_FALSE(app.graphicInfo().detailedGrid());

    // The working-well condition comes from the application state.
    r.setHandler(cmd::Curves, {[] {}, {}, {}});
    // No well selected in the application state, so Curves is disabled; setting it enables Curves
    // without touching r.
    EXPECT_FALSE(r.isEnabled(cmd::Curves));
    app.setWorkWellSelected(true);
    EXPECT_TRUE(r.isEnabled(cmd::Curves));
}

TEST_F(SettingsCommands, StartUpReappliesSavedTogglesThroughTheirCommands)
{
    // Saved with both regimes on: start-up inverts each flag and runs the
    // command, which inverts it back.
    {
        // Saves the settings with both toggles on so the reloaded instance starts from them.
        AppContext &app = AppContext::instance();
        app.loadSettings();
        app.graphicInfo().setSuperposition(true);
        app.programInfo().setEditRegime(1);
        app.setSettingsLoaded(true);
        ASSERT_TRUE(app.saveSettings());
    }
    AppContext::resetInstance();
    AppContext &app = AppContext::instance();
    app.loadSettings();
    CommandRegistry r;
    attachSettingsCommands(r);
    std::vector<int> seen;
    QObject::connect(&r, &CommandRegistry::executed, [&seen](int id) { seen.push_back(id); });
    // Each flag is inverted and then its command run, which inverts it back; the net result is the
    // saved value, and each run is reported through the executed signal in order.
    app.graphicInfo().setSuperposition(!app.graphicInfo().superposition());
    r.execute(cmd::Superposition);
    app.programInfo().setEditRegime(app.programInfo().editRegime() ? 0u : 1u);
    r.execute(cmd::EditRegime);
    EXPECT_TRUE(app.graphicInfo().superposition());
    EXPECT_EQ(app.programInfo().editRegime(), 1u);
    EXPECT_EQ(seen, (std::vector<int>{cmd::Superposition, cmd::EditRegime}));
}

TEST(Commands, MenuTreeTextsInBothLanguages)
{
    const std::vector<int> ids = menuCommandIds();
    // Every item of the menu table is there once.
    std::set<int> unique(ids.begin(), ids.end());
    // Equal sizes mean no id appears twice in the menu table.
    EXPECT_EQ(unique.size(), ids.size());
    for (int id : {12289, 12290, 12291, 57665, 12300, 12301, 12302, 12303, 12310, 12311, 12371, 12330, 12331,
                   12332, 12333, 12334, 12336, 12337, 12338, 12341, 12339, 12335, 12350, 12351, 12500, 12501,
                   12502, 12503, 12505, 12600, 12601, 12602, 12700, 12701, 12702, 12703, 12704, 12705, 12706,
                   12707, 12708, 12709, 12710, 12900, 12901, 12902, 12903, 12904, 12905, 12906, 12907, 12920,
                   12921, 12922, 12923, 12924, 12430, 12440, 12441, 12442, 12443, 12444, 12445, 12431, 12432,
                   59393, 12801, 12802, 12810, 12811, 12821, 12822, 12824, 12825, 12826, 12827, 12828, 12823,
                   12805, 112, 119, 111, 12806, 12807, 57648, 57650, 57651, 57652, 57649, 57667, 57664})
        EXPECT_EQ(unique.count(id), 1u) << "menu item missing: " << id;

    // Each item has its menu text and status line text in both languages;
    // so has every command a chord can post.
    std::set<int> commands = unique;
    // 12730, 12731 and 16129 are posted by chords but have no menu item; they still need status
    // texts.
    for (int id : {12730, 12731, 16129})
        commands.insert(id);
    for (Language lang : {Language::English, Language::Russian}) {
        for (int id : commands) {
            EXPECT_TRUE(hasMsg(id, lang)) << "status text " << id;
            if (unique.count(id)) {
                EXPECT_TRUE(hasMsg(menuTextId(id), lang)) << "menu text " << id;
            }
        }
        // The top-level popups need their own texts in both languages.
        for (const MenuNode &top : mainMenu())
            EXPECT_TRUE(hasMsg(top.textId(), lang)) << "popup " << top.id;
    }
    EXPECT_EQ(msg(12300, Language::English), QStringLiteral("Selection Well for work"));
    EXPECT_EQ(msg(menuTextId(12289), Language::English), QStringLiteral("Switch to &Russian"));
    EXPECT_EQ(msg(59142, Language::English), QStringLiteral("SUPP"));
    EXPECT_EQ(msg(59143, Language::Russian), QStringLiteral("EDIT"));
}

TEST(DocumentKindsTest, SixKindsFromTheirDescriptors)
{
    for (Language lang : {Language::English, Language::Russian}) {
        // The kinds take their texts from the interface language, so both languages are built; the
        // language is restored to Russian at the end.
        setInterfaceLanguage(lang);
        DocumentKinds kinds;
        kinds.createAll();
        ASSERT_EQ(kinds.all().size(), 6u);
        const char *ext[] = {"q7res", "", "q7bln", "q7pln", "q7mpr", "q7prg"};
        const char *type[] = {"Q7Res.Document", "Q7Log.Document", "Q7Bln.Document",
                              "Q7Pln.Document", "Q7Mic.Document", "Q7Prg.Document"};
        for (int i = 0; i < 6; ++i) {
            const DocumentKind &k = kinds.all()[size_t(i)];
            // Ids run from 129; the second kind has an empty extension.
            EXPECT_EQ(k.id, 129 + i);
            EXPECT_EQ(k.extension(), QLatin1String(ext[i]));
            EXPECT_EQ(k.fileType, QLatin1String(type[i]));
            EXPECT_FALSE(k.canOpenFiles());
        }
        // The extension matches regardless of case; ".q7log" finds nothing because no kind has
        // that extension.
        EXPECT_EQ(kinds.forFile(QStringLiteral("/x/Well 12.Q7PLN"))->id, DocKind::Plotting);
        EXPECT_EQ(kinds.forFile(QStringLiteral("/x/a.q7log")), nullptr);
        EXPECT_EQ(kinds.forFile(QStringLiteral("/x/noext")), nullptr);
        EXPECT_EQ(kinds.find(DocKind::Plotting)->fileDialogFilter(),
                  lang == Language::English ? QStringLiteral("KVELT-Plottings (*.q7pln)")
                                            : QStringLiteral("КВЕЛТ-Планшеты (*.q7pln)"));
    }
    setInterfaceLanguage(Language::Russian);
}

TEST(WindowPlacementTest, RecordRoundTripAndDamagedValues)
{
    WindowPlacement p;
    p.showCmd = WindowPlacement::Maximized;
    p.normal = QRect(10, 20, 800, 600);
    const QByteArray raw = p.toBytes();
    // The record is 44 bytes. normalRight is left plus width, 10 + 800 = 810, and normalBottom is
    // 20 + 600 = 620; minPositionX is -1.
    ASSERT_EQ(raw.size(), 44);
    const auto at = [](const char *field) { return test::fieldOffset(kWindowPlacementLayout, field); };
    EXPECT_EQ(getU32(raw, at("length")), 44u);
    EXPECT_EQ(getU32(raw, at("showCmd")), 3u);
    EXPECT_EQ(getI32(raw, at("minPositionX")), -1);
    EXPECT_EQ(getI32(raw, at("normalRight")), 810);
    EXPECT_EQ(getI32(raw, at("normalBottom")), 620);
    const auto back = WindowPlacement::fromBytes(raw);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->normal, p.normal);
    EXPECT_TRUE(back->maximized());

    // Minimized from maximized comes back maximized.
    QByteArray min = raw;
    // With showCmd 2 and flags 2 the window comes back maximized; with flags 0 it does not.
    setU32(min, at("showCmd"), 2);
    setU32(min, at("flags"), 2);
    EXPECT_TRUE(WindowPlacement::fromBytes(min)->maximized());
    setU32(min, at("flags"), 0);
    EXPECT_FALSE(WindowPlacement::fromBytes(min)->maximized());

    // Each copy is damaged in one way: a wrong length field, a zero-width rectangle (right 10
    // equals left 10), one byte too few or one too many; fromBytes rejects all of them.
    QByteArray badLength = raw;
    setU32(badLength, at("length"), 40);
    QByteArray empty = raw;
    setI32(empty, at("normalRight"), 10);
    EXPECT_FALSE(WindowPlacement::fromBytes(badLength));
    EXPECT_FALSE(WindowPlacement::fromBytes(empty));
    EXPECT_FALSE(WindowPlacement::fromBytes(raw.left(43)));
    EXPECT_FALSE(WindowPlacement::fromBytes(raw + '\0'));

    test::TestEnv env;
    // Nothing is stored in a fresh environment, so load fails before the first save.
    EXPECT_FALSE(WindowPlacement::load(QStringLiteral("Window Placement")));
    ASSERT_TRUE(p.save(QStringLiteral("Window Placement")));
    EXPECT_EQ(WindowPlacement::load(QStringLiteral("Window Placement"))->normal, p.normal);
}
