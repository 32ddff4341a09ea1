/*
 * Provides the MDI child window that edits one Q7-program document: a tool bar with insertion and
 * run buttons, a line counter, bookmark keys and a find/replace dialog. Execute starts a
 * ProgramRun through a DesktopHost that the window creates once and keeps. A 40 ms timer polls the
 * run to show the current line and to notice its end. The host's start and end notifications set
 * m_running, which, together with the run's state, decides which commands are enabled. Every live
 * window is listed in frames(), so opening a file that is already open activates its existing
 * window.
 */
#include "q7lang/ui/CQ7PrgFrm.h"

#include "app/AppContext.h"
#include "app/CommandChords.h"
#include "app/DocumentKinds.h"
#include "app/refs/ReferenceData.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "processing/ui/MethodChoiceDlg.h"
#include "q7lang/Functions.h"
#include "q7lang/ProgramRun.h"
#include "q7lang/Q7Texts.h"
#include "q7lang/ui/CQ7PrgView.h"
#include "q7lang/ui/DesktopHost.h"
#include "q7lang/ui/InsertDialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kvelt::q7lang::ui {

namespace {

// Numbers untitled windows for the life of the process. It only increases, so a number is never
// reused after a window closes.
int untitledCounter = 0;

// Lists every live program window. The constructor adds the window as its last step and the
// destructor removes it. openProgramWindow searches it for a window already showing a file.
std::vector<CQ7PrgFrm *> &frames()
{
    static std::vector<CQ7PrgFrm *> list;
    return list;
}

// Lists the commands this window claims. The two ranges rely on the ids from PrgOperators to
// PrgStop, and from Mark to RemoveMarks, being consecutive.
bool programCommand(int id)
{
    return (id >= cmd::PrgOperators && id <= cmd::PrgStop) || id == cmd::PrgFind || id == cmd::PrgReplace
        || id == cmd::Save || id == cmd::SaveAs || (id >= PrgCmd::Mark && id <= PrgCmd::RemoveMarks);
}

} // namespace

const std::vector<CQ7PrgFrm *> &programWindows() { return frames(); }

CQ7PrgFrm::CQ7PrgFrm(std::unique_ptr<CQ7PrgDoc> doc, MainWindow *main, QWidget *parent)
    : ChildFrame(DocKind::Program, parent), m_doc(std::move(doc)), m_main(main)
{
    setObjectName(QStringLiteral("CQ7PrgFrm"));
    // The window is deleted when it closes. That runs the destructor, which hands over a run that
    // has not ended.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *body = new QWidget(this);
    m_view = new CQ7PrgView(m_doc.get(), body);

    // The tool bar: eight buttons and the line counter.
    auto *bar = new QWidget(body);
    bar->setObjectName(QStringLiteral("DlgBarDebugPrg"));
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    const Language lang = interfaceLanguage();
    struct ButtonDef {
        int command;
        QString text;
        QStyle::StandardPixmap icon;
    };
    // SP_CustomBase marks a button that shows its text instead of a standard icon.
    const ButtonDef defs[] = {
        {cmd::PrgOperators, QStringLiteral("OP"), QStyle::SP_CustomBase},
        {cmd::PrgMethods, QStringLiteral("$"), QStyle::SP_CustomBase},
        {cmd::PrgFunctions, QStringLiteral("#"), QStyle::SP_CustomBase},
        {cmd::PrgWordOperators, QStringLiteral("WD"), QStyle::SP_CustomBase},
        {cmd::PrgExcelOperators, QStringLiteral("XD"), QStyle::SP_CustomBase},
        {cmd::PrgExecute, QString(), QStyle::SP_MediaPlay},
        {cmd::PrgPause, QString(), QStyle::SP_MediaPause},
        {cmd::PrgStop, QString(), QStyle::SP_MediaStop},
    };
    for (const ButtonDef &d : defs) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("Button%1").arg(d.command));
        if (d.icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(d.icon));
        else
            b->setText(d.text);
        b->setFixedSize(32, 28);
        b->setAutoRaise(true);
        // Each insertion command maps to TipOperators plus its distance from PrgOperators. The
        // three run commands have their own tips.
        const int tip = d.command <= cmd::PrgExcelOperators ? Q7Msg::TipOperators + (d.command - cmd::PrgOperators)
                        : d.command == cmd::PrgExecute     ? Q7Msg::TipExecute
                        : d.command == cmd::PrgPause       ? Q7Msg::TipPause
                                                           : Q7Msg::TipStop;
        const QString chord = chordText(d.command, lang);
        // The tooltip adds the key chord in parentheses only when one is bound for the interface
        // language.
        b->setToolTip(chord.isEmpty() ? msg(tip) : QStringLiteral("%1 (%2)").arg(msg(tip), chord));
        const int command = d.command;
        // Enablement is re-checked when the button is clicked, because buttons are refreshed only
        // in updateRunControls.
        connect(b, &QToolButton::clicked, this, [this, command] {
            if (commandEnabled(command))
                runCommand(command);
        });
        barLayout->addWidget(b);
        m_buttons.insert(d.command, b);
        // Leaves a gap between the insertion buttons and the run buttons.
        if (d.command == cmd::PrgExcelOperators)
            barLayout->addSpacing(10);
    }
    barLayout->addSpacing(6);
    m_counter = new QLineEdit(bar);
    m_counter->setObjectName(QStringLiteral("LineCounter"));
    m_counter->setReadOnly(true);
    m_counter->setFixedWidth(48);
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setToolTip(msg(Q7Msg::LineCounter));
    barLayout->addWidget(new QLabel(msg(Q7Msg::LineCounter), bar));
    barLayout->addWidget(m_counter);
    barLayout->addStretch();

    auto *h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(bar);
    h->addWidget(m_view, 1);
    setWidget(body);

    // The bookmark commands: keys of the editor and its context menu.
    const struct {
        int command;
        QKeySequence keys;
    } marks[] = {{PrgCmd::Mark, QKeySequence(Qt::CTRL | Qt::Key_F2)}, {PrgCmd::NextMark, QKeySequence(Qt::Key_F2)},
                 {PrgCmd::PreviousMark, QKeySequence(Qt::SHIFT | Qt::Key_F2)}, {PrgCmd::RemoveMarks, QKeySequence()}};
    QList<QAction *> markActions;
    for (const auto &m : marks) {
        // The four texts follow the command order from Mark on. Only the part before a tab is
        // kept, since the shortcut is set on the action itself.
        QString text = msg(Q7Msg::MarkLine + (m.command - PrgCmd::Mark));
        text = text.section(u'\t', 0, 0);
        auto *a = new QAction(text, m_view);
        a->setShortcut(m.keys);
        // The keys act only while the editor has focus, so F2 pressed in another window does not
        // reach this one.
        a->setShortcutContext(Qt::WidgetShortcut);
        const int command = m.command;
        connect(a, &QAction::triggered, this, [this, command] {
            if (commandEnabled(command))
                runCommand(command);
        });
        m_view->addAction(a);
        markActions << a;
    }
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Builds a fresh menu on each request: the editor's standard menu plus the mark actions,
    // enabled according to editRegime at that moment. The menu is deleted once it closes.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this, markActions](const QPoint &pos) {
        QMenu *menu = m_view->createStandardContextMenu(pos);
        menu->addSeparator();
        for (QAction *a : markActions) {
            a->setEnabled(editRegime());
            menu->addAction(a);
        }
        menu->exec(m_view->viewport()->mapToGlobal(pos));
        delete menu;
    });

    // An untitled window takes the kind's new-file name, or "Q7-program", plus the counter.
    // Example: the third untitled window without a kind name is "Q7-program3".
    if (m_doc->path().isEmpty()) {
        const DocumentKind *k = DocumentKinds::instance().find(DocKind::Program);
        m_untitled = (k && !k->fileNewName.isEmpty() ? k->fileNewName : QStringLiteral("Q7-program")) + QString::number(++untitledCounter);
    }
    connect(m_doc.get(), &CQ7PrgDoc::modifiedChanged, this, [this] { updateTitle(); });
    connect(m_view, &QPlainTextEdit::cursorPositionChanged, this, [this] { updateCounter(); });
    // Started by execute. It is stopped by pollRun once the run has finished, and by closeEvent.
    m_poll = new QTimer(this);
    m_poll->setInterval(40);
    connect(m_poll, &QTimer::timeout, this, [this] { pollRun(); });

    applyRegime();
    updateTitle();
    updateCounter();
    updateRunControls();
    resize(900, 600);
    // Registered only after the window is fully built, so a search of frames() never meets a
    // window that is half made.
    frames().push_back(this);
}

CQ7PrgFrm::~CQ7PrgFrm()
{
    // Unregisters first, so openProgramWindow can no longer return this window while it is being
    // destroyed.
    auto &f = frames();
    f.erase(std::remove(f.begin(), f.end(), this), f.end());
    if (m_find)
        delete m_find;
    // A run that has not ended yet keeps its host until its worker is done;
    // the host no longer reaches this window.
    if (m_run && !m_run->finished() && m_host) {
        m_run->detach();
        DesktopHost *host = m_host.release();
        auto run = m_run;
        auto *t = new QTimer(host);
        QObject::connect(t, &QTimer::timeout, host, [run, host] {
            if (run->finished())
                host->deleteLater();
        });
        t->start(100);
    }
}

QString CQ7PrgFrm::displayName() const { return m_doc->path().isEmpty() ? m_untitled : m_doc->title(); }
QString CQ7PrgFrm::documentFile() const { return m_doc->path(); }

QToolButton *CQ7PrgFrm::button(int command) const { return m_buttons.value(command); }

// Edit regime 0 in the program info counts as the user regime.
bool CQ7PrgFrm::userRegime() const { return AppContext::instance().programInfo().editRegime() == 0; }

void CQ7PrgFrm::updateTitle()
{
    setWindowTitle(displayName() + QStringLiteral("[*]"));
    setWindowModified(m_doc->isModified());
}

// During a run the counter belongs to showRunLine. In the user regime the counter always shows 1
// instead of the caret line.
void CQ7PrgFrm::updateCounter()
{
    if (m_running)
        return;
    m_counter->setText(QString::number(userRegime() ? 1 : m_view->caretLine() + 1));
}

// A missing or finished run reads as Stopped, whatever state it last held.
RunState CQ7PrgFrm::runState() const { return m_run && !m_run->finished() ? m_run->state() : RunState::Stopped; }

void CQ7PrgFrm::applyRegime()
{
    m_view->applyRegime(userRegime(), m_running);
    updateCounter();
    updateRunControls();
}

bool CQ7PrgFrm::handlesCommand(int id) const { return programCommand(id); }

// Idle needs both the run state Stopped and m_running cleared. The window is therefore not idle
// after the worker finishes until onRunEnded or pollRun has cleared m_running. Save and Save As
// stay enabled during a run, and Find needs only editRegime.
bool CQ7PrgFrm::commandEnabled(int id) const
{
    const RunState s = runState();
    const bool idle = s == RunState::Stopped && !m_running;
    switch (id) {
    case cmd::PrgExecute:
        return idle;
    case cmd::PrgPause:
    case cmd::PrgStop:
        return !idle;
    case cmd::PrgOperators:
    case cmd::PrgMethods:
    case cmd::PrgFunctions:
    case cmd::PrgWordOperators:
    case cmd::PrgExcelOperators:
    case cmd::PrgReplace:
    case PrgCmd::Mark:
    case PrgCmd::NextMark:
    case PrgCmd::PreviousMark:
    case PrgCmd::RemoveMarks:
        return idle && editRegime();
    case cmd::PrgFind:
        return editRegime();
    case cmd::Save:
    case cmd::SaveAs:
        return true;
    default:
        return false;
    }
}

// After any command the registry is told to refresh, so menus and tool bars reread commandEnabled.
void CQ7PrgFrm::runCommand(int id)
{
    switch (id) {
    case cmd::PrgOperators: insertStatement(StatementTable::Keywords); break;
    case cmd::PrgWordOperators: insertStatement(StatementTable::Word); break;
    case cmd::PrgExcelOperators: insertStatement(StatementTable::Excel); break;
    case cmd::PrgMethods: insertMethod(); break;
    case cmd::PrgFunctions: insertFunction(); break;
    case cmd::PrgExecute: execute(); break;
    case cmd::PrgPause: togglePause(); break;
    case cmd::PrgStop: stop(); break;
    case cmd::PrgFind: find(false); break;
    case cmd::PrgReplace: find(true); break;
    case cmd::Save: save(); break;
    case cmd::SaveAs: saveAs(); break;
    case PrgCmd::Mark: toggleMark(); break;
    case PrgCmd::NextMark: nextMark(); break;
    case PrgCmd::PreviousMark: previousMark(); break;
    case PrgCmd::RemoveMarks: removeMarks(); break;
    default: break;
    }
    CommandRegistry::instance().notifyChanged();
}

// ---- files ------------------------------------------------------------------

bool CQ7PrgFrm::save()
{
    if (m_doc->path().isEmpty())
        return saveAs();
    if (!m_doc->save()) {
        showPendingErrorBox();
        return false;
    }
    updateTitle();
    return true;
}

// Starts in the folder of the current file, or in programsPath for a new program. It falls back to
// programFolder when that is empty or not a folder. Returns false when the dialog is cancelled.
bool CQ7PrgFrm::saveAs()
{
    const AppContext &app = AppContext::instance();
    const DocumentKind *k = DocumentKinds::instance().find(DocKind::Program);
    QString dir = m_doc->path().isEmpty() ? app.programsPath() : QFileInfo(m_doc->path()).absolutePath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = app.programFolder();
    QFileDialog dialog(this, msg(Q7Msg::SaveAsTitle), joinPath(dir, displayName()));
    dialog.setObjectName(QStringLiteral("SaveProgramDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(k ? k->fileDialogFilter() : QStringLiteral("*.q7prg"));
    dialog.setDefaultSuffix(QStringLiteral("q7prg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    if (!m_doc->saveAs(dialog.selectedFiles().first())) {
        showPendingErrorBox();
        return false;
    }
    updateTitle();
    return true;
}

// Shown after opening when the file was not UTF-16, naming its path.
void CQ7PrgFrm::showConvertedMessage()
{
    if (m_doc->convertedFromAnsi())
        showInformation(msgf(Q7Msg::ConvertedFromAnsi, {m_doc->path()}));
}

// ---- insertion ----------------------------------------------------------------

void CQ7PrgFrm::insert(const Insertion &ins)
{
    // An empty insertion changes nothing.
    if (ins.text.isEmpty())
        return;
    QTextCursor c = m_view->textCursor();
    // The start is taken before inserting, because insertText replaces the selection. Example: a
    // selection starting at 10 with ins.caret 5 leaves the caret at 15. The single edit block lets
    // one undo remove the whole insertion.
    const int start = c.selectionStart();
    c.beginEditBlock();
    c.insertText(ins.text);
    c.endEditBlock();
    c.setPosition(start + ins.caret);
    m_view->setTextCursor(c);
    m_view->setFocus();
}

void CQ7PrgFrm::insertStatement(StatementTable table)
{
    const QTextCursor c = m_view->textCursor();
    // The selection, or else the word around the caret, is offered to the dialog as the starting
    // search text.
    const QString word = c.hasSelection() ? c.selectedText() : wordAround(c.block().text(), c.positionInBlock());
    StatementChoiceDlg dlg(table, word, this);
    // A dialog that is cancelled, or accepted without a choice (chosen below 0), inserts nothing.
    if (dlg.exec() != QDialog::Accepted || dlg.chosen() < 0)
        return;
    insert(statementInsertion(statementTable(table)[size_t(dlg.chosen())]));
}

void CQ7PrgFrm::insertMethod()
{
    const QTextCursor c = m_view->textCursor();
    const QString offered = c.hasSelection() ? c.selectedText() : methodNameBefore(c.block().text(), c.positionInBlock());
    processing::ui::MethodChoiceDlg dlg(false, offered, this);
    if (dlg.exec() != QDialog::Accepted || dlg.chosen() < 0)
        return;
    const int data = dlg.chosen();
    // Values from kGroupTwoBase up belong to the second group and follow the one-curve rows.
    // Example: kGroupTwoBase + 2 becomes row kOneCurveMethods + 2.
    const int row = data >= processing::ui::MethodChoiceDlg::kGroupTwoBase
        ? processing::kOneCurveMethods + data - processing::ui::MethodChoiceDlg::kGroupTwoBase
        : data;
    insert(methodInsertion(row));
}

void CQ7PrgFrm::insertFunction()
{
    const QTextCursor c = m_view->textCursor();
    const QString offered = c.hasSelection() ? c.selectedText() : functionNameBefore(c.block().text(), c.positionInBlock());
    FunctionChoiceDlg dlg(offered, this);
    if (dlg.exec() != QDialog::Accepted || dlg.chosen() < 0)
        return;
    insert(functionInsertion(dlg.chosen()));
}

// ---- bookmarks and search ---------------------------------------------------------

void CQ7PrgFrm::toggleMark()
{
    m_doc->bookmarks().toggle(m_view->caretLine());
    // Repaints the margin so the marker change shows at once.
    m_view->margin()->update();
}

void CQ7PrgFrm::nextMark()
{
    // next and previous return -1 when there is no mark to move to, and the caret then stays.
    const int line = m_doc->bookmarks().next(m_view->caretLine());
    if (line >= 0)
        m_view->caretToLine(line);
}

void CQ7PrgFrm::previousMark()
{
    const int line = m_doc->bookmarks().previous(m_view->caretLine());
    if (line >= 0)
        m_view->caretToLine(line);
}

void CQ7PrgFrm::removeMarks()
{
    m_doc->bookmarks().clear();
    m_view->margin()->update();
}

void CQ7PrgFrm::find(bool replace)
{
    QTextCursor c = m_view->textCursor();
    // Without a selection, the identifier at the caret is selected so that it becomes the search
    // text.
    if (!c.hasSelection()) {
        const WordRange w = identifierAt(c.block().text(), c.positionInBlock());
        if (w.length > 0) {
            c.setPosition(c.block().position() + w.start);
            c.setPosition(c.block().position() + w.start + w.length, QTextCursor::KeepAnchor);
            m_view->setTextCursor(c);
        }
    }
    // The dialog is created once and reused. Later calls only switch it between find and replace.
    if (!m_find)
        m_find = new FindReplaceDlg(m_view, replace, this);
    m_find->setReplaceMode(replace);
    // Only a selection within one line becomes the find text, since ParagraphSeparator in
    // selectedText marks a line break.
    if (c.hasSelection() && !c.selectedText().contains(QChar::ParagraphSeparator))
        m_find->setFindText(c.selectedText());
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

// ---- the run --------------------------------------------------------------------

void CQ7PrgFrm::execute()
{
    // Checked before anything is built. start can still return null if another run took the guard
    // in the meantime, which gives the same message below.
    if (ProgramRun::anyRunning()) {
        showError(msg(Q7Msg::AnotherRunning));
        return;
    }
    AppContext &app = AppContext::instance();
    RunEnvironment env;
    env.programFolder = app.programFolder();
    env.tempFolder = app.tempFolder();
    if (app.workWellSelected())
        env.wellDir = db::workWellDir(app.dbPath(), app.workWellField(), app.workWellNumber());
    env.programBuffer = &app.programBuffer();
    env.conditions = referenceData().conditions();
    // The host is created on the first run and reused by later runs of this window.
    if (!m_host)
        m_host = std::make_unique<DesktopHost>(this, m_main ? static_cast<QWidget *>(m_main.data()) : this);
    // The previous outcome is cleared before the new run starts.
    m_lastOutcome.reset();
    m_run = ProgramRun::start(m_doc->lines(), *m_host, std::move(env));
    if (!m_run) {
        showError(msg(Q7Msg::AnotherRunning));
        return;
    }
    // -1 ensures showRunLine does not skip the first line reported.
    m_shownLine = -1;
    m_poll->start();
    updateRunControls();
    CommandRegistry::instance().notifyChanged();
}

void CQ7PrgFrm::togglePause()
{
    // A finished or missing run is left alone, and only the controls are refreshed.
    if (m_run && !m_run->finished())
        m_run->togglePause();
    updateRunControls();
}

void CQ7PrgFrm::stop()
{
    if (m_run && !m_run->finished())
        m_run->stop();
    // The counter is cleared at once, even though the run ends only before its next line.
    m_counter->clear();
    updateRunControls();
}

void CQ7PrgFrm::onRunStarted()
{
    // m_running switches the editor to its running regime and makes the window non-idle in
    // commandEnabled.
    m_running = true;
    m_view->applyRegime(userRegime(), true);
    updateRunControls();
    CommandRegistry::instance().notifyChanged();
}

void CQ7PrgFrm::showRunLine(int line)
{
    // Lines below 0, and a repeat of the line shown, are skipped so that 40 ms polling does not
    // reselect the same line. Lines count from 0 and the counter shows them from 1.
    if (line < 0 || line == m_shownLine)
        return;
    m_shownLine = line;
    if (editRegime())
        m_view->selectLine(line);
    m_counter->setText(QString::number(line + 1));
}

void CQ7PrgFrm::onRunEnded(const RunOutcome &outcome)
{
    m_running = false;
    m_lastOutcome = outcome;
    // A closing window only records the outcome and leaves its view alone.
    if (m_closing)
        return;
    if (editRegime()) {
        // The caret goes to the line the run ended on, with -1 clamped to 0.
        m_view->caretToLine(std::max(0, outcome.line));
    } else {
        m_view->caretToLine(0);
    }
    m_view->applyRegime(userRegime(), false);
    // A stopped run leaves the counter empty. Any other end shows the caret line again.
    if (outcome.end == RunOutcome::End::Stopped)
        m_counter->clear();
    else
        updateCounter();
    updateRunControls();
    CommandRegistry::instance().notifyChanged();
}

void CQ7PrgFrm::pollRun()
{
    if (!m_run)
        return;
    if (m_run->finished()) {
        m_poll->stop();
        // The worker has ended but the host never reported it, so the end is handled here with the
        // run's own outcome.
        if (m_running) {
            // The host's end of run was dropped (a window detached): tidy up here.
            onRunEnded(m_run->outcome());
        }
        // Dropping the run makes runState read Stopped, which re-enables Execute.
        m_run.reset();
        updateRunControls();
        CommandRegistry::instance().notifyChanged();
        return;
    }
    // The line is followed only while running. A paused run keeps its last line shown.
    if (m_run->state() == RunState::Running && m_running)
        showRunLine(m_run->line());
    updateRunControls();
}

void CQ7PrgFrm::updateRunControls()
{
    const RunState s = runState();
    const bool paused = s == RunState::Paused;
    // Each tool button's enablement is refreshed from commandEnabled.
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it)
        it.value()->setEnabled(commandEnabled(it.key()));
    if (QToolButton *b = m_buttons.value(cmd::PrgPause)) {
        // While paused, the Pause button shows the play icon and the Continue tip.
        b->setIcon(style()->standardIcon(paused ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
        b->setToolTip(msg(paused ? Q7Msg::TipContinue : Q7Msg::TipPause));
    }
    // The menu item reads Pause while running and Continue while paused.
    if (m_main)
        if (QAction *a = m_main->commandAction(cmd::PrgPause)) {
            // Everything from the tab on (the shortcut text) is kept, and only the label before it
            // changes.
            const qsizetype tab = a->text().indexOf(u'\t');
            const QString keys = tab < 0 ? QString() : a->text().mid(tab);
            a->setText((paused ? msg(Q7Msg::MenuContinue) : msg(menuTextId(cmd::PrgPause))) + keys);
        }
}

// ---- closing ------------------------------------------------------------------------

void CQ7PrgFrm::closeEvent(QCloseEvent *e)
{
    if (m_run && !m_run->finished()) {
        // The default answer is No, which keeps the window open and the run going.
        if (!askYesNo(msgf(Q7Msg::AbortRunning, {displayName()}), Answer::No)) {
            e->ignore();
            return;
        }
        m_closing = true;
        // The host is detached before stopping, so the worker's remaining calls never reach this
        // closing window. A run that has not ended within 300 ms is reported, but the close goes
        // on.
        m_run->detach();
        m_run->stop();
        if (!m_run->wait(300))
            showError(msg(Q7Msg::CompletionError));
    }
    // Declining to save keeps the window open and clears m_closing. A run stopped above stays
    // stopped.
    if (m_doc->isModified()
        && !mayCloseWithChanges(msgf(Q7Msg::SaveChanges, {displayName()}), [this] { return save(); })) {
        m_closing = false;
        e->ignore();
        return;
    }
    m_poll->stop();
    ChildFrame::closeEvent(e);
}

// ---- opening ---------------------------------------------------------------------------

CQ7PrgFrm *openProgramWindow(MainWindow *main, const QString &path)
{
    // Windows with the same file (compared by QFileInfo) are reused and activated, not opened
    // twice. Untitled windows never match.
    for (CQ7PrgFrm *f : frames())
        if (!f->document()->path().isEmpty() && QFileInfo(f->document()->path()) == QFileInfo(path)) {
            if (f->mdiArea())
                f->mdiArea()->setActiveSubWindow(f);
            return f;
        }
    auto doc = std::make_unique<CQ7PrgDoc>();
    // On failure no window is made. The error the document left pending is shown and null is
    // returned.
    if (!doc->open(path)) {
        showPendingErrorBox();
        return nullptr;
    }
    auto *frame = new CQ7PrgFrm(std::move(doc), main);
    if (main)
        main->addChildFrame(frame);
    else
        frame->show();
    // The caret is moved only after the window is added. The conversion notice comes after the
    // window is shown.
    frame->m_view->caretToLine(0);
    frame->showConvertedMessage();
    return frame;
}

CQ7PrgFrm *newProgramWindow(MainWindow *main)
{
    // A new empty document, shown in the main window when there is one, otherwise as a top-level
    // window.
    auto *frame = new CQ7PrgFrm(std::make_unique<CQ7PrgDoc>(), main);
    if (main)
        main->addChildFrame(frame);
    else
        frame->show();
    return frame;
}

} // namespace kvelt::q7lang::ui
