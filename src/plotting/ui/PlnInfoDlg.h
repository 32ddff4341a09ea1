#pragma once
// The Plotting information dialog: the curves of a Plotting (the names of
// their view entries) with the selected curve's Research, Run, name, type,
// depths, step and value range; Edit renames the view entry, Delete removes
// the curve. For an open Plotting each change goes to the document at once;
// for a stored one the dialog works on the records read from the file and
// the caller writes them back after asking (17161).

#include "plotting/PlnFile.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
class QPushButton;

namespace kvelt::plotting {

class CQ7PlnDoc;

class PlnInfoDlg : public QDialog {
    Q_OBJECT
public:
    // For an open Plotting: changes are applied to the document.
    PlnInfoDlg(CQ7PlnDoc *doc, QWidget *parent = nullptr);
    // For a stored Plotting: changes are made to `data`.
    PlnInfoDlg(PlnFileData *data, QWidget *parent = nullptr);

    bool changedSomething() const { return m_changed; }
    void renameSelected(const QString &name);
    void removeSelected();
    int selected() const;
    // Opens the dialog for a stored Plotting file and, after OK with
    // changes, asks 17161 and writes the file.
    static void editStored(const QString &path, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(bool forOpenDocument);
    void editSelected();
    void refresh();
    void showSelected();
    BlankView &view();
    std::vector<SCrvPlnW> &curves();

    QPointer<CQ7PlnDoc> m_doc;
    PlnFileData *m_data = nullptr;
    bool m_changed = false;
    QListWidget *m_list = nullptr;
    QLabel *m_research, *m_run, *m_name, *m_type, *m_top, *m_bottom, *m_offset, *m_step, *m_min, *m_max;
};

} // namespace kvelt::plotting
