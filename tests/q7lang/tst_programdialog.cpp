// The window of a program's dialog, offscreen: built from a description,
// filled as a user would, the entries written back; Cancel keeps them; the
// GET_NUM form refuses OK without a number. The dialog is saved as a PNG
// (KVELT_GRAB_DIR, or the temporary folder).
#include "common/Modal.h"
#include "common/QtTestMain.h"

#include "q7lang/ProgramDialog.h"
#include "q7lang/Q7Texts.h"
#include "q7lang/ui/ProgramDialogWindow.h"

#include "base/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace kvelt;
using namespace kvelt::q7lang;

namespace {

// Fills a StaticText field by field from the arguments; any member not assigned here keeps the
// default of StaticText.
StaticText staticText(int left, int top, int height, const QString &text, int style, bool bold = false)
{
    StaticText t;
    t.left = left;
    t.top = top;
    t.height = height;
    t.text = text;
    t.style = style;
    t.bold = bold;
    return t;
}

DialogControl control(ControlKind kind, DialogRect rect, QStringList lines = {}, int comboType = 0)
{
    DialogControl c;
    c.kind = kind;
    c.rect = rect;
    c.lines = std::move(lines);
    c.comboType = comboType;
    // Counted from c.lines rather than the parameter, which was moved from on the line above.
    c.lineCount = int(c.lines.size());
    return c;
}

// The dialog of a program that asks for an interval and its description.
ProgramDialog sampleDialog()
{
    // Seven controls follow in this order: number field, text field, check box, list, and combos
    // of types 3, 2 and 1. The tests reach them as control2000 to control2006 in that same order.
    ProgramDialog d;
    d.title = QStringLiteral("Interval report");
    // The heading sits at the top left in bold. The titles at left 52 are right-centred so they
    // end just before their fields at left 56, which the layout checks compare.
    d.texts.push_back(staticText(8, 8, 8, QStringLiteral("Depth interval of the report"), StaticText::kLeftAligned, true));
    d.texts.push_back(staticText(52, 24, 12, QStringLiteral("Top"), StaticText::kRightCentred));
    d.texts.push_back(staticText(52, 40, 12, QStringLiteral("Author"), StaticText::kRightCentred));
    d.texts.push_back(staticText(176, 24, 8, QStringLiteral("Depth units"), StaticText::kLeftAligned));
    d.texts.push_back(staticText(176, 64, 8, QStringLiteral("Interval kind"), StaticText::kLeftAligned));
    d.controls.push_back(control(ControlKind::Number, {56, 24, 40, 12}));
    d.controls.push_back(control(ControlKind::String, {56, 40, 80, 12}));
    DialogControl check = control(ControlKind::Check, {56, 56, 4 * 13 + 16, 10});
    check.caption = QStringLiteral("Report header");
    d.controls.push_back(check);
    d.controls.push_back(control(ControlKind::List, {176, 32, 48, 24}, {"m", "ft"}));
    d.controls.push_back(control(ControlKind::Combo, {176, 72, 64, 32}, {"Reservoir", "Seal", "Undefined"}, 3));
    d.controls.push_back(control(ControlKind::Combo, {56, 72, 80, 32}, {"north", "south"}, 2));
    d.controls.push_back(control(ControlKind::Combo, {56, 112, 80, 32}, {"first", "second"}, 1));
    for (size_t i = 0; i < d.controls.size(); ++i)
        d.controls[i].controlId = DialogControl::kFirstId + int(i);
    // Initial states as the test reads them back: 1000 shows as the text 1000, 1.0 checks the box,
    // 0.0 selects list row 0 and 2.0 selects combo index 2. The last two combos get no value and
    // open empty.
    d.controls[0].showNumber(1000.0f);
    d.controls[1].showString(QStringLiteral("Interpreter"));
    d.controls[2].showNumber(1.0f);
    d.controls[3].showNumber(0.0f);
    d.controls[4].showNumber(2.0f);
    return d;
}

// Finds a descendant of type T by object name. On a miss it logs the name and returns nullptr, so
// a caller that dereferences the result must know the child exists.
template <class T>
T *child(QWidget *dlg, const QString &name)
{
    T *w = dlg->findChild<T *>(name);
    if (!w)
        qWarning("no child %s", qPrintable(name));
    return w;
}

// Saves a picture of the widget to KVELT_GRAB_DIR when set, else to the temporary folder. A failed
// save is recorded by QVERIFY, which returns only from grab, so the calling test goes on.
void grab(QWidget *w, const QString &name)
{
    QString dir = qEnvironmentVariable("KVELT_GRAB_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
}

} // namespace

// Each test sets up its actions through test::whenModal before calling ui::showProgramDialog,
// since that call blocks until the dialog closes.
class TestProgramDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void okWritesTheEntriesBack()
    {
        ProgramDialog d = sampleDialog();
        bool laidOut = false;
        test::whenModal<QDialog>(this, [&](QDialog *dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Interval report"));
            // What the controls show at opening.
            auto *top = child<QLineEdit>(dlg, "control2000");
            QVERIFY(top);
            QCOMPARE(top->text(), QStringLiteral("1000"));
            QCOMPARE(child<QLineEdit>(dlg, "control2001")->text(), QStringLiteral("Interpreter"));
            QVERIFY(child<QCheckBox>(dlg, "control2002")->isChecked());
            QCOMPARE(child<QListWidget>(dlg, "control2003")->currentRow(), 0);
            QCOMPARE(child<QComboBox>(dlg, "control2004")->currentIndex(), 2);
            QCOMPARE(child<QComboBox>(dlg, "control2005")->currentText(), QString());

            // The layout: each title ends left of its field, OK and Cancel
            // lie below every control and inside the window, OK first.
            auto *title = child<QLabel>(dlg, "text1");
            // The title label ends left of the Top field, but less than one field height away from
            // it.
            QVERIFY(title->geometry().right() < top->geometry().left());
            QVERIFY(title->geometry().right() > top->geometry().left() - top->height());
            auto *ok = child<QPushButton>(dlg, "ok");
            auto *cancel = child<QPushButton>(dlg, "cancel");
            // OK must start at least one pixel below the top of every widget whose object name
            // begins with control, nested parts included.
            for (QWidget *w : dlg->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^control"))))
                QVERIFY2(ok->geometry().top() >= w->geometry().top() + 1, qPrintable(w->objectName()));
            QVERIFY(ok->geometry().right() < cancel->geometry().left());
            QVERIFY(cancel->geometry().right() < dlg->width());
            QVERIFY(ok->geometry().bottom() < dlg->height());
            QVERIFY(ok->isDefault());
            // Set only after all layout checks pass, because a failing QVERIFY returns from this
            // lambda; the check after the dialog closes then catches it.
            laidOut = true;

            // The user's entries.
            top->setText(QStringLiteral("1510.5m"));
            child<QLineEdit>(dlg, "control2001")->setText(QStringLiteral("Petrov"));
            child<QCheckBox>(dlg, "control2002")->setChecked(false);
            child<QListWidget>(dlg, "control2003")->setCurrentRow(1);
            child<QComboBox>(dlg, "control2004")->setCurrentIndex(0);
            child<QComboBox>(dlg, "control2005")->setEditText(QStringLiteral("west"));
            auto *simple = child<QWidget>(dlg, "control2006");
            auto *list = simple->findChild<QListWidget *>();
            QVERIFY(list);
            list->setCurrentRow(1);   // puts its line into the edit part
            grab(dlg, QStringLiteral("kvelt-q7-dialog.png"));
            ok->click();
        });
        QVERIFY(ui::showProgramDialog(nullptr, d));
        QVERIFY(laidOut);
        QCOMPARE(d.controls[0].storedNumber(), 1510.5f);
        QCOMPARE(d.controls[1].storedString(), QStringLiteral("Petrov"));
        // The unchecked box stores 0, list row 1 stores 1 and combo index 0 stores 0. The editable
        // combo and the list-style combo store their text instead.
        QCOMPARE(d.controls[2].storedNumber(), 0.0f);
        QCOMPARE(d.controls[3].storedNumber(), 1.0f);
        QCOMPARE(d.controls[4].storedNumber(), 0.0f);
        QCOMPARE(d.controls[5].storedString(), QStringLiteral("west"));
        QCOMPARE(d.controls[6].storedString(), QStringLiteral("second"));
    }

    void cancelKeepsTheState()
    {
        ProgramDialog d = sampleDialog();
        test::whenModal<QDialog>(this, [&](QDialog *dlg) {
            child<QLineEdit>(dlg, "control2000")->setText(QStringLiteral("5"));
            dlg->reject();
        });
        // Reject makes the call return false, and the typed 5 is not written: the field's text
        // stays as sampleDialog set it.
        QVERIFY(!ui::showProgramDialog(nullptr, d));
        QCOMPARE(d.controls[0].text, QStringLiteral("1000"));
    }

    void getNumRefusesOkWithoutANumber()
    {
        ProgramDialog d = ProgramDialog::numberQuestion(QStringLiteral("Step of the depth sampling, m"), 0.1f);
        bool complained = false;
        test::whenModal<QDialog>(this, [&](QDialog *dlg) {
            QCOMPARE(dlg->windowTitle(), msg(Q7Msg::GetNumCaption));
            auto *field = child<QLineEdit>(dlg, "control2000");
            QCOMPARE(field->text(), QStringLiteral("0.1"));
            grab(dlg, QStringLiteral("kvelt-q7-getnum.png"));
            field->setText(QStringLiteral("12abc"));
            // Registered before the first OK click below, because the complaint box is itself
            // modal and that click does not return until the box closes.
            test::whenModal<QMessageBox>(this, [&, dlg, field](QMessageBox *box) {
                complained = box->text() == msg(Q7Msg::NotANumber);
                box->accept();
                // Queued on the dialog so it runs after the box has closed. The dialog still being
                // visible shows that OK was refused; the second entry has spaces around the
                // number.
                QTimer::singleShot(0, dlg, [dlg, field] {
                    QVERIFY(dlg->isVisible());
                    field->setText(QStringLiteral(" 12.5 "));
                    child<QPushButton>(dlg, "ok")->click();
                });
            });
            child<QPushButton>(dlg, "ok")->click();
        });
        QVERIFY(ui::showProgramDialog(nullptr, d));
        QVERIFY(complained);
        // The spaces around 12.5 were accepted and the number written back.
        QCOMPARE(d.enteredNumber(), std::optional<float>(12.5f));
    }
};

KVELT_QTEST_MAIN(TestProgramDialog)
#include "tst_programdialog.moc"
