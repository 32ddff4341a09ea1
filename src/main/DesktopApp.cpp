#include "main/DesktopApp.h"
#include "app/ExamplePrograms.h"
#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/refs/ReferenceData.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/MainWindow.h"
#include "plotting/DemoBlanks.h"
#include "plotting/DemoPlottings.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "processing/ui/CQ7MicFrm.h"
#include "q7lang/ui/ProgramWindows.h"
#include "app/ui/OptionsSheets.h"
#include "app/ui/SharedFonts.h"
#include "init/Subsystems.h"
#include "base/Messages.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include "research/AssemblyBuild.h"
#include "db/demo/DemoSetup.h"
#include "db/ui/DbUiCommands.h"
#include "db/WellFile.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "tools/GraduationsFolder.h"
#include "tools/ui/ToolCommands.h"

#include <QFileInfo>
#include "las/PlottingExport.h"
#include "las/ui/LasUiCommands.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kvelt {
namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &c, 1);
}

} // namespace

void DesktopApp::installTerminationHandlers()
{
    if (m_signalNotifier || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    m_signalNotifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &c, 1);
        if (m_main)
            m_main->postCommand(cmd::Exit);
        else
            QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

DesktopApp::DesktopApp(QObject *parent) : QObject(parent)
{
    m_previousInteraction = &interaction();
    setInteraction(&m_gui);
}

DesktopApp::~DesktopApp()
{
    for (int id : {cmd::SwitchLanguage, cmd::SystemOptions, cmd::MeasuringOptions})
        CommandRegistry::instance().removeHandler(id);
    shutdown();
    m_main.reset();
    setInteraction(m_previousInteraction);
}

bool DesktopApp::start(const QStringList &arguments)
{
    AppContext &app = AppContext::instance();
    app.setSettingsLoaded(false);
    initSubsystems();
    QStringList files = arguments;
    const bool restarted = files.removeAll(QString::fromLatin1(AppContext::kRestartedArgument)) > 0;
    for (QString &f : files)
        f = QFileInfo(f).absoluteFilePath();

    // One running copy (the refusal is always in English); files opened
    // from the file manager while it runs go to it.
    m_handedOver = false;
    if (!app.acquireInstanceLock([&] { return m_handedOver = InstanceChannel::handOver(files); }))
        return false;
    m_channel.listen();
    // Program folder and TEMP (no message when TEMP cannot be made), Q7.buf.
    app.prepareTempFolder();
    app.loadProgramBuffer();
    // Records, paths and working well, with their defaults and clamps.
    app.loadSettings();
    app.interfaceLanguageFromSettings();
    // The framework's own captions (standard dialog buttons, file dialogs)
    // in the interface language too.
    if (interfaceLanguage() == Language::Russian) {
        static QTranslator qtTexts;
        if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTexts);
    }

    // "Curve names": the program cannot run without it.
    const QString home = app.programFolder();
    installDefaultReferenceFiles(home);
    las::installDefaultBlank(home);
    installExamplePrograms(joinPath(home, QString::fromLatin1(kExampleProgramsFolder)));
    if (!loadCurveNamesAtStartup(referenceData(), home))
        return false;
    // "Information" when a database folder is set; a failure is shown and
    // the program goes on.
    const auto demoPlottings = [](const QString &root) {
        int written = 0;
        QString error;
        plotting::createDemoPlottingsInDatabase(root, &written, &error);
        plotting::createDemoBlanks(root, &written, &error);
    };
    const bool demo = !app.dbPathStored() && db::installDemoDatabase(app, demoPlottings);
    // The demo database brings its Blanks: they are the Blanks of a first start.
    if (demo)
        plotting::selectDemoBlanks(app);
    if (app.dbPathStored() || demo)
        loadInformationWithMessages(referenceData(), app.dbPath(), home);
    app.setSettingsLoaded(true);
    // The graduations folder with its tool descriptions.
    if (!tools::prepareGraduationsFolder(app))
        showPendingErrorBox();
    if (restarted)
        takeUpWorkingWell();

    DocumentKinds::instance().createAll();

    CommandRegistry &registry = CommandRegistry::instance();
    attachSettingsCommands(registry);
    attachApplicationCommands();
    m_main = std::make_unique<MainWindow>(registry);
    m_gui.setParentWidget(m_main.get());
    db::ui::attachDbCommands(registry, m_main.get());
    tools::ui::attachToolCommands(registry, m_main.get(), research::currentGraduationModules);
    attachHooks();
    // The shared fonts from the font of the program's dialogs.
    SharedFonts::build(QApplication::font("QDialog"));
    plotting::attachPlottingWindows(*m_main);
    processing::ui::attachMicroprogramWindows(registry, *m_main);
    q7lang::ui::attachProgramWindows(registry, *m_main);
    las::ui::attachLasCommands(registry, *m_main);

    m_main->showAtStoredPlacement();
    m_main->refreshCommandState();
    m_main->activateWindow();

    // The saved toggle states come back through their commands: each flag is
    // inverted here and the command inverts it again.
    GraphicInfo &g = app.graphicInfo();
    g.setSuperposition(!g.superposition());
    m_main->postCommand(cmd::Superposition);
    ProgramInfo &p = app.programInfo();
    p.setEditRegime(p.editRegime() != 0 ? 0u : 1u);
    m_main->postCommand(cmd::EditRegime);

    MainWindow *w = m_main.get();
    if (!files.isEmpty())
        QMetaObject::invokeMethod(w, [w, files] { w->openFiles(files); }, Qt::QueuedConnection);
    // Files handed over by a second copy open here, the window in front.
    connect(&m_channel, &InstanceChannel::filesReceived, w, [w](const QStringList &paths) {
        w->raise();
        w->activateWindow();
        w->openFiles(paths);
    });
    return true;
}

// After a restart the working well of the last run is taken up again when
// its well file still reads.
void DesktopApp::takeUpWorkingWell()
{
    AppContext &app = AppContext::instance();
    const QString number = app.workWellNumber();
    if (app.dbPath().isEmpty() || app.workWellField().isEmpty() || number.isEmpty())
        return;
    db::SWellIdW id;
    QuietErrors quiet;
    if (db::readWellFile(joinPath(app.dbPath(), app.workWellField()), number, true, &id) && id.number() == number)
        app.setWorkWellSelected(true);
}

void DesktopApp::attachApplicationCommands()
{
    CommandRegistry &registry = CommandRegistry::instance();
    registry.setHandler(cmd::SwitchLanguage, {[this] {
        if (AppContext::instance().switchLanguage() && m_main)
            m_main->postCommand(cmd::Exit);
    }, {}, {}});
    registry.setHandler(cmd::SystemOptions, {[this] {
        runSystemOptions(m_main.get());
        CommandRegistry::instance().notifyChanged();
    }, {}, {}});
    registry.setHandler(cmd::MeasuringOptions, {[this] { runMeasuringOptions(m_main.get()); }, {}, {}});
}

void DesktopApp::attachHooks()
{
    AppContext::Hooks &h = AppContext::instance().hooks();
    h.openDatabaseDocuments = [](const QString &path) {
        int n = 0;
        for (int id : {DocKind::Research, DocKind::Plotting})
            if (const DocumentKind *k = DocumentKinds::instance().find(id))
                n += k->documentCountUnder(path);
        return n;
    };
    h.closeDatabaseDocuments = [](const QString &path) {
        for (int id : {DocKind::Research, DocKind::Plotting})
            if (DocumentKind *k = DocumentKinds::instance().find(id); k && k->closeDocumentsUnder && !k->closeDocumentsUnder(path))
                return false;
        return true;
    };
    h.reloadInformation = [] {
        AppContext &a = AppContext::instance();
        loadInformationWithMessages(referenceData(), a.dbPath(), a.programFolder());
    };
    MainWindow *w = m_main.get();
    h.redrawAllViews = [w] {
        for (QMdiSubWindow *s : w->childFrames())
            s->update();
    };
}

bool DesktopApp::shutdown()
{
    if (m_shutDown)
        return true;
    m_shutDown = true;
    AppContext &app = AppContext::instance();
    // A restarted copy listens for files in its turn.
    m_channel.close();
    // The window is gone: only the restart hook stays.
    auto restart = app.hooks().startProcess;
    app.hooks() = AppContext::Hooks{};
    app.hooks().startProcess = restart;
    const bool ok = app.shutdown();
    app.releaseInstanceLock();
    return ok;
}

} // namespace kvelt
