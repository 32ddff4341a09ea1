/*
 * Holds the one application context for the process: it is created on first use, and
 * `resetInstance` destroys it so the next `instance()` builds a fresh one. `loadSettings` fills
 * the records, paths and working well from `SettingsStore`. Any missing or refused value is
 * replaced by defaults. `saveSettings` writes them back only after `setSettingsLoaded(true)`. The
 * instance lock, the language switch and `shutdown` share the restart flags: `switchLanguage` sets
 * them, `cancelLanguageSwitch` undoes them, and `shutdown` acts on them after saving, removing
 * TEMP and writing Q7.buf.
 */
#include "app/AppContext.h"
#include "base/Paths.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QProcess>

namespace kvelt {
namespace {

std::unique_ptr<AppContext> &globalContext()
{
    // A function-local static, so the same pointer backs `instance()` and `resetInstance()`. It
    // stays null between a reset and the next `instance()` call.
    static std::unique_ptr<AppContext> c;
    return c;
}

const QString kLockName = QStringLiteral("kvelt.lock");
const QString kBufferName = QStringLiteral("Q7.buf");

// Setting names are UTF-8 constants; this converts one to the `QString` that `SettingsStore`
// takes.
QString name(const char *n) { return QString::fromUtf8(n); }

// A path or name value: missing gives nullopt; the text ends at the first
// NUL or at the fixed buffer's end, and the in-memory buffer keeps room for
// its NUL.
std::optional<QString> readText(SettingsRoot root, const char *value, int units)
{
    // Reads the value with its size limit in UTF-16 units; an absent value stays `nullopt`, so
    // callers can tell "not stored" from "stored empty".
    auto s = SettingsStore::instance().readString(root, name(value), units);
    // Keeps at most `units - 1` characters so the fixed buffer keeps its NUL. For example,
    // `kFieldUnits` 36 leaves at most 35 characters, the same as `kFieldMaxChars`.
    if (s)
        s->truncate(units - 1);
    return s;
}

} // namespace

AppContext &AppContext::instance()
{
    auto &c = globalContext();
    if (!c)
        c = std::make_unique<AppContext>();
    return *c;
}

void AppContext::resetInstance() { globalContext().reset(); }

// The working well starts as 64 zero bytes, so `workWellNumber` and `workWellPad` read empty text
// before anything is loaded.
AppContext::AppContext() : m_workWell(kWellIdSize, '\0') {}

AppContext::~AppContext() = default;

// --- Folders ----------------------------------------------------------------

QString AppContext::programFolder() const { return programDataDir(); }
QString AppContext::tempFolder() const { return tempDir(); }

bool AppContext::prepareTempFolder()
{
    // Short-circuits: TEMP is not attempted when the program data folder cannot be made.
    return QDir().mkpath(programFolder()) && QDir().mkpath(tempFolder());
}

void AppContext::removeTempFolder()
{
    QDir temp(tempFolder());
    if (temp.exists())
        temp.removeRecursively();
}

bool AppContext::loadProgramBuffer()
{
    QDir().mkpath(programFolder());
    // The folder is created first so that Q7.buf has a place to be created in.
    return m_prgBuf.load(joinPath(programFolder(), kBufferName));
}

// --- Settings ---------------------------------------------------------------

void AppContext::loadSettings()
{
    SettingsStore &store = SettingsStore::instance();
    QByteArray raw;

    // "Measure Info" and the module assembly.
    if (!store.readRecord(SettingsRoot::Station, name(SettingName::MeasureInfo), MeasureInfo::kSize, &raw) || !m_measure.setRaw(raw))
        m_measure.setDefaults();
    // Clamping runs on stored and default values alike.
    m_measure.clamp();
    // The channel and Reading lists of the assembly are rebuilt when a
    // Control unit document is created; their counts go with them.
    m_measure.setChannelCount(0);
    // Both counts are zeroed on every load, whatever the stored record holds.
    m_measure.setReadingCount(0);
    m_modules.clear();
    // The count is read after clamping; the size rule for the stored assembly is checked against
    // it.
    const std::uint32_t count = m_measure.moduleCount();
    const auto stored = store.read(SettingsRoot::Station, name(SettingName::Modules));
    // The assembly is kept only if it is stored, its size is acceptable for `count` and `setRaw`
    // takes it. Otherwise `clearModules` also sets the module count to 0, so "Measure Info" never
    // names modules that are not loaded.
    if (!stored || !ModuleAssembly::acceptable(std::uint64_t(stored->size()), count) || !m_modules.setRaw(*stored))
        clearModules();

    // Graduations folder.
    m_gradPath = readText(SettingsRoot::Station, SettingName::GradPath, kPathUnits).value_or(QString());

    // Working well.
    if (!store.readRecord(SettingsRoot::User, name(SettingName::WorkWell), kWellIdSize, &raw))
        raw = QByteArray(kWellIdSize, '\0');
    // A missing record becomes 64 zero bytes, the same as a working well never chosen.
    m_workWell = raw;
    m_workWellField = readText(SettingsRoot::User, SettingName::WorkWellField, kFieldUnits).value_or(QString());

    // "Graphic Info" (defaults over the values in memory) and "Program Info".
    if (!store.readRecord(SettingsRoot::User, name(SettingName::GraphicInfo), GraphicInfo::kSize, &raw) || !m_graphic.setRaw(raw))
        m_graphic.setDefaults();
    m_graphic.clamp();
    if (!store.readRecord(SettingsRoot::User, name(SettingName::ProgramInfo), ProgramInfo::kSize, &raw) || !m_program.setRaw(raw)) {
        m_program.setDefaults();
        // Only for defaults: the interface language comes from `m_firstStartLanguage` (the
        // locale's unless set), not from any stored value.
        m_program.setEnglishInterface(m_firstStartLanguage == Language::English ? 1u : 0u);
    }

    // "Editor Colorizer".
    if (!store.readRecord(SettingsRoot::User, name(SettingName::EditorColorizer), EditorColorizer::kSize, &raw) || !m_colorizer.setRaw(raw))
        m_colorizer.setDefaults();

    // Database, Blank and Q7-program folders.
    const auto db = readText(SettingsRoot::User, SettingName::DbPath, kPathUnits);
    // True even for a stored empty path, because only presence is tested.
    m_dbPathStored = db.has_value();
    m_dbPath = db.value_or(QString());
    m_blanksPath = readText(SettingsRoot::User, SettingName::BlanksPath, kPathUnits).value_or(QString());
    m_programsPath = readText(SettingsRoot::User, SettingName::ProgramsPath, kPathUnits).value_or(QString());
}

bool AppContext::saveSettings()
{
    // Before the settings are loaded nothing is written and the result is success, so a refused or
    // failed start does not overwrite the stored values with defaults.
    if (!m_settingsLoaded)
        return true;
    SettingsStore &store = SettingsStore::instance();
    // The assembly decides the module count that goes with it.
    m_measure.setModuleCount(std::uint32_t(m_modules.count()));
    // `&=` lets every value be attempted after a failure; the result is false if any single write
    // failed.
    bool ok = true;
    ok &= store.write(SettingsRoot::Station, name(SettingName::MeasureInfo), m_measure.raw());
    ok &= store.write(SettingsRoot::Station, name(SettingName::Modules), m_modules.raw());
    ok &= store.writeString(SettingsRoot::Station, name(SettingName::GradPath), m_gradPath, kPathUnits);
    ok &= store.write(SettingsRoot::User, name(SettingName::WorkWell), m_workWell);
    ok &= store.writeString(SettingsRoot::User, name(SettingName::WorkWellField), m_workWellField, kFieldUnits);
    ok &= store.write(SettingsRoot::User, name(SettingName::GraphicInfo), m_graphic.raw());
    ok &= store.write(SettingsRoot::User, name(SettingName::ProgramInfo), m_program.raw());
    ok &= store.write(SettingsRoot::User, name(SettingName::EditorColorizer), m_colorizer.raw());
    ok &= store.writeString(SettingsRoot::User, name(SettingName::DbPath), m_dbPath, kPathUnits);
    ok &= store.writeString(SettingsRoot::User, name(SettingName::BlanksPath), m_blanksPath, kPathUnits);
    ok &= store.writeString(SettingsRoot::User, name(SettingName::ProgramsPath), m_programsPath, kPathUnits);
    return ok;
}

Language AppContext::interfaceLanguageFromSettings()
{
    const Language lang = languageOf(m_program);
    // Installs the language globally as well as returning it.
    setInterfaceLanguage(lang);
    return lang;
}

Language AppContext::languageOf(const ProgramInfo &info)
{
    // Any nonzero flag means English, not only 1.
    return info.englishInterface() != 0 ? Language::English : Language::Russian;
}

Language AppContext::startLanguage()
{
    QByteArray raw;
    ProgramInfo info;
    // Reads only "Program Info", without touching the instance. It falls back to the locale when
    // the record is missing, wrongly sized or refused by `setRaw`.
    if (SettingsStore::instance().readRecord(SettingsRoot::User, name(SettingName::ProgramInfo), ProgramInfo::kSize, &raw)
        && info.setRaw(raw))
        return languageOf(info);
    return localeLanguage();
}

Language AppContext::localeLanguage()
{
    return QLocale::system().language() == QLocale::Russian ? Language::Russian : Language::English;
}

bool AppContext::setModules(const QByteArray &raw)
{
    if (!m_modules.setRaw(raw))
        return false;
    // The module count changes only when the assembly was accepted.
    m_measure.setModuleCount(std::uint32_t(m_modules.count()));
    return true;
}

void AppContext::clearModules()
{
    m_modules.clear();
    m_measure.setModuleCount(0);
}

// --- Working well -----------------------------------------------------------

void AppContext::setWorkWellId(const QByteArray &id)
{
    // Cuts to, or pads with zeros to, exactly 64 bytes. A 10-byte id gains 54 zeros, and an
    // 80-byte id keeps its first 64.
    QByteArray b = id.left(kWellIdSize);
    b.append(QByteArray(kWellIdSize - b.size(), '\0'));
    m_workWell = b;
}

QString AppContext::workWellNumber() const { return getUtf16(m_workWell, 0, kWellUnits); }
// The pad starts right after the number, at byte 32 (2 bytes × 16 units).
QString AppContext::workWellPad() const { return getUtf16(m_workWell, 2 * kWellUnits, kWellUnits); }

// --- Single instance --------------------------------------------------------

bool AppContext::acquireInstanceLock(const std::function<bool()> &handOver)
{
    // A lock already held is reused instead of opening a second lock file.
    if (m_lock && m_lock->isLocked())
        return true;
    QDir().mkpath(programFolder());
    auto lock = std::make_unique<QLockFile>(joinPath(programFolder(), kLockName));
    // The lock lives as long as the program; only a dead owner makes it stale.
    lock->setStaleLockTime(0);
    // A timeout of 0 means no waiting: a held lock fails at once.
    if (!lock->tryLock(0)) {
        // `LockFailedError` means another process holds the lock; any other error falls through to
        // running without a lock.
        if (lock->error() == QLockFile::LockFailedError) {
            // The message shows only when there is no hand-over or it returned false; a successful
            // hand-over refuses silently.
            if (!handOver || !handOver())
                showError(msg(MsgId::OnlyOneInstance, Language::English));
            return false;
        }
        // The folder is not writable: there is no lock to share, so the
        // program runs without one rather than not at all.
        return true;
    }
    m_lock = std::move(lock);
    return true;
}

void AppContext::releaseInstanceLock()
{
    if (m_lock)
        m_lock->unlock();
    // The lock is dropped after unlocking, so `holdsInstanceLock` is false afterwards.
    m_lock.reset();
}

bool AppContext::holdsInstanceLock() const { return m_lock && m_lock->isLocked(); }

bool AppContext::startRestartedCopy()
{
    // An installed hook replaces the real process start.
    if (m_hooks.startProcess)
        return m_hooks.startProcess();
    const QString exe = QCoreApplication::applicationFilePath();
    if (exe.isEmpty())
        return false;
    return QProcess::startDetached(exe, m_restartArguments);
}

// --- Language switch --------------------------------------------------------

bool AppContext::switchLanguage()
{
    const std::uint32_t old = m_program.englishInterface();
    // The flag is inverted before the question, and on "No" the old value goes back, so a refusal
    // leaves the settings unchanged.
    m_program.setEnglishInterface(old != 0 ? 0u : 1u);
    if (!confirm(msg(kRestartQuestion))) {
        m_program.setEnglishInterface(old);
        return false;
    }
    // Kept for `cancelLanguageSwitch`, which restores exactly this value.
    m_languageBeforeSwitch = old;
    m_switchPending = true;
    m_restartRequested = true;
    return true;
}

void AppContext::cancelLanguageSwitch()
{
    // Without a switch in progress nothing is touched, even if a restart was requested some other
    // way.
    if (!m_switchPending)
        return;
    m_program.setEnglishInterface(m_languageBeforeSwitch);
    m_restartRequested = false;
    m_switchPending = false;
}

// --- Shutdown ---------------------------------------------------------------

bool AppContext::shutdown()
{
    // Saving comes first; its result is what `shutdown` returns, whatever the later steps do.
    const bool ok = saveSettings();
    // TEMP belongs to the running copy: a copy refused at start (no lock,
    // nothing loaded) leaves it to the one that runs.
    if (m_settingsLoaded || holdsInstanceLock())
        removeTempFolder();
    // Q7.buf is written back only when it was loaded.
    if (m_prgBuf.isLoaded())
        m_prgBuf.save();
    if (m_restartRequested) {
        // The lock is released before the new copy starts, so that copy's `acquireInstanceLock`
        // can succeed.
        releaseInstanceLock();
        m_restartStarted = startRestartedCopy();
    }
    return ok;
}

} // namespace kvelt
