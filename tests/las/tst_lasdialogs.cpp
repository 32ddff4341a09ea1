// The LAS dialogs offscreen, and both commands walked in the running
// program on the demo database: 12371 with a working well, 12341 from a
// Plotting window. With KVELT_GRAB_DIR set, every dialog of the walk is
// saved there as a PNG file.
#include "common/QtTestMain.h"
#include "common/TestEnv.h"

#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/SettingsRecords.h"
#include "app/refs/ReferenceData.h"
#include "main/DesktopApp.h"
#include "app/ui/MainWindow.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "db/DbOps.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "db/WellFile.h"
#include "las/LasReader.h"
#include "las/LasTexts.h"
#include "las/ui/LasDialogs.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "research/ResearchRecords.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace kvelt;
using namespace kvelt::las;
using namespace kvelt::las::ui;

namespace {

// Saves only when KVELT_GRAB_DIR is set, so a normal run writes no files; name becomes the file
// name inside that folder.
void grab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KVELT_GRAB_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(dir + QLatin1Char('/') + name);
}

// Answers the modal windows that open while a command runs: each handler
// gets the window (and closes it); windows without a handler are rejected.
class ModalDriver : public QObject {
public:
    using Handler = std::function<bool(QWidget *)>; // true: handled
    // The timer starts at once and fires every 30 ms while the driver lives. It also fires inside
    // a command's modal loop, which is how windows opened by trigger() get answered.
    explicit ModalDriver(std::vector<Handler> handlers) : m_handlers(std::move(handlers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start(30);
    }
    // Class names of the modal windows, in the order they appeared; the tests compare them with
    // the expected walk.
    QStringList seen;

private:
    void step()
    {
        QWidget *w = QApplication::activeModalWidget();
        // A window that was already handled can stay active over several ticks, so it is skipped
        // until another window appears.
        if (!w || w == m_last)
            return;
        // m_last is a QPointer, so once the handled window is deleted it reads null and cannot
        // match a later window.
        m_last = w;
        seen << QString::fromLatin1(w->metaObject()->className());
        // Lets the new window's pending events run before a handler changes it.
        QCoreApplication::processEvents();
        // The first handler that takes the window ends the step.
        for (const Handler &h : m_handlers)
            if (h(w))
                return;
        // A modal widget that no handler takes is rejected only if it is a QDialog; any other
        // widget is left open.
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    }
    std::vector<Handler> m_handlers;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// The captions of the menus that lead to `action` in the menu bar ("" when
// it is in none): the user reaches the command there.
QString menuPath(QMenuBar *bar, QAction *action)
{
    // A std::function rather than auto, so that the lambda can call itself for submenus.
    std::function<QString(QMenu *)> find = [&](QMenu *menu) -> QString {
        for (QAction *a : menu->actions()) {
            if (a == action)
                return a->text();
            if (a->menu())
                if (const QString p = find(a->menu()); !p.isEmpty())
                    return a->text() + QStringLiteral(" > ") + p;
        }
        return QString();
    };
    // Only top-level entries that have a menu are searched, and the first path found is returned.
    for (QAction *top : bar->actions())
        if (top->menu())
            if (const QString p = find(top->menu()); !p.isEmpty())
                return top->text() + QStringLiteral(" > ") + p;
    return QString();
}

template <typename T>
ModalDriver::Handler on(std::function<void(T *)> f)
{
    // qobject_cast yields null for any other type. The handler then reports false, and the driver
    // tries the next handler.
    return [f](QWidget *w) {
        T *d = qobject_cast<T *>(w);
        if (!d)
            return false;
        f(d);
        return true;
    };
}

// CR LF line ends and two curves after DEPT, one of them with a Cyrillic mnemonic and unit. Six
// rows run from 1500.0 to 1500.5 by 0.1, matching STRT, STOP and STEP.
const QByteArray kLas = "~Version\r\n VERS. 2.0 : LAS 2.0\r\n WRAP. NO : one line per step\r\n~Well\r\n"
                        " STRT.M 1500.0 : start\r\n STOP.M 1500.5 : stop\r\n STEP.M 0.1 : step\r\n NULL. -999.25 : null\r\n"
                        "~Curve\r\n DEPT.M : depth\r\n GR.UR/H : gamma ray\r\n ГК.мкР/ч : гамма-каротаж\r\n~A\r\n"
                        "1500.0 10 1\r\n1500.1 11 2\r\n1500.2 12 3\r\n1500.3 13 4\r\n1500.4 14 5\r\n1500.5 15 6\r\n";

} // namespace

class TstLasDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Numbers are then formatted and parsed with a period, whatever the locale of the machine.
        std::setlocale(LC_NUMERIC, "C");
        // The compared texts come from msg() in the interface language, so English is set once for
        // all tests.
        setInterfaceLanguage(Language::English);
    }

    void importDialogCompletesItsChoices()
    {
        test::TestEnv env;
        // A field folder holding well 7, with one Research at 2024-01-02 09:30 and one Run
        // 00.10.00 inside it.
        const QString field = env.root() + QStringLiteral("/db/F");
        QDir().mkpath(field);
        QVERIFY(db::createWell(field, db::SWellIdW::make(QStringLiteral("7"), {})));
        const QString well = field + QStringLiteral("/7");
        QVERIFY(db::createResearch(well, QDateTime(QDate(2024, 1, 2), QTime(9, 30)), QStringLiteral("F"), QStringLiteral("7"), {}));
        db::RunData run;
        QVERIFY(db::createRun(well + QStringLiteral("/2024.01.02 09.30"), QStringLiteral("00.10.00"), run));

        CImpLASfileDlg dlg(well);
        // Researches exist: the latest is chosen, with a new Run.
        QVERIFY(!dlg.createResearchBox()->isChecked());
        QCOMPARE(dlg.researchList()->count(), 1);
        QCOMPARE(dlg.runList()->count(), 1);
        QVERIFY(dlg.createRunBox()->isChecked());
        // OK needs both a file and a Run choice.
        QVERIFY(!dlg.okButton()->isEnabled()); // no file yet
        dlg.fileEdit()->setText(QStringLiteral("/data/x.las"));
        QVERIFY(dlg.okButton()->isEnabled());
        dlg.createRunBox()->setChecked(false);
        QVERIFY(!dlg.okButton()->isEnabled()); // no Run chosen
        dlg.runList()->setCurrentRow(0);
        QVERIFY(dlg.okButton()->isEnabled());
        // With one Research, the existing Run gives its name and the Research its start.
        QCOMPARE(dlg.runName(), QStringLiteral("00.10.00"));
        QCOMPARE(dlg.researchStart(), QDateTime(QDate(2024, 1, 2), QTime(9, 30)));
        // A new Research has no Runs: a new Run goes with it.
        dlg.createResearchBox()->setChecked(true);
        QVERIFY(dlg.createRunBox()->isChecked());
        // With a new Research the Run must be new as well, so that checkbox is locked in the
        // checked state.
        QVERIFY(!dlg.createRunBox()->isEnabled());
        QVERIFY(!dlg.researchList()->isEnabled());
        dlg.researchTime()->setDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
        dlg.runTime()->setTime(QTime(1, 15));
        QVERIFY(dlg.researchChoice().create);
        QCOMPARE(dlg.researchStart(), QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
        // 1 h 15 min is 4500 s, which runOffset reports for the run time set above.
        QCOMPARE(dlg.runOffset(), 4500);
    }

    void mnemonicsDialogTiesTypes()
    {
        test::TestEnv env;
        ReferenceData refs;
        CurveNamesTable names;
        SCurveName gr;
        gr.name = QStringLiteral("Gamma ray");
        gr.mnemonic = QStringLiteral("GR");
        SCurveName sp;
        sp.name = QStringLiteral("Spontaneous potential");
        sp.mnemonic = QStringLiteral("SP");
        names.setEntries({gr, sp});
        // GR and OLD are types tied by earlier files; markFile lists the mnemonics of the current
        // file.
        MnemonicTable t;
        t.setType("GR", QStringLiteral("GR"));
        t.setType("OLD", QStringLiteral("SP"));
        t.markFile({"DEPT", "GR", "\xC3\xCA"});
        CLASmnemDlg dlg(t, false, names);
        // Two rows for the three marked mnemonics: DEPT is not listed.
        QCOMPARE(dlg.list()->count(), 2);
        QCOMPARE(dlg.list()->currentRow(), 0);
        QCOMPARE(dlg.list()->item(0)->text(), QStringLiteral("GR  --  GR (Gamma ray)"));
        QCOMPARE(dlg.list()->item(1)->text(), QStringLiteral("ГК  --  ") + msg(LasMsg::NoCorrespondence));
        // Index 0 of the type box is the "no correspondence" entry, so index 1 is the first name,
        // Gamma ray, and index 2 is SP.
        QCOMPARE(dlg.typeBox()->currentIndex(), 1);
        QCOMPARE(dlg.typeBox()->itemText(0), msg(LasMsg::NoCorrespondence));
        dlg.list()->setCurrentRow(1);
        QCOMPARE(dlg.typeBox()->currentIndex(), 0);
        dlg.typeBox()->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // test emits it to run the dialog's handler.
        Q_EMIT dlg.typeBox()->activated(2);
        QCOMPARE(dlg.list()->item(1)->text(), QStringLiteral("ГК  --  SP (Spontaneous potential)"));
        // The choice is stored in the table under the file's raw bytes.
        QCOMPARE(dlg.table().typeOf("\xC3\xCA"), QStringLiteral("SP"));
        // The entries of earlier files stay in the table.
        QCOMPARE(dlg.table().typeOf("OLD"), QStringLiteral("SP"));
        grab(&dlg, QStringLiteral("las-mnemonics.png"));
    }

    void newRunDialogKeepsItsStartInRange()
    {
        ReferenceData refs;
        const QDateTime research(QDate(2024, 3, 10), QTime(8, 15));
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        CAddInfoLogDlg dlg(research, true, research.addSecs(1800), refs);
        // A time column gives the timing: direction and velocity are off.
        QVERIFY(!dlg.upButton()->isEnabled());
        QVERIFY(!dlg.velocityBox()->isEnabled());
        QVERIFY(dlg.numberBox()->isEnabled());
        // The label shows the offered start relative to the Research as h.mm.ss; 1800 s is
        // 0.30.00.
        QCOMPARE(dlg.relativeLabel()->text(), QStringLiteral("0.30.00"));
        dlg.startEdit()->setDateTime(research.addSecs(-60));
        // A start before the Research is shown with "(-)" in front.
        QCOMPARE(dlg.relativeLabel()->text(), QStringLiteral("(-) 0.01.00"));
        dlg.accept();
        // accept() refuses a start before the Research: the result stays Rejected and one message
        // goes through the scripted interaction.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(int(ui.events.size()), 1);
        QCOMPARE(ui.events[0].text, msg(LasMsg::RunStartInvalid));
        // 99 hours after the Research is refused too, so the start also has an upper limit.
        dlg.startEdit()->setDateTime(research.addSecs(99 * 3600));
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.startEdit()->setDateTime(research.addSecs(3600));
        dlg.numberBox()->setValue(3);
        dlg.accept();
        // One hour after the Research passes, and info() then returns the values that were set.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.info().start, research.addSecs(3600));
        QCOMPARE(dlg.info().number, 3);
        QCOMPARE(dlg.info().direction, -1);
    }

    void exportDialogChecksTheName()
    {
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        CExpLASDlg dlg(QStringLiteral("/data/out"), QStringLiteral("  "), QStringLiteral("/data/blank.txt"));
        dlg.accept();
        // A name of blanks only is refused.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.nameEdit()->setText(QStringLiteral("a/b"));
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Both refusals were reported, in order: the empty name, then the slash.
        QCOMPARE(ui.texts(), (QStringList{msg(MsgId::NameEmpty), msg(MsgId::NameInvalidChars)}));
        dlg.nameEdit()->setText(QStringLiteral(" Log 12 "));
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The blanks around the name are trimmed, and .las is appended inside the given folder.
        QCOMPARE(dlg.outputPath(), QStringLiteral("/data/out/Log 12.las"));
        QCOMPARE(dlg.blank(), QStringLiteral("/data/blank.txt"));
    }

    void bothCommandsInTheProgram();
};

void TstLasDialogs::bothCommandsInTheProgram()
{
    test::TestEnv env;
    ProgramInfo p;
    p.setDefaults();
    p.setEnglishInterface(1);
    // Written before the program starts, so that it comes up with the English interface.
    QVERIFY(SettingsStore::instance().write(SettingsRoot::User, QString::fromLatin1(SettingName::ProgramInfo), p.raw()));
    // Resets the singletons so the program starts without commands or document kinds left over
    // from earlier tests.
    AppContext::resetInstance();
    CommandRegistry::instance().clear();
    DocumentKinds::instance().clear();
    auto app = std::make_unique<DesktopApp>();
    QVERIFY(app->start());
    QCoreApplication::processEvents();
    MainWindow *w = app->mainWindow();
    w->resize(1280, 860);
    AppContext &a = AppContext::instance();
    QVERIFY(!w->commandAction(cmd::ImportLas)->isEnabled()); // no working well yet
    // Start-up puts the default header blank in the home folder; the export step below expects to
    // find it there.
    QVERIFY(QFileInfo::exists(env.home() + QStringLiteral("/LAS header blank.txt")));

    // The demo well 101 of the first field becomes the working well.
    const QString field = referenceData().fields().at(0);
    a.setWorkWellField(field);
    a.setWorkWellId(db::SWellIdW::make(QStringLiteral("101"), QStringLiteral("12")).raw());
    a.setWorkWellSelected(true);
    // Notifies the registry and refreshes the window, so the actions reflect the new working well.
    CommandRegistry::instance().notifyChanged();
    w->refreshCommandState();
    QVERIFY(w->commandAction(cmd::ImportLas)->isEnabled());
    // Export needs an open Plotting window, which is opened later.
    QVERIFY(!w->commandAction(cmd::PlotExportLas)->isEnabled());
    const QString wellDir = db::workWellDir(a.dbPath(), field, QStringLiteral("101"));

    // 12371: a new Research and Run, GR tied in the mnemonics dialog.
    const QString lasPath = env.writeFile(QStringLiteral("in/walk.las"), kLas);
    QString finalMessage;
    {
        // Handlers for the four windows that 12371 opens; the order is asserted after trigger().
        ModalDriver driver({
            on<CImpLASfileDlg>([&](CImpLASfileDlg *d) {
                d->fileEdit()->setText(lasPath);
                d->createResearchBox()->setChecked(true);
                d->researchTime()->setDateTime(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
                d->runTime()->setTime(QTime(0, 20));
                grab(d, QStringLiteral("las-import.png"));
                d->accept();
            }),
            on<CLASmnemDlg>([&](CLASmnemDlg *d) {
                // The +1 skips the "no correspondence" entry at index 0.
                d->typeBox()->setCurrentIndex(1 + referenceData().curveNames().indexOf(u"GR"));
                Q_EMIT d->typeBox()->activated(d->typeBox()->currentIndex());
                grab(d, QStringLiteral("las-mnemonics-walk.png"));
                d->accept();
            }),
            on<CAddInfoLogDlg>([&](CAddInfoLogDlg *d) {
                d->downButton()->setChecked(true);
                grab(d, QStringLiteral("las-new-run.png"));
                d->accept();
            }),
            on<QMessageBox>([&](QMessageBox *b) {
                finalMessage = b->text();
                grab(b, QStringLiteral("las-import-done.png"));
                b->accept();
            }),
        });
        // The menu item itself, as the user chooses it.
        const QString path = menuPath(w->menuBar(), w->commandAction(cmd::ImportLas));
        QVERIFY2(!path.isEmpty(), "12371 is in no menu");
        qInfo("12371: %s", qPrintable(path));
        // Runs the whole command. The driver answers each modal window, so seen is complete by the
        // time trigger() returns.
        w->commandAction(cmd::ImportLas)->trigger();
        QCOMPARE(driver.seen, (QStringList{QStringLiteral("kvelt::las::ui::CImpLASfileDlg"), QStringLiteral("kvelt::las::ui::CLASmnemDlg"),
                                           QStringLiteral("kvelt::las::ui::CAddInfoLogDlg"), QStringLiteral("QMessageBox")}));
    }
    QCOMPARE(finalMessage, msg(LasMsg::ImportDone));
    db::RunData run;
    // The Run folder is named after the Research start and the run time chosen in the import
    // dialog.
    QVERIFY(db::readAllCurves(wellDir + QStringLiteral("/2025.06.01 10.00/00.20.00"), &run));
    QCOMPARE(int(run.curves.size()), 2);
    QCOMPARE(run.curves[1].desc.name(), QStringLiteral("Gamma ray"));
    QCOMPARE(run.curves[1].values.front(), 100000);
    QCOMPARE(research::SInfoLog(run.info.header()).runType(), 1);

    // 12341 from a demo Plotting of the well.
    QString plotting;
    // The loop keeps the last .q7pln file that the iterator finds.
    for (QDirIterator it(wellDir, {QStringLiteral("*.q7pln")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        plotting = it.next();
    QVERIFY(!plotting.isEmpty());
    plotting::CQ7PlnFrm *frame = plotting::openPlottingWindow(w, plotting);
    QVERIFY(frame);
    QCoreApplication::processEvents();
    w->refreshCommandState();
    // The export command becomes enabled once the Plotting window is open.
    QVERIFY(w->commandAction(cmd::PlotExportLas)->isEnabled());
    grab(w, QStringLiteral("las-plotting-window.png"));
    const QString outDir = env.root() + QStringLiteral("/out");
    QDir().mkpath(outDir);
    {
        ModalDriver driver({
            on<CExpLASDlg>([&](CExpLASDlg *d) {
                // The folder proposed lies in the working well; the blank is the default one.
                QVERIFY2(d->folder().startsWith(wellDir), qPrintable(d->folder()));
                QCOMPARE(d->blank(), env.home() + QStringLiteral("/LAS header blank.txt"));
                grab(d, QStringLiteral("las-export.png"));
                // The offered folder is replaced by outDir, so the file lands where the test reads
                // it back.
                d->folderEdit()->setText(outDir);
                d->nameEdit()->setText(QStringLiteral("walk"));
                d->accept();
            }),
            on<QMessageBox>([&](QMessageBox *b) {
                finalMessage = b->text();
                b->accept();
            }),
        });
        const QString path = menuPath(w->menuBar(), w->commandAction(cmd::PlotExportLas));
        QVERIFY2(!path.isEmpty(), "12341 is in no menu");
        qInfo("12341: %s", qPrintable(path));
        w->commandAction(cmd::PlotExportLas)->trigger();
    }
    QCOMPARE(finalMessage, msg(LasMsg::ExportDone));
    LasFile exported;
    // The exported file must read back through the same reader.
    QCOMPARE(readLasFile(outDir + QStringLiteral("/walk.las"), &exported), LasRead::Ok);
    QVERIFY(exported.rows() > 1000);
    QVERIFY(!exported.curves.empty());
    // The blank is remembered.
    QCOMPARE(SettingsStore::instance().readString(SettingsRoot::User, QStringLiteral("Blank of LAS-files's Header")).value_or(QString()),
             env.home() + QStringLiteral("/LAS header blank.txt"));

    frame->document()->setModified(false);
    w->close();
    // Shuts the program down, then resets the singletons so later tests start clean.
    QVERIFY(app->shutdown());
    app.reset();
    AppContext::resetInstance();
}

KVELT_QTEST_MAIN(TstLasDialogs)
#include "tst_lasdialogs.moc"
