// The database commands in the running program: on a first start the demo
// database is made and chosen; "Well for work..." (12300) picks a well,
// puts it into the title and enables "Curves..." (12301), which opens the
// curves dialog on that well.
#include "common/QtTestMain.h"
#include "common/Modal.h"
#include "db/ui/CrvDlg.h"
#include "db/ui/DbUiCommon.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "db/ui/DbUiCommands.h"
#include "db/ui/WellDialogs.h"
#include "app/AppContext.h"
#include "app/Commands.h"
#include "main/DesktopApp.h"
#include "app/ui/MainWindow.h"
#include "common/TestEnv.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

using namespace kvelt;

class TstDbCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chooseWellAndBrowseCurves();
};

void TstDbCommands::chooseWellAndBrowseCurves()
{
    test::TestEnv env;
    AppContext::resetInstance();
    DesktopApp app;
    QVERIFY(app.start());
    AppContext &a = AppContext::instance();
    QVERIFY(a.dbPath().endsWith(QLatin1String("/Demo DB")));
    CommandRegistry &reg = CommandRegistry::instance();
    QVERIFY(reg.isEnabled(cmd::WellForWork));
    QVERIFY(!reg.isEnabled(cmd::Curves));

    QString seenField;
    test::whenModal<db::ui::CSetWorkWellDlg>(qApp, [&](db::ui::CSetWorkWellDlg *dlg) {
        // The first field in display order has no wells; take one that has.
        for (int f = 0; f < dlg->fieldList()->count() && dlg->wellList()->count() == 0; ++f)
            dlg->fieldList()->setCurrentRow(f);
        seenField = dlg->fieldList()->currentItem()->text();
        dlg->accept();
        if (dlg->isVisible())
            dlg->reject();
    });
    QVERIFY(reg.execute(cmd::WellForWork));
    QVERIFY(a.workWellSelected());
    QCOMPARE(a.workWellField(), seenField);
    QCOMPARE(app.mainWindow()->windowTitle(), db::ui::workWellTitle(a.workWellField(), a.workWellNumber()));
    QVERIFY(reg.isEnabled(cmd::Curves));

    int curves = -1;
    QString research, run, name;
    test::whenModal<db::ui::CCrvDlg>(qApp, [&](db::ui::CCrvDlg *dlg) {
        curves = dlg->curves()->count();
        research = dlg->panel().researchName();
        run = dlg->panel().runFolder();
        name = dlg->curves()->count() ? dlg->curves()->item(0)->text() : QString();
        dlg->reject();
    });
    QVERIFY(reg.execute(cmd::Curves));
    QVERIFY(curves > 1);

    // With a Plotting active that holds the first curve, the curves dialog
    // writes that curve in red and no other.
    QVERIFY(reg.execute(cmd::PlotNew));
    auto *frame = qobject_cast<plotting::CQ7PlnFrm *>(app.mainWindow()->activeChildFrame());
    QVERIFY(frame);
    plotting::SCrvPlnW held;
    db::SCrvW d;
    d.setName(name);
    held.setHead(d.head(), false);
    held.setResearchName(research);
    held.setRunName(run);
    frame->document()->curves().push_back(held);
    QList<bool> red;
    test::whenModal<db::ui::CCrvDlg>(qApp, [&](db::ui::CCrvDlg *dlg) {
        for (int i = 0; i < dlg->curves()->count(); ++i)
            red << dlg->curves()->item(i)->data(db::ui::kHeldRole).toBool();
        dlg->reject();
    });
    QVERIFY(reg.execute(cmd::Curves));
    QCOMPARE(red.size(), curves);
    QCOMPARE(red.count(true), 1);
    QVERIFY(red.first());
    frame->document()->curves().clear();
    frame->document()->setModified(false);
    app.mainWindow()->close();
    app.shutdown();
}

KVELT_QTEST_MAIN(TstDbCommands)
#include "tst_dbcommands.moc"
