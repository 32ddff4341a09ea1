#pragma once
// CQ7MicView: the form of a Microprogram. It edits the chain (add, delete,
// move, fill depths from the Plotting, parameters), the processing and
// output types, the name addition, and applies the chain to the ticked
// curves of a chosen open Plotting.

#include "processing/MicroprogramRun.h"

#include <QWidget>
#include <array>
#include <vector>

class QLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kvelt::processing {
class CQ7MicDoc;
}

namespace kvelt::processing::ui {

class CQ7MicView : public QWidget {
    Q_OBJECT
public:
    explicit CQ7MicView(CQ7MicDoc *doc, QWidget *parent = nullptr);

    // The operations of the buttons and keys (also used by tests).
    void addMethod();                 // the choice dialog, group 1 only
    void appendMethod(int index);     // what OK in the choice dialog does
    void deleteMethod();
    void moveMethod(int delta);
    void fillDepths();
    // Reads the edits into the document (parameters with the basis
    // conversion, the name addition).
    void readBack();
    // The timer's step: the list of open Plottings and the input curves of
    // the chosen one.
    void refreshPlottings();
    void choosePlotting(int comboIndex);
    void tickAll(bool on);
    void editOutputName();
    // "Begin curves processing"; the result of the run.
    RunResult beginProcessing();
    void showComment();

    const std::vector<OutputItem> &outputs() const { return m_outputItems; }
    ProcessingHost *chosenPlotting() const { return m_host; }

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *buildChainBox();
    QLayout *buildCurvesBox();
    void fillMethods();
    void showParams();
    void readBackParams(int row);
    void fillTypeCombos();
    void rebuildInputs();
    void inputTicked(QTreeWidgetItem *item);
    void updateButtons();
    QString typeNameOf(const QString &mnemonic) const;

    CQ7MicDoc *m_doc;
    QLabel *m_comment;
    QListWidget *m_methods;
    QPushButton *m_add, *m_delete, *m_fill, *m_up, *m_down;
    std::array<QLabel *, 5> m_paramLabels{};
    std::array<QLineEdit *, 5> m_paramEdits{};
    QComboBox *m_processingType, *m_outputType, *m_plottings;
    QLineEdit *m_addition;
    QTreeWidget *m_inputs;
    QPushButton *m_tickAll, *m_untickAll, *m_editName, *m_begin;
    QCheckBox *m_save;
    QListWidget *m_outputs;
    QTimer *m_timer;

    std::vector<ProcessingHost *> m_hosts;
    QStringList m_hostTitles;
    ProcessingHost *m_host = nullptr;
    QStringList m_offered; // "index label\name" of the offered inputs
    std::vector<OutputItem> m_outputItems;
    int m_shownRow = -1;
    bool m_filling = false;
};

} // namespace kvelt::processing::ui
