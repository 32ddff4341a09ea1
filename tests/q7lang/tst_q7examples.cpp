// The shale-index example as a user runs it, offscreen in the running
// program: opened from the program folder's "Q7-programs" in the program
// window, executed on a working well of the demo database, the Run chosen
// in the Research and Run dialog; the program saves its index curve into
// the Run and opens its Plotting window, and ends when that window closes.
#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/ExamplePrograms.h"
#include "app/ui/MainWindow.h"
#include "base/Paths.h"
#include "common/Grab.h"
#include "common/Modal.h"
#include "common/QtTestMain.h"
#include "common/TestEnv.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "db/WellFile.h"
#include "db/ui/CrvDlg.h"
#include "main/DesktopApp.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "q7lang/ProgramRun.h"
#include "q7lang/ui/CQ7PrgFrm.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QtTest>

using namespace kvelt;

class TstQ7Examples : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shaleIndexSavesItsCurveAndOpensItsPlotting();
};

void TstQ7Examples::shaleIndexSavesItsCurveAndOpensItsPlotting()
{
    test::TestEnv env;
    AppContext::resetInstance();
    AppContext::instance().setFirstStartLanguage(Language::English);
    DesktopApp app;
    QVERIFY(app.start());
    AppContext &a = AppContext::instance();

    // The open-hole Run of a demo well with gamma ray and resistivity.
    QString runDir;
    QDirIterator it(a.dbPath(), {QString::fromLatin1(db::kRunFileName)}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext() && runDir.isEmpty()) {
        const QString dir = QFileInfo(it.next()).absolutePath();
        std::vector<db::SCrvW> curves;
        if (!db::readCurveList(dir, &curves))
            continue;
        int gr = 0, ilr = 0;
        for (const db::SCrvW &c : curves) {
            gr += c.mnemonic() == QLatin1String("GR");
            ilr += c.mnemonic() == QLatin1String("ILR");
        }
        if (gr == 1 && ilr == 1)
            runDir = dir;
    }
    QVERIFY(!runDir.isEmpty());
    const QString researchDir = QFileInfo(runDir).absolutePath();
    const QString wellDir = QFileInfo(researchDir).absolutePath();
    const QString fieldDir = QFileInfo(wellDir).absolutePath();
    a.setWorkWellField(QFileInfo(fieldDir).fileName());
    a.setWorkWellId(db::SWellIdW::make(QFileInfo(wellDir).fileName(), QString()).raw());
    a.setWorkWellSelected(true);

    const QString program = joinPath(joinPath(a.programFolder(), QString::fromLatin1(kExampleProgramsFolder)),
                                     QStringLiteral("Shale index.q7prg"));
    QVERIFY(QFileInfo::exists(program));
    q7lang::ui::CQ7PrgFrm *frame = q7lang::ui::openProgramWindow(app.mainWindow(), program);
    QVERIFY(frame);

    // BEGIN_GROUP asks for the Run; its gamma ray and resistivity curves are
    // the only ones that fit, so they are taken without a further question.
    bool asked = false;
    test::whenModal<db::ui::CResDlg>(this, [&](db::ui::CResDlg *d) {
        asked = true;
        d->panel().selectRun(QFileInfo(researchDir).fileName(), QFileInfo(runDir).fileName());
        d->accept();
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(CommandRegistry::instance().execute(cmd::PrgExecute));

    plotting::CQ7PlnFrm *plotting = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 for (ChildFrame *f : app.mainWindow()->childFrames())
                                     if (auto *p = dynamic_cast<plotting::CQ7PlnFrm *>(f))
                                         plotting = p;
                                 return plotting != nullptr;
                             }()),
                             60000);
    qInfo("Execute to the Plotting window: %lld ms", static_cast<long long>(clock.elapsed()));
    QVERIFY(asked);
    test::grab(app.mainWindow(), QStringLiteral("q7-shale-index"));

    // The Plotting shows the three curves, the index among them, with values.
    const plotting::CQ7PlnDoc *doc = plotting->document();
    QCOMPARE(doc->curves().size(), size_t(3));
    bool index = false;
    for (const plotting::SCrvPlnW &c : doc->curves()) {
        QVERIFY(c.loaded && !c.values.empty());
        index = index || c.name() == QLatin1String("Gamma ray_Ish");
    }
    QVERIFY(index);
    QVERIFY(doc->depthRange().bottom > doc->depthRange().top);
    QCOMPARE(QFileInfo(doc->path()).fileName(), QStringLiteral("Shale index.q7pln"));

    // The index is in the Run.
    db::DbCurve saved;
    bool found = false;
    QVERIFY(db::readCurve(runDir, QStringLiteral("Gamma ray_Ish"), -1, &saved, &found));
    QVERIFY(found);
    QVERIFY(!saved.values.empty());

    // The program waits for the Plotting window; closing it ends the run.
    QVERIFY(q7lang::ProgramRun::anyRunning());
    plotting->document()->setModified(false);
    plotting->close();
    QTRY_VERIFY_WITH_TIMEOUT(!q7lang::ProgramRun::anyRunning(), 30000);
    QVERIFY(frame->lastOutcome().has_value());
    QCOMPARE(int(frame->lastOutcome()->end), int(q7lang::RunOutcome::End::Finished));
    frame->document()->setModified(false);
    frame->close();
}

KVELT_QTEST_MAIN(TstQ7Examples)
#include "tst_q7examples.moc"
