/*
 * Builds the insert-command choice dialogs and the Find/Replace dialog of a program editor. Each
 * choice dialog pairs a list with a read-only help pane. It fills the list, lays it out, then
 * selects a row, and each change of row redraws the help through showTopic. FindReplaceDlg works
 * directly on the editor's document. findNext searches forward and wraps to the top once.
 * replaceOne replaces the selection only when it matches and then finds again. replaceAll rewrites
 * every match as one undo step.
 */
#include "q7lang/ui/InsertDialogs.h"

#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "q7lang/Functions.h"
#include "q7lang/Q7Texts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kvelt::q7lang::ui {

namespace {

QTextBrowser *helpPane(QWidget *parent)
{
    auto *h = new QTextBrowser(parent);
    h->setObjectName(QStringLiteral("HelpPane"));
    h->setReadOnly(true);
    // Links are not followed inside the pane, so clicking a link in a help text does not replace
    // the shown topic.
    h->setOpenLinks(false);
    h->setMinimumWidth(360);
    return h;
}

QDialogButtonBox *okCancel(QDialog *d)
{
    auto *b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}

void layOut(QDialog *d, QListWidget *list, QTextBrowser *help)
{
    auto *row = new QHBoxLayout;
    // The stretch factors give the help pane twice the width of the list.
    row->addWidget(list, 1);
    row->addWidget(help, 2);
    auto *v = new QVBoxLayout(d);
    v->addLayout(row);
    v->addWidget(okCancel(d));
    // A double click accepts the dialog, and chosen() then reports the clicked row.
    QObject::connect(list, &QListWidget::itemDoubleClicked, d, &QDialog::accept);
    d->resize(720, 420);
}

// A help text shown from its top: the first line (the syntax) bold.
void showTopic(QTextBrowser *pane, const QString &text)
{
    // Only the first newline splits the text. For "ABS(x)\nGives the absolute value" the head is
    // "ABS(x)" and the rest is "Gives the absolute value". A text with no newline is all head,
    // with an empty rest.
    const qsizetype nl = text.indexOf(u'\n');
    const QString head = nl < 0 ? text : text.left(nl);
    const QString rest = nl < 0 ? QString() : text.mid(nl + 1);
    pane->setHtml(QStringLiteral("<p><b><tt>%1</tt></b></p><p>%2</p>")
                      .arg(head.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")),
                           rest.trimmed().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    // Moving to the start means a topic that replaces a scrolled one opens at its syntax line.
    pane->moveCursor(QTextCursor::Start);
}

} // namespace

StatementChoiceDlg::StatementChoiceDlg(StatementTable table, const QString &word, QWidget *parent)
    : QDialog(parent), m_table(table), m_list(new QListWidget(this)), m_help(helpPane(this))
{
    setObjectName(QStringLiteral("StatementChoiceDlg"));
    // The title id is ChooseOperator offset by the table's number, so each table has its own
    // message.
    setWindowTitle(msg(Q7Msg::ChooseOperator + int(table)));
    const auto entries = statementTable(table);
    for (const SOperDesc &d : entries)
        m_list->addItem(QString::fromLatin1(d.keyword, d.keywordLength));
    layOut(this, m_list, m_help);
    // The signal is connected before the row is set, so the selection below already redraws the
    // help.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showHelp(); });
    m_list->setCurrentRow(statementIndexOf(entries, word));
    // This explicit call covers a row that does not change and so emits no signal, for example an
    // index of -1 while the list is still at its initial -1.
    showHelp();
}

int StatementChoiceDlg::chosen() const { return m_list->currentRow(); }

void StatementChoiceDlg::showHelp() { showTopic(m_help, helpTopic(m_table, m_list->currentRow(), interfaceLanguage())); }

FunctionChoiceDlg::FunctionChoiceDlg(const QString &shortName, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_help(helpPane(this))
{
    setObjectName(QStringLiteral("FunctionChoiceDlg"));
    setWindowTitle(msg(Q7Msg::ChooseFunction));
    for (const SFuncDesc &f : functionTable())
        m_list->addItem(f.fullNameText());
    layOut(this, m_list, m_help);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showHelp(); });
    // A negative findFunction result, for a name not in the table, selects the first function.
    m_list->setCurrentRow(std::max(0, findFunction(shortName)));
    showHelp();
}

int FunctionChoiceDlg::chosen() const { return m_list->currentRow(); }

void FunctionChoiceDlg::showHelp()
{
    const int row = m_list->currentRow();
    const auto table = functionTable();
    // The row is -1 when nothing is selected, and this guard keeps any row outside the table from
    // indexing it.
    if (row < 0 || row >= int(table.size()))
        return;
    const SFuncDesc &f = table[size_t(row)];
    // The bold syntax line is '#' plus the short name and "[ ]", and the function's help text
    // becomes the body.
    showTopic(m_help, QStringLiteral("#%1[ ]\n%2").arg(f.shortNameText(), f.helpText()));
}

// --- Find and Replace ----------------------------------------------------------

FindReplaceDlg::FindReplaceDlg(QPlainTextEdit *editor, bool replace, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_find(new QLineEdit(this)), m_replace(new QLineEdit(this)),
      m_case(new QCheckBox(msg(Q7Msg::MatchCase), this))
{
    setObjectName(QStringLiteral("FindReplaceDlg"));
    // The dialog is modeless, so the editor stays usable and each action reads the editor's cursor
    // at the moment it runs.
    setModal(false);
    auto *form = new QFormLayout;
    form->addRow(msg(Q7Msg::FindWhat), m_find);
    // The label is kept as a member so that setReplaceMode can hide it together with its field.
    m_replaceRow = new QLabel(msg(Q7Msg::ReplaceWith), this);
    form->addRow(m_replaceRow, m_replace);
    form->addRow(QString(), m_case);
    auto *next = new QPushButton(msg(Q7Msg::FindNext), this);
    next->setDefault(true);
    m_replaceButton = new QPushButton(msg(Q7Msg::ReplaceButton), this);
    m_replaceAllButton = new QPushButton(msg(Q7Msg::ReplaceAll), this);
    auto *close = new QPushButton(msg(Q7Msg::CloseButton), this);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {next, m_replaceButton, m_replaceAllButton, close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *h = new QHBoxLayout(this);
    h->addLayout(form, 1);
    h->addLayout(buttons);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { replaceOne(); });
    connect(m_replaceAllButton, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    setReplaceMode(replace);
}

void FindReplaceDlg::setReplaceMode(bool replace)
{
    setWindowTitle(msg(replace ? Q7Msg::ReplaceTitle : Q7Msg::FindTitle));
    // The static_casts give the initializer list a single element type, QWidget pointer.
    for (QWidget *w : {static_cast<QWidget *>(m_replace), m_replaceRow, static_cast<QWidget *>(m_replaceButton),
                       static_cast<QWidget *>(m_replaceAllButton)})
        w->setVisible(replace);
}

void FindReplaceDlg::setFindText(const QString &text)
{
    m_find->setText(text);
    // Selecting the whole text lets the user type over it at once.
    m_find->selectAll();
}

bool FindReplaceDlg::findNext()
{
    const QString what = m_find->text();
    if (what.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = m_case->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    // QPlainTextEdit::find searches forward from the cursor and selects the match it finds.
    if (m_editor->find(what, flags))
        return true;
    // From the top once more before giving up.
    QTextCursor c = m_editor->textCursor();
    // The wrap searches the whole document from position 0. If the only match is the current
    // selection, that selection is found again.
    const QTextCursor found = m_editor->document()->find(what, 0, flags);
    if (!found.isNull()) {
        m_editor->setTextCursor(found);
        return true;
    }
    // The cursor saved before the wrapped search is put back.
    m_editor->setTextCursor(c);
    showMessage(msgf(Q7Msg::TextNotFound, {what}));
    return false;
}

bool FindReplaceDlg::replaceOne()
{
    if (m_editor->isReadOnly())
        return false;
    const Qt::CaseSensitivity cs = m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QTextCursor c = m_editor->textCursor();
    // Only a selection equal to the find text, under the case setting, is replaced. With no
    // matching selection a click only finds, so the first press selects a match and the next press
    // replaces it.
    if (c.hasSelection() && c.selectedText().compare(m_find->text(), cs) == 0)
        c.insertText(m_replace->text());
    // The return value is the result of searching for the next occurrence, not whether a
    // replacement happened.
    return findNext();
}

int FindReplaceDlg::replaceAll()
{
    const QString what = m_find->text();
    if (what.isEmpty() || m_editor->isReadOnly())
        return 0;
    const QTextDocument::FindFlags flags = m_case->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    QTextDocument *doc = m_editor->document();
    QTextCursor edit(doc);
    edit.beginEditBlock();   // one step of Undo
    int n = 0;
    QTextCursor c = doc->find(what, 0, flags);
    while (!c.isNull()) {
        c.insertText(m_replace->text());
        ++n;
        // The search continues after the inserted text, so a replacement that contains the find
        // text is not matched again. Replacing "a" with "aa" in "aa" gives "aaaa" with n = 2, and
        // then the loop ends.
        c = doc->find(what, c.position(), flags);
    }
    edit.endEditBlock();
    // The count is reported even when it is zero.
    showMessage(msgf(Q7Msg::Replacements, {n}));
    return n;
}

} // namespace kvelt::q7lang::ui
