// The main window's menus: the menu tree of the commands, the list of
// the open windows in the Window menu, and the enabled and checked states.
#include "app/ui/MainWindow.h"
#include "app/AppContext.h"
#include "app/CommandChords.h"
#include "app/ui/Emblem.h"
#include "app/ui/FrameTexts.h"
#include "base/Messages.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

namespace kvelt {
// --- Menus ---------------------------------------------------------------

void MainWindow::buildMenus()
{
    const Language lang = interfaceLanguage();
    // Each top-level node becomes a menu-bar menu filled recursively from its children. Every
    // menu, top-level or nested, refreshes the enabled and checked states just before it opens.
    for (const MenuNode &top : mainMenu()) {
        QMenu *menu = menuBar()->addMenu(msg(top.textId()));
        menu->setObjectName(QStringLiteral("menu%1").arg(top.id));
        fillMenu(menu, top.children);
        m_menus.append(menu);
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshCommandState);
        // Only the Window menu also rebuilds its list of windows. Qt calls slots in connection
        // order, so the state refresh runs before the list is rebuilt.
        if (top.id == kWindowMenuText)
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { listWindows(menu); });
    }
    (void)lang;
}

// The Window menu ends with the open document windows, the active one
// checked.
void MainWindow::listWindows(QMenu *menu)
{
    // Items from the previous showing are taken out of the menu and handed to deleteLater, so
    // their deletion waits for the event loop.
    for (QAction *a : std::as_const(m_windowItems)) {
        menu->removeAction(a);
        a->deleteLater();
    }
    m_windowItems.clear();
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    if (windows.isEmpty())
        return;
    // The separator is kept with the window items so that it is removed again on the next showing.
    m_windowItems.append(menu->addSeparator());
    int n = 0;
    for (QMdiSubWindow *w : windows) {
        ++n;
        QString title = w->windowTitle();
        // Ampersands in a title are doubled so Qt shows them literally instead of taking them as
        // mnemonic markers.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only the first nine windows get a digit mnemonic. For example, the third window titled
        // "Plan" reads "&3 Plan", and from the tenth window on the bare title is shown.
        QAction *a = menu->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title);
        a->setCheckable(true);
        a->setChecked(w == m_area->activeSubWindow());
        // The window may close between the building of the menu and the click. The guard then
        // becomes null, and the click does nothing.
        QPointer<QMdiSubWindow> guard(w);
        connect(a, &QAction::triggered, this, [this, guard] {
            if (guard)
                m_area->setActiveSubWindow(guard);
        });
        m_windowItems.append(a);
    }
}

// Radio items at one level share a single QActionGroup, created when the first radio item appears,
// which makes them mutually exclusive. Popups recurse with their own group.
void MainWindow::fillMenu(QMenu *menu, const std::vector<MenuNode> &nodes)
{
    QActionGroup *radios = nullptr;
    for (const MenuNode &n : nodes) {
        switch (n.kind) {
        case MenuNode::Separator:
            menu->addSeparator();
            break;
        case MenuNode::Popup: {
            QMenu *sub = menu->addMenu(msg(n.textId()));
            sub->setObjectName(QStringLiteral("menu%1").arg(n.id));
            fillMenu(sub, n.children);
            m_menus.append(sub);
            connect(sub, &QMenu::aboutToShow, this, &MainWindow::refreshCommandState);
            break;
        }
        default: {
            // A key text of the item (after a tab) comes with it; otherwise
            // the chord of the command is shown.
            QString text = msg(n.textId());
            if (!text.contains(QLatin1Char('\t'))) {
                const QString chord = chordText(n.id, interfaceLanguage());
                if (!chord.isEmpty())
                    text += QLatin1Char('\t') + chord;
            }
            QAction *a = menu->addAction(text);
            // The action carries its command id. Its status tip is the message looked up by that
            // same id.
            a->setData(n.id);
            a->setStatusTip(msg(n.id));
            a->setCheckable(n.kind == MenuNode::Check || n.kind == MenuNode::Radio);
            if (n.kind == MenuNode::Radio) {
                if (!radios)
                    radios = new QActionGroup(menu);
                radios->addAction(a);
            }
            const int id = n.id;
            // States are refreshed right after the command runs, so check marks show its effect
            // before the next menu opening.
            connect(a, &QAction::triggered, this, [this, id] {
                m_registry.execute(id);
                refreshCommandState();
            });
            m_actions.insert(id, a);
            break;
        }
        }
    }
}

// Enabled and checked states come from the registry's predicates, looked up by the command id kept
// as each action's key.
void MainWindow::refreshCommandState()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        QAction *a = it.value();
        a->setEnabled(m_registry.isEnabled(it.key()));
        if (a->isCheckable())
            a->setChecked(m_registry.isChecked(it.key()));
    }
    // The indicator texts are set only when all six panes exist (the message pane plus five
    // indicators). Pane 1 shows superposition and pane 2 the edit regime; each shows its text
    // while the state is on and is blank otherwise.
    if (m_panes.size() == 6) {
        const AppContext &app = AppContext::instance();
        m_panes[1]->setText(app.graphicInfo().superposition() ? msg(FrameMsg::PaneSupp) : QString());
        m_panes[2]->setText(app.programInfo().editRegime() != 0 ? msg(FrameMsg::PaneEdit) : QString());
    }
}

} // namespace kvelt
