// The stored settings values as start-up reads them: one value (chosen by
// the first byte) holds the rest of the input; "Measure Info" and the module
// assembly may also share it (the assembly's size rule depends on the count
// in "Measure Info").
#include "FuzzCommon.h"

#include "app/AppContext.h"
#include "app/SettingsRecords.h"
#include "app/WindowPlacement.h"
#include "base/SettingsStore.h"

#include <QDir>
#include <QFile>

namespace {

using namespace kvelt;

struct Value {
    SettingsRoot root;
    const char *name;
};
const Value kValues[] = {
    {SettingsRoot::Station, SettingName::MeasureInfo}, {SettingsRoot::Station, SettingName::Modules},
    {SettingsRoot::Station, SettingName::GradPath},    {SettingsRoot::User, SettingName::WorkWell},
    {SettingsRoot::User, SettingName::WorkWellField},  {SettingsRoot::User, SettingName::GraphicInfo},
    {SettingsRoot::User, SettingName::ProgramInfo},    {SettingsRoot::User, SettingName::EditorColorizer},
    {SettingsRoot::User, SettingName::DbPath},         {SettingsRoot::User, SettingName::WindowPlacement},
};
constexpr int kValueCount = int(sizeof kValues / sizeof kValues[0]);

// The values go straight into the store's files (no atomic replace: the
// reading is what is fuzzed), and the ones of the last input are removed.
void put(SettingsRoot root, const char *name, const QByteArray &data)
{
    SettingsStore &store = SettingsStore::instance();
    QDir().mkpath(store.rootDir(root));
    QFile f(store.valuePath(root, QString::fromUtf8(name)));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

void clearStore()
{
    SettingsStore &store = SettingsStore::instance();
    for (const Value &v : kValues)
        store.remove(v.root, QString::fromUtf8(v.name));
}

void loadAll()
{
    AppContext::resetInstance();
    AppContext &ctx = AppContext::instance();
    ctx.loadSettings();
    (void)fieldListText(ctx.measureInfo().fields());
    (void)fieldListText(ctx.graphicInfo().fields());
    (void)fieldListText(ctx.programInfo().fields());
    (void)fieldListText(ctx.editorColorizer().fields());
    for (int i = 0; i < ctx.modules().count(); ++i)
        (void)ctx.modules().module(i);
    (void)WindowPlacement::load(QString::fromUtf8(SettingName::WindowPlacement));
    AppContext::resetInstance();
}

void writeSeeds(const QString &dir)
{
    // Each record as a first start writes it, and a value of each size.
    AppContext::resetInstance();
    AppContext &ctx = AppContext::instance();
    ctx.loadSettings();
    const QByteArray records[] = {ctx.measureInfo().raw(), QByteArray(), QByteArray(), QByteArray(64, '\0'), QByteArray(),
                                  ctx.graphicInfo().raw(),  ctx.programInfo().raw(), ctx.editorColorizer().raw(), QByteArray(),
                                  QByteArray(44, '\0')};
    for (int i = 0; i < kValueCount; ++i)
        fuzz::writeSeed(dir, QStringLiteral("value-%1").arg(i), QByteArray(1, char(i)) + records[i]);
    QByteArray both(1, char(kValueCount));
    MeasureInfo m = ctx.measureInfo();
    m.setModuleCount(2);
    both += m.raw() + QByteArray(2 * ModuleAssembly::kModuleSize, '\x11');
    fuzz::writeSeed(dir, QStringLiteral("measure-and-modules"), both);
    AppContext::resetInstance();
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    clearStore();
    const int which = data[0] % (kValueCount + 1);
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    if (which < kValueCount) {
        put(kValues[which].root, kValues[which].name, rest);
    } else {
        put(SettingsRoot::Station, SettingName::MeasureInfo, rest.left(MeasureInfo::kSize));
        put(SettingsRoot::Station, SettingName::Modules, rest.mid(MeasureInfo::kSize));
    }
    loadAll();
    return 0;
}
