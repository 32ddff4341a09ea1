#pragma once
// "Select a Well for Work" (CSetWorkWellDlg): fields on the left, the wells
// of the chosen field on the right, with add, remove and information
// buttons; and the "Well Information" dialog (CInfoWelDlg) it opens.

#include "db/DbLists.h"
#include "db/WellFile.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QLabel;

namespace kvelt::db::ui {

class CInfoWelDlg : public QDialog {
public:
    CInfoWelDlg(const QString &field, const SWellIdW &id, QWidget *parent = nullptr);
    // The identity zeroed and refilled from the two texts.
    SWellIdW identity() const;
    QLineEdit *numberEdit() const { return m_number; }
    QLineEdit *padEdit() const { return m_pad; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLineEdit *m_number;
    QLineEdit *m_pad;
    QPushButton *m_ok;
};

class CSetWorkWellDlg : public QDialog {
public:
    // Builds the field list at once; when that fails the pending error is
    // shown and the dialog ends with Rejected as soon as it is executed.
    CSetWorkWellDlg(const QString &dbRoot, const QStringList &fieldList, const QString &field, const QString &wellNumber,
                    QWidget *parent = nullptr);

    bool usable() const { return m_usable; }
    QString chosenField() const { return m_chosenField; }
    SWellIdW chosenWell() const { return m_chosenWell; }

    // A well was renamed (old number, new identity) or removed (empty identity).
    std::function<void(const QString &field, const QString &oldNumber, const SWellIdW *renamed)> wellChanged;
    // Runs the Well Information dialog (tests replace it).
    std::function<bool(CInfoWelDlg &)> runInfoDialog;

    QListWidget *fieldList() const { return m_fields; }
    QListWidget *wellList() const { return m_wells; }

    int exec() override;
    void accept() override;

public:
    void addWell();
    void removeWell();
    void editWell();

private:
    void fieldChanged();
    QString fieldDir() const;
    bool askIdentity(const QString &field, SWellIdW *id);

    QString m_root;
    CListFld m_fieldsList;
    CListWel m_wellsList;
    QListWidget *m_fields;
    QListWidget *m_wells;
    QLabel *m_padLabel;
    bool m_usable = false;
    QString m_chosenField;
    SWellIdW m_chosenWell;
};

} // namespace kvelt::db::ui
