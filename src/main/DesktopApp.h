#pragma once
// The desktop program's application object: brings the program up in its
// fixed order (single instance, folders, Q7.buf, settings, language,
// reference files, document kinds, main window, placement, saved toggles)
// and down again (settings saved when they were loaded, TEMP removed,
// restart after a language switch).

#include "base/ui/GuiInteraction.h"

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <memory>

namespace kvelt {

class MainWindow;

class DesktopApp : public QObject {
    Q_OBJECT
public:
    explicit DesktopApp(QObject *parent = nullptr);
    ~DesktopApp() override;

    // Start-up. False: the program ends without a main window (the reason
    // has been shown). `files` are opened once the window is up.
    bool start(const QStringList &files = {});
    // Shutdown, after the event loop has ended or after a failed start.
    // False when a settings value could not be written.
    bool shutdown();

    MainWindow *mainWindow() const { return m_main.get(); }

    // SIGTERM, SIGINT and SIGHUP (logout, system shutdown, kill) end the
    // program through its normal exit, so the settings are saved and TEMP
    // removed; a document that asks to be saved still asks.
    void installTerminationHandlers();

private:
    void attachApplicationCommands();
    void attachHooks();

    GuiInteraction m_gui;
    UserInteraction *m_previousInteraction = nullptr;
    std::unique_ptr<MainWindow> m_main;
    bool m_shutDown = false;
    QSocketNotifier *m_signalNotifier = nullptr;
};

} // namespace kvelt
