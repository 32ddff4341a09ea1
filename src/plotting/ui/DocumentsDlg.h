#pragma once
// The documents dialog of the working well: a tree of the well, its
// Researches and their Runs, with information on the selected Research or
// Run and its removal; the documents of the selected node by kind
// ("Plottings", "Banner Pages", "MS Office docs") with information on a
// stored Plotting, removal of a document, and the choice of a document
// (open use) or of a name to save under (save use).

#include "db/DbLists.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kvelt::plotting {

class DocumentsDlg : public QDialog {
    Q_OBJECT
public:
    enum Use { Open, Save };
    enum Kind { AnyKind = -1, Plottings = 0, BannerPages = 1, OfficeDocs = 2 };
    // `kind`: the one kind the caller works with (the kind choice is then
    // fixed), or AnyKind. The save use always saves Plottings.
    DocumentsDlg(Use use, const QString &wellDir, const QString &wellNumber, QWidget *parent = nullptr, Kind kind = AnyKind);
    void done(int r) override;

    // The chosen file (open use: an existing document of any kind; save
    // use: the folder and the name with ".q7pln").
    QString chosenPath() const { return m_chosen; }

    // Operations (buttons and keys; tests).
    void selectNode(const QString &folder); // "" for the well, "R" or "R/run"
    QString selectedNode() const;           // the same form
    void setKind(int kind);                 // 0 Plottings, 1 Banner Pages, 2 Office
    QStringList listed() const;
    QStringList treeLabels() const;         // every node, depth first
    bool removeSelectedDocument();
    void informationOnSelected();
    void informationOnNode();               // the selected Research or Run
    bool removeSelectedNode();              // the selected Research or Run
    void setName(const QString &name);
    bool choose();

private:
    void buildTree();
    void nodeChanged();
    void fillList();
    QString nodeDir() const;
    QString selectedDocumentPath() const;
    QTreeWidgetItem *nodeItem(const QString &folder) const;

    Use m_use;
    QString m_wellDir;
    db::CListRes m_researches; // the tree's Researches (start times for the Run information)
    QTreeWidget *m_tree;
    QComboBox *m_kind;
    QListWidget *m_list;
    QLineEdit *m_name = nullptr;
    QPushButton *m_choose;
    QPushButton *m_info;
    QPushButton *m_remove;
    QPushButton *m_nodeInfo;
    QPushButton *m_nodeRemove;
    QStringList m_files; // full names of the listed documents
    QString m_chosen;
};

} // namespace kvelt::plotting
