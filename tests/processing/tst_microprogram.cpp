// The Microprogram window offscreen: a two-method chain built in the form
// (choice dialog, keys, parameter read-back) and run on a demo Plotting
// with saving into the database; the choice dialog on its own; the comment
// and closing with changes.
#include "common/QtTestMain.h"
#include "common/TestEnv.h"

#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "db/RunFile.h"
#include "db/demo/DemoDatabase.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/DemoPlottings.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "plotting/ui/CQ7PlnView.h"
#include "processing/CQ7MicDoc.h"
#include "processing/Runner.h"
#include "processing/ui/CQ7MicFrm.h"
#include "processing/ui/CQ7MicView.h"
#include "processing/ui/MethodChoiceDlg.h"
#include "processing/ui/TextEntryDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace kvelt;
using namespace kvelt::processing;
using namespace kvelt::processing::ui;

namespace {

// Runs `f` on the modal dialog that opens next.
void onNextModal(std::function<void(QDialog *)> f)
{
    // The zero-delay timer queues the lambda so it runs once the modal dialog's own event loop is
    // spinning; call this just before the action that opens the dialog, or activeModalWidget() is
    // null and the QVERIFY fails, returning only from the lambda.
    QTimer::singleShot(0, [f] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        f(d);
    });
}

// Sends a single key press straight to the widget, synchronously and regardless of focus; no key
// release follows.
void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, k, mods);
    QCoreApplication::sendEvent(w, &e);
}

template <typename T>
T *child(QWidget *w, const char *name)
{
    // findChild searches recursively by objectName; a missing child aborts the whole run with
    // qFatal, since a helper that returns a pointer cannot use QVERIFY.
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

} // namespace

// QtTest runs the private slots in declaration order, with initTestCase first, so the language and
// document kinds set there hold for every test below.
class TstMicroprogram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The texts compared below ("Smoothing", the save question, the help format) are the
        // English ones, so the language must be set before any window is built.
        setInterfaceLanguage(Language::English);
        DocumentKinds::instance().createAll();
    }

    void choiceDialog()
    {
        // true limits the list to the one-curve methods, 37 rows; an empty key leaves the first
        // row chosen.
        MethodChoiceDlg micro(true, QString());
        QCOMPARE(micro.list()->count(), 37);
        QCOMPARE(micro.chosen(), 0);
        // Both groups; "MODL" selects the last method that has it: Model building.
        MethodChoiceDlg all(false, QStringLiteral("MODL"));
        QCOMPARE(all.list()->count(), 45);
        QCOMPARE(all.chosen(), 35);
        QVERIFY(all.helpView()->toPlainText().startsWith(QStringLiteral("   Format:  $MODL( , 0.0, 0.0, 0.0, 0.0, 0.0)")));
        // Row 37 is the first row of group two, and chosen() reports it as kGroupTwoBase, not 37:
        // group-two rows are numbered from that base.
        all.list()->setCurrentRow(37);
        QCOMPARE(all.chosen(), MethodChoiceDlg::kGroupTwoBase);
        QVERIFY(all.helpView()->toPlainText().contains(QStringLiteral("$SEWC( , , 0.0, 9999.9)")));
        // A Russian key also matches; here it is the eighth group-two method, row 44, the last
        // one.
        MethodChoiceDlg byRussian(false, QStringLiteral("устр"));
        QCOMPARE(byRussian.chosen(), MethodChoiceDlg::kGroupTwoBase + 7);
    }

    void chainBuiltInTheFormRunsOnADemoPlotting()
    {
        kvelt::test::TestEnv env;
        // While scoped is alive, messages go into ui.events instead of being shown, and questions
        // take their replies from ui.answers.
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        const QString root = env.root() + QStringLiteral("/db");
        QString error;
        QVERIFY2(db::buildDemoDatabase(root, nullptr, &error), qPrintable(error));
        QVERIFY2(plotting::createDemoPlottingsInDatabase(root, nullptr, &error), qPrintable(error));
        // The demo Plotting is found by file name anywhere under the database root.
        QDirIterator it(root, {QStringLiteral("Correlation GR-ILR.q7pln")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        const QString plnPath = it.next();

        CommandRegistry registry;
        MainWindow main(registry);
        plotting::attachPlottingWindows(main);
        attachMicroprogramWindows(registry, main);
        main.resize(1500, 900);
        main.show();

        plotting::CQ7PlnFrm *pln = plotting::openPlottingWindow(&main, plnPath);
        QVERIFY(pln);
        QVERIFY(pln->document()->curves().size() >= 2);
        // A copy taken before the run, so the later checks can show that the input curve was left
        // as it was.
        const plotting::SCrvPlnW input = pln->document()->curves()[0];
        QVERIFY(input.drawable());
        const int curvesBefore = int(pln->document()->curves().size());

        // Service > Microprogram > New.
        QVERIFY(registry.execute(cmd::MicNew));
        auto *frame = qobject_cast<CQ7MicFrm *>(main.activeChildFrame());
        QVERIFY(frame);
        CQ7MicView *view = frame->view();
        QListWidget *methods = child<QListWidget>(view, "methods");

        // Insert on the chain opens the choice dialog (one-curve methods only).
        onNextModal([](QDialog *d) {
            auto *dlg = qobject_cast<MethodChoiceDlg *>(d);
            QCOMPARE(dlg->list()->count(), 37);
            dlg->list()->setCurrentRow(1); // Smoothing
            dlg->accept();
        });
        methods->setFocus();
        key(methods, Qt::Key_Insert);
        QCOMPARE(frame->document()->chain().size(), std::size_t(1));
        QLineEdit *p0 = child<QLineEdit>(view, "param0");
        QCOMPARE(p0->text(), QStringLiteral("1"));
        // readBack normalises the basis: 0.4 reads back as 0.5, and the method keeps 5 base
        // points.
        p0->setText(QStringLiteral("0.4"));
        view->readBack();
        QCOMPARE(p0->text(), QStringLiteral("0.5")); // the basis made odd: 5 points
        QCOMPARE(frame->document()->chain()[0].basePoints(), 5);

        // The method goes in after the current row and becomes current, so the parameter fields
        // now belong to it, and a second field is shown for its second parameter.
        view->appendMethod(8); // Linear transformation
        QCOMPARE(methods->currentRow(), 1);
        QVERIFY(child<QLineEdit>(view, "param1")->isVisible());
        p0->setText(QStringLiteral("2"));
        child<QLineEdit>(view, "param1")->setText(QStringLiteral("-0.5"));
        // Alt+Up moves it to the top; Alt+Down back.
        key(methods, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(frame->document()->chain()[0].index(), 8);
        QCOMPARE(frame->document()->chain()[0].params, (std::vector<float>{2.0f, -0.5f}));
        key(methods, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(frame->document()->chain()[1].index(), 8);
        QCOMPARE(methods->item(0)->text(), QStringLiteral("Smoothing"));
        QCOMPARE(methods->item(1)->text(), QStringLiteral("Linear transformation"));

        // The trailing spaces are dropped on readBack.
        child<QLineEdit>(view, "addition")->setText(QStringLiteral("_mp  "));
        view->readBack();
        QCOMPARE(frame->document()->nameAddition(), QStringLiteral("_mp"));

        // The open Plotting is offered; its first curve is ticked.
        view->refreshPlottings();
        QCOMPARE(child<QComboBox>(view, "plottings")->count(), 1);
        QTreeWidget *inputs = child<QTreeWidget>(view, "inputs");
        QVERIFY(inputs->topLevelItemCount() >= 2);
        QCOMPARE(inputs->topLevelItem(0)->text(0), input.runLabel() + QLatin1Char('\\') + input.name());
        // Ticking one input gives exactly one output, named run label, backslash, curve name and
        // then the addition.
        inputs->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QCOMPARE(view->outputs().size(), std::size_t(1));
        const QString outName = input.runLabel() + QLatin1Char('\\') + input.name() + QStringLiteral("_mp");
        QCOMPARE(child<QListWidget>(view, "outputs")->item(0)->text(), outName);
        QVERIFY(child<QCheckBox>(view, "saveIntoDb")->isChecked());
        QVERIFY(child<QPushButton>(view, "begin")->isEnabled());

        frame->resize(1100, 640);
        // The screenshot is written to the temp directory; a failed save fails the test.
        QVERIFY(frame->grab().save(QDir::temp().filePath(QStringLiteral("kvelt-microprogram.png"))));

        // The same chain through the runner, for the expected values.
        db::DbCurve expected;
        // The chain is applied method by method, in chain order, to a copy of the input through
        // prepareCall and applyCall, and each must return 0; the window's run must match these
        // values exactly.
        expected.desc = input.descriptor();
        expected.values = input.values;
        for (const SMetInGrph &c : frame->document()->chain())
            QCOMPARE(applyCall(prepareCall(c.method(), c.params), expected), 0);

        // Begin runs the chain; any message it raises would land in ui.events, and the failure
        // then prints their texts.
        child<QPushButton>(view, "begin")->click();
        QVERIFY2(ui.events.empty(), qPrintable(ui.texts().join(QLatin1Char('\n'))));
        const auto &curves = pln->document()->curves();
        QCOMPARE(int(curves.size()), curvesBefore + 1);
        const plotting::SCrvPlnW &made = curves.back();
        QCOMPARE(made.name(), input.name() + QStringLiteral("_mp"));
        QVERIFY(!made.isTemporary());
        QCOMPARE(made.values, expected.values);
        QCOMPARE(curves[0].values, input.values); // the input is untouched
        // Stored in the input's Run.
        const QString runDir = QFileInfo(plnPath).absolutePath() + QLatin1Char('/') + input.runName();
        db::DbCurve stored;
        bool found = false;
        QVERIFY(db::readCurve(runDir, made.name(), -1, &stored, &found));
        QVERIFY(found);
        QCOMPARE(stored.values, expected.values);
        QCOMPARE(stored.desc.minValue(), expected.desc.minValue());

        // Drawing is finished first, so the grab shows the new curve.
        pln->view()->finishDrawing();
        QVERIFY(main.grab().save(QDir::temp().filePath(QStringLiteral("kvelt-microprogram-run.png"))));

        // Delete on the chain removes the selected method.
        methods->setCurrentRow(0);
        // Delete removes row 0, Smoothing; one method is left and the selection stays on row 0.
        key(methods, Qt::Key_Delete);
        QCOMPARE(frame->document()->chain().size(), std::size_t(1));
        QCOMPARE(methods->currentRow(), 0);

        // Clearing the modified flags keeps close() from asking to save, since no answers are
        // scripted here.
        frame->document()->setModified(false);
        pln->document()->setModified(false);
        frame->close();
        pln->close();
    }

    void commentAndClosingWithChanges()
    {
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        auto *frame = new CQ7MicFrm(std::make_unique<CQ7MicDoc>());
        // The frame must outlive close() so it can be closed twice and inspected; it is deleted by
        // hand at the end.
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->show();
        onNextModal([](QDialog *d) {
            auto *dlg = qobject_cast<TextEntryDlg *>(d);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Сomment for Microprogram"));
            // The comment field is limited to 255 characters.
            QCOMPARE(dlg->edit()->maxLength(), 255);
            dlg->edit()->setText(QStringLiteral("Gamma smoothing"));
            dlg->accept();
        });
        // The command opens the TextEntryDlg handled above; the accepted text becomes the comment,
        // updates the label and marks the document modified.
        frame->runCommand(cmd::MicComment);
        QCOMPARE(frame->document()->comment(), QStringLiteral("Gamma smoothing"));
        QCOMPARE(child<QLabel>(frame->view(), "comment")->text(), QStringLiteral("Gamma smoothing"));
        QVERIFY(frame->document()->isModified());
        // Cancel on the save question refuses the close; the question, with the frame's display
        // name, is the last recorded event.
        ui.answers = {Answer::Cancel};
        QVERIFY(!frame->close());
        QCOMPARE(ui.events.back().text, QStringLiteral("Save changes to Microprogram \"%1\"?").arg(frame->displayName()));
        QVERIFY(frame->displayName().startsWith(QStringLiteral("Q7Mic")));
        // Yes with an empty chain: nothing is written, the document counts as saved.
        ui.answers = {Answer::Yes};
        QVERIFY(frame->close());
        QCOMPARE(ui.events.back().text, msg(17666));
        delete frame;
    }
};

KVELT_QTEST_MAIN(TstMicroprogram)
#include "tst_microprogram.moc"
