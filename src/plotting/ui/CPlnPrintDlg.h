#pragma once
// CPlnPrintDlg: "Plotting printing". It shows the Plotting's depth range,
// takes the interval to print, the copies side by side and the distance
// between them, the margin and width of the diagram, black and white, the
// title part with the logo and the Plotting's name, and offers the
// printer's own settings and the printer graphics settings. The margin,
// width and distance are fitted to the paper on opening, after the printer
// settings and whenever a field is left. OK checks the interval, stores
// "Printer Info" and prints through the system's printers (CUPS) or into a
// PDF file, the way a well log is printed on continuous paper.

#include "plotting/PlotPrint.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSpinBox;

namespace kvelt::plotting {

class CPlnPrintDlg : public QDialog {
    Q_OBJECT
public:
    // The Print command: a printer (the default one; when there is none or
    // it gives no paper, 57304 and the offer of a PDF file), the dialog, and
    // on OK the print. `scaleIndex` and `detailedGrid` are the view's.
    static void run(CQ7PlnDoc *doc, int scaleIndex, bool detailedGrid, QWidget *parent);
    // The default printer when it can print, else nullptr.
    static std::unique_ptr<QPrinter> defaultPrinter();
    // A printer writing into a PDF file.
    static std::unique_ptr<QPrinter> pdfPrinter(const QString &path);

    CPlnPrintDlg(CQ7PlnDoc *doc, std::unique_ptr<QPrinter> printer, int scaleIndex, bool detailedGrid, QWidget *parent = nullptr);
    ~CPlnPrintDlg() override;

    // OK: the interval checked (57309, focus on "Top, m"), the record stored,
    // the Plotting printed.
    void accept() override;
    // Fits margin, width and distance to the paper.
    void fitToPaper();
    // The job as the fields give it.
    PrintJob job() const;
    QPrinter *printer() const { return m_printer.get(); }

    // The controls (tests).
    QLineEdit *topEdit() const { return m_top; }
    QLineEdit *bottomEdit() const { return m_bottom; }
    QSpinBox *copies() const { return m_copies; }
    QSpinBox *distance() const { return m_distance; }
    QSpinBox *leftMargin() const { return m_left; }
    QSpinBox *width() const { return m_width; }
    QCheckBox *titlePart() const { return m_title; }
    QLineEdit *logo() const { return m_logo; }
    QLabel *paper() const { return m_paper; }

private:
    void chooseLogo();
    void printerSettings();
    void choosePdf();
    void graphicsSettings();
    void showPrinter();
    void updateLogoControls();
    void storeFields();

    CQ7PlnDoc *m_doc;
    std::unique_ptr<QPrinter> m_printer;
    int m_scaleIndex;
    bool m_detailedGrid;
    PrinterInfo m_info;
    QLabel *m_range, *m_paper, *m_printerName;
    QLineEdit *m_top, *m_bottom, *m_logo;
    QSpinBox *m_copies, *m_distance, *m_left, *m_width;
    QCheckBox *m_blackWhite, *m_name, *m_title;
    QPushButton *m_logoButton;
};

} // namespace kvelt::plotting
