/*
 * Prints the active Plotting. run picks the default printer, or offers a PDF file when no printer
 * with paper exists, and hands the printer to the dialog, which owns it. The dialog shows the
 * depth interval in metres, the paper size and the layout of copies across the paper width,
 * starting from the saved printer info in m_info. fitToPaper recomputes margin, width and distance
 * from the paper width whenever one of those spins finishes editing or the printer changes. accept
 * checks the interval, stores and saves the settings, closes the dialog and then prints with a job
 * built from m_info, the interval and the document's title data.
 */
#include "plotting/ui/CPlnPrintDlg.h"

#include "app/AppContext.h"
#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "plotting/ui/CInfoPrintDlg.h"
#include "research/ResearchRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kvelt::plotting {

namespace {

namespace Text {
constexpr int Title = 17261, Top = 17262, Bottom = 17263, Paper = 17264, Copies = 17265, Between = 17266, BlackWhite = 17267;
constexpr int LeftMargin = 17268, Width = 17269, Name = 17270, TitlePart = 17271, PrinterSettings = 17272, Graphics = 17273;
constexpr int Logo = 17274, LogoFilter = 17275, OfferPdf = 17276, IntoPdf = 17277, PdfFilter = 17279, Printer = 17281;
constexpr int PdfFile = 17293, LogoTitle = 8735;
} // namespace Text

// A printer that can print: a page with a size.
bool hasPaper(const QPrinter &p) { return p.width() > 0 && p.height() > 0 && p.widthMM() > 0 && p.heightMM() > 0; }

// Depths are kept as whole hundredths of a metre; for example, 123456 shows as 1234.56.
QString metresText(std::int32_t cm) { return formatFixed(cm / 100.0, 2); }

// A comma is accepted as the decimal mark, so " 1234,5 " becomes 1234.5. Text that does not parse
// gives no value.
std::optional<double> metresOf(const QLineEdit *e) { return parseDouble(e->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'))); }

// An untitled Plotting gets the name Plotting.pdf, and an unsaved one goes to the home folder.
// Otherwise the file sits beside the document, named after its title.
QString defaultPdfPath(const CQ7PlnDoc &doc)
{
    const QString name = doc.title().isEmpty() ? QStringLiteral("Plotting") : doc.title();
    const QString dir = doc.path().isEmpty() ? QDir::homePath() : QFileInfo(doc.path()).absolutePath();
    return joinPath(dir, name + QStringLiteral(".pdf"));
}

} // namespace

std::unique_ptr<QPrinter> CPlnPrintDlg::defaultPrinter()
{
    // No default printer, an invalid one, and one without paper all give null, and run treats
    // these cases alike.
    if (QPrinterInfo::defaultPrinter().isNull())
        return nullptr;
    auto p = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    if (!p->isValid() || !hasPaper(*p))
        return nullptr;
    return p;
}

std::unique_ptr<QPrinter> CPlnPrintDlg::pdfPrinter(const QString &path)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(path);
    // The PDF output starts on A4 paper at high resolution.
    p->setPageSize(QPageSize(QPageSize::A4));
    return p;
}

void CPlnPrintDlg::run(CQ7PlnDoc *doc, int scaleIndex, bool detailedGrid, QWidget *parent)
{
    std::unique_ptr<QPrinter> printer = defaultPrinter();
    if (!printer) {
        // No printer, or one that gives no paper: printing into a PDF file
        // is offered instead.
        showError(msg(PrintMsg::NotPossible));
        if (!askYesNo(msg(Text::OfferPdf), Answer::Yes))
            return;
        const QString path = QFileDialog::getSaveFileName(parent, msg(Text::IntoPdf), defaultPdfPath(*doc), msg(Text::PdfFilter));
        if (path.isEmpty())
            return;
        // A missing .pdf suffix is added, matched without regard to case: plot becomes plot.pdf,
        // while PLOT.PDF is kept as it is.
        printer = pdfPrinter(path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"));
        if (!hasPaper(*printer)) {
            showError(msg(PrintMsg::NotPossible));
            return;
        }
    }
    // From here on, the dialog owns the printer and keeps it for the whole session, including any
    // changes made in the settings dialogs.
    CPlnPrintDlg dlg(doc, std::move(printer), scaleIndex, detailedGrid, parent);
    dlg.exec();
}

CPlnPrintDlg::CPlnPrintDlg(CQ7PlnDoc *doc, std::unique_ptr<QPrinter> printer, int scaleIndex, bool detailedGrid, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_printer(std::move(printer)), m_scaleIndex(scaleIndex), m_detailedGrid(detailedGrid),
      m_info(loadPrinterInfo())
{
    setWindowTitle(msg(Text::Title));
    const DepthRange range = doc->depthRange();
    // The label shows the document's full depth range in metres, as guidance for the two edit
    // fields below it.
    m_range = new QLabel(msgf(PrintMsg::DepthRange, {range.top / 100.0, range.bottom / 100.0}));
    m_top = new QLineEdit(metresText(range.top));
    m_bottom = new QLineEdit(metresText(range.bottom));
    m_paper = new QLabel;
    m_printerName = new QLabel;
    // Each spin clamps its saved value into its range, so a saved copy count of 0 shows as 1 and a
    // width of 5000 shows as 2000.
    auto spin = [](int lo, int hi, int v) {
        auto *s = new QSpinBox;
        s->setRange(lo, hi);
        s->setValue(std::clamp(v, lo, hi));
        return s;
    };
    m_copies = spin(1, 20, m_info.copies());
    m_distance = spin(0, 100, m_info.distanceMm());
    m_left = spin(0, 1000, m_info.leftMarginMm());
    m_width = spin(0, 2000, m_info.widthMm());
    m_blackWhite = new QCheckBox(msg(Text::BlackWhite));
    m_blackWhite->setChecked(m_info.blackAndWhite());
    m_name = new QCheckBox(msg(Text::Name));
    m_name->setChecked(m_info.plottingName());
    m_title = new QCheckBox(msg(Text::TitlePart));
    m_title->setChecked(m_info.titlePart());
    m_logo = new QLineEdit(m_info.logoFile());
    m_logoButton = new QPushButton(QStringLiteral("..."));
    // With auto-default off, focusing this button does not make it the default, so Return still
    // triggers OK.
    m_logoButton->setAutoDefault(false);
    m_logoButton->setFixedWidth(32);

    auto *interval = new QGridLayout;
    interval->addWidget(m_range, 0, 0, 1, 4);
    interval->addWidget(new QLabel(msg(Text::Top)), 1, 0);
    interval->addWidget(m_top, 1, 1);
    interval->addWidget(new QLabel(msg(Text::Bottom)), 1, 2);
    interval->addWidget(m_bottom, 1, 3);

    auto *paper = new QGridLayout;
    paper->addWidget(new QLabel(msg(Text::Printer)), 0, 0);
    paper->addWidget(m_printerName, 0, 1, 1, 3);
    paper->addWidget(new QLabel(msg(Text::Paper)), 1, 0);
    paper->addWidget(m_paper, 1, 1);
    paper->addWidget(new QLabel(msg(Text::Copies)), 2, 0);
    paper->addWidget(m_copies, 2, 1);
    paper->addWidget(new QLabel(msg(Text::Between)), 2, 2);
    paper->addWidget(m_distance, 2, 3);
    paper->addWidget(new QLabel(msg(Text::LeftMargin)), 3, 0);
    paper->addWidget(m_left, 3, 1);
    paper->addWidget(new QLabel(msg(Text::Width)), 3, 2);
    paper->addWidget(m_width, 3, 3);
    paper->addWidget(m_blackWhite, 4, 0, 1, 4);
    paper->addWidget(m_name, 5, 0, 1, 4);
    paper->addWidget(m_title, 6, 0, 1, 4);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(new QLabel(msg(Text::Logo)));
    logoRow->addWidget(m_logo, 1);
    logoRow->addWidget(m_logoButton);
    paper->addLayout(logoRow, 7, 0, 1, 4);

    auto *settings = new QPushButton(msg(Text::PrinterSettings));
    auto *pdf = new QPushButton(msg(Text::IntoPdf));
    auto *graphics = new QPushButton(msg(Text::Graphics));
    for (QPushButton *b : {settings, pdf, graphics})
        b->setAutoDefault(false);
    auto *side = new QHBoxLayout;
    side->addWidget(settings);
    side->addWidget(pdf);
    side->addWidget(graphics);
    side->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto *all = new QVBoxLayout(this);
    all->addLayout(interval);
    all->addLayout(paper);
    all->addLayout(side);
    all->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CPlnPrintDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(settings, &QPushButton::clicked, this, &CPlnPrintDlg::printerSettings);
    connect(pdf, &QPushButton::clicked, this, &CPlnPrintDlg::choosePdf);
    connect(graphics, &QPushButton::clicked, this, &CPlnPrintDlg::graphicsSettings);
    connect(m_logoButton, &QPushButton::clicked, this, &CPlnPrintDlg::chooseLogo);
    // The logo file is used only with the title part, so its controls are enabled or disabled with
    // that check box.
    connect(m_title, &QCheckBox::toggled, this, &CPlnPrintDlg::updateLogoControls);
    // Finishing an edit in any of the four layout spins refits the layout.
    for (QSpinBox *s : {m_copies, m_distance, m_left, m_width})
        connect(s, &QSpinBox::editingFinished, this, &CPlnPrintDlg::fitToPaper);
    // The constructor ends by showing the printer and fitting the loaded layout to its paper, so
    // the first values shown already match the page.
    updateLogoControls();
    showPrinter();
    fitToPaper();
}

CPlnPrintDlg::~CPlnPrintDlg() = default;

void CPlnPrintDlg::updateLogoControls()
{
    m_logo->setEnabled(m_title->isChecked());
    m_logoButton->setEnabled(m_title->isChecked());
}

void CPlnPrintDlg::showPrinter()
{
    const bool pdf = m_printer->outputFormat() == QPrinter::PdfFormat;
    m_printerName->setText(pdf ? msgf(Text::PdfFile, {m_printer->outputFileName()}) : m_printer->printerName());
    m_paper->setText(formatText(QStringLiteral("%i x %i"), {m_printer->widthMM(), m_printer->heightMM()}));
}

void CPlnPrintDlg::fitToPaper()
{
    // The fit uses the paper width in millimetres and the four spins. Only margin, width and
    // distance are written back; the copy count stays as it is.
    const PaperFit f = plotting::fitToPaper(m_printer->widthMM(), m_copies->value(), m_left->value(), m_width->value(), m_distance->value());
    m_left->setValue(f.leftMargin);
    m_width->setValue(f.width);
    m_distance->setValue(f.distance);
}

void CPlnPrintDlg::printerSettings()
{
    QPrintDialog dlg(m_printer.get(), this);
    // Printing to a file stays available. Selection, page range and current page are switched off,
    // because the depth interval in this dialog chooses what is printed.
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // A printer without paper only gets a warning: it is still kept and shown, and the layout is
    // refitted to it.
    if (!hasPaper(*m_printer))
        showError(msg(PrintMsg::NotPossible));
    showPrinter();
    fitToPaper();
}

void CPlnPrintDlg::choosePdf()
{
    const QString current = m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName() : defaultPdfPath(*m_doc);
    QString path = QFileDialog::getSaveFileName(this, msg(Text::IntoPdf), current, msg(Text::PdfFilter));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // The page layout is read before the output format changes and set again afterwards, so the
    // paper chosen so far carries over to the PDF output.
    const QPageLayout layout = m_printer->pageLayout();
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(path);
    m_printer->setPageLayout(layout);
    showPrinter();
    fitToPaper();
}

void CPlnPrintDlg::graphicsSettings()
{
    // The graphics dialog edits m_info in place. Its changes reach the disk only when this dialog
    // is accepted and saves the record.
    CInfoPrintDlg dlg(&m_info, this);
    dlg.exec();
}

void CPlnPrintDlg::chooseLogo()
{
    const QString path = QFileDialog::getOpenFileName(this, msg(Text::LogoTitle), m_logo->text(), msg(Text::LogoFilter));
    if (!path.isEmpty())
        m_logo->setText(path);
}

void CPlnPrintDlg::storeFields()
{
    // These lines copy the controls into m_info; the graphics settings are already there, written
    // by CInfoPrintDlg.
    m_info.setCopies(m_copies->value());
    m_info.setDistanceMm(m_distance->value());
    m_info.setLeftMarginMm(m_left->value());
    m_info.setWidthMm(m_width->value());
    m_info.setBlackAndWhite(m_blackWhite->isChecked());
    m_info.setPlottingName(m_name->isChecked());
    m_info.setTitlePart(m_title->isChecked());
    m_info.setLogoFile(m_logo->text().trimmed());
}

PrintJob CPlnPrintDlg::job() const
{
    PrintJob j;
    j.settings = m_info;
    // Only the job's copy is clamped; m_info keeps the values as they were saved.
    j.settings.clamp();
    // The fields are in metres and the job uses hundredths, so 12.34 gives 1234. Unparsable text
    // would give 0, but accept has already rejected that case.
    j.top = roundSaturate<std::int32_t>(metresOf(m_top).value_or(0.0) * 100.0);
    j.bottom = roundSaturate<std::int32_t>(metresOf(m_bottom).value_or(0.0) * 100.0);
    j.scaleIndex = m_scaleIndex;
    j.detailedGrid = m_detailedGrid;
    const AppContext &a = AppContext::instance();
    const research::ResearchInfo info(m_doc->researchInfo());
    // When a working well is selected, its number, pad and field go on the title; otherwise they
    // come from the Research information stored in the Plotting.
    j.title.wellNumber = a.workWellSelected() ? a.workWellNumber() : info.well();
    j.title.pad = a.workWellSelected() ? a.workWellPad() : info.pad();
    j.title.field = a.workWellSelected() ? a.workWellField() : info.field();
    j.title.researchInfo = m_doc->researchInfo();
    j.title.enterprise = referenceData().enterpriseName();
    j.title.plottingName = m_doc->title();
    return j;
}

void CPlnPrintDlg::accept()
{
    // Refitting first makes the printed layout match the current paper even if no spin edit has
    // finished since the last change.
    fitToPaper();
    const auto top = metresOf(m_top), bottom = metresOf(m_bottom);
    // An unparsable field, or an interval rejected against the document's range, keeps the dialog
    // open with the top field selected for retyping.
    if (!top || !bottom || !printIntervalValid(*top, *bottom, m_doc->depthRange())) {
        showError(msg(PrintMsg::BadInterval));
        m_top->setFocus();
        m_top->selectAll();
        return;
    }
    // The settings are stored and saved before printing, so they are kept even when printing
    // fails.
    storeFields();
    savePrinterInfo(m_info);
    // The dialog closes before the print runs; any printing error is reported afterwards in a
    // message box.
    QDialog::accept();

    m_printer->setDocName(printJobName(m_doc->title()));
    // Without full-page mode, drawing starts inside the printer's printable area rather than at
    // the paper edge.
    m_printer->setFullPage(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The progress object lives until the end of accept, which is after printPlotting returns.
    const std::unique_ptr<Progress> progress = interaction().progress(msg(PrintMsg::Progress));
    PrintResult result;
    const bool ok = printPlotting(*m_doc, *m_printer, job(), &result, progress.get());
    QApplication::restoreOverrideCursor();
    if (!ok)
        showPendingErrorBox();
}

} // namespace kvelt::plotting
