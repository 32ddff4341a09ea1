// The Plotting window offscreen: scrolling keys and the wheel, scales, the
// cursor regime, drawing in chunks, the primitives editor and closing with
// changes.
#include "common/QtTestMain.h"
#include "common/TestEnv.h"

#include "app/AppContext.h"
#include "app/refs/ReferenceData.h"
#include "app/refs/ReferenceText.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/UserInteraction.h"
#include "db/RunFile.h"
#include "db/WellFile.h"
#include "db/ui/CrvDlg.h"
#include "db/ui/InfoDialogs.h"
#include "plotting/CQ7PlnDoc.h"
#include "db/demo/DemoDatabase.h"
#include "plotting/DemoPlottings.h"
#include "plotting/ui/CEditPrimDlg.h"
#include "plotting/ui/CrvPlnDlg.h"
#include "plotting/ui/DocumentsDlg.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "plotting/ui/CQ7PlnView.h"

#include <QComboBox>
#include <QDirIterator>
#include <QListWidget>
#include <QMdiArea>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace kvelt;
using namespace kvelt::plotting;

namespace {

SCrvPlnW curve(int n, std::int32_t top)
{
    db::SCrvW d;
    d.setMnemonic(QStringLiteral("GR"));
    d.setName(QStringLiteral("Gamma"));
    d.setTop(top);
    d.setStep(10);
    d.setCount(n);
    d.setBottom(top + 10 * (n - 1));
    d.setMinValue(0);
    d.setMaxValue(1000000);
    SCrvPlnW c;
    c.setHead(d.head(), false);
    for (int i = 0; i < n; ++i)
        c.values.push_back(std::int32_t((i * 7919) % 1000000));
    c.loaded = true;
    return c;
}

std::unique_ptr<CQ7PlnDoc> sampleDoc()
{
    auto doc = std::make_unique<CQ7PlnDoc>();
    AddCurveSettings s;
    s.defaultScale = [](const QString &) { return 20; };
    for (int k = 0; k < 3; ++k)
        doc->addCurve(curve(200000, 100000), -1, s);
    doc->setModified(false);
    return doc;
}

void wheel(QWidget *w, int delta)
{
    QWheelEvent e(QPointF(50, 50), w->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// Runs `f` on the modal dialog that opens next, then closes it.
void onNextModal(std::function<void(QWidget *)> f)
{
    QTimer::singleShot(0, [f] {
        QWidget *w = QApplication::activeModalWidget();
        f(w);
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
}

void sendKey(QWidget *w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A demo database in the test's folder (with its Plottings when asked);
// fails the test when it cannot be built.
QString buildDemo(const kvelt::test::TestEnv &env, bool plottings, int *written = nullptr)
{
    const QString root = env.root() + QStringLiteral("/db");
    QString error;
    if (!db::buildDemoDatabase(root, nullptr, &error))
        qFatal("demo database: %s", qPrintable(error));
    if (plottings && !createDemoPlottingsInDatabase(root, written, &error))
        qFatal("demo Plottings: %s", qPrintable(error));
    return root;
}

} // namespace

class TstPlotWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setInterfaceLanguage(Language::English); }

    void scrollingKeysAndWheel()
    {
        CQ7PlnFrm frame(sampleDoc());
        frame.resize(800, 600);
        frame.show();
        CQ7PlnView *v = frame.view();
        v->setScaleIndex(2); // 1:500
        const std::int32_t top = v->painter().state().windowTop;
        QCOMPARE(top, 100000);
        QTest::keyClick(v, Qt::Key_Down);
        QCOMPARE(v->painter().state().windowTop, top + 500);
        // Half notches of a fine wheel add up to one step.
        wheel(v, 60);
        QCOMPARE(v->painter().state().windowTop, top + 500);
        wheel(v, 60);
        QCOMPARE(v->painter().state().windowTop, top);
        QTest::keyClick(v, Qt::Key_PageDown);
        const ViewGeometry g = v->geometryNow();
        QCOMPARE(v->painter().state().windowTop, top + g.plotCm * 500);
        QTest::keyClick(v, Qt::Key_End);
        QCOMPARE(v->painter().state().windowTop, 100000 + 2000000 - g.plotCm * 500);
        QTest::keyClick(v, Qt::Key_Home);
        QCOMPARE(v->painter().state().windowTop, 100000);
        // Scale 1:2000: the top snaps to a multiple of the new denominator.
        v->painter().state().windowTop = 123450;
        QTest::keyClick(v, Qt::Key_5);
        QCOMPARE(v->scaleIndex(), 4);
        QCOMPARE(v->painter().state().windowTop, 122000);
    }

    void cursorRegimeRemembersTwoDepths()
    {
        CQ7PlnFrm frame(sampleDoc());
        frame.resize(800, 600);
        frame.show();
        CQ7PlnView *v = frame.view();
        frame.runCommand(12339);
        QVERIFY(v->cursorRegime());
        QVERIFY(v->balloonShown());
        const ViewGeometry g = v->geometryNow();
        QCOMPARE(v->cursorDepth(), cursorStartDepth(g.windowTop, g.windowBottom()));
        const std::int32_t c0 = v->cursorDepth();
        QTest::keyClick(v, Qt::Key_Return);
        QTest::keyClick(v, Qt::Key_Down);
        QTest::keyClick(v, Qt::Key_Return);
        QTest::keyClick(v, Qt::Key_Down);
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(v->rememberedDepths(), (std::vector<std::int32_t>{c0 + 10, c0 + 20}));
        QVERIFY(!v->balloonShown()); // any key closes the balloons
        QTest::keyClick(v, Qt::Key_Escape);
        QVERIFY(!v->cursorRegime());
    }

    void secondStageRunsFromTheEventLoop()
    {
        CQ7PlnFrm frame(sampleDoc());
        frame.resize(1200, 900);
        frame.show();
        CQ7PlnView *v = frame.view();
        v->setScaleIndex(5); // 1:5000: thousands of points on the screen
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        v->repaint();
        QVERIFY(v->drawingPending());
        QTRY_VERIFY_WITH_TIMEOUT(!v->drawingPending(), 20000);
        const QImage shot = v->grab().toImage();
        QVERIFY(!shot.isNull());
        shot.save(QDir::temp().filePath(QStringLiteral("kvelt-plotwindow.png")));
    }

    void primitivesEditor()
    {
        CQ7PlnFrm frame(sampleDoc());
        frame.resize(800, 600);
        frame.show();
        CQ7PlnDoc *doc = frame.document();
        CEditPrimDlg dlg(doc, frame.view());
        dlg.addPrimitive(0);
        dlg.addPrimitive(7);
        dlg.addPrimitive(5);
        QCOMPARE(doc->primitives().size(), size_t(3));
        QCOMPARE(doc->primitives()[0].text, QStringLiteral(u"<Т>\"Введите текст\" <П1> <ГЛ> <ВН>"));
        QCOMPARE(doc->primitives()[1].colour(), 0xC0C0FFu);
        QVERIFY(doc->isModified());
        dlg.select(1);
        dlg.moveSelected(-1);
        QCOMPARE(doc->primitives()[0].type(), 7);
        QCOMPARE(dlg.selected(), 0);
        // Depths from the view: an interval takes the two remembered depths in order.
        frame.view()->setCursorRegime(true);
        frame.view()->rememberCursor();
        frame.view()->lineDown(-3);
        frame.view()->rememberCursor();
        dlg.depthsFromView();
        QVERIFY(doc->primitives()[0].top() < doc->primitives()[0].bottom());
        dlg.select(2);
        dlg.deleteSelected();
        QCOMPARE(dlg.selected(), 1); // the previous one after deleting the last
        QCOMPARE(doc->primitives().size(), size_t(2));
    }

    void curvesDialogAddsExchangesAndMarks()
    {
        kvelt::test::TestEnv env;
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        int written = 0;
        const QString root = buildDemo(env, true, &written);
        QVERIFY(written >= 3);
        // The first well folder of the demo database.
        QString well;
        for (const QFileInfo &f : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QFileInfoList wells = QDir(f.absoluteFilePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            if (!wells.isEmpty()) {
                well = wells.first().absoluteFilePath();
                break;
            }
        }
        QVERIFY(!well.isEmpty());
        CQ7PlnDoc doc;
        {
            CrvPlnDlg add(CrvPlnDlg::Add, &doc, well);
            QVERIFY(add.curves()->count() > 0);
            add.curves()->setCurrentRow(0);
            QVERIFY(!add.lineInPlotting(0));
            add.choose();
            QCOMPARE(doc.curves().size(), size_t(1));
            QVERIFY(doc.curves()[0].drawable());
            QVERIFY(add.lineInPlotting(0)); // red at once
            // The first curve brought the Research's well construction along.
            QCOMPARE(doc.researchName(), add.panel().researchName());
            QVERIFY(!ui.events.empty());
            QCOMPARE(ui.events.back().text, QStringLiteral("Well construction is read into the current Plotting"));
            add.curves()->setCurrentRow(1);
            add.choose();
            QCOMPARE(doc.curves().size(), size_t(2));
        }
        {
            CrvPlnDlg ex(CrvPlnDlg::Exchange, &doc, well);
            // Every curve of the Run before a Plotting curve is chosen; then
            // only those of its type.
            const int all = ex.curves()->count();
            QVERIFY(all >= 2);
            ex.plottingCurves()->setCurrentIndex(1);
            QVERIFY(ex.curves()->count() >= 1);
            QVERIFY(ex.curves()->count() < all);
            const QString type = doc.view().entries[1].mnemonic();
            ex.curves()->setCurrentRow(0);
            ex.choose();
            QCOMPARE(doc.curves()[1].mnemonic(), type);
        }
        // From a Plotting window: the curve picked in "Curves of Plotting
        // (exchanging)" is the one marked in the view while the dialog is open.
        AppContext &ctx = AppContext::instance();
        ctx.setDbPath(root);
        ctx.setWorkWellField(QFileInfo(well).absoluteDir().dirName());
        ctx.setWorkWellId(db::SWellIdW::make(QFileInfo(well).fileName(), QString()).raw());
        ctx.setWorkWellSelected(true);
        QCOMPARE(QFileInfo(workingWellFolder()), QFileInfo(well));
        QDirIterator it(well, {QStringLiteral("Correlation GR-ILR.q7pln")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        CQ7PlnFrm *frame = openPlottingWindow(nullptr, it.next());
        QVERIFY(frame);
        QVERIFY(frame->document()->curves().size() >= 2);
        frame->resize(1000, 700);
        int marked = -2;
        QColor headerInk, expectedInk;
        onNextModal([&](QWidget *w) {
            auto *dlg = qobject_cast<CrvPlnDlg *>(w);
            QVERIFY(dlg);
            QCOMPARE(frame->view()->selectedCurve(), -1); // nothing before a choice
            dlg->plottingCurves()->setCurrentIndex(1);
            marked = frame->view()->selectedCurve();
            frame->view()->finishDrawing();
            const QImage img = frame->view()->grab().toImage();
            frame->grab().save(QDir::temp().filePath(QStringLiteral("kvelt-plotting-exchange.png")));
            QRect cell;
            QVERIFY(frame->view()->painter().headerCell(frame->view()->geometryNow(), 1, &cell));
            headerInk = QColor(img.pixel(cell.left() + 2, cell.top() + 2));
            expectedInk = colorFromRef(frame->document()->view().entries[1].colour());
            w->grab().save(QDir::temp().filePath(QStringLiteral("kvelt-exchange-dialog.png")));
            // Enter in the curve list exchanges the picked curve.
            QVERIFY(dlg->curves()->count() > 0);
            dlg->curves()->setCurrentRow(0);
            QVERIFY(!frame->document()->isModified());
            sendKey(dlg->curves(), Qt::Key_Return);
            QVERIFY(frame->document()->isModified());
            QCOMPARE(frame->document()->curves()[1].name(), dlg->curves()->item(0)->text());
        });
        frame->exchangeCurve();
        QCOMPARE(marked, 1);
        QCOMPARE(headerInk, expectedInk); // the picked curve's header cell is filled with its colour
        QCOMPARE(frame->view()->selectedCurve(), -1); // the mark goes with the dialog
        frame->document()->setModified(false);
        frame->close();
        ctx.setWorkWellSelected(false);
    }

    // The tree of the documents dialog: information on a Research and a Run
    // (Space), their removal (Delete) with its confirmation, and the node
    // that is selected afterwards.
    void documentsDialogTree()
    {
        kvelt::test::TestEnv env;
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        const QString root = buildDemo(env, false);
        // A well with at least two Researches.
        QString well;
        QStringList names;
        QDirIterator wells(root, {QStringLiteral("Q7.q7wel")}, QDir::Files, QDirIterator::Subdirectories);
        while (wells.hasNext() && names.size() < 2) {
            well = QFileInfo(wells.next()).absolutePath();
            db::CListRes researches;
            QVERIFY(researches.build(well));
            names = researches.names();
        }
        names.sort();
        QVERIFY(names.size() >= 2);
        const QString research = names[0];
        db::CListLog runs;
        QVERIFY(runs.build(joinPath(well, research)));
        QVERIFY(runs.count() >= 1);

        db::ui::rememberedRun() = {};
        DocumentsDlg dlg(DocumentsDlg::Open, well, QStringLiteral("101"));
        auto *tree = dlg.findChild<QTreeWidget *>(QStringLiteral("tree"));
        QVERIFY(tree);
        QCOMPARE(dlg.selectedNode(), QString()); // the well, with nothing remembered
        const QStringList labels = dlg.treeLabels();
        QCOMPARE(labels.first(), QStringLiteral("101"));
        QVERIFY(labels.indexOf(names[0]) < labels.indexOf(names[1])); // sorted
        for (int i = 0; i < runs.count(); ++i)
            QVERIFY(labels.contains(runs.displayName(i)));

        // Space opens the information dialog of the node's kind.
        QString opened;
        dlg.selectNode(research);
        onNextModal([&](QWidget *w) { opened = dynamic_cast<db::ui::CInfoResDlg *>(w) ? QStringLiteral("research") : QStringLiteral("?"); });
        sendKey(tree, Qt::Key_Space);
        QCOMPARE(opened, QStringLiteral("research"));
        const QString runNode = research + QLatin1Char('/') + runs.name(0);
        dlg.selectNode(runNode);
        QCOMPARE(dlg.selectedNode(), runNode);
        onNextModal([&](QWidget *w) { opened = dynamic_cast<db::ui::CInfoLogDlg *>(w) ? QStringLiteral("run") : QStringLiteral("?"); });
        sendKey(tree, Qt::Key_Space);
        QCOMPARE(opened, QStringLiteral("run"));
        dlg.resize(760, 440);
        dlg.grab().save(QDir::temp().filePath(QStringLiteral("kvelt-documents-dialog.png")));

        // Delete on a Run asks first; No keeps it.
        const QString runDir = joinPath(joinPath(well, research), runs.name(0));
        ui.answers = {Answer::No};
        sendKey(tree, Qt::Key_Delete);
        QVERIFY(QDir(runDir).exists());
        QVERIFY(!ui.events.empty());
        QCOMPARE(ui.events.back().kind, ScriptedInteraction::Event::Question);
        QVERIFY(ui.events.back().text.contains(QStringLiteral("All Run contents \"%1\" will be removed from DB").arg(runs.displayName(0))));
        // Yes removes it; the node that took its place is selected, or the
        // Research when it was its only Run.
        ui.answers = {Answer::Yes};
        sendKey(tree, Qt::Key_Delete);
        QVERIFY(!QDir(runDir).exists());
        QVERIFY(!dlg.treeLabels().contains(runs.displayName(0)) || runs.count() > 1);
        QVERIFY(dlg.selectedNode().startsWith(research));
        QVERIFY(dlg.selectedNode() != runNode);

        // A Research goes with all its contents; the next one takes its place.
        dlg.selectNode(research);
        ui.answers = {Answer::Yes};
        QVERIFY(dlg.removeSelectedNode());
        QVERIFY(!QDir(joinPath(well, research)).exists());
        QVERIFY(ui.events.back().text.contains(QStringLiteral("All contents of the Research \"%1\" will be removed from DB").arg(research)));
        QCOMPARE(dlg.selectedNode(), names[1]);
        QVERIFY(!dlg.treeLabels().contains(research));
        // The well itself is not removed from here.
        dlg.selectNode(QString());
        QVERIFY(!dlg.removeSelectedNode());
        QVERIFY(QDir(well).exists());
    }

    void documentsDialog()
    {
        kvelt::test::TestEnv env;
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        const QString root = buildDemo(env, true);
        // A Research folder holding the demo Plottings.
        QString well, research;
        QDirIterator it(root, {QStringLiteral("Correlation GR-ILR.q7pln")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        const QFileInfo found(it.next());
        research = found.absoluteDir().dirName();
        well = QFileInfo(found.absolutePath()).absolutePath();
        DocumentsDlg open(DocumentsDlg::Open, well, QStringLiteral("101"));
        open.selectNode(research);
        QVERIFY(open.listed().contains(QStringLiteral("Correlation GR-ILR")));
        QVERIFY(open.listed().contains(QStringLiteral("Primitives")));
        QVERIFY(open.choose());
        QVERIFY(QFileInfo::exists(open.chosenPath()));
        // The chosen Plotting opens in a window with its curves loaded from the well.
        CQ7PlnFrm *frame = openPlottingWindow(nullptr, open.chosenPath());
        QVERIFY(frame);
        QVERIFY(!frame->document()->curves().empty());
        QVERIFY(frame->document()->curves()[0].drawable());
        frame->resize(1000, 700);
        frame->view()->finishDrawing();
        frame->grab().save(QDir::temp().filePath(QStringLiteral("kvelt-plotting-frame.png")));
        frame->document()->setModified(false);
        frame->close();
        // Save use: an existing name asks before overwriting.
        DocumentsDlg save(DocumentsDlg::Save, well, QStringLiteral("101"));
        save.selectNode(research);
        save.setName(QStringLiteral("Primitives"));
        ui.answers = {Answer::No};
        QVERIFY(!save.choose());
        QVERIFY(ui.events.back().text.startsWith(QStringLiteral("Document with the same name already exists.")));
        save.setName(QStringLiteral("a:b"));
        QVERIFY(!save.choose());
        save.grab().save(QDir::temp().filePath(QStringLiteral("kvelt-documents-save.png")));
        save.setName(QStringLiteral("  New one "));
        QVERIFY(save.choose());
        QCOMPARE(QFileInfo(save.chosenPath()).fileName(), QStringLiteral("New one.q7pln"));
        // A Plotting whose extension is in capitals keeps its file name: it
        // is listed, chosen, opened, overwritten and removed as it is.
        const QString upper = joinPath(joinPath(well, research), QStringLiteral("Upper.Q7PLN"));
        QVERIFY(QFile::rename(found.absoluteFilePath(), upper));
        {
            DocumentsDlg caps(DocumentsDlg::Open, well, QStringLiteral("101"));
            caps.selectNode(research);
            auto *list = caps.findChild<QListWidget *>(QStringLiteral("documents"));
            const int row = int(caps.listed().indexOf(QStringLiteral("Upper")));
            QVERIFY(row >= 0);
            list->setCurrentRow(row);
            QVERIFY(caps.choose());
            QCOMPARE(caps.chosenPath(), upper);
            CQ7PlnFrm *shown = openPlottingWindow(nullptr, caps.chosenPath());
            QVERIFY(shown);
            shown->close();
            DocumentsDlg over(DocumentsDlg::Save, well, QStringLiteral("101"));
            over.selectNode(research);
            over.setName(QStringLiteral("Upper"));
            ui.answers = {Answer::Yes};
            QVERIFY(over.choose());
            QCOMPARE(over.chosenPath(), upper);
            DocumentsDlg gone(DocumentsDlg::Open, well, QStringLiteral("101"));
            gone.selectNode(research);
            gone.findChild<QListWidget *>(QStringLiteral("documents"))->setCurrentRow(int(gone.listed().indexOf(QStringLiteral("Upper"))));
            ui.answers = {Answer::Yes};
            QVERIFY(gone.removeSelectedDocument());
            QVERIFY(!QFileInfo::exists(upper));
        }
        // Removal after the confirmation.
        DocumentsDlg rm(DocumentsDlg::Open, well, QStringLiteral("101"));
        rm.selectNode(research);
        const int before = int(rm.listed().size());
        ui.answers = {Answer::Yes};
        QVERIFY(rm.removeSelectedDocument());
        QCOMPARE(int(rm.listed().size()), before - 1);
    }

    // Keys of the view by the physical key in either layout; the grid key
    // and the scale keys act as their menu commands (all views, "Graphic
    // Info").
    void viewKeysActAsTheirCommands()
    {
        AppContext &ctx = AppContext::instance();
        GraphicInfo &gi = ctx.graphicInfo();
        CQ7PlnFrm one(sampleDoc()), two(sampleDoc());
        one.show();
        two.show();
        struct Case {
            Language lang;
            int qtKey;       // what the layout delivers for the key
            quint32 scan;    // the key's X11 code
        };
        // The grid key: G in the English interface, C (the key of С) in the
        // Russian one, pressed with a Russian layout active.
        const Case grid[] = {{Language::English, Qt::Key_G, 42}, {Language::Russian, 0x0421 /* С */, 54}};
        for (const Case &c : grid) {
            setInterfaceLanguage(c.lang);
            const bool before = gi.detailedGrid();
            QKeyEvent e(QEvent::KeyPress, c.qtKey, Qt::NoModifier, c.scan, 0, 0);
            QCoreApplication::sendEvent(one.view(), &e);
            QCOMPARE(gi.detailedGrid(), !before);
            QCOMPARE(two.view()->painter().style().detailedGrid, gi.detailedGrid()); // every view
        }
        // Review: R / J (the key of О).
        setInterfaceLanguage(Language::Russian);
        {
            QKeyEvent e(QEvent::KeyPress, 0x041E /* О */, Qt::NoModifier, 44, 0, 0);
            QCoreApplication::sendEvent(one.view(), &e);
            QVERIFY(one.view()->painter().state().review);
        }
        setInterfaceLanguage(Language::English);
        // Keys 1..6 keep the scale for the next views.
        QTest::keyClick(one.view(), Qt::Key_4);
        QCOMPARE(one.view()->scaleIndex(), 3);
        QCOMPARE(gi.scaleIndex(), 3u);
        QTest::keyClick(one.view(), Qt::Key_3);
        QCOMPARE(gi.scaleIndex(), 2u);
    }

    // A new Plotting shows the curves added to it: a default scale that
    // holds the demo gamma ray without wrapping, the strips scrolled to a
    // curve added off the screen, and the header's marks of hidden strips.
    void addedCurvesAreFoundAndReadable()
    {
        kvelt::test::TestEnv env;
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        const QString root = buildDemo(env, false);
        QDirIterator wells(root, {QStringLiteral("Q7.q7wel")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(wells.hasNext());
        const QString well = QFileInfo(wells.next()).absolutePath();
        ReferenceData &refs = referenceData();
        QVERIFY(refs.loadCurveNames(env.writeFile(curveNamesFileName(), [] {
            QFile f(QStringLiteral(":/defaults/curve-names.en.txt"));
            f.open(QIODevice::ReadOnly);
            return encodeReferenceText(QString::fromUtf8(f.readAll()));
        }())));

        CQ7PlnFrm frame(std::make_unique<CQ7PlnDoc>());
        frame.resize(900, 600);
        frame.show();
        CQ7PlnDoc *doc = frame.document();
        CrvPlnDlg add(CrvPlnDlg::Add, doc, well);
        int gr = -1, other = -1;
        for (int i = 0; i < add.curves()->count(); ++i) {
            if (add.curves()->item(i)->text() == refs.curveNames().nameOf(u"GR"))
                gr = i;
            else if (other < 0)
                other = i;
        }
        QVERIFY(gr >= 0 && other >= 0);
        add.curves()->setCurrentRow(gr);
        add.choose();
        QCOMPARE(doc->view().entries[0].scale(), refs.curveNames().defaultScaleOf(u"GR") * 10000);
        const SCrvPlnW &c = doc->curves()[0];
        QVERIFY(c.minValue() >= 0 && c.maxValue() <= doc->view().entries[0].scale()); // no wrapping
        // The second curve lands in the next strip, off a one-strip screen:
        // the view scrolls to it and the header points back to the first.
        add.curves()->setCurrentRow(other);
        add.choose();
        QCOMPARE(doc->curves().size(), size_t(2));
        CQ7PlnView *v = frame.view();
        const ViewGeometry g = v->geometryNow();
        QCOMPARE(g.shownStrips, 1);
        QVERIFY(g.slotVisible(g.cellSlot(doc->view().entries[1].left())));
        const CQ7PlnPaint::HiddenStrips hidden = v->painter().hiddenStrips(g);
        QCOMPARE(hidden.left, 1);
        QCOMPARE(hidden.right, 0);
        v->finishDrawing();
        const QImage img = v->grab().toImage();
        QCOMPARE(QColor(img.pixel(hidden.leftMark.center())), QColor(Qt::black));
        // The review key shows both.
        QTest::keyClick(v, Qt::Key_R);
        QCOMPARE(v->geometryNow().shownStrips, 2);
        QCOMPARE(v->painter().hiddenStrips(v->geometryNow()).left, 0);
        doc->setModified(false);
    }

    // The one primitives editor works on the active Plotting.
    void primitivesEditorFollowsTheActivePlotting()
    {
        QMdiArea area;
        area.resize(1000, 700);
        area.show();
        auto *a = new CQ7PlnFrm(sampleDoc());
        auto *b = new CQ7PlnFrm(sampleDoc());
        area.addSubWindow(a);
        area.addSubWindow(b);
        a->show();
        b->show();
        area.setActiveSubWindow(a);
        a->showPrimitives();
        CEditPrimDlg *editor = CQ7PlnFrm::primitivesEditorShown();
        QVERIFY(editor);
        QCOMPARE(editor->target(), a->document());
        area.setActiveSubWindow(b);
        QCOMPARE(editor->target(), b->document());
        editor->addPrimitive(0);
        QCOMPARE(b->document()->primitives().size(), size_t(1));
        QVERIFY(a->document()->primitives().empty());
        area.setActiveSubWindow(a);
        QCOMPARE(editor->target(), a->document());
        a->document()->setModified(false);
        b->document()->setModified(false);
        area.closeAllSubWindows();
        QTRY_VERIFY(CQ7PlnFrm::primitivesEditorShown() == nullptr);
    }

    void closingWithChangesAsks()
    {
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        auto *frame = new CQ7PlnFrm(sampleDoc());
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->show();
        frame->document()->setModified(true);
        ui.answers = {Answer::Cancel};
        QVERIFY(!frame->close());
        QCOMPARE(ui.events.size(), size_t(1));
        QVERIFY(ui.events[0].text.startsWith(QStringLiteral("Save changes to the Plotting \"")));
        ui.answers = {Answer::No};
        QVERIFY(frame->close());
        delete frame;
    }
};

KVELT_QTEST_MAIN(TstPlotWindow)
#include "tst_plotwindow.moc"
