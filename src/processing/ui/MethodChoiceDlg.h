#pragma once
// The method choice dialog ("Select processing Method"): the methods of
// group 1 by name in the interface language, then, unless it serves a
// Microprogram, those of group 2; the help text of the selected method
// beside the list. Used by the Microprogram form and the program editor.

#include <QDialog>

class QListWidget;
class QPlainTextEdit;

namespace kvelt::processing::ui {

class MethodChoiceDlg : public QDialog {
    Q_OBJECT
public:
    // Item data of the list: the index for group 1, 1000 + index for group 2.
    static constexpr int kGroupTwoBase = 1000;

    // `preselect`: a Russian or English short name; the last item whose
    // short name equals it is selected, otherwise the first.
    MethodChoiceDlg(bool forMicroprogram, const QString &preselect, QWidget *parent = nullptr);

    // The item data of the selection (after OK), or -1.
    int chosen() const;
    QListWidget *list() const { return m_list; }
    QPlainTextEdit *helpView() const { return m_help; }

private:
    void showHelp();

    QListWidget *m_list;
    QPlainTextEdit *m_help;
};

} // namespace kvelt::processing::ui
