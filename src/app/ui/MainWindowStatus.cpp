// The main window's status bar: the message pane and the five indicator
// panes (superposition, edit regime and the keyboard locks).
#include "app/ui/MainWindow.h"
#include "app/AppContext.h"
#include "app/ui/FrameTexts.h"
#include "base/Messages.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <optional>

namespace kvelt {
namespace {

// Keyboard lock lights as the kernel shows them; nullopt when this machine
// has none to read (a remote or virtual display).
std::optional<bool> lockLight(const QString &name)
{
    const QDir leds(QStringLiteral("/sys/class/leds"));
    if (!leds.exists())
        return std::nullopt;
    const QStringList entries = leds.entryList({QStringLiteral("*::") + name}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return std::nullopt;
    for (const QString &e : entries) {
        QFile f(leds.filePath(e) + QStringLiteral("/brightness"));
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed().toInt() != 0)
            return true;
    }
    return false;
}

} // namespace

// --- Status bar ------------------------------------------------------------

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    auto *message = new QLabel(msg(FrameMsg::Ready), bar);
    message->setObjectName(QStringLiteral("paneMessage"));
    bar->addWidget(message, 1);
    m_panes.append(message);
    const struct {
        int textId;
        const char *name;
    } panes[] = {{FrameMsg::PaneSupp, "paneSupp"}, {FrameMsg::PaneEdit, "paneEdit"}, {FrameMsg::PaneNum, "paneNum"},
                 {FrameMsg::PaneCap, "paneCap"}, {FrameMsg::PaneScrl, "paneScrl"}};
    for (const auto &p : panes) {
        auto *label = new QLabel(bar);
        label->setObjectName(QLatin1String(p.name));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Wide enough for its text whether shown or not.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(msg(p.textId)) + 12);
        bar->addPermanentWidget(label);
        m_panes.append(label);
    }
}

QString MainWindow::messagePaneText() const
{
    const QString current = statusBar()->currentMessage();
    return current.isEmpty() ? m_panes.value(0) ? m_panes[0]->text() : QString() : current;
}

void MainWindow::updateLockPanes()
{
    const struct {
        int pane;
        int textId;
        const char *led;
    } locks[] = {{3, FrameMsg::PaneNum, "numlock"}, {4, FrameMsg::PaneCap, "capslock"}, {5, FrameMsg::PaneScrl, "scrolllock"}};
    for (const auto &l : locks) {
        QLabel *label = m_panes.value(l.pane);
        if (!label)
            continue;
        const std::optional<bool> on = lockLight(QLatin1String(l.led));
        // Unknown state: the indicator is shown greyed.
        label->setText(!on || *on ? msg(l.textId) : QString());
        label->setEnabled(on.has_value());
    }
}

} // namespace kvelt
