/*
 * Shows the curves of a Plotting as a list of view-entry names, with the selected curve's
 * Research, Run, name, type, depths, step and value range in labels on the right. The dialog works
 * either on an open CQ7PlnDoc or on PlnFileData read from a file, and view() and curves() pick
 * between them. A list row indexes both view().entries and curves(), so the two must stay
 * parallel. Edit (button or Enter) renames the view entry and Delete (button or key) removes the
 * curve; each change sets m_changed, and for an open document also marks it modified at once.
 * editStored runs the dialog on a file and writes the records back only after OK, a change and a
 * yes answer.
 */
#include "plotting/ui/PlnInfoDlg.h"

#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "plotting/CQ7PlnDoc.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kvelt::plotting {

namespace {
// Each enumerator after Title takes the next number, so inserting or reordering one shifts the
// text of every later form row.
enum Text {
    Title = 17203, Research, Run, Name, Type, Top, Bottom, Offset, Step, Minimum, Maximum, Curves
};
constexpr int kEdit = 8449, kRemove = 8507, kClose = 8213, kCurveNameTitle = 8197;

// The value is in centimetres: 12345 becomes " 123.45 " (width 7, two decimals, then a blank).
QString metres(std::int64_t cm) { return formatText(QStringLiteral("%7.2f "), {double(cm) * 0.01}); }
// Values are stored scaled by 10000: 25000 becomes "    2.500 " (width 9, three decimals, then a
// blank).
QString units(std::int64_t v) { return formatText(QStringLiteral("%9.3f "), {double(v) * 0.0001}); }
} // namespace

// Only one of m_doc and m_data is set; which one it is decides where every edit goes.
PlnInfoDlg::PlnInfoDlg(CQ7PlnDoc *doc, QWidget *parent) : QDialog(parent), m_doc(doc) { build(true); }

PlnInfoDlg::PlnInfoDlg(PlnFileData *data, QWidget *parent) : QDialog(parent), m_data(data) { build(false); }

BlankView &PlnInfoDlg::view() { return m_doc ? m_doc->view() : m_data->view; }
std::vector<SCrvPlnW> &PlnInfoDlg::curves() { return m_doc ? m_doc->curves() : m_data->curves; }

// The list is filled by refresh() with signals blocked, so selecting row 0 emits nothing; that is
// why showSelected() is called directly afterwards.
void PlnInfoDlg::build(bool forOpenDocument)
{
    setWindowTitle(msg(Title));
    m_list = new QListWidget;
    auto label = [] { return new QLabel; };
    m_research = label();
    m_run = label();
    QFont bold = font();
    bold.setBold(true);
    m_research->setFont(bold);
    m_run->setFont(bold);
    m_name = label();
    m_type = label();
    m_top = label();
    m_bottom = label();
    m_offset = label();
    m_step = label();
    m_min = label();
    m_max = label();
    auto *form = new QFormLayout;
    form->addRow(msg(Research), m_research);
    form->addRow(msg(Run), m_run);
    form->addRow(msg(Name), m_name);
    form->addRow(msg(Type), m_type);
    form->addRow(msg(Top), m_top);
    form->addRow(msg(Bottom), m_bottom);
    form->addRow(msg(Offset), m_offset);
    form->addRow(msg(Step), m_step);
    form->addRow(msg(Minimum), m_min);
    form->addRow(msg(Maximum), m_max);
    auto *edit = new QPushButton(msg(kEdit));
    auto *remove = new QPushButton(msg(kRemove));
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(msg(Curves)));
    left->addWidget(m_list);
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(remove);
    left->addLayout(row);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(form, 1);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Changes to an open document are applied as they are made, so there is nothing to accept; the
    // dialog only closes.
    if (forOpenDocument) {
        box->button(QDialogButtonBox::Ok)->hide();
        box->button(QDialogButtonBox::Cancel)->setText(msg(kClose));
    }
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showSelected(); });
    connect(edit, &QPushButton::clicked, this, &PlnInfoDlg::editSelected);
    connect(remove, &QPushButton::clicked, this, &PlnInfoDlg::removeSelected);
    // Lets eventFilter() turn Return/Enter and Delete on the list into edit and remove.
    m_list->installEventFilter(this);
    refresh();
    m_list->setCurrentRow(m_list->count() ? 0 : -1);
    showSelected();
    resize(640, 360);
    if (forOpenDocument && QGuiApplication::primaryScreen()) {
        // At the bottom centre of the work area.
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        // Centred horizontally, 40 px above the work area's bottom: with a work area bottom of
        // 1079 and a height of 360, y is 679.
        move(work.center().x() - width() / 2, work.bottom() - height() - 40);
    }
}

void PlnInfoDlg::editSelected()
{
    // Does nothing without a selected row; Cancel in the input dialog leaves the name as it was.
    const int i = selected();
    if (i < 0)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, msg(kCurveNameTitle), QString(), QLineEdit::Normal, view().entries[size_t(i)].name(), &ok);
    if (ok)
        renameSelected(name.left(35));
}

bool PlnInfoDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editSelected();
            // Returning true consumes the key so the list does not act on it as well.
            return true;
        }
        if (key == Qt::Key_Delete) {
            removeSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int PlnInfoDlg::selected() const
{
    const int i = m_list->currentRow();
    // -1 both for no current row and for a row outside the list.
    return i >= 0 && i < m_list->count() ? i : -1;
}

void PlnInfoDlg::refresh()
{
    // The blocker stops currentRowChanged during clear and refill, so showSelected() does not run
    // on a half-built list.
    const QSignalBlocker block(m_list);
    const int keep = m_list->currentRow();
    m_list->clear();
    for (const SINF_CRVW &e : view().entries)
        m_list->addItem(e.name());
    if (m_list->count())
        m_list->setCurrentRow(std::clamp(keep, 0, m_list->count() - 1));
}

void PlnInfoDlg::showSelected()
{
    const int i = selected();
    QLabel *const all[] = {m_research, m_run, m_name, m_type, m_top, m_bottom, m_offset, m_step, m_min, m_max};
    // The list comes from the view entries, so the index is also checked against curves(); outside
    // either, all labels are emptied.
    if (i < 0 || size_t(i) >= curves().size()) {
        for (QLabel *l : all)
            l->clear();
        return;
    }
    const SCrvPlnW &c = curves()[size_t(i)];
    m_research->setText(c.researchName());
    m_run->setText(c.runLabel());
    m_name->setText(c.name());
    // Shown as the mnemonic followed by its reference name in parentheses.
    m_type->setText(c.mnemonic() + QStringLiteral(" (") + referenceData().curveNames().nameOf(c.mnemonic()) + QLatin1Char(')'));
    m_top->setText(metres(c.top()));
    m_bottom->setText(metres(c.bottom()));
    m_offset->setText(metres(c.sourceOffset()));
    m_step->setText(QString::number(std::uint32_t(c.step())));
    m_min->setText(units(c.minValue()));
    m_max->setText(units(c.maxValue()));
}

void PlnInfoDlg::renameSelected(const QString &name)
{
    const int i = selected();
    if (i < 0)
        return;
    view().entries[size_t(i)].setName(name);
    // The list item takes the name as the entry returns it after setName, not the text passed in.
    m_list->item(i)->setText(view().entries[size_t(i)].name());
    m_changed = true;
    // Stored data only sets m_changed; editStored writes it later.
    if (m_doc) {
        m_doc->setModified(true);
        Q_EMIT m_doc->changed();
    }
}

void PlnInfoDlg::removeSelected()
{
    const int i = selected();
    if (i < 0)
        return;
    if (m_doc) {
        m_doc->removeCurve(i);
    } else {
        // The same index is erased from both vectors to keep curves and view entries parallel.
        m_data->curves.erase(m_data->curves.begin() + i);
        m_data->view.entries.erase(m_data->view.entries.begin() + i);
    }
    m_changed = true;
    refresh();
    // Selects the same row or the new last one: removing row 2 of 3 leaves 2 rows and selects row
    // 1; removing the only row selects nothing.
    m_list->setCurrentRow(m_list->count() ? std::min(i, m_list->count() - 1) : -1);
    showSelected();
}

void PlnInfoDlg::editStored(const QString &path, QWidget *parent)
{
    PlnFileData data;
    // A read failure shows the pending error and opens no dialog.
    if (!readPlottingFile(path, &data)) {
        showPendingErrorBox();
        return;
    }
    // The dialog works on the local data, which lives until this function returns.
    PlnInfoDlg dlg(&data, parent);
    if (dlg.exec() != QDialog::Accepted || !dlg.changedSomething())
        return;
    // The question defaults to No; a failed write shows the pending error.
    if (askYesNo(msg(PlnMsg::InfoWritten), Answer::No) && !writePlottingFile(path, data))
        showPendingErrorBox();
}

} // namespace kvelt::plotting
