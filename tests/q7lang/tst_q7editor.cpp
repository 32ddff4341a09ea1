// The Q7-program window as a user meets it, offscreen in the running
// program: New from its menu command, typing with colouring, an insert
// dialog, Save as, a run that writes a report into the working well,
// Pause and Stop with the editor read-only meanwhile, closing a running
// program (No keeps it), the user regime, bookmarks, and screenshots in
// both languages.
#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/ui/MainWindow.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "common/Modal.h"
#include "common/QtTestMain.h"
#include "common/TestEnv.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/WellFile.h"
#include "main/DesktopApp.h"
#include "q7lang/ProgramColouring.h"
#include "q7lang/ProgramRun.h"
#include "q7lang/ui/CQ7PrgFrm.h"
#include "q7lang/ui/CQ7PrgView.h"
#include "q7lang/ui/InsertDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>

using namespace kvelt;
using namespace kvelt::q7lang;
using namespace kvelt::q7lang::ui;

namespace {

// The colour the highlighter gave to the character at `column` of `line`.
QColor colourAt(QPlainTextEdit *view, int line, int column)
{
    // Looks up the block of the 0-based line and returns the foreground of the first format range
    // of its layout that covers the column. An invalid QColor means no range covers it.
    const QTextBlock b = view->document()->findBlockByNumber(line);
    for (const QTextLayout::FormatRange &r : b.layout()->formats())
        if (column >= r.start && column < r.start + r.length)
            return r.format.foreground().color();
    return QColor();
}

void typeLines(QWidget *view, const QStringList &lines)
{
    for (const QString &l : lines) {
        QTest::keyClicks(view, l);
        QTest::keyClick(view, Qt::Key_Return);
    }
}

QString screenshotDir()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/kvelt-q7editor-shots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// The slots run in declaration order on one application started in initTestCase, sharing its
// working well and editing regime. Each test opens its own program window through newProgram.
class TstQ7Editor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void typeColourSaveAndRun();
    void pauseStopAndCloseWhileRunning();
    void userRegimeAndBookmarks();
    void screenshotsInBothLanguages();

private:
    CQ7PrgFrm *newProgram();
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DesktopApp> m_app;
    // Folder of the working well chosen in initTestCase; the run in typeColourSaveAndRun writes
    // its report here.
    QString m_wellDir;
};

void TstQ7Editor::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    AppContext::resetInstance();
    // English is set as the first-start language before the application starts, so the texts
    // compared later are the English ones.
    AppContext::instance().setFirstStartLanguage(Language::English);
    m_app = std::make_unique<DesktopApp>();
    QVERIFY(m_app->start());
    // A working well of the demo database.
    AppContext &a = AppContext::instance();
    // Takes the first field folder by name whose well list builds and is not empty, together with
    // its first well. The loop stops there, and an empty m_wellDir afterwards fails the setup.
    for (const QFileInfo &field : QDir(a.dbPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        db::CListWel wells;
        if (!wells.build(field.absoluteFilePath()) || wells.count() == 0)
            continue;
        a.setWorkWellField(field.fileName());
        a.setWorkWellId(db::SWellIdW::make(wells.name(0), QString()).raw());
        a.setWorkWellSelected(true);
        m_wellDir = db::workWellDir(a.dbPath(), a.workWellField(), a.workWellNumber());
        break;
    }
    QVERIFY(!m_wellDir.isEmpty());
    // The start posts the stored regime back through its command.
    QTest::qWait(50);
    CommandRegistry &reg = CommandRegistry::instance();
    // Executing EditRegime toggles it. The checked state is the writable editing regime, which
    // userRegimeAndBookmarks leaves with its first execute.
    if (!reg.isChecked(cmd::EditRegime))
        QVERIFY(reg.execute(cmd::EditRegime));
}

void TstQ7Editor::cleanupTestCase()
{
    // Iterates over a copy of the window list so that closing windows does not disturb the loop.
    // Clearing the modified flag means close meets no unsaved text.
    for (CQ7PrgFrm *f : std::vector<CQ7PrgFrm *>(programWindows())) {
        f->document()->setModified(false);
        f->close();
    }
    QTRY_VERIFY(!ProgramRun::anyRunning());
    m_app.reset();
}

// Returns nullptr when PrgNew fails or the active child frame is not a program window.
CQ7PrgFrm *TstQ7Editor::newProgram()
{
    CommandRegistry &reg = CommandRegistry::instance();
    if (!reg.execute(cmd::PrgNew))
        return nullptr;
    return dynamic_cast<CQ7PrgFrm *>(m_app->mainWindow()->activeChildFrame());
}

void TstQ7Editor::typeColourSaveAndRun()
{
    CQ7PrgFrm *frame = newProgram();
    QVERIFY(frame);
    CQ7PrgView *view = frame->view();
    view->setFocus();
    typeLines(view, {QStringLiteral("; A report of three lines"), QStringLiteral("FLOAT N"), QStringLiteral("BEGIN_PROGRAM"),
                     QStringLiteral("FOR N, 1, 3, 1"), QStringLiteral("WRITE_STR 1, 0, Line %N\\1.0%"), QStringLiteral("ENDFOR"),
                     QStringLiteral("WRITE_TEXT report.txt")});
    QVERIFY(frame->document()->isModified());
    QVERIFY(frame->windowTitle().endsWith(QStringLiteral("[*]")));
    const EditorColorizer &rec = AppContext::instance().editorColorizer();
    QCOMPARE(colourAt(view, 0, 3), colorrefColour(rec.entryColour(int(Element::Comment))));
    QCOMPARE(colourAt(view, 3, 0), colorrefColour(rec.entryColour(int(Element::Operator))));
    QCOMPARE(colourAt(view, 3, 7), colorrefColour(rec.entryColour(int(Element::Number))));
    QCOMPARE(colourAt(view, 3, 4), colorrefColour(rec.plainTextColour()));

    // Operators...: the word at the caret is offered; GET_NUMBER is chosen.
    QTest::keyClicks(view, QStringLiteral("END_"));
    QString help;
    // Registered before PrgOperators is executed below, since the choice dialog is modal and the
    // command returns only after it closes.
    test::whenModal<StatementChoiceDlg>(this, [&help](StatementChoiceDlg *d) {
        QCOMPARE(d->list()->currentRow(), 0);   // "END_" is no keyword: the first is selected
        const QList<QListWidgetItem *> items = d->list()->findItems(QStringLiteral("END_PROGRAM"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        d->list()->setCurrentItem(items.first());
        help = d->help()->toPlainText();
        d->accept();
    });
    // Replace the typed "END_" by the choice.
    QTextCursor c = view->textCursor();
    // Selecting from the caret back to the start of the line covers the whole END_, so the chosen
    // statement replaces it.
    c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    view->setTextCursor(c);
    QVERIFY(CommandRegistry::instance().execute(cmd::PrgOperators));
    QVERIFY(help.startsWith(QStringLiteral("END_PROGRAM")));
    QCOMPARE(view->textCursor().block().text(), QStringLiteral("END_PROGRAM"));
    QCOMPARE(colourAt(view, 7, 0), colorrefColour(rec.entryColour(int(Element::Operator))));

    // Save as, from the file dialog.
    const QString path = m_env->root() + QStringLiteral("/report.q7prg");
    test::whenModal<QFileDialog>(this, [path](QFileDialog *d) {
        d->selectFile(path);
        QMetaObject::invokeMethod(d, "accept");
    });
    QVERIFY(CommandRegistry::instance().execute(cmd::SaveAs));
    QTRY_VERIFY(!frame->document()->isModified());
    QByteArray bytes;
    QVERIFY(readWholeFile(path, &bytes));
    // The file is UTF-16 little-endian: it starts with the byte-order mark FF FE, and its line
    // ends are CR LF as two-byte units.
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    QVERIFY(bytes.contains(QByteArray("\r\0\n\0", 4)));
    QCOMPARE(frame->windowTitle(), QStringLiteral("report.q7prg[*]"));

    // Execute from the command; the run writes the report into the well.
    const QString report = m_wellDir + QStringLiteral("/report.txt");
    // Removed first, so that reading the report after the run shows this run wrote it.
    QFile::remove(report);
    QVERIFY(CommandRegistry::instance().execute(cmd::PrgExecute));
    // Waits up to 20 seconds for the run to report an outcome, then for every run to be over.
    QTRY_VERIFY_WITH_TIMEOUT(frame->lastOutcome().has_value(), 20000);
    QTRY_VERIFY(!ProgramRun::anyRunning());
    QCOMPARE(int(frame->lastOutcome()->end), int(RunOutcome::End::Finished));
    QVERIFY(readWholeFile(report, &bytes));
    // One line per pass of the FOR loop, N from 1 to 3, each ending in CR LF, in the UTF-16 form
    // that test::utf16File builds.
    QCOMPARE(bytes, test::utf16File(QStringLiteral(" Line 1\r\n Line 2\r\n Line 3\r\n")));
    QVERIFY(!view->isReadOnly());
    QVERIFY(CommandRegistry::instance().isEnabled(cmd::PrgExecute));
    QVERIFY(!CommandRegistry::instance().isEnabled(cmd::PrgStop));
}

void TstQ7Editor::pauseStopAndCloseWhileRunning()
{
    CQ7PrgFrm *frame = newProgram();
    QVERIFY(frame);
    // A loop of 100000000 passes keeps the program running long enough to pause it, answer the
    // close question and stop it.
    frame->document()->setPlainText(QStringLiteral("FLOAT N\nFOR N, 1, 100000000, 1\nN = N\nENDFOR\n"));
    frame->document()->setModified(false);
    CommandRegistry &reg = CommandRegistry::instance();
    QVERIFY(reg.execute(cmd::PrgExecute));
    // While the program runs, the editor is read-only, and Execute and the choice of working well
    // are disabled.
    QTRY_VERIFY(frame->view()->isReadOnly());
    QVERIFY(!reg.isEnabled(cmd::PrgExecute));
    QVERIFY(!reg.isEnabled(cmd::WellForWork));   // no working-well change while a program runs
    QVERIFY(reg.execute(cmd::PrgPause));
    QCOMPARE(int(frame->runState()), int(RunState::Paused));
    // While paused, executing PrgPause again resumes the run, and the action's text is changed to
    // message 17864.
    QCOMPARE(m_app->mainWindow()->commandAction(cmd::PrgPause)->text(), msg(17864));
    // The line counter shows text while the run is paused and is empty again after Stop.
    QTRY_VERIFY(!frame->lineCounter()->text().isEmpty());
    // A second program cannot start meanwhile.
    QVERIFY(!reg.isEnabled(cmd::PrgExecute));

    // Closing asks first; No (the default) keeps the window and the run.
    test::whenModal<QMessageBox>(this, [](QMessageBox *box) {
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::No)->click();
    });
    // close returns false because No was chosen, and the program still runs.
    QVERIFY(!frame->close());
    QVERIFY(ProgramRun::anyRunning());

    QVERIFY(reg.execute(cmd::PrgPause));   // continue
    QCOMPARE(int(frame->runState()), int(RunState::Running));
    QVERIFY(reg.execute(cmd::PrgStop));
    QTRY_VERIFY_WITH_TIMEOUT(frame->lastOutcome().has_value(), 20000);
    // Stop ends the run with the Stopped outcome, after which the line counter is empty and the
    // editor becomes writable again.
    QCOMPARE(int(frame->lastOutcome()->end), int(RunOutcome::End::Stopped));
    QVERIFY(frame->lineCounter()->text().isEmpty());
    QTRY_VERIFY(!frame->view()->isReadOnly());
    QTRY_VERIFY(!ProgramRun::anyRunning());

    // Yes stops the program and closes the window.
    QVERIFY(reg.execute(cmd::PrgExecute));
    QTRY_VERIFY(ProgramRun::anyRunning());
    test::whenModal<QMessageBox>(this, [](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    // close returns true, but the frame may be deleted later, so the QPointer is polled until it
    // becomes null.
    QPointer<CQ7PrgFrm> guard(frame);
    QVERIFY(frame->close());
    QTRY_VERIFY(guard.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!ProgramRun::anyRunning(), 20000);
}

void TstQ7Editor::userRegimeAndBookmarks()
{
    CQ7PrgFrm *frame = newProgram();
    QVERIFY(frame);
    CQ7PrgView *view = frame->view();
    frame->document()->setPlainText(QStringLiteral("X = 1 ; set X\nA\nB\nC\nD\nE\nF\nG\nH\n"));
    // Bookmarks on lines 3 and 7 move with Enter on line 1.
    view->caretToLine(3);
    frame->toggleMark();
    view->caretToLine(7);
    frame->toggleMark();
    view->caretToLine(1);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(frame->document()->bookmarks().lines(), (std::vector<int>{4, 8}));
    view->caretToLine(8);
    frame->nextMark();
    QCOMPARE(view->caretLine(), 4);   // wraps
    frame->previousMark();
    QCOMPARE(view->caretLine(), 8);

    CommandRegistry &reg = CommandRegistry::instance();
    const EditorColorizer &rec = AppContext::instance().editorColorizer();
    const QColor background = colorrefColour(rec.backgroundColour());
    QVERIFY(reg.execute(cmd::EditRegime));   // to the user regime
    QVERIFY(view->isReadOnly());
    QVERIFY(!view->margin()->isVisible());
    QCOMPARE(view->caretLine(), 0);
    // In the user regime, X and 1 are drawn in the background colour, while column 8, inside the
    // comment after the semicolon, keeps the comment colour.
    QCOMPARE(colourAt(view, 0, 0), background);                                       // X
    QCOMPARE(colourAt(view, 0, 4), background);                                       // 1
    QCOMPARE(colourAt(view, 0, 8), colorrefColour(rec.entryColour(int(Element::Comment))));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->caretLine(), 0);
    QVERIFY(!reg.isEnabled(cmd::PrgOperators));
    QVERIFY(!reg.isEnabled(cmd::PrgNew));
    QVERIFY(reg.isEnabled(cmd::PrgExecute));
    // Executing EditRegime again restores the editing regime: the view is writable, X gets the
    // plain colour and Down moves the caret.
    QVERIFY(reg.execute(cmd::EditRegime));   // back
    QVERIFY(!view->isReadOnly());
    QCOMPARE(colourAt(view, 0, 0), colorrefColour(rec.plainTextColour()));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->caretLine(), 1);
    frame->document()->setModified(false);
}

void TstQ7Editor::screenshotsInBothLanguages()
{
    // Each pass switches the interface language, opens a program window with message 17878 as its
    // text, and saves the main window and an operators dialog as PNG files suffixed en or ru.
    for (Language lang : {Language::English, Language::Russian}) {
        setInterfaceLanguage(lang);
        CQ7PrgFrm *frame = newProgram();
        QVERIFY(frame);
        frame->document()->setPlainText(msg(17878));
        frame->document()->setModified(false);
        frame->showMaximized();
        QApplication::processEvents();
        const QString suffix = lang == Language::English ? QStringLiteral("en") : QStringLiteral("ru");
        QVERIFY(m_app->mainWindow()->grab().save(screenshotDir() + QStringLiteral("/editor-%1.png").arg(suffix)));
        // The dialog starts on SAVE_SHOW_CURVE in the keyword table, and its help text begins with
        // that statement.
        StatementChoiceDlg dlg(StatementTable::Keywords, QStringLiteral("SAVE_SHOW_CURVE"), frame);
        dlg.show();
        QApplication::processEvents();
        QVERIFY(dlg.help()->toPlainText().startsWith(QStringLiteral("SAVE_SHOW_CURVE")));
        QVERIFY(dlg.grab().save(screenshotDir() + QStringLiteral("/operators-%1.png").arg(suffix)));
        frame->close();
    }
    // English is restored so that the language matches the first-start language set in
    // initTestCase.
    setInterfaceLanguage(Language::English);
}

KVELT_QTEST_MAIN(TstQ7Editor)
#include "tst_q7editor.moc"
