// The database dialogs driven offscreen: the working-well dialog (fields,
// wells, add, rename, remove, OK), the curve information checks, and the
// curves and Select Research dialogs on the demo database. With
// KVELT_GRAB_DIR set every dialog is also saved as a PNG there.
#include "common/QtTestMain.h"
#include "db/ui/CrvDlg.h"
#include "db/ui/InfoDialogs.h"
#include "db/ui/WellDialogs.h"
#include "db/DbNames.h"
#include "db/DbOps.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "db/demo/DemoDatabase.h"
#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/UserInteraction.h"
#include "common/Grab.h"
#include "common/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kvelt;
using namespace kvelt::db;
using namespace kvelt::db::ui;

namespace {

// Collects the item texts in row order, so a whole list can be checked in one QCOMPARE; an empty
// list gives an empty QStringList.
QStringList texts(const QListWidget *l)
{
    QStringList s;
    for (int i = 0; i < l->count(); ++i)
        s << l->item(i)->text();
    return s;
}

using kvelt::test::grab;

} // namespace

class TstDbDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the three tests, so every dialog and every msg() text compared below is in
    // English.
    void initTestCase() { setInterfaceLanguage(Language::English); }
    void wellDialog();
    void curveNameChecks();
    void demoDialogs();
};

void TstDbDialogs::wellDialog()
{
    test::TestEnv env;
    // The scripted interaction takes the place of the user's message boxes while the scope lives:
    // each message shown is appended to ui.events, and questions take their replies from
    // ui.answers.
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    const QString root = env.root() + QStringLiteral("/db");
    // Two empty field folders; no wells exist yet.
    QDir().mkpath(root + QStringLiteral("/North"));
    QDir().mkpath(root + QStringLiteral("/South"));
    {
        // The only field given names no folder under root, so the dialog is not usable; exec
        // rejects at once, and message 16387 is the last one shown.
        CSetWorkWellDlg none(root, {QStringLiteral("A/B")}, {}, {});
        QVERIFY(!none.usable());
        QCOMPARE(none.exec(), int(QDialog::Rejected));
        QCOMPARE(ui.events.back().text, msg(16387));
    }
    // North gets wells 12 (with second part 3) and 7; South gets only 12.
    QVERIFY(createWell(root + QStringLiteral("/North"), SWellIdW::make(QStringLiteral("12"), QStringLiteral("3"))));
    QVERIFY(createWell(root + QStringLiteral("/North"), SWellIdW::make(QStringLiteral("7"), {})));
    QVERIFY(createWell(root + QStringLiteral("/South"), SWellIdW::make(QStringLiteral("12"), {})));

    // The fields are passed as South, North but listed sorted. The initial field "nor" matches
    // North by a case-insensitive prefix, and well "7" is made current in it.
    CSetWorkWellDlg dlg(root, {QStringLiteral("South"), QStringLiteral("North")}, QStringLiteral("nor"), QStringLiteral("7"));
    QVERIFY(dlg.usable());
    QCOMPARE(texts(dlg.fieldList()), (QStringList{QStringLiteral("North"), QStringLiteral("South")}));
    QCOMPARE(dlg.fieldList()->currentItem()->text(), QStringLiteral("North")); // prefix, any case
    QCOMPARE(texts(dlg.wellList()), (QStringList{QStringLiteral("12"), QStringLiteral("7")}));
    QCOMPARE(dlg.wellList()->currentItem()->text(), QStringLiteral("7"));

    // A mouse press makes a field current before it is selected: the wells
    // of the field clicked are the ones listed.
    dlg.show();
    QListWidget *fields = dlg.fieldList();
    // Clicks the centre of row 1, which is South.
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(fields->item(1)).center());
    QCOMPARE(fields->currentItem()->text(), QStringLiteral("South"));
    QCOMPARE(texts(dlg.wellList()), QStringList{QStringLiteral("12")});
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(fields->item(0)).center());
    QCOMPARE(texts(dlg.wellList()), (QStringList{QStringLiteral("12"), QStringLiteral("7")}));
    dlg.hide();

    // Add: the number is checked as a user-entered name; the dialog reopens.
    QStringList entered{QStringLiteral("a:b"), QStringLiteral(" 15 ")};
    // Counts how many times the information dialog was opened by addWell.
    int shown = 0;
    // Stands in for running the information dialog; true means OK. The first entry "a:b" must fail
    // the name check and reopen the dialog, and " 15 " is then accepted trimmed, so shown ends at
    // 2.
    dlg.runInfoDialog = [&](CInfoWelDlg &d) {
        if (shown >= entered.size())
            return false;
        d.numberEdit()->setText(QString());
        if (d.okButton()->isEnabled())
            return false; // OK must be disabled for an empty number
        d.numberEdit()->setText(entered[shown++]);
        d.padEdit()->setText(QStringLiteral("4"));
        return d.okButton()->isEnabled();
    };
    dlg.addWell();
    QCOMPARE(shown, 2);
    // Message 56577 is the one the rejected "a:b" left behind.
    QCOMPARE(ui.events.back().text, msg(56577));
    // The new well 15 sorts between 12 and 7 as text and becomes current.
    QCOMPARE(texts(dlg.wellList()), (QStringList{QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("7")}));
    QCOMPARE(dlg.wellList()->currentItem()->text(), QStringLiteral("15"));

    // Rename 15 -> 16 through the information button (Space on the list).
    dlg.runInfoDialog = [](CInfoWelDlg &d) {
        d.numberEdit()->setText(QStringLiteral("16"));
        return true;
    };
    // Space on the list opens the information dialog for the current well, 15; the hook renames it
    // to 16.
    QTest::keyClick(dlg.wellList(), Qt::Key_Space);
    QCOMPARE(texts(dlg.wellList()), (QStringList{QStringLiteral("12"), QStringLiteral("16"), QStringLiteral("7")}));
    QCOMPARE(dlg.wellList()->currentItem()->text(), QStringLiteral("16"));
    // The rename reaches the disk: the field folder now has a well 16.
    QVERIFY(checkWellFolder(root + QStringLiteral("/North"), QStringLiteral("16")));

    // Remove (Delete on the list), confirmed.
    ui.answers = {Answer::Yes};
    QTest::keyClick(dlg.wellList(), Qt::Key_Delete);
    QCOMPARE(texts(dlg.wellList()), (QStringList{QStringLiteral("12"), QStringLiteral("7")}));
    // Removing row 1 (16) leaves 7 in row 1, and that row stays current.
    QCOMPARE(dlg.wellList()->currentItem()->text(), QStringLiteral("7")); // the row that took its place

    // Another field: its wells, the first selected; OK returns it.
    dlg.fieldList()->setCurrentRow(1);
    QCOMPARE(texts(dlg.wellList()), QStringList{QStringLiteral("12")});
    QCOMPARE(dlg.wellList()->currentRow(), 0);
    // Saves the dialog as well-dialog.png when KVELT_GRAB_DIR is set.
    grab(&dlg, QStringLiteral("well-dialog"));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.chosenField(), QStringLiteral("South"));
    QCOMPARE(dlg.chosenWell().number(), QStringLiteral("12"));
}

// The curve dialog is given the other curve names SP and GR 2. A blank name fails with 56578, a
// taken name fails with 16917 naming it, and a new name is trimmed before it is stored, with the
// mnemonic left as it was.
void TstDbDialogs::curveNameChecks()
{
    test::TestEnv env;
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    ReferenceData refs;
    SCrvW c;
    c.setName(QStringLiteral("GR"));
    c.setMnemonic(QStringLiteral("GR"));
    CInfoCrvDlg dlg(c, {QStringLiteral("SP"), QStringLiteral("GR 2")}, refs);
    dlg.nameEdit()->setText(QStringLiteral("   "));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(ui.events.back().text, msg(56578));
    dlg.nameEdit()->setText(QStringLiteral("GR 2"));
    dlg.accept();
    QCOMPARE(ui.events.back().text, msgf(16917, {QStringLiteral("GR 2")}));
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    dlg.nameEdit()->setText(QStringLiteral(" GR corrected "));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.curve().name(), QStringLiteral("GR corrected"));
    QCOMPARE(dlg.curve().mnemonic(), QStringLiteral("GR"));

    // The depth lists of the Research information.
    DepthLists l;
    // Depths are rounded to one decimal and then scaled by 100: 1200.04 gives 1200.0, so 120000,
    // and 1210.06 gives 1210.1, so 121010.
    QCOMPARE(DepthLists::toCm(1200.04), 120000u);
    QCOMPARE(DepthLists::toCm(1210.06), 121010u);
    QCOMPARE(DepthLists::intervalText(120000, 121010), QStringLiteral("1200.0  1210.1"));
    // Each new interval lies below all the earlier ones, so each goes in at index 0; the list
    // holds at most ten.
    for (int i = 0; i < 10; ++i) {
        const int at = l.insertInterval(std::uint32_t(100000 - i * 1000), std::uint32_t(100500 - i * 1000));
        QCOMPARE(at, 0);
    }
    QCOMPARE(l.insertInterval(5000, 6000), -1); // an eleventh cannot be added
    // Collars: 300 goes at 0, then 100 goes before it, then an equal 300 goes after the first,
    // giving 100, 300, 300.
    QCOMPARE(l.insertCollar(300), 0);
    QCOMPARE(l.insertCollar(100), 0);
    QCOMPARE(l.insertCollar(300), 2); // an equal value goes after
    // The returned index is the row to select after removal: removing index 2 returns 1 and leaves
    // 100, 300; removing index 0 then returns 0 and leaves 300.
    QCOMPARE(l.removeCollar(2), 1);   // the last removed: the new last
    QCOMPARE(l.removeCollar(0), 0);   // the first removed: the former second
}

void TstDbDialogs::demoDialogs()
{
    test::TestEnv env;
    ScriptedInteraction ui;
    ScopedInteraction scope(&ui);
    const QString dir = env.root() + QStringLiteral("/demo");
    DemoSummary s;
    QString error;
    // Builds the demo database under the test root; on failure the error text becomes the test
    // message.
    QVERIFY2(buildDemoDatabase(dir, &s, &error), qPrintable(error));
    ReferenceData refs;
    // The information references are loaded from the demo folder. The default reference files are
    // installed into the program data folder before the curve names are read from there.
    QVERIFY(refs.loadInformation(dir, programDataDir()));
    QVERIFY(installDefaultReferenceFiles(programDataDir()));
    QVERIFY(refs.loadCurveNames(joinPath(programDataDir(), curveNamesFileName())));
    const QString field = refs.fields().at(0);
    // Well 101 of the first field known to the references.
    const QString wellDir = workWellDir(dir, field, QStringLiteral("101"));

    CCrvDlg crv(wellDir, refs);
    QCOMPARE(crv.panel().researches()->count(), 3); // with the production-logging Research of run records
    QVERIFY(crv.panel().runs()->count() > 0);
    QVERIFY(crv.curves()->count() > 0);
    grab(&crv, QStringLiteral("curves-dialog"));
    crv.reject();
    // Closing the curves dialog, even with Cancel, remembers the Research it showed.
    QCOMPARE(rememberedRun().research, crv.panel().researchName());

    // A new Select Research dialog opens on the remembered Research. Accepting it must yield a run
    // folder, which is used below.
    CResDlg res(CResDlg::RunMode, wellDir, field, QStringLiteral("101"), QStringLiteral("12"), refs);
    QCOMPARE(res.panel().researchName(), rememberedRun().research); // the remembered Research comes back
    grab(&res, QStringLiteral("select-run"));
    res.accept();
    QCOMPARE(res.result(), int(QDialog::Accepted));
    QVERIFY(!res.runFolderName().isEmpty());

    research::ResearchInfo rec;
    QVERIFY(readResearchRecord(wellDir, res.researchName(), false, &rec));
    CInfoResDlg resInfo(rec, res.researchName(), refs);
    grab(&resInfo, QStringLiteral("research-info"));
    resInfo.accept();
    QCOMPARE(resInfo.result(), int(QDialog::Accepted));
    // Accepting the Research information dialog without edits leaves the starting collars and word
    // 136 as they were read.
    QCOMPARE(resInfo.record().startingCollars(), rec.startingCollars());
    QCOMPARE(resInfo.record().word(136), rec.word(136));

    // A run folder lies under the well folder in its Research folder.
    const QString runDir = joinPath(joinPath(wellDir, res.researchName()), res.runFolderName());
    SRunInfoW info;
    std::vector<QByteArray> modules;
    QVERIFY(readRunInfo(runDir, false, &info, &modules));
    CInfoLogDlg logInfo(info, modules, rec.startTime().toDateTime(), refs);
    grab(&logInfo, QStringLiteral("run-info"));
    logInfo.accept();
    QCOMPARE(logInfo.info().raw(), info.raw()); // nothing edited, nothing changed

    std::vector<SCrvW> curves;
    QVERIFY(readCurveList(runDir, &curves));
    // An empty list of other names means no name check can fail here; the dialog is only grabbed,
    // never accepted.
    CInfoCrvDlg crvInfo(curves[0], {}, refs);
    grab(&crvInfo, QStringLiteral("curve-info"));

    SWellIdW id;
    // The well file is read from the field folder by well number.
    QVERIFY(readWellFile(joinPath(dir, field), QStringLiteral("101"), false, &id));
    CInfoWelDlg wel(field, id);
    grab(&wel, QStringLiteral("well-info"));
}

KVELT_QTEST_MAIN(TstDbDialogs)
#include "tst_dbdialogs.moc"
