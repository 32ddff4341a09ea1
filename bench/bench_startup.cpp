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
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <chrono>
#include <clocale>
#include <cstdio>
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
    // Shown: the window system has exposed the window (the display server
    // answers within a few event rounds).
    MainWindow *w = app->mainWindow();
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed())
            return true;
    } while (t.elapsed() < 3000);
    return false;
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
        stop(app);
        if (!shown) {
            state.SkipWithError("main window not shown");
            break;
        }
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
        stop(app);
        dir.reset();
        if (!shown) {
            state.SkipWithError("main window not shown");
            break;
        }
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
    // The application object is made once per process; its cost is part of
    // every real start and is printed beside the figures.
    const auto before = std::chrono::steady_clock::now();
    QApplication qapp(argc, argv);
    const auto after = std::chrono::steady_clock::now();
    std::fprintf(stderr, "application object (%s): %.1f ms\n", qPrintable(QGuiApplication::platformName()),
                 std::chrono::duration<double, std::milli>(after - before).count());
    std::setlocale(LC_NUMERIC, "C");
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
