// Start-up of the desktop program up to a shown main window: single
// instance, folders, Q7.buf, settings, reference files, document kinds, main
// window with its menus and placement. Runs offscreen unless a platform is
// set. "First" starts in an empty program data folder (default reference
// files copied, all settings defaulted); "Again" starts where a previous run
// has left its files and settings.
#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/ui/DesktopApp.h"
#include "app/ui/MainWindow.h"
#include "base/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <clocale>
#include <memory>

using namespace kvelt;

namespace {

void useFolders(const QString &root)
{
    qputenv("KVELT_HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("KVELT_CONFIG_DIR", QFile::encodeName(root + QStringLiteral("/config")));
    SettingsStore::reset();
}

// One start: true once the main window is shown and exposed.
bool startOnce(std::unique_ptr<DesktopApp> &app)
{
    AppContext::resetInstance();
    CommandRegistry::instance().clear();
    DocumentKinds::instance().clear();
    app = std::make_unique<DesktopApp>();
    if (!app->start())
        return false;
    QCoreApplication::processEvents();
    MainWindow *w = app->mainWindow();
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

void stop(std::unique_ptr<DesktopApp> &app)
{
    if (app->mainWindow())
        app->mainWindow()->close();
    app->shutdown();
    app.reset();
    QCoreApplication::processEvents();
}

void BM_StartupAgain(benchmark::State &state)
{
    QTemporaryDir dir;
    useFolders(dir.path());
    std::unique_ptr<DesktopApp> app;
    if (!startOnce(app)) {
        state.SkipWithError("start-up failed");
        return;
    }
    stop(app);
    for (auto _ : state) {
        const bool shown = startOnce(app);
        state.PauseTiming();
        if (!shown)
            state.SkipWithError("main window not shown");
        stop(app);
        state.ResumeTiming();
    }
    state.SetLabel("to a shown main window");
}
BENCHMARK(BM_StartupAgain)->Unit(benchmark::kMillisecond);

void BM_StartupFirst(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        useFolders(dir->path());
        std::unique_ptr<DesktopApp> app;
        state.ResumeTiming();
        const bool shown = startOnce(app);
        state.PauseTiming();
        if (!shown)
            state.SkipWithError("main window not shown");
        stop(app);
        dir.reset();
        state.ResumeTiming();
    }
    state.SetLabel("empty program folder and settings");
}
BENCHMARK(BM_StartupFirst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
