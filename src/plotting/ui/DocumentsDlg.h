#pragma once
// The documents dialog of the working well: a tree of the well, its
// Researches and their Runs; the documents of the selected node by kind
// ("Plottings", "Banner Pages", "MS Office docs"); information on a stored
// Plotting, removal of a document, and the choice of a document (open use)
// or of a name to save under (save use). Banner pages and Office documents
// are listed; opening them comes with the Office layer.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace kvelt::plotting {

class DocumentsDlg : public QDialog {
    Q_OBJECT
public:
    enum Use { Open, Save };
    DocumentsDlg(Use use, const QString &wellDir, const QString &wellNumber, QWidget *parent = nullptr);

    // The chosen file (open use: an existing Plotting; save use: the folder
    // and the name with ".q7pln").
    QString chosenPath() const { return m_chosen; }

    // Operations (buttons; tests).
    void selectNode(const QString &folder); // "" for the well itself
    void setKind(int kind);                 // 0 Plottings, 1 Banner Pages, 2 Office
    QStringList listed() const;
    bool removeSelectedDocument();
    void informationOnSelected();
    void setName(const QString &name);
    bool choose();

private:
    void buildTree();
    void fillList();
    QString nodeDir() const;
    QString selectedDocumentPath() const;

    Use m_use;
    QString m_wellDir;
    QTreeWidget *m_tree;
    QComboBox *m_kind;
    QListWidget *m_list;
    QLineEdit *m_name = nullptr;
    QPushButton *m_choose;
    QPushButton *m_info;
    QPushButton *m_remove;
    QStringList m_files; // full names of the listed documents
    QString m_chosen;
};

} // namespace kvelt::plotting
