#pragma once
// CInfoPrintDlg: "Add. information on printer graphics", the pens of a
// print: the style and colour of the detailed grid and the thickness of
// curves and of the grid on paper. Shared by the printing of Plottings and
// of run records; it edits a "Printer Info" record on OK.

#include "plotting/PrinterInfo.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace kvelt::plotting {

class CInfoPrintDlg : public QDialog {
    Q_OBJECT
public:
    CInfoPrintDlg(PrinterInfo *info, QWidget *parent = nullptr);
    void accept() override;

    QComboBox *style() const { return m_style; }
    QSpinBox *curveThickness() const { return m_curves; }
    QSpinBox *gridThickness() const { return m_grid; }

private:
    void showColour();

    PrinterInfo *m_info;
    std::uint32_t m_colour;
    QComboBox *m_style;
    QPushButton *m_colourButton;
    QSpinBox *m_curves, *m_grid;
};

} // namespace kvelt::plotting
