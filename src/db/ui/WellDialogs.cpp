/*
 * Builds the "Select a Well for Work" dialog and the Well Information dialog it opens.
 * CSetWorkWellDlg keeps two lists: m_fieldsList, built once in the constructor, and m_wellsList,
 * rebuilt by fieldChanged whenever the field row changes or a well is added, removed or renamed.
 * List rows map back to entries through currentEntry. Adding and editing both go through
 * askIdentity, which reopens CInfoWelDlg through the replaceable runInfoDialog until the number is
 * accepted or the user cancels. Disk changes are reported through wellChanged, and database
 * failures leave a pending error that showPendingErrorBox displays.
 */
#include "db/ui/WellDialogs.h"
#include "db/ui/DbUiTexts.h"
#include "db/ui/DbUiCommon.h"
#include "db/DbNames.h"
#include "db/DbOps.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvelt::db::ui {

// ------------------------------------------------------------ CInfoWelDlg

CInfoWelDlg::CInfoWelDlg(const QString &field, const SWellIdW &id, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(msg(DbUiMsg::WellInformationTitle));
    auto *form = new QFormLayout;
    auto *fieldEdit = new QLineEdit(field);
    fieldEdit->setReadOnly(true);
    m_number = new QLineEdit(id.number());
    m_number->setMaxLength(kWellNumberMax);
    m_number->setObjectName(QStringLiteral("number")); // control 1042
    m_pad = new QLineEdit(id.pad());
    m_pad->setMaxLength(15);
    m_pad->setObjectName(QStringLiteral("pad")); // control 1040
    form->addRow(msg(DbUiMsg::Field), fieldEdit);
    form->addRow(msg(DbUiMsg::Well), m_number);
    form->addRow(msg(DbUiMsg::Pad), m_pad);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = box->button(QDialogButtonBox::Ok);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(box);
    // OK only while the well number is not empty.
    auto check = [this] { m_ok->setEnabled(!m_number->text().isEmpty()); };
    connect(m_number, &QLineEdit::textChanged, this, check);
    // textChanged does not fire for the text the edit was built with, so the OK state is set once
    // by hand here.
    check();
    setMinimumWidth(320);
}

// Built from the two current texts only, so nothing else from the identity passed to the
// constructor survives; the number is not yet checked here, which askIdentity does.
SWellIdW CInfoWelDlg::identity() const { return SWellIdW::make(m_number->text(), m_pad->text()); }

// ------------------------------------------------------------ CSetWorkWellDlg

CSetWorkWellDlg::CSetWorkWellDlg(const QString &dbRoot, const QStringList &fieldList, const QString &field,
                                 const QString &wellNumber, QWidget *parent)
    : QDialog(parent), m_root(dbRoot)
{
    setWindowTitle(msg(DbUiMsg::SelectWellTitle));
    raiseFocusedLists(this);
    m_fields = new QListWidget;
    m_wells = new QListWidget;
    m_fields->setObjectName(QStringLiteral("fields"));
    m_wells->setObjectName(QStringLiteral("wells"));
    auto *add = iconButton(ButtonKind::Add, this);       // 1037
    auto *remove = iconButton(ButtonKind::Remove, this); // 1038
    auto *edit = iconButton(ButtonKind::Info, this);     // 1036
    add->setObjectName(QStringLiteral("add"));
    remove->setObjectName(QStringLiteral("remove"));
    edit->setObjectName(QStringLiteral("edit"));
    m_padLabel = new QLabel;

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(msg(DbUiMsg::Fields)), 0, 0);
    grid->addWidget(new QLabel(msg(DbUiMsg::Wells)), 0, 1);
    grid->addWidget(m_fields, 1, 0);
    auto *wellsCol = new QHBoxLayout;
    wellsCol->addWidget(m_wells);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(edit);
    buttons->addStretch();
    wellsCol->addLayout(buttons);
    grid->addLayout(wellsCol, 1, 1);
    grid->addWidget(m_padLabel, 2, 1);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(box, &QDialogButtonBox::accepted, this, &CSetWorkWellDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(box);
    resize(520, 380);

    connect(add, &QPushButton::clicked, this, &CSetWorkWellDlg::addWell);
    connect(remove, &QPushButton::clicked, this, &CSetWorkWellDlg::removeWell);
    connect(edit, &QPushButton::clicked, this, &CSetWorkWellDlg::editWell);
    connect(m_wells, &QListWidget::itemDoubleClicked, this, &CSetWorkWellDlg::accept);
    installListKeys(m_wells, {[this] { editWell(); }, [this] { removeWell(); }, [this] { addWell(); }, {}});
    // The pad is read with the quiet flag and QuietErrors in scope, so a well file that cannot be
    // read only leaves the label empty; accept and editWell pass false and show the error instead.
    connect(m_wells, &QListWidget::currentRowChanged, this, [this] {
        const int i = currentEntry(m_wells);
        SWellIdW id;
        QuietErrors q;
        m_padLabel->setText(i >= 0 && readWellFile(fieldDir(), m_wellsList.name(i), true, &id) && !id.pad().isEmpty()
                                ? msg(DbUiMsg::Pad).trimmed() + QLatin1Char(' ') + id.pad()
                                : QString());
    });

    // By default the dialog runs modally, and only Accepted counts as confirmation.
    runInfoDialog = [](CInfoWelDlg &d) { return d.exec() == QDialog::Accepted; };

    // On failure the constructor returns before any list is filled or the field handler is
    // connected; exec then returns Rejected without showing anything.
    m_usable = m_fieldsList.build(dbRoot, fieldList);
    if (!m_usable) {
        showPendingErrorBox();
        return;
    }
    fillSorted(m_fields, m_fieldsList.names());
    selectByPrefix(m_fields, field);
    // The wells are filled explicitly here, and the field-row handler is connected only
    // afterwards. Because of that order, choosing the initial field does not also run the handler,
    // and the well picked by prefix is not reset to row 0.
    fieldChanged();
    selectByPrefix(m_wells, wellNumber);
    connect(m_fields, &QListWidget::currentRowChanged, this, [this] {
        fieldChanged();
        // After the user changes the field, the first well is selected, so the pad label follows
        // the new list.
        selectRow(m_wells, 0);
    });
}

int CSetWorkWellDlg::exec()
{
    // An unusable dialog is never shown.
    if (!m_usable)
        return QDialog::Rejected;
    return QDialog::exec();
}

QString CSetWorkWellDlg::fieldDir() const
{
    // An empty path when no field row is current.
    const int f = currentEntry(m_fields);
    return f >= 0 ? m_fieldsList.entryPath(f) : QString();
}

void CSetWorkWellDlg::fieldChanged()
{
    // The list is cleared first, so when there is no field or the build fails, the list stays
    // empty rather than showing the previous field's wells.
    m_wells->clear();
    if (currentEntry(m_fields) < 0)
        return;
    if (!m_wellsList.build(fieldDir())) {
        showPendingErrorBox();
        return;
    }
    fillSorted(m_wells, m_wellsList.names());
}

bool CSetWorkWellDlg::askIdentity(const QString &field, SWellIdW *id)
{
    // The loop repeats until the number is accepted. A rejected number shows its error, and the
    // dialog reopens filled with what was typed, so the user can correct it; only Cancel leaves
    // with false.
    for (;;) {
        CInfoWelDlg dlg(field, *id, this);
        if (!runInfoDialog(dlg))
            return false;
        *id = dlg.identity();
        bool ok = false;
        // The form of the number returned by checkUserName replaces the typed one.
        const QString number = checkUserName(id->number(), &ok);
        if (ok) {
            id->setNumber(number);
            return true;
        }
        showPendingErrorBox();
    }
}

void CSetWorkWellDlg::addWell()
{
    const int f = currentEntry(m_fields);
    if (f < 0)
        return;
    SWellIdW id;
    if (!askIdentity(m_fieldsList.name(f), &id))
        return;
    if (!createWell(fieldDir(), id)) {
        showPendingErrorBox();
        return;
    }
    // The list is rebuilt so the new well appears. A row whose text equals the number exactly then
    // overrides the prefix selection.
    fieldChanged();
    selectByPrefix(m_wells, id.number());
    for (int i = 0; i < m_wells->count(); ++i)
        if (m_wells->item(i)->text() == id.number())
            m_wells->setCurrentRow(i);
}

void CSetWorkWellDlg::removeWell()
{
    const int w = currentEntry(m_wells);
    if (w < 0)
        return;
    const QString field = m_fieldsList.name(currentEntry(m_fields));
    const QString number = m_wellsList.name(w);
    // The row position is kept so that, after the rebuild, the selection stays at the same place
    // in the list.
    const int row = m_wells->currentRow();
    // Asked first; on Yes the open documents of the well close (a modified
    // one after its save question), documents elsewhere stay.
    const OpResult r = db::removeWell(fieldDir(), number, closeDocumentsUnder);
    // Cancelled shows nothing; only Done is reported, with a null identity meaning removal.
    if (r == OpResult::Failed)
        showPendingErrorBox();
    if (r == OpResult::Done && wellChanged)
        wellChanged(field, number, nullptr);
    fieldChanged();
    selectRow(m_wells, row);
}

void CSetWorkWellDlg::editWell()
{
    const int w = currentEntry(m_wells);
    if (w < 0)
        return;
    const QString field = m_fieldsList.name(currentEntry(m_fields));
    const QString number = m_wellsList.name(w);
    SWellIdW id;
    if (!readWellFile(fieldDir(), number, false, &id)) {
        showPendingErrorBox();
        return;
    }
    // The copy lets an OK with unchanged texts skip the rename entirely.
    const SWellIdW old = id;
    if (!askIdentity(field, &id) || id == old)
        return;
    // The well's folder moves: its open documents close first (a modified
    // one after its save question); a cancelled save keeps the old number.
    if (id.number() != number && !closeDocumentsUnder(joinPath(fieldDir(), number)))
        return;
    // A change of pad only skips the document closing above but still rewrites the well.
    if (!renameWell(fieldDir(), number, id)) {
        showPendingErrorBox();
        return;
    }
    // The old number and the new identity are passed so a listener can find what it held under the
    // old name.
    if (wellChanged)
        wellChanged(field, number, &id);
    fieldChanged();
    for (int i = 0; i < m_wells->count(); ++i)
        if (m_wells->item(i)->text() == id.number())
            m_wells->setCurrentRow(i);
}

void CSetWorkWellDlg::accept()
{
    // With no well row the dialog stays open; this also covers a double click that lands on no
    // item.
    const int w = currentEntry(m_wells);
    if (w < 0)
        return;
    SWellIdW id;
    // The identity comes from the well's file, not from the list text, and a read failure keeps
    // the dialog open.
    if (!readWellFile(fieldDir(), m_wellsList.name(w), false, &id)) {
        showPendingErrorBox();
        return;
    }
    m_chosenField = m_fieldsList.name(currentEntry(m_fields));
    m_chosenWell = id;
    QDialog::accept();
}

} // namespace kvelt::db::ui
