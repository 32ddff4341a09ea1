// kvelt-cli menu: the main window's menu tree with each command's id, menu
// text, chord, status text and enabling rules; and the command a sequence of
// keys would post through the chords.
#include "app/CommandChords.h"
#include "app/Commands.h"
#include "app/UnbuiltCommands.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/SettingsStore.h"
#include "cli/Cli.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kvelt::cli {
namespace {

// Usage text handed to the "menu" Command at the bottom of the file; it lists both forms, the tree
// listing and the chord lookup.
const char *kUsageText =
    "  kvelt-cli menu [--lang en|ru] [--json]\n"
    "      the menu tree: command ids, texts with their chords, status texts, rules,\n"
    "      and whether each command is built (with what brings it when it is not)\n"
    "  kvelt-cli menu chord KEY... [--lang en|ru]\n"
    "      the command the keys post, e.g. \"Ctrl+P Ctrl+N\", \"Ctrl+Shift+S\",\n"
    "      \"Ctrl+П Ctrl+С\" (a Russian letter stands for its key); a key without\n"
    "      Ctrl is typed with Ctrl released";

// Turns the enabling-rule bits into readable names in a fixed order. Bits other than the four
// tested are dropped silently, and 0 gives an empty list, which both tree writers take as "no
// rule".
QStringList ruleNames(unsigned rules)
{
    QStringList r;
    if (rules & RuleWorkWell)
        r << QStringLiteral("working well");
    if (rules & RuleNoProgramRuns)
        r << QStringLiteral("no Q7-program executing");
    if (rules & RuleNoMeasuring)
        r << QStringLiteral("measuring not running");
    if (rules & RuleEditRegime)
        r << QStringLiteral("edit regime");
    return r;
}

// Menu text with the command's chord appended after a tab, the way menus show shortcuts. Popups
// never get a chord. A text that already holds a tab keeps its own key text, so a chord is never
// added twice. An empty chord adds nothing.
QString itemText(const MenuNode &n, Language lang)
{
    QString text = msg(n.textId(), lang);
    if (n.kind != MenuNode::Popup && !text.contains(QLatin1Char('\t'))) {
        const QString chord = chordText(n.id, lang);
        if (!chord.isEmpty())
            text += QLatin1Char('\t') + chord;
    }
    return text;
}

// Recurses into popups, so the JSON nests the way the menu does. Separators carry only
// "separator": true, and popups carry their title and their children.
QJsonArray treeToJson(const std::vector<MenuNode> &nodes, Language lang)
{
    QJsonArray items;
    for (const MenuNode &n : nodes) {
        QJsonObject o;
        if (n.kind == MenuNode::Separator) {
            o[QStringLiteral("separator")] = true;
        } else if (n.kind == MenuNode::Popup) {
            o[QStringLiteral("menu")] = msg(n.textId(), lang);
            o[QStringLiteral("items")] = treeToJson(n.children, lang);
        } else {
            // Splitting at the tab separates the menu text from the key text, so "keys" appears
            // only when itemText added or kept a tab. Any parts after the second are ignored.
            const QStringList parts = itemText(n, lang).split(QLatin1Char('\t'));
            o[QStringLiteral("id")] = n.id;
            o[QStringLiteral("text")] = parts.value(0);
            if (parts.size() > 1)
                o[QStringLiteral("keys")] = parts.value(1);
            // The status text is looked up by the command id itself, while the menu text comes
            // from textId().
            o[QStringLiteral("status")] = msg(n.id, lang);
            if (n.kind == MenuNode::Check)
                o[QStringLiteral("check")] = true;
            if (n.kind == MenuNode::Radio)
                o[QStringLiteral("radio")] = true;
            const QStringList rules = ruleNames(commandRules(n.id));
            if (!rules.isEmpty())
                o[QStringLiteral("enabledOnlyWith")] = QJsonArray::fromStringList(rules);
            // Not built yet: disabled in the program, with what brings it.
            o[QStringLiteral("built")] = commandBuilt(n.id);
            // Relies on every command that is not built having an entry in unbuiltCommands().
            if (!commandBuilt(n.id))
                o[QStringLiteral("comesWith")] = unbuiltCommands().at(n.id);
        }
        items.append(o);
    }
    return items;
}

// The same walk as treeToJson, written as an indented listing. Each popup level adds four spaces,
// and separators become "----". Every line ends with a newline, which the caller chops after the
// last one.
void treeToText(const std::vector<MenuNode> &nodes, Language lang, const QString &indent, QString &out)
{
    for (const MenuNode &n : nodes) {
        if (n.kind == MenuNode::Separator) {
            out += indent + QStringLiteral("----\n");
        } else if (n.kind == MenuNode::Popup) {
            out += indent + msg(n.textId(), lang) + QLatin1Char('\n');
            treeToText(n.children, lang, indent + QStringLiteral("    "), out);
        } else {
            // The id is right-justified to 5 columns so the texts line up. For example, id 57
            // becomes "   57 ". The chord's tab becomes four spaces, and the status text follows
            // after " | ".
            QString line = indent + QString::number(n.id).rightJustified(5) + QLatin1Char(' ') +
                           itemText(n, lang).replace(QLatin1Char('\t'), QStringLiteral("    ")) +
                           QStringLiteral("  | ") + msg(n.id, lang);
            const QStringList rules = ruleNames(commandRules(n.id));
            if (!rules.isEmpty())
                line += QStringLiteral("  [") + rules.join(QStringLiteral(", ")) + QLatin1Char(']');
            if (!commandBuilt(n.id))
                line += QStringLiteral("  (not built yet: ") + unbuiltCommands().at(n.id) + QLatin1Char(')');
            out += line + QLatin1Char('\n');
        }
    }
}

// "Ctrl+Shift+S" -> key 'S', ctrl, shift. False for a malformed key.
bool parseKey(const QString &text, char *key, bool *ctrl, bool *shift)
{
    // "Ctrl+Shift+S" splits into ["Ctrl", "Shift", "S"]. Every part but the last must be a
    // modifier, matched case-insensitively, and a repeated modifier is accepted. The last part
    // must be exactly one character.
    QStringList parts = text.split(QLatin1Char('+'));
    // "Ctrl++" is not a key of the tables; a lone "+" neither.
    if (parts.isEmpty() || parts.last().size() != 1)
        return false;
    *ctrl = *shift = false;
    for (int i = 0; i < parts.size() - 1; ++i) {
        const QString m = parts[i].toLower();
        if (m == QLatin1String("ctrl"))
            *ctrl = true;
        else if (m == QLatin1String("shift"))
            *shift = true;
        else
            return false;
    }
    // Upper-casing makes "ctrl+s" the same key as "Ctrl+S". Latin letters and , ' / stand for
    // themselves, and any other character goes through keyOfRussianLetter.
    const QChar c = parts.last().at(0).toUpper();
    if (c >= u'A' && c <= u'Z')
        *key = char(c.unicode());
    else if (c == u',' || c == u'\'' || c == u'/')
        *key = char(c.unicode());
    else
        *key = keyOfRussianLetter(c);
    // Such a key still parses successfully. The chord machine gets a 0 key instead of a usage
    // error.
    if (*key == '.' || *key == '`' || *key == ';' || *key == '[' || *key == ']')
        *key = 0; // keys outside the tables
    return true;
}

// Feeds the keys, in order, into one ChordMachine, and the last command any key posts is the one
// reported. A malformed key stops the lookup with the usage text. Keys that post nothing print "no
// command", and that still returns kOk.
int chord(const QStringList &keys, Language lang)
{
    ChordMachine m(lang);
    int command = 0;
    for (const QString &k : keys) {
        char key = 0;
        bool ctrl = false, shift = false;
        if (!parseKey(k, &key, &ctrl, &shift))
            return usage("menu");
        const ChordMachine::Result r = m.keyPress(key, ctrl, shift);
        if (r.command)
            command = r.command;
    }
    if (command == 0) {
        out(QStringLiteral("no command"));
        return kOk;
    }
    out(QStringLiteral("%1 %2").arg(command).arg(msg(command, lang)));
    return kOk;
}

int menuCommand(const QStringList &raw)
{
    // --json is a flag, and --lang takes a value.
    Args a(raw, {QStringLiteral("--json")}, {QStringLiteral("--lang")});
    if (!a.ok()) {
        err(a.error());
        return usage("menu");
    }
    // The language must be applied before interfaceLanguage() is read on the next line.
    if (!applyLanguage(a))
        return usage("menu");
    const Language lang = interfaceLanguage();
    const QStringList pos = a.positional();
    // The only positional form accepted is "chord" followed by at least one key. Anything else
    // gets the usage text.
    if (!pos.isEmpty()) {
        if (pos[0] != QLatin1String("chord") || pos.size() < 2)
            return usage("menu");
        return chord(pos.mid(1), lang);
    }
    if (a.flag(QStringLiteral("--json"))) {
        printJson(treeToJson(mainMenu(), lang));
        return kOk;
    }
    QString text;
    treeToText(mainMenu(), lang, QString(), text);
    // Drops the newline after the last line written by treeToText.
    text.chop(1);
    out(text);
    return kOk;
}

// Registers the "menu" command with its usage text and handler.
Command c("menu", kUsageText, menuCommand);

} // namespace
} // namespace kvelt::cli
