/*
 * Lets the user pick a Plotting, banner or office document in a well's tree of Researches and
 * Runs, either to open it or to name one to save. Choosing a tree node runs nodeChanged(), which
 * enables the node buttons and calls fillList() to list the documents of the chosen kind in that
 * node's folder, keeping their paths in m_files row by row. The list's row change sets the
 * document buttons and, when saving, copies a Plotting's name into the name field. choose() stores
 * the path in m_chosen and accepts; the removal methods rebuild the tree or list from the disk and
 * select a neighbouring entry.
 */
#include "plotting/ui/DocumentsDlg.h"

#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "db/DbOps.h"
#include "db/ui/CrvDlg.h"
#include "db/ui/DbUiCommon.h"
#include "db/ui/InfoEdits.h"
#include "plotting/ui/PlnInfoDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvelt::plotting {

namespace {
constexpr int kSameName = 17153;
constexpr int kPlottings = 17221, kBanners = 17222, kOffice = 17223, kSave = 17225, kTitle = 17228, kCancel = 8213;
// The root has an empty folder, a Research its name, and a Run "Research/runFolder"; nodeDir() and
// nodeItem() rely on this form.
constexpr int kFolderRole = Qt::UserRole;       // "", "R" or "R/run"
constexpr int kResearchRole = Qt::UserRole + 1; // index in the Research list
constexpr int kRunFolderRole = Qt::UserRole + 2;
const char kPlacement[] = "Documents Window Placement";

QVBoxLayout *buttonColumn(std::initializer_list<QPushButton *> buttons)
{
    auto *col = new QVBoxLayout;
    for (QPushButton *b : buttons)
        col->addWidget(b);
    col->addStretch();
    return col;
}
} // namespace

DocumentsDlg::DocumentsDlg(Use use, const QString &wellDir, const QString &wellNumber, QWidget *parent, Kind kind)
    : QDialog(parent), m_use(use), m_wellDir(wellDir)
{
    using db::ui::ButtonKind;
    using db::ui::iconButton;
    setWindowTitle(msg(kTitle));
    db::ui::raiseFocusedLists(this);
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->header()->hide();
    m_kind = new QComboBox;
    m_kind->addItems({msg(kPlottings), msg(kBanners), msg(kOffice)});
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("documents"));
    m_nodeInfo = iconButton(ButtonKind::Info, this);
    m_nodeRemove = iconButton(ButtonKind::Remove, this);
    m_info = iconButton(ButtonKind::Info, this);
    m_remove = iconButton(ButtonKind::Remove, this);
    if (use == Save) {
        m_choose = new QPushButton(msg(kSave));
        m_choose->setDefault(true);
    } else {
        m_choose = iconButton(ButtonKind::Select, this);
    }
    auto *cancel = new QPushButton(msg(kCancel));
    cancel->setAutoDefault(false);

    auto *left = new QGridLayout;
    left->addWidget(m_tree, 0, 0);
    left->addLayout(buttonColumn({m_nodeInfo, m_nodeRemove}), 0, 1);
    auto *docs = new QGridLayout;
    docs->addWidget(m_kind, 0, 0);
    docs->addWidget(m_list, 1, 0);
    docs->addLayout(use == Save ? buttonColumn({m_info, m_remove}) : buttonColumn({m_info, m_remove, m_choose}), 1, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(docs, 1);
    if (use == Save) {
        m_name = new QLineEdit;
        m_name->setMaxLength(db::kDocumentNameMax);
        right->addWidget(m_name);
    }
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    if (use == Save)
        bottom->addWidget(m_choose);
    bottom->addWidget(cancel);
    right->addLayout(bottom);
    auto *all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right, 2);
    resize(720, 420);

    // Saving always works on Plottings, whatever kind was passed; a fixed kind also locks the
    // combo, while AnyKind leaves it free.
    if (use == Save)
        kind = Plottings;
    if (kind != AnyKind) {
        m_kind->setCurrentIndex(kind);
        m_kind->setEnabled(false);
    }
    auto *root = new QTreeWidgetItem(m_tree, {wellNumber});
    root->setData(0, kFolderRole, QString());
    buildTree();
    // The node of the remembered Research and Run, if any.
    const db::ui::RememberedRun &remembered = db::ui::rememberedRun();
    QTreeWidgetItem *current = root;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == remembered.research) {
            current = root->child(i);
            for (int k = 0; k < current->childCount(); ++k)
                if (current->child(k)->text(0) == remembered.run) {
                    current = current->child(k);
                    break;
                }
            break;
        }
    m_tree->setCurrentItem(current);
    // Connected after the first setCurrentItem(), so the initial choice does not trigger
    // nodeChanged(); the explicit nodeChanged() call below fills the list once.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { nodeChanged(); });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { fillList(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Picking a listed Plotting while saving puts its name in the field, so writing over it
        // takes one click and then the same-name question.
        if (m_name && row >= 0 && m_kind->currentIndex() == Plottings)
            m_name->setText(m_list->item(row)->text());
        const bool plotting = m_kind->currentIndex() == Plottings && row >= 0;
        m_info->setEnabled(plotting);
        m_remove->setEnabled(row >= 0);
        // Only the Open use depends on the row; the Save button stays enabled with an empty list,
        // since a new name needs no row.
        if (m_use == Open)
            m_choose->setEnabled(row >= 0);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_info, &QPushButton::clicked, this, &DocumentsDlg::informationOnSelected);
    connect(m_remove, &QPushButton::clicked, this, &DocumentsDlg::removeSelectedDocument);
    connect(m_nodeInfo, &QPushButton::clicked, this, &DocumentsDlg::informationOnNode);
    connect(m_nodeRemove, &QPushButton::clicked, this, &DocumentsDlg::removeSelectedNode);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    db::ui::installListKeys(m_tree, {[this] { informationOnNode(); }, [this] { removeSelectedNode(); }, {}, {}});
    db::ui::installListKeys(m_list, {[this] { informationOnSelected(); }, [this] { removeSelectedDocument(); }, {}, [this] { choose(); }});
    nodeChanged();
    db::ui::restorePlacement(this, QLatin1String(kPlacement));
}

void DocumentsDlg::done(int r)
{
    db::ui::savePlacement(this, QLatin1String(kPlacement));
    QDialog::done(r);
}

void DocumentsDlg::buildTree()
{
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    // The tree is always rebuilt from an empty root; every pointer to an old node becomes invalid
    // after this call.
    qDeleteAll(root->takeChildren());
    {
        QuietErrors quiet;
        // If the Research list cannot be built, the tree keeps only the well root.
        if (!m_researches.build(m_wellDir))
            return;
    }
    // Sorted by name while keeping each Research's index in m_researches, stored in kResearchRole,
    // so m_researches.start() still finds the right entry.
    std::vector<std::pair<QString, int>> researches;
    for (int i = 0; i < m_researches.count(); ++i)
        researches.push_back({m_researches.name(i), i});
    std::sort(researches.begin(), researches.end());
    for (const auto &[r, index] : researches) {
        auto *ri = new QTreeWidgetItem(root, {r});
        ri->setData(0, kFolderRole, r);
        ri->setData(0, kResearchRole, index);
        db::CListLog runs;
        QuietErrors quiet;
        // A Research whose Run list fails stays in the tree without runs.
        if (!runs.build(joinPath(m_wellDir, r)))
            continue;
        std::vector<std::pair<QString, QString>> items;
        for (int i = 0; i < runs.count(); ++i)
            items.push_back({runs.displayName(i), runs.name(i)});
        // Runs are ordered by display name; the folder kept beside it is what the paths use.
        std::sort(items.begin(), items.end());
        for (const auto &[display, folder] : items) {
            auto *run = new QTreeWidgetItem(ri, {display});
            run->setData(0, kFolderRole, r + QLatin1Char('/') + folder);
            run->setData(0, kResearchRole, index);
            run->setData(0, kRunFolderRole, folder);
        }
    }
    m_tree->expandAll();
}

void DocumentsDlg::nodeChanged()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const bool node = item && item->parent(); // a Research or a Run, not the well
    m_nodeInfo->setEnabled(node);
    // Node removal is offered only in the Open use; removeSelectedNode() refuses the Save use as
    // well.
    m_nodeRemove->setEnabled(node && m_use == Open);
    fillList();
}

QString DocumentsDlg::nodeDir() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const QString rel = item ? item->data(0, kFolderRole).toString() : QString();
    // The root, or no current item, gives the well directory itself.
    return rel.isEmpty() ? m_wellDir : joinPath(m_wellDir, rel);
}

QTreeWidgetItem *DocumentsDlg::nodeItem(const QString &folder) const
{
    // Returns the first node in tree order whose folder matches; an empty folder matches the root.
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        if ((*it)->data(0, kFolderRole).toString() == folder)
            return *it;
    return nullptr;
}

void DocumentsDlg::selectNode(const QString &folder)
{
    if (QTreeWidgetItem *item = nodeItem(folder))
        m_tree->setCurrentItem(item);
}

QString DocumentsDlg::selectedNode() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, kFolderRole).toString() : QString();
}

QStringList DocumentsDlg::treeLabels() const
{
    QStringList out;
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        out << (*it)->text(0);
    return out;
}

void DocumentsDlg::informationOnNode()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !item->parent())
        return;
    const int research = item->data(0, kResearchRole).toInt();
    // A node with a grandparent is a Run; a child of the root is a Research.
    if (item->parent()->parent()) // a Run
        db::ui::editRunInformation(this, nodeDir(), m_researches.start(research), referenceData());
    else
        db::ui::editResearchInformation(this, m_wellDir, item->text(0), referenceData());
}

bool DocumentsDlg::removeSelectedNode()
{
    // Removing a Research or Run closes the open database documents; while
    // a Plotting is being saved through this dialog that would close the
    // document being saved, so the save use offers no removal of nodes.
    if (m_use == Save)
        return false;
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !item->parent())
        return false;
    QTreeWidgetItem *parent = item->parent();
    // The parent folder and row are taken now, because buildTree() below deletes these items.
    const QString parentFolder = parent->data(0, kFolderRole).toString();
    const int row = parent->indexOfChild(item);
    const bool run = parent->parent() != nullptr;
    // Documents of the Research or Run may be open: they go first, as when
    // the working well changes.
    db::ui::closeDatabaseDocuments();
    const db::OpResult r = run ? db::removeRun(joinPath(m_wellDir, parentFolder), item->data(0, kRunFolderRole).toString(), item->text(0))
                               : db::removeResearch(m_wellDir, item->text(0));
    // A cancelled removal leaves the tree as it is; a failed one still rebuilds it, since part of
    // the node may be gone.
    if (r == db::OpResult::Cancelled)
        return false;
    if (r == db::OpResult::Failed)
        showPendingErrorBox();
    // The tree shows the disk again: the node that took the removed one's
    // place, the new last one, or the parent when none is left.
    buildTree();
    QTreeWidgetItem *at = nodeItem(parentFolder);
    if (!at)
        at = m_tree->topLevelItem(0);
    // Removing row 2 of three Runs leaves two, and min(2, 1) selects the new last one, row 1; with
    // no children left the parent stays selected, and a vanished parent falls back to the root.
    if (at->childCount() > 0)
        at = at->child(std::min(row, at->childCount() - 1));
    m_tree->setCurrentItem(at);
    nodeChanged();
    // True only when the removal finished; a failure gives false after the tree is rebuilt.
    return r == db::OpResult::Done;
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
    // m_files is cleared together with the list so its entries match the list rows one to one.
    m_files.clear();
    const QString dir = nodeDir();
    std::unique_ptr<db::CList_Item> list;
    bool ok = false;
    // The combo's order sets the list type: row 0 reads Plottings, row 1 banners, any other row
    // office documents.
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
        // A failed build shows the pending error and leaves the list empty.
        showPendingErrorBox();
        return;
    }
    for (int i = 0; i < list->count(); ++i) {
        m_list->addItem(list->name(i));
        QString path = list->entryPath(i);
        // Plotting paths get the Plotting suffix when the list entry lacks it, so every stored
        // Plotting path ends with it.
        if (m_kind->currentIndex() == Plottings && !path.endsWith(QString::fromLatin1(db::kPlottingSuffix)))
            path += QString::fromLatin1(db::kPlottingSuffix);
        m_files << path;
    }
    // The buttons are turned off first; selecting row 0 below runs the row handler, which turns
    // them on again for that row.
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
    // Rows without a path give an empty string, and callers treat it as nothing selected.
    return row >= 0 && row < m_files.size() ? m_files[row] : QString();
}

bool DocumentsDlg::removeSelectedDocument()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_files.size())
        return false;
    // The name shown in the list is passed, along with whether it is a Plotting.
    const db::OpResult r = db::removeDocument(nodeDir(), m_list->item(row)->text(), m_kind->currentIndex() == Plottings);
    if (r == db::OpResult::Failed)
        showPendingErrorBox();
    if (r != db::OpResult::Done)
        return false;
    fillList();
    if (m_list->count())
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    return true;
}

void DocumentsDlg::informationOnSelected()
{
    // Information exists only for Plottings; the other kinds are ignored.
    if (m_kind->currentIndex() != Plottings)
        return;
    const QString path = selectedDocumentPath();
    if (!path.isEmpty())
        PlnInfoDlg::editStored(path, this);
}

void DocumentsDlg::setName(const QString &name)
{
    // Only the Save use has a name field; in the Open use this does nothing.
    if (m_name)
        m_name->setText(name);
}

bool DocumentsDlg::choose()
{
    if (m_use == Open) {
        const QString path = selectedDocumentPath();
        if (path.isEmpty())
            return false;
        m_chosen = path;
        accept();
        return true;
    }
    bool ok = false;
    // The typed name is checked first; a rejected name shows the pending error and returns focus
    // to the field.
    const QString name = checkUserName(m_name->text(), &ok);
    if (!ok) {
        showPendingErrorBox();
        m_name->setFocus();
        return false;
    }
    // The name is compared with the listed names, and an existing one needs a yes before saving
    // over it.
    if (listed().contains(name) && !askYesNo(msg(kSameName))) {
        m_name->setFocus();
        return false;
    }
    // The chosen path is the current node's folder, the checked name and the Plotting suffix.
    m_chosen = joinPath(nodeDir(), name + QString::fromLatin1(db::kPlottingSuffix));
    accept();
    return true;
}

} // namespace kvelt::plotting
