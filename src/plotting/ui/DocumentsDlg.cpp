#include "plotting/ui/DocumentsDlg.h"

#include "base/Messages.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "plotting/ui/PlnInfoDlg.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvelt::plotting {

namespace {
constexpr int kSameName = 17153, kRemoveDoc = 17154, kNotDeleted = 17155;
constexpr int kPlottings = 17221, kBanners = 17222, kOffice = 17223, kSelect = 17224, kSave = 17225, kInfo = 17226,
              kRemove = 17227, kTitle = 17228;
constexpr int kFolderRole = Qt::UserRole;
} // namespace

DocumentsDlg::DocumentsDlg(Use use, const QString &wellDir, const QString &wellNumber, QWidget *parent)
    : QDialog(parent), m_use(use), m_wellDir(wellDir)
{
    setWindowTitle(msg(kTitle));
    m_tree = new QTreeWidget;
    m_tree->header()->hide();
    m_kind = new QComboBox;
    m_kind->addItems({msg(kPlottings), msg(kBanners), msg(kOffice)});
    m_list = new QListWidget;
    m_choose = new QPushButton(msg(use == Save ? kSave : kSelect));
    m_choose->setDefault(true);
    m_info = new QPushButton(msg(kInfo));
    m_remove = new QPushButton(msg(kRemove));
    auto *cancel = new QPushButton(msg(8213));
    auto *right = new QVBoxLayout;
    right->addWidget(m_kind);
    right->addWidget(m_list, 1);
    if (use == Save) {
        m_name = new QLineEdit;
        m_name->setMaxLength(db::kDocumentNameMax);
        right->addWidget(m_name);
    }
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(m_info);
    listButtons->addWidget(m_remove);
    listButtons->addStretch();
    listButtons->addWidget(m_choose);
    listButtons->addWidget(cancel);
    right->addLayout(listButtons);
    auto *all = new QHBoxLayout(this);
    all->addWidget(m_tree, 1);
    all->addLayout(right, 2);
    resize(720, 420);

    auto *root = new QTreeWidgetItem(m_tree, {wellNumber});
    root->setData(0, kFolderRole, QString());
    buildTree();
    m_tree->expandAll();
    m_tree->setCurrentItem(root);
    if (use == Save)
        m_kind->setEnabled(false); // only Plottings are saved here
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { fillList(); });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { fillList(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_name && row >= 0 && m_kind->currentIndex() == 0)
            m_name->setText(m_list->item(row)->text());
        const bool plotting = m_kind->currentIndex() == 0 && row >= 0;
        m_info->setEnabled(plotting);
        m_remove->setEnabled(row >= 0);
        // Banner pages and Office documents open with the Office layer.
        if (m_use == Open)
            m_choose->setEnabled(plotting);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_info, &QPushButton::clicked, this, &DocumentsDlg::informationOnSelected);
    connect(m_remove, &QPushButton::clicked, this, &DocumentsDlg::removeSelectedDocument);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    fillList();
}

void DocumentsDlg::buildTree()
{
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    db::CListRes researches;
    {
        QuietErrors quiet;
        if (!researches.build(m_wellDir))
            return;
    }
    QStringList names = researches.names();
    names.sort();
    for (const QString &r : names) {
        auto *ri = new QTreeWidgetItem(root, {r});
        ri->setData(0, kFolderRole, r);
        db::CListLog runs;
        QuietErrors quiet;
        if (!runs.build(joinPath(m_wellDir, r)))
            continue;
        std::vector<std::pair<QString, QString>> items;
        for (int i = 0; i < runs.count(); ++i)
            items.push_back({runs.displayName(i), runs.name(i)});
        std::sort(items.begin(), items.end());
        for (const auto &[display, folder] : items) {
            auto *run = new QTreeWidgetItem(ri, {display});
            run->setData(0, kFolderRole, r + QLatin1Char('/') + folder);
        }
    }
}

QString DocumentsDlg::nodeDir() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const QString rel = item ? item->data(0, kFolderRole).toString() : QString();
    return rel.isEmpty() ? m_wellDir : joinPath(m_wellDir, rel);
}

void DocumentsDlg::selectNode(const QString &folder)
{
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        if ((*it)->data(0, kFolderRole).toString() == folder) {
            m_tree->setCurrentItem(*it);
            return;
        }
}

void DocumentsDlg::setKind(int kind) { m_kind->setCurrentIndex(kind); }

QStringList DocumentsDlg::listed() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void DocumentsDlg::fillList()
{
    m_list->clear();
    m_files.clear();
    const QString dir = nodeDir();
    std::unique_ptr<db::CList_Item> list;
    bool ok = false;
    switch (m_kind->currentIndex()) {
    case 0: {
        auto l = std::make_unique<db::CListPln>();
        ok = l->build(dir);
        list = std::move(l);
        break;
    }
    case 1: {
        auto l = std::make_unique<db::CListShp>();
        ok = l->build(dir);
        list = std::move(l);
        break;
    }
    default: {
        auto l = std::make_unique<db::CListOD>();
        ok = l->build(dir);
        list = std::move(l);
        break;
    }
    }
    if (!ok) {
        showPendingErrorBox();
        return;
    }
    for (int i = 0; i < list->count(); ++i) {
        m_list->addItem(list->name(i));
        QString path = list->entryPath(i);
        if (m_kind->currentIndex() == 0 && !path.endsWith(QString::fromLatin1(db::kPlottingSuffix)))
            path += QString::fromLatin1(db::kPlottingSuffix);
        m_files << path;
    }
    m_info->setEnabled(false);
    m_remove->setEnabled(false);
    if (m_use == Open)
        m_choose->setEnabled(false);
    if (m_list->count())
        m_list->setCurrentRow(0);
}

QString DocumentsDlg::selectedDocumentPath() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_files.size() ? m_files[row] : QString();
}

bool DocumentsDlg::removeSelectedDocument()
{
    const int row = m_list->currentRow();
    const QString path = selectedDocumentPath();
    if (path.isEmpty() || !confirm(msgf(kRemoveDoc, {m_list->item(row)->text()})))
        return false;
    if (!QFile::remove(path)) {
        showError(msg(kNotDeleted));
        return false;
    }
    fillList();
    if (m_list->count())
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    return true;
}

void DocumentsDlg::informationOnSelected()
{
    if (m_kind->currentIndex() != 0)
        return;
    const QString path = selectedDocumentPath();
    if (!path.isEmpty())
        PlnInfoDlg::editStored(path, this);
}

void DocumentsDlg::setName(const QString &name)
{
    if (m_name)
        m_name->setText(name);
}

bool DocumentsDlg::choose()
{
    if (m_use == Open) {
        const QString path = selectedDocumentPath();
        if (path.isEmpty() || m_kind->currentIndex() != 0)
            return false;
        m_chosen = path;
        accept();
        return true;
    }
    bool ok = false;
    const QString name = checkUserName(m_name->text(), &ok);
    if (!ok) {
        showPendingErrorBox();
        m_name->setFocus();
        return false;
    }
    if (listed().contains(name) && !askYesNo(msg(kSameName))) {
        m_name->setFocus();
        return false;
    }
    m_chosen = joinPath(nodeDir(), name + QString::fromLatin1(db::kPlottingSuffix));
    accept();
    return true;
}

} // namespace kvelt::plotting
