#pragma once
// The desktop program's application object: brings the program up in its
// fixed order (single instance, folders, Q7.buf, settings, language,
// reference files, document kinds, main window, placement, saved toggles)
// and down again (settings saved when they were loaded, TEMP removed,
// restart after a language switch).

#include "app/InstanceChannel.h"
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
    // has been shown, or the files went to the running copy: handedOver()).
    // `arguments` are the files to open once the window is up; a leading
    // "--restarted" (a restart after a language switch) also takes up the
    // stored working well again.
    bool start(const QStringList &arguments = {});
    // The files were given to the copy already running; this one ends
    // quietly.
    bool handedOver() const { return m_handedOver; }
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

    void takeUpWorkingWell();

    GuiInteraction m_gui;
    InstanceChannel m_channel;
    bool m_handedOver = false;
    UserInteraction *m_previousInteraction = nullptr;
    std::unique_ptr<MainWindow> m_main;
    bool m_shutDown = false;
    QSocketNotifier *m_signalNotifier = nullptr;
};

} // namespace kvelt
