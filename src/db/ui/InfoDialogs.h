#pragma once
// The information dialogs of the database: Research and well (CInfoResDlg),
// Run (CInfoLogDlg) and curve (CInfoCrvDlg). Each is given a record, lets
// the user edit it, and on OK returns the edited record to its caller,
// which writes it.

#include "db/RunFile.h"
#include "research/ResearchRecords.h"

#include <QDateTime>
#include <QDialog>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace kvelt {
class ReferenceData;
}

namespace kvelt::db::ui {

class CInfoCrvDlg : public QDialog {
public:
    // otherNames: the names of the Run's other curves (a duplicate is refused).
    CInfoCrvDlg(const SCrvW &curve, const QStringList &otherNames, const ReferenceData &refs, QWidget *parent = nullptr);
    SCrvW curve() const { return m_curve; }
    QLineEdit *nameEdit() const { return m_name; }
    void accept() override;

private:
    SCrvW m_curve;
    QStringList m_others;
    const ReferenceData &m_refs;
    QLineEdit *m_name;
    QComboBox *m_type;
};

class CInfoLogDlg : public QDialog {
public:
    CInfoLogDlg(const SRunInfoW &info, const std::vector<QByteArray> &modules, const QDateTime &researchStart,
                const ReferenceData &refs, QWidget *parent = nullptr);
    SRunInfoW info() const { return m_info; }
    void accept() override;

private:
    void conditionChanged();
    SRunInfoW m_info;
    const ReferenceData &m_refs;
    QComboBox *m_conditions;
    QLabel *m_description;
    QDateTimeEdit *m_start;
    QLabel *m_relative;
    QSpinBox *m_number;
};

// The perforation and collar lists of the Research information record:
// sorted inserts, removal that closes the gap; the list ends at its first
// zero entry.
struct DepthLists {
    std::vector<std::uint32_t> collars;                                  // up to 5, cm
    std::vector<std::pair<std::uint32_t, std::uint32_t>> intervals;      // up to 10, cm
    static constexpr size_t kCollars = 5, kIntervals = 10;
    // Metres rounded to whole decimetres, in centimetres.
    static std::uint32_t toCm(double metres);
    // Insert before the first greater entry; returns the new position or -1 when full.
    int insertCollar(std::uint32_t cm);
    int insertInterval(std::uint32_t top, std::uint32_t bottom);
    // Returns the row to select afterwards (-1 when the list is empty).
    int removeCollar(int row);
    int removeInterval(int row);
    static QString collarText(std::uint32_t cm);
    static QString intervalText(std::uint32_t top, std::uint32_t bottom);
};

class CInfoResDlg : public QDialog {
public:
    CInfoResDlg(const research::ResearchInfo &record, const QString &researchName, const ReferenceData &refs, QWidget *parent = nullptr);
    research::ResearchInfo record() const { return m_record; }
    void accept() override;

private:
    void fillLists();
    void addCollar();
    void editCollar();
    void removeCollar();
    void addInterval();
    void editInterval();
    void removeInterval();
    bool askCollar(double *metres);
    bool askInterval(double *top, double *bottom);

    research::ResearchInfo m_record;
    DepthLists m_lists;
    QComboBox *m_wellType, *m_researchType, *m_customer, *m_operative;
    struct NumberField {
        QLineEdit *edit;
        int offset;
        double scale;   // stored = value x scale
        double lo, hi;  // range in shown units (lo > hi: free)
        bool isSigned;
        int labelId;
    };
    std::vector<NumberField> m_numbers;
    QListWidget *m_collarList, *m_intervalList;
};

} // namespace kvelt::db::ui
