// The interface of a running program's curve statements, offscreen on the
// demo database: the curves dialog choosing an input curve, the Research
// and Run choices, and the Plotting window the shale-index example opens.
#include "common/Grab.h"
#include "common/Modal.h"
#include "common/QtTestMain.h"
#include "common/TestEnv.h"

#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/refs/ReferenceData.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "db/demo/DemoDatabase.h"
#include "db/RunFile.h"
#include "db/ui/CrvDlg.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "q7lang/Interpreter.h"
#include "q7lang/ProgramText.h"
#include "q7lang/Q7Texts.h"
#include "q7lang/ui/ProgramCurvesUi.h"

#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QtTest>

using namespace kvelt;
using namespace kvelt::q7lang;

namespace {

// A host that keeps the hand-over and answers BEGIN_GROUP with a Run.
class KeepingHost : public ProgramHost {
public:
    // This is the Run given back for every chooseRun question. When it is empty, no Run is chosen.
    std::optional<RunChoice> run;
    std::vector<PlottingHandOver> plottings;
    QStringList messages;
    // Messages are only collected, so a failing run can print them in its report.
    void message(const QString &text, MsgIcon) override { messages << text; }
    std::optional<RunChoice> chooseRun(const QString &, const QString &) override { return run; }
    // The hand-over is moved into plottings so the test can later open the window itself with
    // ui::openPlotting.
    bool openPlotting(PlottingHandOver &&h) override
    {
        plottings.push_back(std::move(h));
        return false;
    }
};

// The example is read from the Qt resource as UTF-8, and a missing resource ends the test binary
// at once.
QString resourceText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no resource %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TstCurvesUi : public QObject {
    Q_OBJECT
    kvelt::test::TestEnv env;
    QString root, runDir, wellDir;

private Q_SLOTS:
    // The reference files and curve names are installed before the demo database is built, and GR
    // and ILR are the mnemonics looked up below.
    void initTestCase()
    {
        setInterfaceLanguage(Language::English);
        DocumentKinds::instance().createAll();
        QVERIFY(installDefaultReferenceFiles(env.root()));
        QVERIFY(referenceData().loadCurveNames(env.root() + QLatin1Char('/') + curveNamesFileName()));
        root = env.root() + QStringLiteral("/db");
        QString error;
        // Any error from building the demo database is shown in the failure message.
        QVERIFY2(db::buildDemoDatabase(root, nullptr, &error), qPrintable(error));
        // A Run with gamma ray and resistivity curves.
        QDirIterator it(root, {QString::fromLatin1(db::kRunFileName)}, QDir::Files, QDirIterator::Subdirectories);
        // The search stops at the first Run whose curve list has both GR and ILR, and Runs whose
        // list cannot be read are skipped.
        while (it.hasNext() && runDir.isEmpty()) {
            const QString dir = QFileInfo(it.next()).absolutePath();
            std::vector<db::SCrvW> curves;
            if (!db::readCurveList(dir, &curves))
                continue;
            bool gr = false, ilr = false;
            for (const db::SCrvW &c : curves) {
                gr = gr || c.mnemonic() == QLatin1String("GR");
                ilr = ilr || c.mnemonic() == QLatin1String("ILR");
            }
            if (gr && ilr)
                runDir = dir;
        }
        QVERIFY(!runDir.isEmpty());
        // The well folder is two levels above the Run folder, and the level between them is the
        // research folder used in runAndResearchChoices.
        wellDir = QFileInfo(QFileInfo(runDir).absolutePath()).absolutePath();
        // The example programs are in the demo database.
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/Q7-programs/Shale index.q7prg")));
    }

    // A type of GR with an empty pattern must list exactly one curve of the found Run. The
    // dialog's title must be the request's prompt.
    void inputCurveChoiceListsOnlyFittingCurves()
    {
        InputCurveRequest r;
        r.number = 1;
        r.type = QStringLiteral("GR");
        r.pattern = QString();
        r.prompt = QStringLiteral("Choose the gamma ray curve");
        r.wellDir = wellDir;
        r.groupRunDir = runDir;
        int listed = -1;
        QString title;
        // whenModal answers the dialog once it opens, choosing the first row before accept so that
        // chooseInputCurve returns that curve.
        test::whenModal<db::ui::CCrvDlg>(this, [&](db::ui::CCrvDlg *d) {
            listed = d->curves()->count();
            title = d->windowTitle();
            QCOMPARE(d->mode(), db::ui::CCrvDlg::ProgramInputMode);
            test::grab(d, QStringLiteral("q7-input-curve"));
            d->curves()->setCurrentRow(0);
            d->accept();
        });
        const std::optional<InputCurveChoice> c = ui::chooseInputCurve(nullptr, r);
        QCOMPARE(listed, 1);
        QCOMPARE(title, r.prompt);
        QVERIFY(c.has_value());
        QCOMPARE(c->record.mnemonic(), QStringLiteral("GR"));
        QCOMPARE(c->record.name(), QStringLiteral("Gamma ray"));
        QCOMPARE(c->runDir, runDir);
        QCOMPARE(c->record.runName(), QFileInfo(runDir).fileName());
        // The chosen record carries the Run's folder name and a Run label that is not empty.
        QVERIFY(!c->record.runLabel().isEmpty());

        // Any name ('*') lists every curve of that type; Cancel is no choice.
        r.pattern = QStringLiteral("*");
        // With the type cleared and a pattern of '*', the list must hold as many curves as the
        // Run's own curve list.
        r.type.clear();
        std::vector<db::SCrvW> all;
        QVERIFY(db::readCurveList(runDir, &all));
        test::whenModal<db::ui::CCrvDlg>(this, [&](db::ui::CCrvDlg *d) {
            listed = d->curves()->count();
            d->reject();
        });
        // A rejected dialog gives no value.
        QVERIFY(!ui::chooseInputCurve(nullptr, r).has_value());
        QCOMPARE(listed, int(all.size()));
    }

    void runAndResearchChoices()
    {
        // The research name is the name of the Run folder's parent folder.
        const QString research = QFileInfo(QFileInfo(runDir).absolutePath()).fileName();
        // Choosing a Run selects both the research and the Run in the dialog's panel.
        test::whenModal<db::ui::CResDlg>(this, [&](db::ui::CResDlg *d) {
            d->panel().selectRun(research, QFileInfo(runDir).fileName());
            d->accept();
        });
        const std::optional<RunChoice> run = ui::chooseRun(nullptr, wellDir, QStringLiteral("Pick the Run"));
        QVERIFY(run.has_value());
        QCOMPARE(run->research, research);
        QCOMPARE(run->run, QFileInfo(runDir).fileName());

        // Only the research is selected here, with an empty Run name, to answer a research
        // question.
        test::whenModal<db::ui::CResDlg>(this, [&](db::ui::CResDlg *d) {
            d->panel().selectRun(research, QString());
            d->accept();
        });
        const std::optional<ResearchChoice> res = ui::chooseResearch(nullptr, wellDir);
        QVERIFY(res.has_value());
        QCOMPARE(res->folder, research);

        // A rejected research dialog gives no value.
        test::whenModal<db::ui::CResDlg>(this, [](db::ui::CResDlg *d) { d->reject(); });
        QVERIFY(!ui::chooseResearch(nullptr, wellDir).has_value());
    }

    void shaleIndexExampleOpensItsPlotting()
    {
        // Every scripted question without its own answer is answered No, and this includes the
        // save question asked when the plotting window closes.
        ScriptedInteraction answers;
        answers.fallback = Answer::No;
        ScopedInteraction scoped(&answers);

        // The example, as installed, run on the demo Run; the hand-over is
        // kept and given to the window as the program window's host would.
        KeepingHost host;
        // BEGIN_GROUP in the example is answered with the found Run.
        host.run = RunChoice{QFileInfo(QFileInfo(runDir).absolutePath()).fileName(), QFileInfo(runDir).fileName()};
        Interpreter in(host);
        RunEnvironment e;
        // The program and TEMP folders are under the test root, and TEMP is created before the
        // run.
        e.programFolder = env.root();
        e.tempFolder = env.root() + QStringLiteral("/TEMP");
        QDir().mkpath(e.tempFolder);
        e.wellDir = wellDir;
        e.plotting = applicationPlottingSettings();
        in.setEnvironment(e);
        // splitProgramLines is fed the resource text, just as it is fed a decoded program file.
        in.load(splitProgramLines(resourceText(QStringLiteral(":/q7programs/Shale index.q7prg"))));
        // A failed run shows both its message and every host message.
        const RunOutcome o = in.run();
        QVERIFY2(o.end == RunOutcome::End::Finished, qPrintable(o.message + host.messages.join(QLatin1Char('\n'))));
        QCOMPARE(host.plottings.size(), std::size_t(1));
        std::vector<db::SCrvW> saved;
        QVERIFY(db::readCurveList(runDir, &saved));
        // The example must save a curve named "Gamma ray_Ish" into the Run and hand over exactly
        // one plotting.
        QVERIFY(std::any_of(saved.begin(), saved.end(), [](const db::SCrvW &c) { return c.name() == QLatin1String("Gamma ray_Ish"); }));

        CommandRegistry registry;
        MainWindow main(registry);
        // Plotting windows are attached before the hand-over is opened in this main window.
        plotting::attachPlottingWindows(main);
        main.resize(1400, 900);
        main.show();
        bool resumed = false;
        // The callback records that the program was resumed, which must happen only once the
        // window closes.
        QVERIFY(ui::openPlotting(main, std::move(host.plottings[0]), [&resumed] { resumed = true; }));
        auto *frame = qobject_cast<plotting::CQ7PlnFrm *>(main.activeChildFrame());
        QVERIFY(frame);
        const plotting::CQ7PlnDoc *doc = frame->document();
        // The window shows three curves. Its document is unsaved, editable, and named after the
        // program inside the Run folder.
        QCOMPARE(doc->curves().size(), std::size_t(3));
        QVERIFY(doc->isModified());
        QVERIFY(!doc->viewingOnly());
        QCOMPARE(QFileInfo(doc->path()).fileName(), QStringLiteral("Shale index.q7pln"));
        QCOMPARE(QFileInfo(doc->path()).absolutePath(), runDir);
        // The view starts at depth position 0, and every curve has an automatic scale above 0.
        QCOMPARE(doc->view().head.depthPos(), 0);
        for (const research::SINF_CRVW &entry : doc->view().entries)
            QVERIFY(entry.scale() > 0);   // automatic scales chosen
        QVERIFY(frame->windowTitle().contains(QStringLiteral("Shale index")));
        test::grab(&main, QStringLiteral("q7-plotting"));

        // Closing the window (its save question answered No) continues the program.
        QVERIFY(!resumed);
        // Closing answers No to the save question, and the test waits up to 5 s for the resume
        // callback.
        frame->close();
        QVERIFY(QTest::qWaitFor([&] { return resumed; }, 5000));
    }
};

// The test main is defined through the project's own KVELT_QTEST_MAIN macro, and the .moc is
// included for TstCurvesUi's Q_OBJECT.
KVELT_QTEST_MAIN(TstCurvesUi)
#include "tst_curvesui.moc"
