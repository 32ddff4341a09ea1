// The database commands in the running program: on a first start the demo
// database is made and chosen; "Well for work..." (12300) picks a well,
// puts it into the title and enables "Curves..." (12301), which opens the
// curves dialog on that well.
#include "common/QtTestMain.h"
#include "db/ui/CrvDlg.h"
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
    QTimer::singleShot(200, [&] {
        auto *dlg = dynamic_cast<db::ui::CSetWorkWellDlg *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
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
    QTimer::singleShot(200, [&] {
        auto *dlg = dynamic_cast<db::ui::CCrvDlg *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        curves = dlg->curves()->count();
        dlg->reject();
    });
    QVERIFY(reg.execute(cmd::Curves));
    QVERIFY(curves > 0);
    app.mainWindow()->close();
    app.shutdown();
}

KVELT_QTEST_MAIN(TstDbCommands)
#include "tst_dbcommands.moc"
