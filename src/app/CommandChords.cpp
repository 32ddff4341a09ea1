/*
 * Maps physical key presses to command ids through two-keystroke Ctrl chords, and renders a
 * command's chord as menu text. Each interface language has a table of direct keys, where Ctrl+key
 * runs a command at once, and a list of prefix tables, where Ctrl+key arms ChordMachine so that
 * the next Ctrl+key is looked up in that prefix's table. physicalKey reduces a key event to the
 * Latin legend of its key ('A'..'Z', ',', '\'', '/') or to 0, which is what keyPress expects.
 * chordText walks the same tables in reverse, so the shown text comes from the same entries
 * keyPress reads.
 */
#include "app/CommandChords.h"
#include "app/Commands.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <span>

namespace kvelt {
namespace {

// One chord step: a key legend and the command id it yields. lookup uses 0 for "no entry", so no
// entry holds command 0.
struct KeyCommand {
    char key;
    int command;
};

// A prefix key and the table consulted for the keystroke after it. The span only views a constexpr
// array, so nothing is owned or copied.
struct PrefixTable {
    char prefix;
    std::span<const KeyCommand> keys;
};

// English interface.
constexpr KeyCommand kEnB[] = {{'F', 12350}, {'N', 12500}, {'O', 12501}, {'P', 12351}, {'R', 12505}, {'U', 12502}};
constexpr KeyCommand kEnF[] = {{'O', 12303}};
constexpr KeyCommand kEnM[] = {{'C', 12602}, {'I', 12807}, {'N', 12600}, {'O', 12601}, {'P', 12802}, {'S', 12801}};
constexpr KeyCommand kEnO[] = {{'D', 12730}, {'E', 12707}, {'F', 12704}, {'M', 12703}, {'N', 12700}, {'O', 12701},
                               {'P', 12702}, {'R', 12731}, {'T', 12710}, {'W', 12705}, {'X', 12706}};
constexpr KeyCommand kEnP[] = {{'B', 12331}, {'C', 12339}, {'N', 12330}, {'O', 12332},
                               {'P', 12337}, {'S', 12335}, {'T', 12338}, {'X', 12341}};
constexpr KeyCommand kEnR[] = {{'C', 12903}, {'E', 12902}, {'I', 12901}, {'O', 12900}, {'T', 12905}, {'/', 12904}};
constexpr KeyCommand kEnT[] = {{'D', 12811}, {'G', 12810}};
constexpr KeyCommand kEnW[] = {{'W', 12300}};
// Keys that act on the first Ctrl+key, with no prefix. 'S' is Save, and keyPress turns
// Ctrl+Shift+S into SaveAs.
constexpr KeyCommand kEnDirect[] = {{'C', 12301}, {'D', 12302}, {'S', 12310}};
constexpr PrefixTable kEnPrefixes[] = {{'B', kEnB}, {'F', kEnF}, {'M', kEnM}, {'O', kEnO},
                                       {'P', kEnP}, {'R', kEnR}, {'T', kEnT}, {'W', kEnW}};
// The direct key that Shift turns into SaveAs. It must also appear in the direct table, or
// keyPress never reaches the Shift case.
constexpr char kEnSaveKey = 'S';

// Russian interface (keys by their Latin legends).
constexpr KeyCommand kRuA[] = {{'D', 12303}};
constexpr KeyCommand kRuB[] = {{'B', 12901}, {'D', 12900}, {'G', 12905}, {'R', 12903}, {'/', 12904}, {'\'', 12902}};
constexpr KeyCommand kRuG[] = {{'C', 12330}, {'D', 12332}, {'G', 12337}, {'R', 12339},
                               {'X', 12338}, {'Y', 12335}, {',', 12331}, {'\'', 12341}};
constexpr KeyCommand kRuH[] = {{'C', 12300}, {'J', 12811}, {'P', 12802}, {'U', 12810}, {'W', 12807}, {'Y', 12801}};
constexpr KeyCommand kRuJ[] = {{'A', 12704}, {'C', 12700}, {'D', 12701}, {'G', 12707}, {'H', 12710}, {'J', 12702},
                               {'P', 12731}, {'V', 12703}, {'W', 12705}, {'X', 12706}, {'Y', 12730}};
constexpr KeyCommand kRuN[] = {{'D', 12351}, {'P', 12350}};
// Holds the chord-only command ResStartTimes, which has no menu item.
constexpr KeyCommand kRuS[] = {{'E', 16129}};
constexpr KeyCommand kRuV[] = {{'C', 12600}, {'D', 12601}, {'R', 12602}};
constexpr KeyCommand kRuComma[] = {{'B', 12502}, {'C', 12500}, {'D', 12501}, {'P', 12505}};
constexpr KeyCommand kRuDirect[] = {{'C', 12310}, {'L', 12302}, {'R', 12301}};
constexpr PrefixTable kRuPrefixes[] = {{'A', kRuA}, {'B', kRuB}, {'G', kRuG}, {'H', kRuH}, {'J', kRuJ},
                                       {'N', kRuN}, {'S', kRuS}, {'V', kRuV}, {',', kRuComma}};
// 'C' carries the letter С on the Russian layout, and kRuDirect maps it to Save.
constexpr char kRuSaveKey = 'C';

// Any language other than English gets the Russian tables.
std::span<const KeyCommand> directTable(Language lang)
{
    return lang == Language::English ? std::span<const KeyCommand>(kEnDirect) : std::span<const KeyCommand>(kRuDirect);
}

std::span<const PrefixTable> prefixTables(Language lang)
{
    return lang == Language::English ? std::span<const PrefixTable>(kEnPrefixes) : std::span<const PrefixTable>(kRuPrefixes);
}

// A linear scan where the first match wins. It returns 0 when nothing matches, and callers test
// that as false.
int lookup(std::span<const KeyCommand> table, char key)
{
    for (const KeyCommand &k : table)
        if (k.key == key)
            return k.command;
    return 0;
}

// Returns a pointer into the static prefix array, which stays valid for the life of the program,
// or nullptr when key is not a prefix in this language.
const PrefixTable *findPrefix(Language lang, char key)
{
    for (const PrefixTable &p : prefixTables(lang))
        if (p.prefix == key)
            return &p;
    return nullptr;
}

// The standard Russian layout: the Russian letters А..Я (and Ё) by the
// Latin legend of their key.
struct RussianKey {
    char16_t letter; // upper case
    char key;
};
// legend also reads this table in reverse to show Cyrillic letters in chord text. Some letters sit
// on keys outside the chord set (for example Х on '['), and usable then turns them into 0.
constexpr RussianKey kRussianKeys[] = {
    {u'Й', 'Q'}, {u'Ц', 'W'}, {u'У', 'E'}, {u'К', 'R'}, {u'Е', 'T'}, {u'Н', 'Y'}, {u'Г', 'U'}, {u'Ш', 'I'},
    {u'Щ', 'O'}, {u'З', 'P'}, {u'Х', '['}, {u'Ъ', ']'}, {u'Ф', 'A'}, {u'Ы', 'S'}, {u'В', 'D'}, {u'А', 'F'},
    {u'П', 'G'}, {u'Р', 'H'}, {u'О', 'J'}, {u'Л', 'K'}, {u'Д', 'L'}, {u'Ж', ';'}, {u'Э', '\''}, {u'Я', 'Z'},
    {u'Ч', 'X'}, {u'С', 'C'}, {u'М', 'V'}, {u'И', 'B'}, {u'Т', 'N'}, {u'Ь', 'M'}, {u'Б', ','}, {u'Ю', '.'},
    {u'Ё', '`'},
};

// X11 key codes (evdev codes + 8) of the keys the chords use.
struct ScanKey {
    quint32 code;
    char key;
};
// Consulted only when the platform is X11 or Wayland; for example, code 59 yields ','.
constexpr ScanKey kXkbKeys[] = {
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'}, {33, 'P'},
    {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'}, {46, 'L'}, {48, '\''},
    {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'}, {59, ','}, {61, '/'},
};

// Only the keys that appear in the tables count; anything else is 0.
char usable(char key)
{
    // Filters the results of keyOfRussianLetter: Ж maps to ';' and comes out here as 0.
    if ((key >= 'A' && key <= 'Z') || key == ',' || key == '\'' || key == '/')
        return key;
    return 0;
}

// Gives the text of a key cap in chord text. In Russian, the slash key shows "." and a letter key
// shows its Cyrillic letter, so 'G' renders as П. In English, and for keys not in kRussianKeys,
// the Latin legend is used.
QString legend(char key, Language lang)
{
    if (lang == Language::Russian) {
        if (key == '/')
            return QStringLiteral(".");
        for (const RussianKey &r : kRussianKeys)
            if (r.key == key)
                return QString(QChar(r.letter));
    }
    return QString(QChar::fromLatin1(key));
}

} // namespace

// Upper-cases first so both cases match; п and П both give 'G'. Any letter not in the table gives
// 0.
char keyOfRussianLetter(QChar letter)
{
    const char16_t up = letter.toUpper().unicode();
    for (const RussianKey &r : kRussianKeys)
        if (r.letter == up)
            return r.key;
    return 0;
}

char physicalKey(int qtKey, quint32 scanCode, bool xkbScanCode)
{
    // Qt's Key_A..Key_Z equal the ASCII codes of 'A'..'Z', so the cast yields the legend directly.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return char(qtKey);
    // For example, qtKey 0x41F (П) gives 'G'. Letters that sit on punctuation keys outside the
    // chord set drop to 0 through usable.
    if (qtKey >= 0x400 && qtKey <= 0x4FF) // Cyrillic letters come as their code point
        return usable(keyOfRussianLetter(QChar(char16_t(qtKey))));
    // With a native X11/evdev code, the physical position alone decides. An unlisted code returns
    // 0 without trying the Qt-key switch below.
    if (xkbScanCode && scanCode != 0) {
        for (const ScanKey &s : kXkbKeys)
            if (s.code == scanCode)
                return s.key;
        return 0;
    }
    // Fallback by Qt key. The shifted symbols of the same keys map too: Less on the comma key,
    // QuoteDbl on the quote key, Question on the slash key.
    switch (qtKey) {
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return ',';
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return '\'';
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return '/';
    default:
        return 0;
    }
}

char physicalKey(const QKeyEvent &event)
{
    // Evaluated once per process, on the first call.
    static const bool xkb = [] {
        const QString p = QGuiApplication::platformName();
        return p == QLatin1String("xcb") || p.startsWith(QLatin1String("wayland"));
    }();
    int key = event.key();
    // When an event carries no usable Qt key, the first character of its text, upper-cased, is
    // used instead, so a Cyrillic letter still reaches the code-point branch.
    if ((key == 0 || key == Qt::Key_unknown) && !event.text().isEmpty())
        key = event.text().at(0).toUpper().unicode();
    return physicalKey(key, event.nativeScanCode(), xkb);
}

ChordMachine::Result ChordMachine::keyPress(char key, bool ctrl, bool shift)
{
    Result r;
    // Any keystroke without Ctrl cancels a pending prefix and passes through unconsumed.
    if (!ctrl) {
        m_prefix = 0;
        return r;
    }
    // Second keystroke of a chord. The prefix is dropped whatever happens, so a key with no entry
    // ends the chord and passes on unconsumed. For example, English Ctrl+O then Ctrl+P looks up
    // 'P' in kEnO and returns 12702.
    if (m_prefix != 0) {
        const PrefixTable *table = findPrefix(m_lang, m_prefix);
        m_prefix = 0;
        if (table && key != 0) {
            if (const int command = lookup(table->keys, key)) {
                r.consumed = true;
                r.command = command;
            }
        }
        return r;
    }
    if (key == 0)
        return r;
    const char saveKey = m_lang == Language::English ? kEnSaveKey : kRuSaveKey;
    // Direct keys are checked before prefixes, so a key listed in both would act directly. Shift
    // matters only on the save key; with any other direct key, Ctrl+Shift+key acts like Ctrl+key.
    if (int command = lookup(directTable(m_lang), key)) {
        if (shift && key == saveKey)
            command = cmd::SaveAs;
        r.consumed = true;
        r.command = command;
        return r;
    }
    // A prefix key is consumed with command 0 and remembered for the next keystroke.
    if (findPrefix(m_lang, key)) {
        m_prefix = key;
        r.consumed = true;
    }
    return r;
}

// Checks SaveAs first, then the direct keys, then the prefix tables, and returns the first match.
// For example, Russian 12330 is found in kRuG under 'C' after prefix 'G', giving "Ctrl+П, Ctrl+С".
// A command found in no table gives an empty string.
QString chordText(int command, Language lang)
{
    const QString ctrl = QStringLiteral("Ctrl+");
    const char saveKey = lang == Language::English ? kEnSaveKey : kRuSaveKey;
    if (command == cmd::SaveAs)
        return ctrl + QStringLiteral("Shift+") + legend(saveKey, lang);
    for (const KeyCommand &k : directTable(lang))
        if (k.command == command)
            return ctrl + legend(k.key, lang);
    for (const PrefixTable &p : prefixTables(lang))
        for (const KeyCommand &k : p.keys)
            if (k.command == command)
                return ctrl + legend(p.prefix, lang) + QStringLiteral(", ") + ctrl + legend(k.key, lang);
    return {};
}

} // namespace kvelt
