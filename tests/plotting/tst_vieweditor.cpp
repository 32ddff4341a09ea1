// The graphical view editor on an open Plotting and on a Blank window, and
// the print dialog, offscreen.
#include "common/QtTestMain.h"
#include "common/TestEnv.h"

#include "base/Messages.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"
#include "plotting/CQ7BlnDoc.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/PrinterInfo.h"
#include "plotting/ui/CEditGrfDlg.h"
#include "plotting/ui/CPlnPrintDlg.h"
#include "plotting/ui/CQ7BlnFrm.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "plotting/ui/CQ7PlnView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

using namespace kvelt;
using namespace kvelt::plotting;

namespace {

// Builds n samples from depth 100000 at step 10, so bottom is 100000 + 10 * (n - 1); for n = 5000
// that is 149990, which the print dialog later shows as 1000.00 to 1499.90.
SCrvPlnW curve(const QString &mnemonic, int n)
{
    db::SCrvW d;
    d.setMnemonic(mnemonic);
    d.setName(mnemonic + QStringLiteral(" curve"));
    d.setTop(100000);
    d.setStep(10);
    d.setCount(n);
    d.setBottom(100000 + 10 * (n - 1));
    d.setMinValue(0);
    d.setMaxValue(1000000);
    SCrvPlnW c;
    c.setHead(d.head(), false);
    for (int i = 0; i < n; ++i)
        c.values.push_back(std::int32_t((i * 7919) % 1000000));
    // The values are filled in here, so the curve is flagged as loaded.
    c.loaded = true;
    return c;
}

std::unique_ptr<CQ7PlnDoc> twoCurves()
{
    // GR and ILR are both added at -1; the test below reads GR back on strip 1 and ILR on strip 2.
    auto doc = std::make_unique<CQ7PlnDoc>();
    AddCurveSettings s;
    s.defaultScale = [](const QString &) { return 20; };
    doc->addCurve(curve(QStringLiteral("GR"), 5000), -1, s);
    doc->addCurve(curve(QStringLiteral("ILR"), 5000), -1, s);
    doc->view().head.setScreenStrips(4);
    doc->view().head.setStrips(5);
    // The flag is cleared so that the test can show that an edit in the editor sets it.
    doc->setModified(false);
    return doc;
}

void sendKey(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    // sendEvent delivers the key press synchronously, so the handler has run when this returns; no
    // key release is sent.
    QCoreApplication::sendEvent(w, &e);
}

QImage viewImage(CQ7PlnView *v)
{
    // finishDrawing is called before grab, so the image shows the view once drawing has finished.
    v->finishDrawing();
    return v->grab().toImage();
}

} // namespace

class TstViewEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Comparisons against "DEPTH" and message texts depend on the English interface.
    void initTestCase() { setInterfaceLanguage(Language::English); }

    // Return on the view opens the editor and the slider edits the plotting directly; the test
    // then tries a refused widening, a scale edit, the keys Insert, Delete and Alt+Down, and
    // checks that the editor is destroyed with its frame.
    void enterEditsThePlottingAndTheViewFollows()
    {
        // The frame takes over the document; the raw frame is deleted explicitly at the end of the
        // test.
        auto *frame = new CQ7PlnFrm(twoCurves());
        frame->resize(900, 600);
        frame->show();
        CQ7PlnDoc *doc = frame->document();
        const QImage before = viewImage(frame->view());

        sendKey(frame->view(), Qt::Key_Return);
        // A QPointer lets the test see that the editor is destroyed along with the frame.
        QPointer<CEditGrfDlg> ed = frame->viewEditor();
        QVERIFY(ed);
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->curves()->count(), 3); // the depth column and two curves
        QCOMPARE(ed->curves()->item(0)->text(), QStringLiteral("        DEPTH"));
        QVERIFY(!ed->scaleEdit()->isEnabled()); // the depth column is selected

        // Row 0 is the depth column, so row 2 is ILR.
        ed->selectRow(2);
        QCOMPARE(ed->stripSlider()->value(), 3); // ILR at strip 2, shown from 1
        QVERIFY(ed->shiftEdit()->isEnabled());
        // The slider shows strips counting from 1, so the value 4 stores left 3.
        ed->stripSlider()->setValue(4);
        QCOMPARE(doc->view().entries[1].left(), 3);
        QVERIFY(doc->isModified());
        const QImage after = viewImage(frame->view());
        QVERIFY(before != after);
        QRect cell;
        QVERIFY(frame->view()->painter().headerCell(frame->view()->geometryNow(), 1, &cell));
        const int stripWidth = frame->view()->geometryNow().stripWidth;
        // With left 3 the cell starts after the depth column and two strips; the 4 pixels are a
        // small margin.
        QVERIFY(cell.left() > frame->view()->geometryNow().depthColWidth + 2 * stripWidth - 4);

        // Widening: into the free strip 2 it is accepted; onto ILR's strip 3
        // it is refused and the slider returns to the entry's width.
        ed->selectRow(1);
        QCOMPARE(doc->view().entries[0].width(), 1);
        ed->widthSlider()->setValue(2);
        QCOMPARE(doc->view().entries[0].width(), 2);
        ed->widthSlider()->setValue(3); // GR at 1 would cover ILR at 3
        QCOMPARE(doc->view().entries[0].width(), 2);
        QCOMPARE(ed->widthSlider()->value(), 2);

        // Scale typed and applied when the field is left.
        ed->scaleEdit()->setText(QStringLiteral("50"));
        // setText does not emit textEdited, so the signal is invoked by hand to look like typing;
        // applyPending stands in for leaving the field, and the scale is stored times 10000.
        QMetaObject::invokeMethod(ed->scaleEdit(), "textEdited", Q_ARG(QString, QStringLiteral("50")));
        ed->applyPending();
        QCOMPARE(doc->view().entries[0].scale(), 50 * 10000);

        // Insert and Delete do nothing in a Plotting.
        sendKey(ed->curves(), Qt::Key_Delete);
        sendKey(ed->curves(), Qt::Key_Insert);
        // The curve count stays at 2 after both keys.
        QCOMPARE(doc->curves().size(), size_t(2));
        // Alt+Down moves the entry and its curve.
        sendKey(ed->curves(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(doc->curves()[1].mnemonic(), QStringLiteral("GR"));
        // The selection follows the moved entry to row 2.
        QCOMPARE(ed->currentRow(), 2);

        ed->grab().save(QDir::temp().filePath(QStringLiteral("kvelt-view-editor.png")));
        // The editor goes with the Plotting's window.
        doc->setModified(false);
        delete frame;
        QVERIFY(ed.isNull());
    }

    void blankWindowEditsItsEntries()
    {
        // The scripted interaction records each message shown, which the test reads back through
        // texts().
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        BlankView v;
        // Two entries of width 1, GR on strip 1 and ILR on strip 2; fitHeaderToEntries then sizes
        // the header to them.
        for (int k = 0; k < 2; ++k) {
            SINF_CRVW e;
            e.setName(k ? QStringLiteral("Resistivity") : QStringLiteral("Gamma ray"));
            e.setMnemonic(k ? QStringLiteral("ILR") : QStringLiteral("GR"));
            e.setLeft(1 + k);
            e.setWidth(1);
            v.entries.push_back(e);
        }
        v.fitHeaderToEntries();
        auto doc = std::make_unique<CQ7BlnDoc>();
        doc->layout()->setData(CQ7BlnDoc::layoutData(v));
        auto *frame = new CQ7BlnFrm(std::move(doc), nullptr);
        frame->resize(700, 500);
        frame->show();
        // A Blank window has its editor from the start, with no key needed.
        CEditGrfDlg *ed = frame->edit();
        QVERIFY(ed);
        ed->selectRow(1);
        QVERIFY(!ed->shiftEdit()->isEnabled()); // no shift in a Blank
        QVERIFY(ed->scaleEdit()->isEnabled());
        // Row 1 is GR, so Delete leaves only ILR.
        sendKey(ed->curves(), Qt::Key_Delete);
        QCOMPARE(frame->document()->view().entries.size(), size_t(1));
        QCOMPARE(ed->currentRow(), 1); // the next entry took its place
        QCOMPARE(frame->document()->view().entries[0].mnemonic(), QStringLiteral("ILR"));
        // The header of the Blank's view names its entries.
        const QImage img = viewImage(frame->view());
        QVERIFY(!img.isNull());
        frame->grab().save(QDir::temp().filePath(QStringLiteral("kvelt-blank-window.png")));
        // The last entry removed: the Blank cannot be saved.
        sendKey(ed->curves(), Qt::Key_Delete);
        QVERIFY(frame->document()->view().entries.empty());
        // Saving a Blank with no entries is refused, and the Empty message is recorded.
        QVERIFY(!frame->save());
        QCOMPARE(ui.texts().last(), msg(BlnMsg::Empty));
        frame->document()->setModified(false);
        delete frame;
    }

    void printDialogChecksTheIntervalAndPrints()
    {
        kvelt::test::TestEnv env;
        // The settings store is reset before and after the test, so printer settings stored here
        // do not carry into other tests.
        SettingsStore::reset();
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        auto doc = twoCurves();
        const QString pdf = env.root() + QStringLiteral("/print.pdf");
        CPlnPrintDlg dlg(doc.get(), CPlnPrintDlg::pdfPrinter(pdf), 2, true);
        // Fitted to A4 on opening: one copy, the whole width.
        QCOMPARE(dlg.width()->value(), dlg.printer()->widthMM());
        QCOMPARE(dlg.topEdit()->text(), QStringLiteral("1000.00"));
        QCOMPARE(dlg.bottomEdit()->text(), QStringLiteral("1499.90"));
        dlg.copies()->setValue(3);
        dlg.leftMargin()->setValue(10);
        dlg.distance()->setValue(5);
        dlg.fitToPaper();
        // The expected width takes 10 off the paper width twice and divides what is left by the 3
        // copies.
        QCOMPARE(dlg.width()->value(), (dlg.printer()->widthMM() - 10 - 10) / 3);
        // The logo only with the title part.
        dlg.titlePart()->setChecked(false);
        QVERIFY(!dlg.logo()->isEnabled());
        dlg.titlePart()->setChecked(true);
        QVERIFY(dlg.logo()->isEnabled());
        dlg.show();
        dlg.grab().save(QDir::temp().filePath(QStringLiteral("kvelt-print-dialog.png")));

        // 999.9 is above the curve top of 1000.00, so accept is refused: the BadInterval message
        // is shown, the dialog stays open and no PDF is written.
        dlg.topEdit()->setText(QStringLiteral("999.9"));
        dlg.accept();
        QCOMPARE(ui.texts().last(), msg(PrintMsg::BadInterval));
        QVERIFY(dlg.isVisible());
        QVERIFY(!QFileInfo::exists(pdf));

        dlg.topEdit()->setText(QStringLiteral("1010"));
        dlg.bottomEdit()->setText(QStringLiteral("1030"));
        // 1010 .. 1030 lies inside 1000.00 .. 1499.90, so accept closes the dialog, writes the PDF
        // and stores the dialog's settings.
        dlg.accept();
        QVERIFY(!dlg.isVisible());
        QVERIFY(QFileInfo(pdf).size() > 1000);
        // loadPrinterInfo reads back what accept stored: copies, left margin and the title part.
        const PrinterInfo stored = loadPrinterInfo();
        QCOMPARE(stored.copies(), 3);
        QCOMPARE(stored.leftMarginMm(), 10);
        QVERIFY(stored.titlePart());
        SettingsStore::reset();
    }
};

KVELT_QTEST_MAIN(TstViewEditor)
#include "tst_vieweditor.moc"
