// Command chords: the state machine for both interface languages, the
// physical key of an event (Latin, Russian layout, X11 scan codes) and the
// chord texts of the menu items.
#include "app/CommandChords.h"
#include "app/Commands.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace kvelt;

namespace {

struct Stroke {
    char key;
    bool ctrl = true;
    bool shift = false;
};

struct ChordCase {
    const char *name;
    Language lang;
    std::vector<Stroke> strokes;
    std::vector<int> commands;   // posted, in order
    std::vector<bool> consumed;  // per stroke
    char prefixAfter = 0;
};

std::vector<ChordCase> chordCases()
{
    const Language en = Language::English, ru = Language::Russian;
    return {
        {"en Ctrl+P, Ctrl+N: new Plotting", en, {{'P'}, {'N'}}, {12330}, {true, true}},
        {"en Ctrl+P then N without Ctrl: nothing, prefix cleared", en, {{'P'}, {'N', false}}, {}, {true, false}},
        {"en prefix cleared: a later Ctrl+N alone does nothing", en, {{'P'}, {'N', false}, {'N'}}, {}, {true, false, false}},
        {"en Ctrl+S saves", en, {{'S'}}, {12310}, {true}},
        {"en Ctrl+Shift+S: Save as", en, {{'S', true, true}}, {12311}, {true}},
        {"en Ctrl+C: curves", en, {{'C'}}, {12301}, {true}},
        {"en Ctrl+R, Ctrl+/: Research information", en, {{'R'}, {'/'}}, {12904}, {true, true}},
        {"en Ctrl+O, Ctrl+T: edit regime", en, {{'O'}, {'T'}}, {12710}, {true, true}},
        {"en unknown second key passes on and clears", en, {{'P'}, {'Z'}}, {}, {true, false}},
        {"en second key that is direct elsewhere is not direct", en, {{'P'}, {'D'}, {'D'}}, {12302}, {true, false, true}},
        {"en unknown first key passes on", en, {{'Z'}}, {}, {false}},
        {"en a key outside the tables after a prefix clears it", en, {{'W'}, {0}, {'W'}}, {}, {true, false, true}, 'W'},
        {"en Ctrl+W, Ctrl+W: well for work", en, {{'W'}, {'W'}}, {12300}, {true, true}},
        {"en prefix then prefix key of another table", en, {{'M'}, {'P'}}, {12802}, {true, true}},
        {"ru Ctrl+G, Ctrl+C: new Plotting", ru, {{'G'}, {'C'}}, {12330}, {true, true}},
        {"ru Ctrl+C saves", ru, {{'C'}}, {12310}, {true}},
        {"ru Ctrl+Shift+C: Save as", ru, {{'C', true, true}}, {12311}, {true}},
        {"ru Ctrl+S is a prefix, Ctrl+E: start times", ru, {{'S'}, {'E'}}, {16129}, {true, true}},
        {"ru comma prefix, Ctrl+D: open Blank", ru, {{','}, {'D'}}, {12501}, {true, true}},
        {"ru Ctrl+G, quote key: export to LAS", ru, {{'G'}, {'\''}}, {12341}, {true, true}},
        {"ru Ctrl+B, slash key: Research information", ru, {{'B'}, {'/'}}, {12904}, {true, true}},
        {"ru Ctrl+G then C without Ctrl", ru, {{'G'}, {'C', false}}, {}, {true, false}},
        {"ru Ctrl+P is no prefix in Russian", ru, {{'P'}, {'Z'}}, {}, {false, false}},
    };
}

} // namespace

TEST(Chords, StateMachineTable)
{
    for (const ChordCase &c : chordCases()) {
        SCOPED_TRACE(c.name);
        ChordMachine m(c.lang);
        std::vector<int> posted;
        ASSERT_EQ(c.consumed.size(), c.strokes.size());
        for (size_t i = 0; i < c.strokes.size(); ++i) {
            const Stroke &s = c.strokes[i];
            const auto r = m.keyPress(s.key, s.ctrl, s.shift);
            EXPECT_EQ(r.consumed, c.consumed[i]) << "stroke " << i;
            if (r.command)
                posted.push_back(r.command);
        }
        EXPECT_EQ(posted, c.commands);
        EXPECT_EQ(m.prefix(), c.prefixAfter);
    }
}

TEST(Chords, OnlyKeyDownsCountAndALanguageChangeClearsThePrefix)
{
    // Ctrl+P, Ctrl released with no key, Ctrl+N: still the chord.
    ChordMachine m(Language::English);
    EXPECT_TRUE(m.keyPress('P', true, false).consumed);
    EXPECT_EQ(m.keyPress('N', true, false).command, 12330);

    EXPECT_TRUE(m.keyPress('P', true, false).consumed);
    m.setLanguage(Language::Russian);
    EXPECT_EQ(m.prefix(), 0);
    EXPECT_EQ(m.keyPress('C', true, false).command, 12310);
}

TEST(Chords, PhysicalKeys)
{
    // Latin letters as they come; Russian letters by their key on the
    // standard Russian layout, either case; punctuation by key or scan code.
    const struct {
        int qtKey;
        quint32 scan;
        bool xkb;
        char expected;
    } cases[] = {
        {Qt::Key_P, 0, false, 'P'},
        {0x41F /* П */, 0, false, 'G'},
        {0x421 /* С */, 0, false, 'C'},
        {0x411 /* Б */, 0, false, ','},
        {0x42D /* Э */, 0, false, '\''},
        {0x416 /* Ж: not in the tables */, 0, false, 0},
        {0x419 /* Й */, 0, false, 'Q'},
        {Qt::Key_Comma, 0, false, ','},
        {Qt::Key_Question, 0, false, '/'},
        {Qt::Key_QuoteDbl, 0, false, '\''},
        {Qt::Key_F5, 0, false, 0},
        // The Russian layout puts '.' on the slash key: the scan code decides.
        {Qt::Key_Period, 61, true, '/'},
        {Qt::Key_Period, 60, true, 0},
        {Qt::Key_Period, 0, false, 0},
        {Qt::Key_Comma, 59, true, ','},
        // An unknown letter of another layout falls back to its key position.
        {0x3C0 /* π */, 54, true, 'C'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(physicalKey(c.qtKey, c.scan, c.xkb), c.expected) << "key " << std::hex << c.qtKey;

    EXPECT_EQ(keyOfRussianLetter(QChar(u'п')), 'G');
    EXPECT_EQ(keyOfRussianLetter(QChar(u'ё')), '`');

    // From an event whose key code is empty but whose text is a Russian letter.
    QKeyEvent e(QEvent::KeyPress, 0, Qt::ControlModifier, QStringLiteral("с"));
    EXPECT_EQ(physicalKey(e), 'C');
}

TEST(Chords, MenuTexts)
{
    EXPECT_EQ(chordText(cmd::PlotNew, Language::English), QStringLiteral("Ctrl+P, Ctrl+N"));
    EXPECT_EQ(chordText(cmd::PlotNew, Language::Russian), QStringLiteral("Ctrl+П, Ctrl+С"));
    EXPECT_EQ(chordText(cmd::SaveAs, Language::English), QStringLiteral("Ctrl+Shift+S"));
    EXPECT_EQ(chordText(cmd::SaveAs, Language::Russian), QStringLiteral("Ctrl+Shift+С"));
    EXPECT_EQ(chordText(cmd::BlankOpen, Language::Russian), QStringLiteral("Ctrl+Б, Ctrl+В"));
    EXPECT_EQ(chordText(cmd::ResInformation, Language::Russian), QStringLiteral("Ctrl+И, Ctrl+."));
    EXPECT_EQ(chordText(cmd::ResInformation, Language::English), QStringLiteral("Ctrl+R, Ctrl+/"));
    EXPECT_TRUE(chordText(cmd::About, Language::English).isEmpty());
}
