// The desktop program started offscreen, in Russian (a fresh installation)
// and then in English (the language saved at exit): the menu tree, the
// chords, the status panes, the About box, the minimum size and the stored
// placement. With KVELT_GRAB_DIR set, the window, a menu and the About box
// are saved there as PNG files.
#include "common/QtTestMain.h"
#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/WindowPlacement.h"
#include "app/ui/AboutBox.h"
#include "app/ui/ChildFrame.h"
#include "main/DesktopApp.h"
#include "common/Chords.h"
#include "common/Modal.h"
#include "app/ui/Emblem.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "common/TestEnv.h"

#include <QAction>
#include <QFileDialog>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <clocale>
#include <memory>

using namespace kvelt;

namespace {

using test::latin;
using test::russian;
using test::typeWithCtrl;

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void unreadableCurveNamesEndStartUp();
    void russianFreshStart();
    void englishAfterRestart();
    void languageSwitchAndClosingRules();
    void cleanupTestCase();

private:
    std::unique_ptr<DesktopApp> startProgram();
    void stopProgram(std::unique_ptr<DesktopApp> &app);
    void checkMenuTitles(MainWindow *w, const QStringList &expected);
    void grab(QWidget *w, const QString &name);
    void grabMenus(MainWindow *w, const QString &lang);

    std::unique_ptr<test::TestEnv> m_env;
};

void TstMainWindow::initTestCase()
{
    std::setlocale(LC_NUMERIC, "C");
    m_env = std::make_unique<test::TestEnv>();
}

void TstMainWindow::cleanupTestCase() { m_env.reset(); }

std::unique_ptr<DesktopApp> TstMainWindow::startProgram()
{
    AppContext::resetInstance();
    // A system with a Russian locale: a first start is in Russian.
    AppContext::instance().setFirstStartLanguage(Language::Russian);
    CommandRegistry::instance().clear();
    DocumentKinds::instance().clear();
    auto app = std::make_unique<DesktopApp>();
    if (!app->start())
        return nullptr;
    QCoreApplication::processEvents(); // the posted toggles of the start
    return app;
}

void TstMainWindow::stopProgram(std::unique_ptr<DesktopApp> &app)
{
    app->mainWindow()->close();
    QVERIFY(app->shutdown());
    app.reset();
}

void TstMainWindow::checkMenuTitles(MainWindow *w, const QStringList &expected)
{
    QStringList titles;
    for (QAction *a : w->menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles, expected);
}

void TstMainWindow::grab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KVELT_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name);
}

void TstMainWindow::grabMenus(MainWindow *w, const QString &lang)
{
    if (qEnvironmentVariableIsEmpty("KVELT_GRAB_DIR"))
        return;
    for (QMenu *m : w->menuBar()->findChildren<QMenu *>()) {
        if (m->objectName().isEmpty())
            continue;
        m->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        grab(m, QStringLiteral("menu-%1-%2.png").arg(lang, m->objectName()));
        m->hide();
    }
}

void TstMainWindow::unreadableCurveNamesEndStartUp()
{
    // A damaged "Curve names" ends the start after its messages; the stored
    // settings are left as they were and no window appears.
    test::TestEnv env;
    env.writeFile(QStringLiteral("home/Имена кривых"), QByteArray("not a reference file"));
    AppContext::resetInstance();
    AppContext::instance().setFirstStartLanguage(Language::Russian);
    CommandRegistry::instance().clear();
    DocumentKinds::instance().clear();
    DesktopApp app;
    ScriptedInteraction ui;
    ScopedInteraction scoped(&ui);
    QVERIFY(!app.start());
    QVERIFY(!app.mainWindow());
    QVERIFY(app.shutdown());
    QCOMPARE(ui.events.size(), size_t(2));
    QCOMPARE(ui.events[1].text, msg(56847));
    QVERIFY(QDir(env.configDir() + QStringLiteral("/user")).entryList(QDir::Files).isEmpty());
    // The steps before it ran: the program buffer was made.
    QVERIFY(QFileInfo::exists(env.home() + QStringLiteral("/Q7.buf")));
    AppContext::resetInstance();
}

void TstMainWindow::russianFreshStart()
{
    auto app = startProgram();
    QVERIFY(app);
    MainWindow *w = app->mainWindow();
    QVERIFY(w->isVisible());
    QCOMPARE(interfaceLanguage(), Language::Russian);
    checkMenuTitles(w, {QStringLiteral("&КВЕЛТ"), QStringLiteral("&БД"), QStringLiteral("&Сервис"),
                        QStringLiteral("&Исследование"), QStringLiteral("&Вид"), QStringLiteral("&Измерения"),
                        QStringLiteral("&Окно"), QStringLiteral("&?")});

    // Menu items: texts with their chords, status texts, marks of a fresh start.
    QAction *plotNew = w->commandAction(cmd::PlotNew);
    QVERIFY(plotNew);
    QCOMPARE(plotNew->text(), QStringLiteral("&Создать\tCtrl+П, Ctrl+С"));
    QCOMPARE(plotNew->statusTip(), msg(12330));
    QVERIFY(!plotNew->isEnabled()); // no working well, no Plottings yet
    QVERIFY(w->commandAction(12442)->isChecked());
    QVERIFY(w->commandAction(cmd::DetailedGrid)->isChecked());
    QVERIFY(!w->commandAction(cmd::EditRegime)->isChecked());
    QVERIFY(w->commandAction(cmd::About)->isEnabled());
    QVERIFY(w->commandAction(cmd::StatusBar)->isChecked());
    QVERIFY(!w->commandAction(cmd::HelpIndex)->isEnabled());

    // Six panes in order; both regimes off at a fresh start.
    const QList<QLabel *> panes = w->indicatorPanes();
    QCOMPARE(panes.size(), 6);
    QCOMPARE(w->messagePaneText(), msg(57345));
    QVERIFY(panes[1]->text().isEmpty());
    QVERIFY(panes[2]->text().isEmpty());

    // A command's status text shows in the message pane.
    QStatusTipEvent tip(plotNew->statusTip());
    QCoreApplication::sendEvent(w, &tip);
    QCOMPARE(w->messagePaneText(), msg(12330));
    QStatusTipEvent noTip(QString{});
    QCoreApplication::sendEvent(w, &noTip);
    QCOMPARE(w->messagePaneText(), msg(57345));

    // Russian chords on the keys of the Russian letters: Ctrl+П, Ctrl+Н is
    // the superposition regime (keys G, Y), Ctrl+О, Ctrl+Р the edit regime
    // (keys J, H); both arrive as Cyrillic or Latin key codes.
    w->activateWindow();
    QWindow *win = w->windowHandle();
    typeWithCtrl(win, {russian(u'п'), russian(u'н')});
    typeWithCtrl(win, {latin('J'), latin('H')});
    QCOMPARE(panes[1]->text(), QStringLiteral("SUPP"));
    QCOMPARE(panes[2]->text(), QStringLiteral("EDIT"));
    QVERIFY(w->commandAction(cmd::EditRegime)->isChecked());

    // Ctrl+К (curves) without a working well does nothing even with a handler.
    int curves = 0;
    CommandRegistry::instance().setHandler(cmd::Curves, {[&curves] { ++curves; }, {}, {}});
    typeWithCtrl(win, {russian(u'к')});
    QCOMPARE(curves, 0);
    AppContext::instance().setWorkWellSelected(true);
    typeWithCtrl(win, {latin('R')});
    QCOMPARE(curves, 1);
    AppContext::instance().setWorkWellSelected(false);
    CommandRegistry::instance().removeHandler(cmd::Curves);

    // The window never gets smaller than 640 x 480.
    w->showNormal();
    w->resize(300, 200);
    QVERIFY(w->width() >= 640 && w->height() >= 480);
    w->setGeometry(40, 30, 900, 650);
    QCoreApplication::processEvents();

    // About: borderless, two thirds of the work area, closed by Escape.
    bool aboutSeen = false;
    test::whenModal<AboutBox>(this, [&](AboutBox *box) {
        aboutSeen = true;
        QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(box->geometry(), AboutBox::placement(w));
        grab(box, QStringLiteral("about-ru.png"));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QVERIFY(CommandRegistry::instance().execute(cmd::About));
    QVERIFY(aboutSeen);

    w->documentArea()->waitForEmblem();
    QVERIFY(!w->documentArea()->emblem().isNull());
    // A drawing asks every tenth arc whether to give up, and stops when told.
    QImage image(400, 300, QImage::Format_RGB32);
    int asked = 0;
    QVERIFY(!drawEmblem(image, EmblemStyle::fromPalette(w->palette()), [&asked] { return ++asked == 3; }));
    QCOMPARE(asked, 3);
    QVERIFY(drawEmblem(image, EmblemStyle::fromPalette(w->palette())));
    grab(w, QStringLiteral("main-ru.png"));
    grabMenus(w, QStringLiteral("ru"));
    stopProgram(app);

    // Saved at exit: the placement and the regimes; switch to English for the
    // next start as the language switch would.
    const auto placement = WindowPlacement::load(QStringLiteral("Window Placement"));
    QVERIFY(placement);
    QCOMPARE(placement->normal.size(), QSize(900, 650));
    QVERIFY(!placement->maximized());
    AppContext::resetInstance();
    AppContext &ctx = AppContext::instance();
    ctx.loadSettings();
    QVERIFY(ctx.graphicInfo().superposition());
    QCOMPARE(ctx.programInfo().editRegime(), 1u);
    ctx.programInfo().setEnglishInterface(1);
    ctx.programInfo().setEditRegime(0);
    ctx.setSettingsLoaded(true);
    QVERIFY(ctx.saveSettings());
}

void TstMainWindow::englishAfterRestart()
{
    auto app = startProgram();
    QVERIFY(app);
    MainWindow *w = app->mainWindow();
    QCOMPARE(interfaceLanguage(), Language::English);
    checkMenuTitles(w, {QStringLiteral("&KVELT"), QStringLiteral("&DB"), QStringLiteral("&Service"),
                        QStringLiteral("&Research"), QStringLiteral("&View"), QStringLiteral("&Measurings"),
                        QStringLiteral("&Window"), QStringLiteral("&?")});
    QCOMPARE(w->commandAction(cmd::SwitchLanguage)->text(), QStringLiteral("Switch to &Russian"));
    QCOMPARE(w->commandAction(cmd::SaveAs)->text(), QStringLiteral("Save &as...\tCtrl+Shift+S"));
    QCOMPARE(w->commandAction(cmd::WellForWork)->statusTip(), QStringLiteral("Selection Well for work"));

    // The saved regimes came back through their commands.
    const QList<QLabel *> panes = w->indicatorPanes();
    QCOMPARE(panes[1]->text(), QStringLiteral("SUPP"));
    QVERIFY(panes[2]->text().isEmpty());
    QVERIFY(!w->isMaximized());
    QCOMPARE(w->normalGeometry().size(), QSize(900, 650));

    // English chords: Ctrl+P, Ctrl+S turns superposition off; Ctrl+P then S
    // without Ctrl does nothing.
    QWindow *win = w->windowHandle();
    typeWithCtrl(win, {latin('P')});
    test::sendKey(win, QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
    typeWithCtrl(win, {latin('S')}); // Save: no document, disabled
    QCoreApplication::processEvents();
    QCOMPARE(panes[1]->text(), QStringLiteral("SUPP"));
    // Ctrl released between the two keys keeps the chord (only key-downs
    // count): superposition goes off.
    typeWithCtrl(win, {latin('P')});
    typeWithCtrl(win, {latin('S')});
    QVERIFY(panes[1]->text().isEmpty());

    // Menus of the grab.
    w->documentArea()->waitForEmblem();
    grab(w, QStringLiteral("main-en.png"));
    grabMenus(w, QStringLiteral("en"));

    // "Open..." of a Blank: the dialog is titled by the status text,
    // filtered by the kind, starts in the Blank folder, and the chosen file
    // goes to the kind.
    const QString blank = m_env->writeFile(QStringLiteral("blanks/Standard.q7bln"), QByteArray("x"));
    AppContext::instance().setBlanksPath(QFileInfo(blank).absolutePath());
    QStringList opened;
    const auto blankOpener = DocumentKinds::instance().find(DocKind::Blank)->openFile;
    DocumentKinds::instance().find(DocKind::Blank)->openFile = [&opened](const QString &p) {
        opened << p;
        return true;
    };
    w->refreshCommandState();
    QVERIFY(w->commandAction(cmd::BlankOpen)->isEnabled());
    QString title, folder;
    QStringList filters;
    test::whenModal<QFileDialog>(this, [&](QFileDialog *dlg) {
        title = dlg->windowTitle();
        filters = dlg->nameFilters();
        folder = dlg->directory().absolutePath();
        dlg->selectFile(blank);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    QVERIFY(CommandRegistry::instance().execute(cmd::BlankOpen));
    QCOMPARE(title, QStringLiteral("Select and open the Plotting Blank"));
    QCOMPARE(filters, QStringList{QStringLiteral("KVELT-Blanks of Plottings (*.q7bln)")});
    QCOMPARE(folder, QFileInfo(blank).absolutePath());
    QCOMPARE(opened, QStringList{QFileInfo(blank).absoluteFilePath()});
    DocumentKinds::instance().find(DocKind::Blank)->openFile = blankOpener;

    // Files named on the command line: a Plotting without the file header is
    // refused by the Plotting reader, a file of no kind is reported.
    ScriptedInteraction ui;
    ScopedInteraction scoped(&ui);
    const QString pln = m_env->writeFile(QStringLiteral("Well 7.q7pln"), QByteArray("x"));
    w->openFiles({pln, m_env->root() + QStringLiteral("/notes.txt")});
    QCOMPARE(ui.events.size(), size_t(2));
    QCOMPARE(ui.events[0].text, QStringLiteral("Unconverted Plotting \"Well 7\""));
    QVERIFY(ui.events[1].text.contains(QStringLiteral("is not a document")));

    stopProgram(app);
}

namespace {

// A document window with unsaved work whose user answers "Cancel" while
// `keep` is set.
class UnsavedFrame : public ChildFrame {
public:
    explicit UnsavedFrame(bool *keep) : ChildFrame(DocKind::Program), m_keep(keep) {}

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (*m_keep)
            e->ignore();
        else
            ChildFrame::closeEvent(e);
    }

private:
    bool *m_keep;
};

} // namespace

void TstMainWindow::languageSwitchAndClosingRules()
{
    auto app = startProgram();
    QVERIFY(app);
    MainWindow *w = app->mainWindow();
    QCOMPARE(interfaceLanguage(), Language::English);
    ScriptedInteraction ui;
    ScopedInteraction scoped(&ui);
    int restarts = 0;
    AppContext::instance().hooks().startProcess = [&restarts] {
        ++restarts;
        return true;
    };

    // A document that is not let go keeps the program, and the switch is
    // undone: same language, no restart.
    bool keep = true;
    QPointer<UnsavedFrame> frame = new UnsavedFrame(&keep);
    frame->setWindowTitle(QStringLiteral("Report & summary"));
    w->addChildFrame(frame);
    QVERIFY(w->commandAction(cmd::WindowCascade)->isEnabled());
    // The Window menu lists the document windows.
    QMenu *windowMenu = w->findChild<QMenu *>(QStringLiteral("menu100016"));
    QVERIFY(windowMenu);
    Q_EMIT windowMenu->aboutToShow();
    QCOMPARE(windowMenu->actions().last()->text(), QStringLiteral("&1 Report && summary"));
    QVERIFY(windowMenu->actions().last()->isChecked());
    ui.answers = {Answer::Yes};
    QVERIFY(CommandRegistry::instance().execute(cmd::SwitchLanguage));
    QCoreApplication::processEvents(); // the posted exit
    QVERIFY(w->isVisible());
    QVERIFY(frame);
    QCOMPARE(AppContext::instance().programInfo().englishInterface(), 1u);
    QVERIFY(!AppContext::instance().restartRequested());

    // Answered No: nothing changes.
    ui.answers = {Answer::No};
    QVERIFY(CommandRegistry::instance().execute(cmd::SwitchLanguage));
    QCoreApplication::processEvents();
    QVERIFY(w->isVisible());
    QVERIFY(!AppContext::instance().restartRequested());

    // Answered Yes with nothing to keep: the window closes, the settings are
    // saved with the new language and a new copy starts.
    keep = false;
    ui.answers = {Answer::Yes};
    QVERIFY(CommandRegistry::instance().execute(cmd::SwitchLanguage));
    QCoreApplication::processEvents();
    QVERIFY(!w->isVisible());
    QVERIFY(app->shutdown());
    QCOMPARE(restarts, 1);
    QVERIFY(ui.texts().first().contains(msg(56850)));
    app.reset();
    AppContext::resetInstance();
    AppContext::instance().loadSettings();
    QCOMPARE(AppContext::instance().programInfo().englishInterface(), 0u);
}

KVELT_QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
