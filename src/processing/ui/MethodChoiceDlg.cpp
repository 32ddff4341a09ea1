/*
 * Lists the processing methods from the method table and shows the help text of the selected one
 * beside the list. Each item stores an integer that packs its group and index. The constructor
 * fills the list and picks the starting row. After that, the currentRowChanged signal keeps the
 * help text in step with the selection. chosen reads the stored integer back, and methodOfData
 * turns it into a MethodId again.
 */
#include "processing/ui/MethodChoiceDlg.h"

#include "base/Messages.h"
#include "processing/Methods.h"
#include "processing/ProcessingTexts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

namespace kvelt::processing::ui {

namespace {
// This reverses the packing done in the constructor: data 1003 gives group two, index 3, and data
// 3 gives group one, index 3.
MethodId methodOfData(int data)
{
    return data >= MethodChoiceDlg::kGroupTwoBase ? MethodId{kGroupTwoCurve, data - MethodChoiceDlg::kGroupTwoBase}
                                                  : MethodId{kGroupOneCurve, data};
}
} // namespace

MethodChoiceDlg::MethodChoiceDlg(bool forMicroprogram, const QString &preselect, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(msg(ProcMsg::ChoiceTitle));
    setObjectName(QStringLiteral("MethodChoiceDlg"));
    const Language lang = interfaceLanguage();
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("methods"));
    m_help = new QPlainTextEdit;
    m_help->setObjectName(QStringLiteral("help"));
    m_help->setReadOnly(true);
    m_help->setMinimumWidth(360);

    int select = 0;
    const auto table = methodTable();
    for (int row = 0; row < int(table.size()); ++row) {
        const MethodId id = methodOfRow(row);
        // The loop stops at the first group-two row, so for a Microprogram no row after that point
        // is listed.
        if (forMicroprogram && id.group == kGroupTwoCurve)
            break;
        const MethodDescriptor &d = table[std::size_t(row)];
        auto *item = new QListWidgetItem(d.name(lang), m_list);
        item->setData(Qt::UserRole, id.group == kGroupTwoCurve ? kGroupTwoBase + id.index : id.index);
        // Every match overwrites select, so the last matching item wins; with no match, row 0
        // stays selected.
        if (!preselect.isEmpty()
            && (d.shortName(Language::Russian) == preselect || d.shortName(Language::English) == preselect))
            select = m_list->count() - 1;
    }
    connect(m_list, &QListWidget::currentRowChanged, this, &MethodChoiceDlg::showHelp);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // An empty list keeps no current row, so chosen returns -1 and the help stays empty.
    if (m_list->count() > 0)
        m_list->setCurrentRow(select);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(msg(ProcMsg::ChoiceList)), 0, 0);
    grid->addWidget(m_list, 1, 0);
    grid->addWidget(m_help, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    resize(720, 420);
    // Fills the help for the starting state, whether or not setCurrentRow emitted a change.
    showHelp();
}

int MethodChoiceDlg::chosen() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void MethodChoiceDlg::showHelp()
{
    const int data = chosen();
    // A negative value means nothing is selected; that case, like an unknown method, clears the
    // help.
    const MethodDescriptor *d = data < 0 ? nullptr : methodDescriptor(methodOfData(data));
    m_help->setPlainText(d ? d->help(interfaceLanguage()) : QString());
}

} // namespace kvelt::processing::ui
