// The "Graduation of measurable Readings" dialog, offscreen, on the
// production-logging string of the demo with its graduation files.
#include "common/Chords.h"
#include "common/Modal.h"
#include "common/Grab.h"
#include "common/QtTestMain.h"
#include "common/TestEnv.h"

#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/ui/MainWindow.h"
#include "main/DesktopApp.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/demo/DemoRunRecords.h"
#include "office/OfficeReader.h"
#include "research/AssemblyBuild.h"
#include "tools/ToolTexts.h"
#include "tools/ui/GraduationDlg.h"
#include "tools/ui/ToolCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kvelt;
using namespace kvelt::tools;

using kvelt::test::grab;

// Stands in for the desktop's program that opens Word documents.
class DocumentOpener : public QObject {
    Q_OBJECT
public:
    QStringList opened;
    // Qt calls this by name through the meta-object once it is registered as the "file" URL
    // handler, so it must be Q_INVOKABLE. It records each path that would have been opened.
    Q_INVOKABLE void open(const QUrl &url) { opened << url.toLocalFile(); }
};

class TstGraduation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        setInterfaceLanguage(Language::English);
        // Every file URL the dialog opens goes to m_opener instead of a desktop program.
        // cleanupTestCase removes the handler before m_opener is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Runs on the demo production-logging string with the default descriptions and demo graduation
    // files in a temporary folder. It walks the dialog through the certificate, adding,
    // duplicating and deleting points, saving, the close question and the two-code pressure gauge.
    void editsSortsSavesAndAsksBeforeClosing()
    {
        test::TestEnv env;
        ScriptedInteraction ui;
        ScopedInteraction scope(&ui);
        const QString grad = env.root() + QStringLiteral("/grad");
        // The demo string is built from the first English default tool, the same tool whose
        // descriptions are installed below.
        const db::DemoString string = db::demoString(defaultToolBase(Language::English).tools[0]);
        QVERIFY(installDefaultToolFile(grad));
        QVERIFY(db::writeDemoGraduations(grad, string));
        CToolBD descriptions;
        QVERIFY(descriptions.load(CToolBD::filePath(grad)));
        std::vector<GradModuleRef> modules =
            research::graduationModules(string.assembly.info.tool(), string.assembly.modules, descriptions);
        QCOMPARE(int(modules.size()), 5);

        GraduationDlg dlg(GradSession(grad, modules));
        QCOMPARE(dlg.moduleList()->count(), 5);
        QVERIFY(dlg.moduleList()->item(0)->text().contains(QStringLiteral("\u2116 017a")));
        QCOMPARE(dlg.readingList()->count(), 1);
        QCOMPARE(dlg.pointTable()->rowCount(), 6); // the gamma spline
        QCOMPARE(dlg.methodBox()->currentText(), QStringLiteral("cubic spline"));
        QVERIFY(dlg.certificateButton()->isEnabled());
        grab(&dlg, QStringLiteral("graduation-spline"));

        // "Certificate..." writes the module's Word document and hands it
        // to the desktop's program.
        m_opener.opened.clear();
        QTest::mouseClick(dlg.certificateButton(), Qt::LeftButton);
        // On failure the message texts shown so far are printed, since any error box replaces the
        // call to the opener.
        QVERIFY2(m_opener.opened.size() == 1, qPrintable(ui.texts().join(QLatin1Char('\n'))));
        // The document is named after the module's factory number.
        QVERIFY(m_opener.opened[0].endsWith(QStringLiteral("\u2116 017a.docx")));
        QByteArray docx;
        QVERIFY(readWholeFile(m_opener.opened[0], &docx));
        const std::optional<QStringList> text = office::readDocxText(docx);
        QVERIFY(text);
        QVERIFY(text->contains(QStringLiteral("GR: кубическим сплайном")));
        QVERIFY(text->contains(QStringLiteral("| 40.0 | 55595.6 |")));
        // Writing the certificate must not raise any question or message.
        QVERIFY(ui.texts().isEmpty());

        // A point between the others lands in code order and stays selected.
        dlg.addPoint(GradPoint{7.5f, 0, 11000, 0});
        QCOMPARE(dlg.pointTable()->rowCount(), 7);
        QCOMPARE(dlg.pointTable()->item(3, 1)->text(), QStringLiteral("11000"));
        QCOMPARE(dlg.pointTable()->selectedRanges().first().topRow(), 3);
        QVERIFY(dlg.session().changed(0));
        QVERIFY(ui.events.empty());

        // The same code twice: 17413 in an error box, the coefficients zero.
        dlg.addPoint(GradPoint{8.0f, 0, 11000, 0});
        // Adding a point with a code that is already present shows exactly one error box and
        // leaves the coefficients uncomputed until the duplicate is deleted.
        QCOMPARE(int(ui.events.size()), 1);
        QCOMPARE(ui.events[0].text, msg(ToolMsg::GradIdentical));
        QVERIFY(!dlg.session().computed(0, 0));
        dlg.deletePoint();
        QVERIFY(dlg.session().computed(0, 0));

        // Closing with changes: 17417, No keeps the dialog and the changes.
        ui.events.clear();
        // The dialog must be shown, or isVisible could not prove that reject kept it open.
        dlg.show();
        // There are unsaved changes and no answer is queued, so the close is refused and the
        // dialog stays with its changes.
        dlg.reject();
        QCOMPARE(int(ui.events.size()), 1);
        QCOMPARE(ui.events[0].text, msg(ToolMsg::GradModifiedQuestion));
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.save());
        GradFile saved;
        // The saved file holds all seven points, including the one added between the others.
        QVERIFY(readGradFile(grad, string.tool.name(), modules[0].module.name(), QStringLiteral("017a"), 1, &saved));
        QCOMPARE(saved.blocks[0].pointCount(), 7);
        ui.events.clear();
        // After the save nothing is changed, so closing asks nothing.
        dlg.reject();
        QVERIFY(ui.events.empty());

        // The pressure gauge: a two-code reading keeps the user's order and
        // its points move; the method is for one-code readings only.
        GraduationDlg two(GradSession(grad, modules));
        // Row 3 is the pressure gauge, whose reading uses a second code. That gives four point
        // columns and disables the method box.
        two.moduleList()->setCurrentRow(3);
        QCOMPARE(two.readingList()->item(0)->text(), QStringLiteral("PRS  (+ TP)"));
        QCOMPARE(two.pointTable()->columnCount(), 4);
        QVERIFY(!two.methodBox()->isEnabled());
        grab(&two, QStringLiteral("graduation-two-code"));
        const GradPoint first = two.session().block(3, 0).point(0);
        two.pointTable()->selectRow(0);
        // Moves the selected first point down by one, so the same point is now at index 1.
        two.movePoint(1);
        QCOMPARE(two.session().block(3, 0).point(1), first);

        // The point dialog and the module-number dialog must return their initial values unchanged
        // when nothing is edited.
        RefPointDlg point(QStringLiteral("PRS"), QStringLiteral("TP"), first, false);
        QCOMPARE(point.point(), std::optional<GradPoint>(first));
        grab(&point, QStringLiteral("graduation-point"));
        ModuleNumberDlg number(QStringLiteral("MAN pressure"), two.session().factoryNumbers(3), QStringLiteral("140a"));
        QCOMPARE(number.number(), QStringLiteral("140a"));
        grab(&number, QStringLiteral("graduation-module"));
        // Yes is queued for the close question, because the move left unsaved changes.
        ui.answers.push_back(Answer::Yes);
        two.reject();
    }

    // A fresh start makes the demo database with its graduations folder and
    // the string as the current assembly; Ctrl+Р, Ctrl+Г (Ctrl+T, Ctrl+G in
    // English) opens the dialog.
    void fromTheProgramByItsChord()
    {
        test::TestEnv env;
        // The singletons are cleared so that state left by earlier tests cannot reach the fresh
        // start.
        AppContext::resetInstance();
        CommandRegistry::instance().clear();
        DocumentKinds::instance().clear();
        DesktopApp app;
        QVERIFY(app.start());
        QCoreApplication::processEvents();
        MainWindow *w = app.mainWindow();
        QVERIFY(w);
        w->setGeometry(40, 30, 1000, 700);
        w->activateWindow();
        int modules = -1, points = -1;
        // The callback runs while the dialog is modal. It records the counts and rejects the
        // dialog so that the chord's modal loop returns before the checks below.
        test::whenModal<GraduationDlg>(this, [&](GraduationDlg *dlg) {
            modules = dlg->moduleList()->count();
            points = dlg->pointTable()->rowCount();
            grab(dlg, QStringLiteral("graduation-program"));
            dlg->reject();
        });
        // The interface language of a first start follows the locale.
        if (interfaceLanguage() == Language::Russian)
            test::typeWithCtrl(w->windowHandle(), {test::russian(u'р'), test::russian(u'г')});
        else
            test::typeWithCtrl(w->windowHandle(), {test::latin('T'), test::latin('G')});
        QCOMPARE(modules, 5);
        QCOMPARE(points, 6);
        w->close();
        QVERIFY(app.shutdown());
        // The first start may have switched to Russian, so English is set back for the tests that
        // follow.
        setInterfaceLanguage(Language::English);
    }

    // A module with no graduation file gets one message naming the module when the session opens,
    // and the first save creates the file. Attaching the tool commands registers handlers for both
    // commands.
    void missingFileAndTheCommand()
    {
        test::TestEnv env;
        ScriptedInteraction ui;
        ScopedInteraction scope(&ui);
        GradModuleRef ref;
        ref.toolName = QStringLiteral("T");
        ref.module.setName(QStringLiteral("M"));
        ref.factoryNumber = QStringLiteral("001a");
        SDesParW p;
        p.setMnemonic(QStringLiteral("GR"));
        ref.readings.push_back(p);
        GraduationDlg dlg(GradSession(env.root(), {ref}));
        QCOMPARE(int(ui.events.size()), 1);
        QCOMPARE(ui.events[0].text, msgf(ToolMsg::GradNotAvailable, {QStringLiteral("M")}));
        dlg.addPoint(GradPoint{1, 0, 10, 0});
        QVERIFY(dlg.save()); // the file is made by the first save
        GradFile f;
        QVERIFY(readGradFile(env.root(), QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("001a"), 1, &f));

        // 12810 and 12811 have handlers once attached.
        CommandRegistry registry;
        // Only the handlers' presence is checked. The empty module list and null argument are
        // never used by a command here.
        tools::ui::attachToolCommands(registry, nullptr, [] { return std::vector<GradModuleRef>{}; });
        QVERIFY(registry.hasHandler(cmd::ToolGraduate));
        QVERIFY(registry.hasHandler(cmd::ToolDescription));
    }

private:
    DocumentOpener m_opener;
};

KVELT_QTEST_MAIN(TstGraduation)
#include "tst_graduation.moc"
