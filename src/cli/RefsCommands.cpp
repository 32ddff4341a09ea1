// kvelt-cli refs: reads a reference file as the program does at start-up and
// prints what it yields, or the messages the program would show.
#include "app/refs/ReferenceData.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/SettingsStore.h"
#include "cli/Cli.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace kvelt::cli {
namespace {

// Implements the refs subcommand. refsCommand checks the arguments, applies the language and
// resolves the path, then hands off to curveNames or information. Each of those loads the file
// into a fresh local ReferenceData. If the load fails, it shows the program's own failure message
// and returns kRefused. Otherwise it prints a JSON object or plain text built from the loaded
// tables. The usage text and handler are passed together to the Command object c.
const char *kUsageText =
    "  kvelt-cli refs curve-names FILE [--lang en|ru] [--json]\n"
    "  kvelt-cli refs information FILE [--lang en|ru] [--json]\n"
    "      read a \"Curve names\" or \"Information\" file with the section names of the\n"
    "      language (default: the interface language of the settings)";

// Produces one JSON object per curve entry, where index is the entry's position in the table. The
// components array is added only when isVector() holds, so scalar curves carry no components key
// at all.
QJsonObject curveToJson(int index, const SCurveName &e)
{
    QJsonObject o;
    o[QStringLiteral("index")] = index;
    o[QStringLiteral("name")] = e.name;
    o[QStringLiteral("mnemonic")] = e.mnemonic;
    o[QStringLiteral("lasText")] = e.lasText;
    o[QStringLiteral("scale")] = e.scale;
    o[QStringLiteral("vector")] = qint64(e.vector);
    if (e.isVector())
        o[QStringLiteral("components")] = QJsonArray::fromStringList(e.components);
    return o;
}

int curveNames(const QString &path, bool json)
{
    ReferenceData refs;
    if (!refs.loadCurveNames(path)) {
        showCurveNamesFailure();
        return kRefused;
    }
    // t refers into refs, which is local to this function, so the reference is used only here
    // while refs is alive.
    const CurveNamesTable &t = refs.curveNames();
    if (json) {
        QJsonArray entries;
        for (int i = 0; i < t.count(); ++i)
            entries.append(curveToJson(i, t.entry(i)));
        QJsonObject o;
        o[QStringLiteral("file")] = path;
        o[QStringLiteral("count")] = t.count();
        o[QStringLiteral("entries")] = entries;
        printJson(o);
        return kOk;
    }
    // The text begins with the entry count. Each row is then padded with the printf-style widths
    // in the pattern: three columns for the index, then 3 and 35 columns for mnemonic and name.
    QString text = QStringLiteral("%1 curve types\n").arg(t.count());
    for (int i = 0; i < t.count(); ++i) {
        const SCurveName &e = t.entry(i);
        text += formatText(QStringLiteral("%3d  %-3s  %-35s  scale %-6d LAS \"%s\""),
                           {i, e.mnemonic, e.name, e.scale, e.lasText});
        // A vector curve gets a suffix after its LAS text, such as "  vector (3): X Y Z" for three
        // components joined by single spaces.
        if (e.isVector())
            text += QStringLiteral("  vector (%1): %2").arg(e.componentCount()).arg(e.components.join(QLatin1Char(' ')));
        text += QLatin1Char('\n');
    }
    out(text);
    return kOk;
}

int information(const QString &path, bool json)
{
    ReferenceData refs;
    if (!refs.loadInformationFile(path)) {
        showInformationFailure();
        return kRefused;
    }
    // Both the JSON and the text output walk the lists in this fixed order, so any RefList value
    // not named here is never printed.
    static const RefList order[] = {RefList::Field, RefList::WellType, RefList::LoggingType, RefList::Customer,
                                    RefList::Operative, RefList::Conditions, RefList::Enterprise};
    if (json) {
        QJsonArray lists;
        for (RefList l : order) {
            const RefListSpec &s = refListSpec(l);
            QJsonObject o;
            // msg() gives the section title in the language set by applyLanguage in refsCommand,
            // so --lang changes the section names in the output.
            o[QStringLiteral("section")] = msg(s.sectionTextId);
            o[QStringLiteral("fallback")] = refs.list(l).fallback();
            o[QStringLiteral("limit")] = s.maxLength;
            o[QStringLiteral("entries")] = QJsonArray::fromStringList(refs.list(l).items());
            lists.append(o);
        }
        QJsonObject o;
        o[QStringLiteral("file")] = path;
        o[QStringLiteral("lists")] = lists;
        o[QStringLiteral("enterprise")] = refs.enterpriseName();
        printJson(o);
        return kOk;
    }
    QString text;
    for (RefList l : order) {
        const CStringArrayMy &list = refs.list(l);
        text += QStringLiteral(":%1  (%2 entries, fallback \"%3\")\n")
                    .arg(msg(refListSpec(l).sectionTextId)).arg(list.count()).arg(list.fallback());
        // The Conditions section is listed from conditionNames with a description for each index,
        // not from the list items. Its header count still comes from list.count().
        if (l == RefList::Conditions) {
            const QStringList names = refs.conditionNames();
            for (int k = 0; k < names.size(); ++k)
                text += QStringLiteral("  %1  %2  -  %3\n").arg(k).arg(names[k], refs.conditionDescription(k));
        } else {
            for (int i = 0; i < list.count(); ++i)
                text += QStringLiteral("  %1  %2\n").arg(i).arg(list.at(i));
        }
    }
    out(text);
    return kOk;
}

int refsCommand(const QStringList &raw)
{
    // --json is a flag without a value and --lang an option that takes one. A parse error is
    // written to the error stream before the usage text.
    Args a(raw, {QStringLiteral("--json")}, {QStringLiteral("--lang")});
    if (!a.ok()) {
        err(a.error());
        return usage("refs");
    }
    // Exactly two positionals are accepted: the kind of file, then its path.
    if (a.positional().size() != 2)
        return usage("refs");
    const QString what = a.positional()[0];
    if (what != QLatin1String("curve-names") && what != QLatin1String("information"))
        return usage("refs");
    if (!applyLanguage(a))
        return usage("refs");
    // The program works with absolute paths only.
    const QString path = pathArgument(a.positional()[1]);
    // A missing file is refused before any load, so the load-failure messages appear only for
    // files that exist.
    if (!exists(path))
        return refused();
    const bool json = a.flag(QStringLiteral("--json"));
    return what == QLatin1String("curve-names") ? curveNames(path, json) : information(path, json);
}

Command c("refs", kUsageText, refsCommand);

} // namespace
} // namespace kvelt::cli
