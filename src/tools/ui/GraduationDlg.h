#pragma once
// "Graduation of measurable Readings" (Measurings > Tools > Graduate...):
// the modules of the current assembly, the measurable Readings of the
// selected module and the reference points of the selected reading, with
// the interpolation method and the graph of the points and the curve g.
// Every change recomputes the coefficients (17413 when it fails); "Save"
// writes the changed modules' graduation files; closing with unsaved
// changes asks 17417 (No is the default). "Certificate..." writes the
// module's certificate as a Word document into TEMP and opens it.

#include "tools/GradSession.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace kvelt {
class CommandRegistry;
}

namespace kvelt::tools {

// The graph of a graduation block: the reference points and the curve.
class GradGraph : public QWidget {
    Q_OBJECT
public:
    explicit GradGraph(QWidget *parent = nullptr);
    void setBlock(const SGradBlock &block, bool twoCode, int selected);
    QSize sizeHint() const override { return {420, 300}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SGradBlock m_block;
    bool m_twoCode = false;
    int m_selected = -1;
};

// The "Reference point" dialog: standard and new code for the reading
// (and its additional reading), with the old codes shown.
class RefPointDlg : public QDialog {
    Q_OBJECT
public:
    RefPointDlg(const QString &reading, const QString &additional, const GradPoint &old, bool isNew, QWidget *parent = nullptr);
    // The point, when every field holds a number.
    std::optional<GradPoint> point() const;
    QLineEdit *standardEdit() const { return m_s; }
    QLineEdit *codeEdit() const { return m_x; }

protected:
    void accept() override;

private:
    QLineEdit *m_s, *m_x, *m_t = nullptr, *m_y = nullptr;
};

// The module dialog: an existing factory number, or a new module number
// ("%03d" and an index letter).
class ModuleNumberDlg : public QDialog {
    Q_OBJECT
public:
    ModuleNumberDlg(const QString &module, const QStringList &numbers, const QString &current, QWidget *parent = nullptr);
    bool newModule() const;
    QString number() const;

private:
    QComboBox *m_existing;
    QSpinBox *m_number;
    QComboBox *m_index;
    QRadioButton *m_select, *m_new;
};

class GraduationDlg : public QDialog {
    Q_OBJECT
public:
    GraduationDlg(GradSession session, QWidget *parent = nullptr);

    GradSession &session() { return m_session; }
    QListWidget *moduleList() const { return m_modules; }
    QListWidget *readingList() const { return m_readings; }
    QTableWidget *pointTable() const { return m_points; }
    QComboBox *methodBox() const { return m_method; }
    QPushButton *certificateButton() const { return m_certificate; }
    GradGraph *graph() const { return m_graph; }

    // The editing commands of the buttons (the dialogs they open are
    // skipped when a point is given).
    void addPoint(std::optional<GradPoint> point = std::nullopt);
    void editPoint(std::optional<GradPoint> point = std::nullopt);
    void deletePoint();
    void movePoint(int delta);
    bool save();

public Q_SLOTS:
    void reject() override;

private:
    void buildUi();
    void moduleChanged();
    void readingChanged();
    void refreshPoints(int select);
    void methodChanged(int index);
    void chooseFactoryNumber();
    // The mnemonic of reading p of module m (empty when there is none).
    QString mnemonic(int m, int p) const;
    int module() const;
    int reading() const;
    int point() const;

    GradSession m_session;
    QListWidget *m_modules, *m_readings;
    QTableWidget *m_points;
    QComboBox *m_method;
    QPushButton *m_add, *m_edit, *m_delete, *m_up, *m_down, *m_save, *m_close, *m_certificate, *m_factory;
    GradGraph *m_graph;
    QLabel *m_status;
    bool m_filling = false;
};

} // namespace kvelt::tools
