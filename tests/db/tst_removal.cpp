// Removals in the running program keep the user's data unless asked:
// Enter on every removal question answers No and leaves the files as they
// were; on Yes only the documents stored in what is removed close, a
// modified one after its save question (Cancel there keeps everything),
// and a modified Plotting of another Research stays open and modified.
#include "app/AppContext.h"
#include "app/refs/ReferenceData.h"
#include "main/DesktopApp.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/UserInteraction.h"
#include "common/QtTestMain.h"
#include "common/TestEnv.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "db/WellFile.h"
#include "db/ui/CrvDlg.h"
#include "db/ui/WellDialogs.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "plotting/ui/DocumentsDlg.h"

#include <QApplication>
#include <QDirIterator>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace kvelt;

namespace {

// Presses Enter on the next message box, as a user who reads nothing would.
// Records whether a box came and what its default button was.
struct EnterOnNextBox {
    bool seen = false;
    bool defaultIsNo = false;
    QString text;
    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            text = box->text();
            defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
            QWidget *target = QApplication::focusWidget() && box->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : box;
            QTest::keyClick(target, Qt::Key_Return);
            if (box->isVisible()) // Enter did nothing: do not hang
                box->reject();
        });
    }
};

// The demo well with two Researches, each holding a demo Plotting.
struct DemoWell {
    QString field, number, dir;
    QString openHole, cased;         // Research folder names
    QString openPlotting, casedPlotting;
};

DemoWell findWell(const QString &root)
{
    DemoWell w;
    QDirIterator it(root, {QStringLiteral("Production logging.q7pln")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo cased(it.next());
        const QString wellDir = QFileInfo(cased.absolutePath()).absolutePath();
        QDirIterator other(wellDir, {QStringLiteral("Correlation GR-ILR.q7pln")}, QDir::Files, QDirIterator::Subdirectories);
        if (!other.hasNext())
            continue;
        const QFileInfo open(other.next());
        w.dir = wellDir;
        w.number = QFileInfo(wellDir).fileName();
        w.field = QFileInfo(QFileInfo(wellDir).absolutePath()).fileName();
        w.cased = cased.absoluteDir().dirName();
        w.openHole = open.absoluteDir().dirName();
        w.casedPlotting = cased.absoluteFilePath();
        w.openPlotting = open.absoluteFilePath();
        break;
    }
    return w;
}

void chooseWorkingWell(const DemoWell &w)
{
    AppContext &a = AppContext::instance();
    a.setWorkWellField(w.field);
    a.setWorkWellId(db::SWellIdW::make(w.number, QString()).raw());
    a.setWorkWellSelected(true);
}

QStringList runsOf(const QString &researchDir)
{
    db::CListLog runs;
    runs.build(researchDir);
    return runs.names();
}

} // namespace

class TstRemoval : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void enterOnRemovalQuestionsKeepsData();
    void onlyDocumentsOfWhatIsRemovedClose();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DesktopApp> m_app;
    DemoWell m_well;
};

void TstRemoval::init()
{
    m_env = std::make_unique<test::TestEnv>();
    AppContext::resetInstance();
    AppContext::instance().setFirstStartLanguage(Language::English);
    m_app = std::make_unique<DesktopApp>();
    QVERIFY(m_app->start());
    m_well = findWell(AppContext::instance().dbPath());
    QVERIFY2(!m_well.dir.isEmpty(), "the demo database has a well with both demo Plottings");
    chooseWorkingWell(m_well);
}

void TstRemoval::cleanup()
{
    if (m_app && m_app->mainWindow()) {
        for (auto *f : m_app->mainWindow()->findChildren<plotting::CQ7PlnFrm *>())
            f->document()->setModified(false);
        m_app->mainWindow()->close();
    }
    if (m_app)
        m_app->shutdown();
    m_app.reset();
    AppContext::resetInstance();
    m_env.reset();
}

// Each removal is tried with the real message boxes: Enter must answer No.
void TstRemoval::enterOnRemovalQuestionsKeepsData()
{
    const QString researchDir = joinPath(m_well.dir, m_well.cased);
    const QStringList runs = runsOf(researchDir);
    QVERIFY(!runs.isEmpty());
    const QString runDir = joinPath(researchDir, runs.first());
    std::vector<db::SCrvW> curvesBefore;
    QVERIFY(db::readCurveList(runDir, &curvesBefore));
    QVERIFY(!curvesBefore.empty());
    db::ui::rememberedRun() = {m_well.cased, QString()};

    struct Case {
        const char *what;
        QString mustStay;
        std::function<void()> remove;
    };
    const std::vector<Case> cases = {
        {"well (working-well dialog)", m_well.dir,
         [&] {
             db::ui::CSetWorkWellDlg dlg(AppContext::instance().dbPath(), referenceData().fields().items(), m_well.field, m_well.number);
             QCOMPARE(dlg.wellList()->currentItem()->text(), m_well.number);
             dlg.removeWell();
         }},
        {"Research (curves dialog)", researchDir,
         [&] {
             db::ui::CCrvDlg dlg(m_well.dir, referenceData());
             QCOMPARE(dlg.panel().researchName(), m_well.cased);
             dlg.panel().removeResearch();
         }},
        {"Run (curves dialog)", runDir,
         [&] {
             db::ui::CCrvDlg dlg(m_well.dir, referenceData());
             dlg.panel().runs()->setCurrentRow(0);
             dlg.panel().removeRun();
         }},
        {"curve (curves dialog)", runDir,
         [&] {
             db::ui::CCrvDlg dlg(m_well.dir, referenceData());
             QVERIFY(dlg.curves()->count() > 0);
             dlg.removeCurve();
         }},
        {"Research (documents dialog)", researchDir,
         [&] {
             plotting::DocumentsDlg dlg(plotting::DocumentsDlg::Open, m_well.dir, m_well.number);
             dlg.selectNode(m_well.cased);
             dlg.removeSelectedNode();
         }},
        {"Plotting (documents dialog)", m_well.casedPlotting,
         [&] {
             plotting::DocumentsDlg dlg(plotting::DocumentsDlg::Open, m_well.dir, m_well.number);
             dlg.selectNode(m_well.cased);
             QVERIFY(dlg.listed().contains(QStringLiteral("Production logging")));
             dlg.removeSelectedDocument();
         }},
    };
    for (const Case &c : cases) {
        EnterOnNextBox enter;
        enter.arm();
        c.remove();
        QVERIFY2(enter.seen, c.what);
        QVERIFY2(enter.defaultIsNo, c.what);
        QVERIFY2(enter.text.startsWith(msg(57089)), c.what);
        QVERIFY2(QFileInfo::exists(c.mustStay), c.what);
    }
    std::vector<db::SCrvW> curvesAfter;
    QVERIFY(db::readCurveList(runDir, &curvesAfter));
    QCOMPARE(curvesAfter.size(), curvesBefore.size());
    QCOMPARE(runsOf(researchDir), runs);
}

// Two modified Plottings, one in each Research; the cased-hole Research is
// removed. Cancel on its Plotting's save question keeps everything; No
// removes the Research and closes only its Plotting.
void TstRemoval::onlyDocumentsOfWhatIsRemovedClose()
{
    MainWindow *main = m_app->mainWindow();
    QPointer<plotting::CQ7PlnFrm> keep = plotting::openPlottingWindow(main, m_well.openPlotting);
    QPointer<plotting::CQ7PlnFrm> gone = plotting::openPlottingWindow(main, m_well.casedPlotting);
    QVERIFY(keep && gone);
    keep->document()->setModified(true);
    gone->document()->setModified(true);
    const QString researchDir = joinPath(m_well.dir, m_well.cased);

    ScriptedInteraction ui;
    ScopedInteraction scoped(&ui);
    plotting::DocumentsDlg dlg(plotting::DocumentsDlg::Open, m_well.dir, m_well.number);

    // Yes to the removal, Cancel to the save question: nothing changes.
    dlg.selectNode(m_well.cased);
    ui.answers = {Answer::Yes, Answer::Cancel};
    QVERIFY(!dlg.removeSelectedNode());
    QCoreApplication::processEvents();
    QVERIFY(QFileInfo::exists(researchDir));
    QVERIFY(gone && gone->isVisible() && gone->document()->isModified());
    QVERIFY(keep && keep->isVisible() && keep->document()->isModified());
    QCOMPARE(ui.events.size(), size_t(2));
    QVERIFY(ui.events[0].text.contains(QStringLiteral("All contents of the Research \"%1\" will be removed from DB").arg(m_well.cased)));
    QCOMPARE(ui.events[0].defaultAnswer, Answer::No);
    QCOMPARE(ui.events[1].text, msgf(plotting::PlnMsg::SaveChanges, {QStringLiteral("Production logging")}));

    // Yes, then No to saving: the Research goes with its Plotting; the
    // other Research's Plotting stays open with its changes, and no
    // "new working well" message is shown.
    ui.clear();
    dlg.selectNode(m_well.cased);
    ui.answers = {Answer::Yes, Answer::No};
    QVERIFY(dlg.removeSelectedNode());
    QCoreApplication::processEvents();
    QVERIFY(!QFileInfo::exists(researchDir));
    QTRY_VERIFY(gone.isNull());
    QVERIFY(keep && keep->isVisible() && keep->document()->isModified());
    QVERIFY(QFileInfo::exists(m_well.openPlotting));
    QCOMPARE(ui.events.size(), size_t(2));
    for (const auto &e : ui.events)
        QVERIFY(!e.text.contains(msg(16403)));

    // No to the removal question touches nothing, not even the open window.
    ui.clear();
    dlg.selectNode(m_well.openHole);
    ui.answers = {Answer::No};
    QVERIFY(!dlg.removeSelectedNode());
    QVERIFY(QFileInfo::exists(joinPath(m_well.dir, m_well.openHole)));
    QVERIFY(keep && keep->isVisible() && keep->document()->isModified());
    QCOMPARE(ui.events.size(), size_t(1));
}

KVELT_QTEST_MAIN(TstRemoval)
#include "tst_removal.moc"
