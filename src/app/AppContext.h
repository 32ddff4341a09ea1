#pragma once
// AppContext: the headless core of the application object (CQ7). One
// instance for the whole run holds the global configuration every
// subsystem reads and changes in memory:
//   - the program data folder and its TEMP folder;
//   - the four folder paths (database, graduations, Blanks, Q7-programs);
//   - the working well (64-byte identity and field name);
//   - the settings records "Measure Info", "Graphic Info", "Program Info",
//     "Editor Colorizer" and the module assembly "Sborka of Modules";
//   - the program buffer Q7.buf;
//   - the flags: working well selected, settings loaded, restart requested.
// Only this class loads the settings (at start) and saves them (at exit).
//
// Start-up order, as the GUI runs it:
//   acquireInstanceLock()            single instance (56833 in English)
//   prepareTempFolder()              TEMP inside the program data folder
//   loadProgramBuffer()              Q7.buf
//   loadSettings()                   records, paths, working well
//   interfaceLanguageFromSettings()  interface language
//   -- "Curve names" (fatal when it fails; settings stay unsaved)
//   -- "Information" when dbPathStored()
//   setSettingsLoaded(true)
// Shutdown: shutdown() (save when loaded, TEMP removed, Q7.buf written,
// restart after a language switch).
//
// Everything runs on the interface thread.

#include "app/ProgramBuffer.h"
#include "app/SettingsRecords.h"
#include "base/Messages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

namespace kvelt {

class AppContext {
public:
    static constexpr int kWellIdSize = 64;
    static constexpr int kWellUnits = 16;     // number and pad, UTF-16 units each
    static constexpr int kFieldUnits = 36;    // "Work Well's Field": 72 bytes
    static constexpr int kFieldMaxChars = 35;
    static constexpr int kPathMaxChars = 259;  // 260-unit buffer with its NUL
    static constexpr int kFolderMaxChars = 255; // what the option pages accept

    // Number of the text used here.
    static constexpr int kRestartQuestion = 56850;

    static AppContext &instance();
    // Puts the instance back to its state before start-up (tests; the CLI
    // between commands). Releases the instance lock.
    static void resetInstance();

    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // --- Folders ------------------------------------------------------------
    QString programFolder() const;   // base/Paths.h programDataDir()
    QString tempFolder() const;      // "TEMP" inside it
    // Creates the program data folder and TEMP when missing; false (no
    // message, the program goes on) when TEMP cannot be made.
    bool prepareTempFolder();
    // Deletes everything inside TEMP and removes it.
    void removeTempFolder();

    // --- Program buffer Q7.buf ---------------------------------------------
    bool loadProgramBuffer();
    CQ7PrgBuf &programBuffer() { return m_prgBuf; }

    // --- Settings -----------------------------------------------------------
    // Reads every record and path as start-up does: defaults for missing or
    // wrongly sized values, clamps, the module assembly size rule, emptied
    // channel and Reading counts. Does not set settingsLoaded: the GUI sets it
    // once the reference files are read, the CLI right away.
    void loadSettings();
    // Writes every record and path (only when settingsLoaded); false when a
    // value could not be written.
    bool saveSettings();
    // The interface language of the loaded "Program Info", installed with
    // setInterfaceLanguage().
    Language interfaceLanguageFromSettings();
    // The interface language a "Program Info" record names (its English
    // flag).
    static Language languageOf(const ProgramInfo &info);
    // A first start (no "Program Info" stored) takes the language of the
    // system locale: Russian for a Russian locale, English otherwise.
    static Language localeLanguage();
    // The language the program would start in, read from the settings store
    // without loading the rest: the stored "Program Info"'s, or the locale's.
    static Language startLanguage();
    Language firstStartLanguage() const { return m_firstStartLanguage; }
    void setFirstStartLanguage(Language lang) { m_firstStartLanguage = lang; }

    MeasureInfo &measureInfo() { return m_measure; }
    const MeasureInfo &measureInfo() const { return m_measure; }
    GraphicInfo &graphicInfo() { return m_graphic; }
    const GraphicInfo &graphicInfo() const { return m_graphic; }
    ProgramInfo &programInfo() { return m_program; }
    const ProgramInfo &programInfo() const { return m_program; }
    EditorColorizer &editorColorizer() { return m_colorizer; }
    const EditorColorizer &editorColorizer() const { return m_colorizer; }
    // The module assembly; setModules() keeps the module count of
    // "Measure Info" equal to the assembly's.
    const ModuleAssembly &modules() const { return m_modules; }
    bool setModules(const QByteArray &raw);
    void clearModules();

    // --- Paths (fixed 260-unit buffers: at most 259 characters) ------------
    QString dbPath() const { return m_dbPath; }
    QString gradPath() const { return m_gradPath; }
    QString blanksPath() const { return m_blanksPath; }
    QString programsPath() const { return m_programsPath; }
    void setDbPath(const QString &p) { m_dbPath = p.left(kPathMaxChars); }
    void setGradPath(const QString &p) { m_gradPath = p.left(kPathMaxChars); }
    void setBlanksPath(const QString &p) { m_blanksPath = p.left(kPathMaxChars); }
    void setProgramsPath(const QString &p) { m_programsPath = p.left(kPathMaxChars); }
    // True when "Path to DB" was read at start (the "Information" file is
    // loaded then).
    bool dbPathStored() const { return m_dbPathStored; }

    // --- Working well -------------------------------------------------------
    // 64 bytes: well number and pad, 16 UTF-16 units each.
    const QByteArray &workWellId() const { return m_workWell; }
    void setWorkWellId(const QByteArray &id64);
    QString workWellNumber() const;
    QString workWellPad() const;
    QString workWellField() const { return m_workWellField; }
    void setWorkWellField(const QString &field) { m_workWellField = field.left(kFieldMaxChars); }
    bool workWellSelected() const { return m_workWellSelected; }
    void setWorkWellSelected(bool on) { m_workWellSelected = on; }

    // --- Flags --------------------------------------------------------------
    bool settingsLoaded() const { return m_settingsLoaded; }
    void setSettingsLoaded(bool on) { m_settingsLoaded = on; }
    bool restartRequested() const { return m_restartRequested; }
    void setRestartRequested(bool on) { m_restartRequested = on; }

    // --- Operating system ----------------------------------------------------
    // The two version flags other parts test (layered windows, newer
    // dialogs): every supported system has what they stand for.
    static constexpr bool osAtLeastXp() { return true; }
    static constexpr bool osAtLeastVista() { return true; }

    // --- Single instance ----------------------------------------------------
    // A lock file in the program data folder. A second copy is refused with
    // 56833 "Only one instance of the program can be launched", always in
    // English (error icon, through the user interaction) and false; unless
    // `handOver` (asked only then) gave its work to the running copy: then
    // false without a message.
    bool acquireInstanceLock(const std::function<bool()> &handOver = {});
    void releaseInstanceLock();
    bool holdsInstanceLock() const;
    // Starts the executable again (after the lock was released) with the
    // restart arguments.
    bool startRestartedCopy();
    // What the restarted copy is given: the documents to reopen and the
    // mark that it should take up the working well again.
    void setRestartArguments(const QStringList &args) { m_restartArguments = args; }
    const QStringList &restartArguments() const { return m_restartArguments; }
    static constexpr const char *kRestartedArgument = "--restarted";

    // --- Language switch (command 12289) ----------------------------------
    // Inverts the English-interface flag and asks 57089 + 56850 + 57090
    // (Yes/No). No: the flag is restored, false. Yes: the new flag stays,
    // the restart is requested and true is returned; the caller then posts
    // the exit command (57665).
    bool switchLanguage();
    // The exit that followed a switch was cancelled (an unsaved document
    // kept the program running): the flag is restored and the restart
    // request cleared. Nothing happens without a pending switch.
    void cancelLanguageSwitch();

    // Shutdown: saveSettings() (when loaded), TEMP emptied and removed (by
    // the copy that holds the lock or loaded the settings, never by a copy
    // refused at start),
    // Q7.buf written, and after a language switch the lock released and a
    // new copy started. Returns false when settings could not be written.
    bool shutdown();
    // Whether a new copy was started by shutdown() (for the caller's log).
    bool restartStarted() const { return m_restartStarted; }

    // --- Option sheets -----------------------------------------------------
    // Last active page of each sheet (remembered for the run).
    int lastSystemOptionsPage = 0;
    int lastMeasuringOptionsPage = 0;

    // Hooks the main window installs for effects outside this module.
    struct Hooks {
        // Number of open documents of the Research and Plotting kinds stored
        // at `path` or below it (all of them for an empty path).
        std::function<int(const QString &path)> openDatabaseDocuments;
        // Closes those documents, each modified one after its usual save
        // question; false when one stayed open (the user cancelled).
        std::function<bool(const QString &path)> closeDatabaseDocuments;
        // Reloads the "Information" file after the database folder changed.
        std::function<void()> reloadInformation;
        // Re-colours every open Q7-program document.
        std::function<void()> recolourProgramDocuments;
        // Redraws all views of all open child windows.
        std::function<void()> redrawAllViews;
        // The measuring options changed (the control unit link takes them up).
        std::function<void()> measuringOptionsApplied;
        // Restarting copy; replaced in tests.
        std::function<bool()> startProcess;
    };
    Hooks &hooks() { return m_hooks; }

private:
    MeasureInfo m_measure;
    GraphicInfo m_graphic;
    ProgramInfo m_program;
    EditorColorizer m_colorizer;
    ModuleAssembly m_modules;
    CQ7PrgBuf m_prgBuf;

    QString m_dbPath, m_gradPath, m_blanksPath, m_programsPath;
    bool m_dbPathStored = false;
    QByteArray m_workWell;
    QString m_workWellField;

    bool m_workWellSelected = false;
    bool m_settingsLoaded = false;
    bool m_restartRequested = false;
    bool m_restartStarted = false;

    bool m_switchPending = false;
    Language m_firstStartLanguage = localeLanguage();
    QStringList m_restartArguments;
    std::uint32_t m_languageBeforeSwitch = 0;

    std::unique_ptr<QLockFile> m_lock;
    Hooks m_hooks;
};

} // namespace kvelt
