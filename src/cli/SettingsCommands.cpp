// kvelt-cli settings: the persisted settings as the program sees them after
// start-up, raw access to the stored values, and a load/save cycle.
#include "app/AppContext.h"
#include "app/Options.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/SettingsStore.h"
#include "cli/Cli.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace kvelt::cli {
namespace {

// Implements the settings subcommands, which settings() dispatches by their first word. show loads
// the settings into the shared AppContext and prints every section and path value. get-raw and
// put-raw copy the stored bytes of one named value in SettingsStore to stdout or from a file.
// normalize loads every record and saves it back. settings() loads the settings once before
// dispatch so that messages follow the stored interface language; show and normalize then call
// loadSettings again. get-raw and put-raw need exactly one of --user or --station to pick the
// settings root.
const char *const kName = "settings";

// Field names are trimmed before use as keys, since some names carry leading spaces for the text
// layout, so "  control unit type" becomes "control unit type". If two fields trim to the same
// key, the later value replaces the earlier one.
QJsonObject toJson(const FieldList &fields)
{
    QJsonObject o;
    for (const auto &[name, v] : fields)
        o.insert(name.trimmed(), v);
    return o;
}

// Adds the names of the chosen items after their index fields.
FieldList withChoiceNames(const FieldList &in)
{
    FieldList out;
    for (const auto &[name, v] : in) {
        out.append({name, v});
        // A value that is not a number gives index -1, and that -1 is still passed to the name
        // lookups below.
        const int index = v.isDouble() ? int(v.toDouble()) : -1;
        const QString key = name.trimmed();
        // A field "depth gauge type index" with value 2 is followed by a new field "depth gauge
        // type" holding depthGaugeName(2). The two oscilloscope scales get " per division"
        // appended to their names.
        if (key == QLatin1String("control unit type index"))
            out.append({QStringLiteral("  control unit type"), controlUnitTypeName(index)});
        else if (key == QLatin1String("depth gauge type index"))
            out.append({QStringLiteral("depth gauge type"), depthGaugeName(index)});
        else if (key == QLatin1String("oscilloscope amplitude scale index"))
            out.append({QStringLiteral("oscilloscope amplitude scale"), oscAmplitudeScaleName(index) + QStringLiteral(" per division")});
        else if (key == QLatin1String("oscilloscope time scale index"))
            out.append({QStringLiteral("oscilloscope time scale"), oscTimeScaleName(index) + QStringLiteral(" per division")});
    }
    return out;
}

FieldList moduleFields(const ModuleAssembly &m)
{
    FieldList f;
    f.append({QStringLiteral("number of modules"), m.count()});
    for (int i = 0; i < m.count(); ++i)
        f.append({QStringLiteral("module %1").arg(i), QString::fromLatin1(m.module(i).toHex())});
    return f;
}

FieldList workWellFields(const AppContext &ctx)
{
    return {{QStringLiteral("well number"), ctx.workWellNumber()}, {QStringLiteral("pad (cluster)"), ctx.workWellPad()}};
}

int show(const QStringList &raw)
{
    Args a(raw, {QStringLiteral("--json")}, {});
    if (!a.ok() || !a.positional().isEmpty())
        return usage(kName);
    AppContext &ctx = AppContext::instance();
    ctx.loadSettings();
    // The stored language is read before switching to English, so the reported interface language
    // is the stored one, not the forced English.
    const Language lang = ctx.interfaceLanguageFromSettings();
    // Field names are English; so are the names of the choices.
    setInterfaceLanguage(Language::English);

    struct Section {
        QString name;
        FieldList fields;
    };
    const QList<Section> sections = {
        {QString::fromUtf8(SettingName::MeasureInfo), withChoiceNames(ctx.measureInfo().fields())},
        {QString::fromUtf8(SettingName::Modules), moduleFields(ctx.modules())},
        {QString::fromUtf8(SettingName::WorkWell), workWellFields(ctx)},
        {QString::fromUtf8(SettingName::GraphicInfo), ctx.graphicInfo().fields()},
        {QString::fromUtf8(SettingName::ProgramInfo), ctx.programInfo().fields()},
        {QString::fromUtf8(SettingName::EditorColorizer), ctx.editorColorizer().fields()},
    };
    const FieldList values = {
        {QString::fromUtf8(SettingName::GradPath), ctx.gradPath()},
        {QString::fromUtf8(SettingName::WorkWellField), ctx.workWellField()},
        {QString::fromUtf8(SettingName::DbPath), ctx.dbPath()},
        {QString::fromUtf8(SettingName::BlanksPath), ctx.blanksPath()},
        {QString::fromUtf8(SettingName::ProgramsPath), ctx.programsPath()},
        {QStringLiteral("interface language"), lang == Language::English ? QStringLiteral("English") : QStringLiteral("Russian")},
    };

    if (a.flag(QStringLiteral("--json"))) {
        QJsonObject o;
        for (const Section &s : sections)
            o.insert(s.name, toJson(s.fields));
        for (const auto &[name, v] : values)
            o.insert(name, v);
        printJson(o);
        return kOk;
    }
    QString text;
    for (const Section &s : sections)
        text += QStringLiteral("[%1]\n").arg(s.name) + fieldListText(s.fields, QStringLiteral("  ")) + QLatin1Char('\n');
    text += fieldListText(values);
    out(text);
    return kOk;
}

bool rootOf(const Args &a, SettingsRoot *root)
{
    const bool user = a.flag(QStringLiteral("--user"));
    const bool station = a.flag(QStringLiteral("--station"));
    // Giving both flags or neither makes this return false, which sends the caller to the usage
    // text; *root is left unset in that case.
    if (user == station)
        return false;
    *root = user ? SettingsRoot::User : SettingsRoot::Station;
    return true;
}

int getRaw(const QStringList &raw)
{
    Args a(raw, {QStringLiteral("--user"), QStringLiteral("--station")}, {});
    SettingsRoot root;
    if (!a.ok() || a.positional().size() != 1 || !rootOf(a, &root))
        return usage(kName);
    // An empty result means the value is not stored under that root. That case is refused rather
    // than printed as empty output.
    const auto data = SettingsStore::instance().read(root, a.positional()[0]);
    if (!data) {
        err(QStringLiteral("The value \"%1\" is not stored").arg(a.positional()[0]));
        return kRefused;
    }
    // The bytes are written exactly as stored, with no trailing newline. stdout is flushed so the
    // whole value is out before the exit code is returned.
    std::fwrite(data->constData(), 1, size_t(data->size()), stdout);
    std::fflush(stdout);
    return kOk;
}

int putRaw(const QStringList &raw)
{
    Args a(raw, {QStringLiteral("--user"), QStringLiteral("--station")}, {});
    SettingsRoot root;
    if (!a.ok() || a.positional().size() != 2 || !rootOf(a, &root))
        return usage(kName);
    QByteArray data;
    // The input file is read in full first, so the stored value is not touched when the file
    // cannot be read.
    if (!readWholeFile(a.positional()[1], &data)) {
        err(msgf(MsgId::FileNotAvailable, {a.positional()[1]}));
        return kRefused;
    }
    if (!SettingsStore::instance().write(root, a.positional()[0], data)) {
        // The failure message names the storage path of the value under the chosen root, not the
        // value's name.
        err(msgf(MsgId::FileNotAvailable, {SettingsStore::instance().valuePath(root, a.positional()[0])}));
        return kRefused;
    }
    return kOk;
}

int normalize(const QStringList &raw)
{
    Args a(raw, {}, {});
    if (!a.ok() || !a.positional().isEmpty())
        return usage(kName);
    AppContext &ctx = AppContext::instance();
    ctx.loadSettings();
    // The loaded mark is set after loading, before saveSettings writes every record back. The
    // effect is the program's start-up followed by its exit.
    ctx.setSettingsLoaded(true);
    if (!ctx.saveSettings()) {
        // A failed save is reported against the user settings root directory.
        err(msgf(MsgId::FileNotAvailable, {SettingsStore::instance().rootDir(SettingsRoot::User)}));
        return kRefused;
    }
    return kOk;
}

int settings(const QStringList &args)
{
    if (args.isEmpty())
        return usage(kName);
    // Messages in the program's interface language.
    AppContext::instance().loadSettings();
    // The returned language is discarded; only the call itself is needed here, as the comment
    // above describes.
    AppContext::instance().interfaceLanguageFromSettings();
    const QString sub = args[0];
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("show"))
        return show(rest);
    if (sub == QLatin1String("get-raw"))
        return getRaw(rest);
    if (sub == QLatin1String("put-raw"))
        return putRaw(rest);
    if (sub == QLatin1String("normalize"))
        return normalize(rest);
    // Unknown subcommand words, like a missing one, end in the usage text.
    return usage(kName);
}

Command c(kName,
          "  kvelt-cli settings show [--json]            every settings record after start-up defaults and clamps\n"
          "  kvelt-cli settings get-raw NAME (--user|--station)       stored bytes of a value to stdout\n"
          "  kvelt-cli settings put-raw NAME FILE (--user|--station)  store a file's bytes as a value\n"
          "  kvelt-cli settings normalize                load every record as start-up does, write back as at exit",
          settings);

} // namespace
} // namespace kvelt::cli
