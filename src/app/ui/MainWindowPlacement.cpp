// The main window's stored placement ("Window Placement") and its showing
// at start.
#include "app/ui/MainWindow.h"
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace kvelt {
// --- Placement ---------------------------------------------------------------

WindowPlacement MainWindow::currentPlacement() const
{
    WindowPlacement p;
    const bool max = isMaximized() || (isMinimized() && (windowState() & Qt::WindowMaximized));
    if (isMinimized()) {
        p.showCmd = WindowPlacement::Minimized;
        if (max)
            p.flags |= WindowPlacement::RestoreToMaximized;
    } else {
        p.showCmd = max ? WindowPlacement::Maximized : WindowPlacement::Normal;
    }
    p.normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    return p;
}

void MainWindow::savePlacement() const
{
    currentPlacement().save(QLatin1String(kPlacementValue));
}

void MainWindow::applyPlacement(const WindowPlacement &placement)
{
    QRect r = placement.normal;
    r.setSize(r.size().expandedTo(QSize(kMinWidth, kMinHeight)));
    // A rectangle on no screen (a monitor since removed) comes back onto the
    // primary screen.
    bool visible = false;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(r);
        if (common.width() >= 64 && common.height() >= 32)
            visible = true;
    }
    if (!visible) {
        if (QScreen *s = QGuiApplication::primaryScreen()) {
            const QRect work = s->availableGeometry();
            r.setSize(r.size().boundedTo(work.size()).expandedTo(QSize(kMinWidth, kMinHeight)));
            r.moveCenter(work.center());
        }
    }
    setGeometry(r);
    if (placement.maximized())
        showFilled();
    else
        showNormal();
}

void MainWindow::showFilled()
{
    showMaximized();
    // Without a window manager a maximize request does nothing: the window
    // then takes the work area itself.
    QTimer::singleShot(250, this, [this] {
        QScreen *s = screen();
        if (!s || !isMaximized())
            return;
        const QRect work = s->availableGeometry();
        if (frameGeometry().width() < work.width() * 9 / 10 || frameGeometry().height() < work.height() * 9 / 10)
            setGeometry(work);
    });
}

void MainWindow::showAtStoredPlacement()
{
    if (const auto p = WindowPlacement::load(QLatin1String(kPlacementValue))) {
        applyPlacement(*p);
    } else {
        // First start: maximized.
        showFilled();
    }
}

} // namespace kvelt
