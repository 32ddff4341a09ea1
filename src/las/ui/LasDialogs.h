#pragma once
// The dialogs of the LAS exchange:
//   CImpLASfileDlg  "Import of LAS-files to DB": the file, the Research and
//                   the Run of the import (created or chosen);
//   CLASmnemDlg     "Mnemonics from LAS-files": ties the file's mnemonics to
//                   curve types in the mnemonic table;
//   CAddInfoLogDlg  "Add. information for new Run" (dialog 956);
//   CExpLASDlg      "Export Plotting curves to LAS-format".

#include "las/LasImport.h"
#include "las/MnemonicTable.h"
#include "db/DbLists.h"

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

namespace kvelt {
class CurveNamesTable;
class ReferenceData;
}

namespace kvelt::las::ui {

class CImpLASfileDlg : public QDialog {
    Q_OBJECT
public:
    CImpLASfileDlg(const QString &wellDir, QWidget *parent = nullptr);

    QString filePath() const;
    ResearchChoice researchChoice() const;
    // The start of the chosen Research (the picker's time when created).
    QDateTime researchStart() const;
    bool createRun() const;
    QString runName() const;
    // The Run's beginning after the beginning of the Research, seconds.
    std::int64_t runOffset() const;

    QLineEdit *fileEdit() const { return m_file; }
    QCheckBox *createResearchBox() const { return m_createResearch; }
    QCheckBox *createRunBox() const { return m_createRun; }
    QDateTimeEdit *researchTime() const { return m_researchTime; }
    QTimeEdit *runTime() const { return m_runTime; }
    QListWidget *researchList() const { return m_researches; }
    QListWidget *runList() const { return m_runs; }
    QPushButton *okButton() const;

private:
    void browse();
    void researchChanged();
    void updateState();

    QString m_wellDir;
    db::CListRes m_resList;
    db::CListLog m_runList;
    QLineEdit *m_file;
    QCheckBox *m_createResearch, *m_createRun;
    QDateTimeEdit *m_researchTime;
    QTimeEdit *m_runTime;
    QListWidget *m_researches, *m_runs;
    QDialogButtonBox *m_buttons;
};

class CLASmnemDlg : public QDialog {
    Q_OBJECT
public:
    // Shows the present entries of `table` (MnemonicTable::markFile done);
    // texts of the file's mnemonics are decoded as the file's header is.
    CLASmnemDlg(const MnemonicTable &table, bool utf8, const CurveNamesTable &names, QWidget *parent = nullptr);
    const MnemonicTable &table() const { return m_table; }

    QListWidget *list() const { return m_list; }
    QComboBox *typeBox() const { return m_type; }

private:
    QString lineText(int entry) const;
    void lineChanged();
    void typeChosen(int index);

    MnemonicTable m_table;
    bool m_utf8;
    const CurveNamesTable &m_names;
    std::vector<int> m_entries; // table positions of the lines
    QListWidget *m_list;
    QComboBox *m_type;
};

class CAddInfoLogDlg : public QDialog {
    Q_OBJECT
public:
    // initialStart: the absolute time the picker starts with (and returns to
    // when another condition is chosen).
    CAddInfoLogDlg(const QDateTime &researchStart, bool timeColumn, const QDateTime &initialStart, const ReferenceData &refs,
                   QWidget *parent = nullptr);
    NewRunInfo info() const;
    // Refuses a start outside 0 .. 99:59:59 after the Research (18190) and
    // stays open.
    void accept() override;

    QComboBox *conditionBox() const { return m_conditions; }
    QDateTimeEdit *startEdit() const { return m_start; }
    QLabel *relativeLabel() const { return m_relative; }
    QSpinBox *numberBox() const { return m_number; }
    QRadioButton *upButton() const { return m_up; }
    QRadioButton *downButton() const { return m_down; }
    QSpinBox *velocityBox() const { return m_velocity; }

private:
    void conditionChanged();
    void startChanged();

    QDateTime m_researchStart, m_initialStart;
    const ReferenceData &m_refs;
    QComboBox *m_conditions;
    QLabel *m_description, *m_relative;
    QDateTimeEdit *m_start;
    QSpinBox *m_number, *m_velocity;
    QRadioButton *m_up, *m_down;
};

class CExpLASDlg : public QDialog {
    Q_OBJECT
public:
    CExpLASDlg(const QString &folder, const QString &name, const QString &blank, QWidget *parent = nullptr);
    QString folder() const;
    QString name() const;
    QString blank() const;
    // folder/name.las
    QString outputPath() const;
    // The name must pass the rule for names the user enters (56578, 56577).
    void accept() override;

    QLineEdit *folderEdit() const { return m_folder; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *blankEdit() const { return m_blank; }

private:
    QLineEdit *m_folder, *m_name, *m_blank;
};

} // namespace kvelt::las::ui
