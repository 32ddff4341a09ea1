/*
 * Builds two tabbed options dialogs, one system-wide and one for measuring, each made of three
 * page widgets. At construction each sheet takes a snapshot of the current settings from
 * AppContext, and every page fills its controls from that snapshot. On OK the sheet copies the
 * snapshot and lets each page write its controls into the copy through store. It then validates
 * the copy: a non-empty refusal text is shown and keeps the dialog open, otherwise the options are
 * applied. The shared base class records the last shown tab in an int owned by AppContext.
 */
#include "app/ui/OptionsSheets.h"
#include "base/ui/GuiTexts.h"
#include "app/AppContext.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <algorithm>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvelt {
namespace {

// Texts of the pages.
enum : int {
    TxtPlotting = 8740,
    TxtFolders = 8741,
    TxtPrograms = 8742,
    TxtMeasuring = 8743,
    TxtDualMs = 8744,
    TxtTransparency = 8745,
    TxtThickness = 8746,
    TxtPixelsPerCm = 8747,
    TxtPlottingMode = 8748,
    TxtSmooth = 8749,
    TxtEconomic = 8750,
    TxtLevelColours = 8751,
    TxtFirstLevel = 8752, // .. 8759
    TxtDbFolder = 8760,
    TxtBlanksFolder = 8761,
    TxtProgramsFolder = 8762,
    TxtFirstElement = 8763, // .. 8770
    TxtPlainText = 8771,
    TxtBackground = 8772,
    TxtBold = 8774,
    TxtItalic = 8775,
    TxtElementColours = 8776,
    TxtEditorFont = 8777,
    TxtFontSize = 8738,
    TxtControlUnitType = 8778,
    TxtComPort = 8779,
    TxtDepthGauge = 8780,
    TxtPulses = 8781,
    TxtMovementWindow = 8782,
    TxtGradFolder = 8783,
    TxtDualScoreMarked = 8784,
    TxtAbove = 8785,
    TxtBelow = 8786,
    TxtTransparent = 8787,
    TxtPercent = 8788,
};

// The low byte is red, the next byte green and the third byte blue, and any higher byte is
// ignored. For example, 0x00804020 gives red 0x20, green 0x40 and blue 0x80.
QColor fromColorref(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// This is the inverse of fromColorref. Alpha is dropped, so the top byte is always zero.
std::uint32_t toColorref(const QColor &c)
{
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

// A stored value above hi is cut to hi before the int cast, so a huge unsigned value cannot turn
// negative. A value below lo is raised by the spin box's range. For example, range 1..3 with a
// stored 7 shows 3.
QSpinBox *spin(int lo, int hi, std::uint32_t value, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setRange(lo, hi);
    s->setValue(int(std::min<std::uint32_t>(value, std::uint32_t(hi))));
    return s;
}

// A folder field with its "..." button opening the folder browser titled
// by text `titleId`, starting at the folder in the field or at the program
// folder.
QLineEdit *folderRow(QGridLayout *grid, int row, int labelId, int titleId, const QString &value, QWidget *parent)
{
    // The label spans both columns of `row`, and the field and its button sit on row + 1. Each
    // folder therefore uses two grid rows, which is why callers pass rows 0, 2 and 4.
    auto *label = new QLabel(msg(labelId), parent);
    // The field holds what the path buffer can; more than 255 characters is
    // refused on OK with a message, never cut silently.
    auto *edit = new QLineEdit(value, parent);
    edit->setMaxLength(AppContext::kPathMaxChars);
    label->setBuddy(edit);
    auto *browse = new QToolButton(parent);
    browse->setText(QStringLiteral("..."));
    // The connection lives only as long as `parent`. An empty field starts the browser at the
    // program folder. A cancelled browser returns an empty string, which leaves the field
    // unchanged.
    QObject::connect(browse, &QToolButton::clicked, parent, [edit, titleId, parent] {
        const QString start = edit->text().isEmpty() ? AppContext::instance().programFolder() : edit->text();
        const QString dir = QFileDialog::getExistingDirectory(parent, msg(titleId), start, QFileDialog::ShowDirsOnly);
        if (!dir.isEmpty())
            edit->setText(QDir::toNativeSeparators(dir));
    });
    grid->addWidget(label, row, 0, 1, 2);
    grid->addWidget(edit, row + 1, 0);
    grid->addWidget(browse, row + 1, 1);
    return edit;
}

// An empty text from validate means the options are acceptable. Any other text is shown as an
// error, and true makes the caller's accept return early so the dialog stays open with its
// entries.
bool refuseIfInvalid(const QString &refusal)
{
    if (refusal.isEmpty())
        return false;
    showError(refusal);
    return true;
}

} // namespace

// --- ColourButton ---------------------------------------------------------

ColourButton::ColourButton(const QString &text, std::uint32_t colorref, QWidget *parent)
    : QPushButton(text, parent), m_colour(colorref & 0xFFFFFFu)
{
    // A click opens the colour picker. The constructor already masked the stored value to 24 bits.
    connect(this, &QPushButton::clicked, this, &ColourButton::pick);
    updateSwatch();
}

// Every call masks to 24 bits, redraws the swatch and emits colourChanged, whether or not the
// value actually changed.
void ColourButton::setColorref(std::uint32_t c)
{
    m_colour = c & 0xFFFFFFu;
    updateSwatch();
    Q_EMIT colourChanged();
}

void ColourButton::pick()
{
    // The picker is titled by the button text without its mnemonic ampersand. Cancelling gives an
    // invalid colour, which leaves the button unchanged.
    const QColor c = QColorDialog::getColor(fromColorref(m_colour), this, text().remove(QLatin1Char('&')));
    if (c.isValid())
        setColorref(toColorref(c));
}

void ColourButton::updateSwatch()
{
    // The 28×14 swatch is filled with the colour and framed in dark grey. The frame is drawn at
    // width - 1 and height - 1 so it stays inside the pixmap.
    QPixmap swatch(28, 14);
    swatch.fill(fromColorref(m_colour));
    QPainter p(&swatch);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    p.end();
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
}

// --- CMyPpSh ----------------------------------------------------------------

CMyPpSh::CMyPpSh(const QString &title, int *lastPage, QWidget *parent) : QDialog(parent), m_lastPage(lastPage)
{
    setWindowTitle(title);
    m_tabs = new QTabWidget(this);
    m_buttons = new QDialogButtonBox(this);
    m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Only the Cancel text is localised; OK keeps Qt's standard text.
    m_buttons->button(QDialogButtonBox::Cancel)->setText(msg(GuiMsg::Cancel));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
}

void CMyPpSh::addPage(QWidget *page, const QString &caption) { m_tabs->addTab(page, caption); }

void CMyPpSh::showRememberedPage()
{
    // An index that is negative or beyond the tabs added so far is ignored, and the first tab
    // stays current. Pages must therefore be added before this call.
    if (m_lastPage && *m_lastPage >= 0 && *m_lastPage < m_tabs->count())
        m_tabs->setCurrentIndex(*m_lastPage);
}

// QDialog::accept and reject both end here, so the current tab is remembered on OK and on Cancel
// alike.
void CMyPpSh::done(int result)
{
    if (m_lastPage)
        *m_lastPage = m_tabs->currentIndex();
    QDialog::done(result);
}

// --- "Plotting" -------------------------------------------------------------

CPPGraphics::CPPGraphics(const SystemOptions &o, QWidget *parent) : QWidget(parent)
{
    // Curve thickness ranges from 1 to 3 and pixels per centimetre from 20 to 60. Stored values
    // outside these ranges are clamped as in spin.
    m_thickness = spin(1, 3, o.curveThickness, this);
    m_ppcm = spin(20, 60, o.pixelsPerCm, this);
    auto *form = new QFormLayout;
    form->addRow(msg(TxtThickness), m_thickness);
    form->addRow(msg(TxtPixelsPerCm), m_ppcm);

    auto *mode = new QGroupBox(msg(TxtPlottingMode), this);
    m_smooth = new QRadioButton(msg(TxtSmooth), mode);
    m_economic = new QRadioButton(msg(TxtEconomic), mode);
    (o.plottingMode == 1 ? m_economic : m_smooth)->setChecked(true);
    auto *modeLayout = new QVBoxLayout(mode);
    modeLayout->addWidget(m_smooth);
    modeLayout->addWidget(m_economic);

    auto *colours = new QGroupBox(msg(TxtLevelColours), this);
    auto *grid = new QGridLayout(colours);
    for (int i = 0; i < GraphicInfo::kLevels; ++i) {
        // Level buttons are laid out four to a row: level i goes to row i / 4, column i % 4. For
        // example, level 5 sits at row 1, column 1.
        m_colours[size_t(i)] = new ColourButton(msg(TxtFirstLevel + i), o.colours[size_t(i)], colours);
        grid->addWidget(m_colours[size_t(i)], i / 4, i % 4);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(mode);
    layout->addWidget(colours);
    layout->addStretch();
}

void CPPGraphics::store(SystemOptions &o) const
{
    o.curveThickness = std::uint32_t(m_thickness->value());
    o.pixelsPerCm = std::uint32_t(m_ppcm->value());
    // The radio pair gives the two mode bits.
    o.plottingMode = m_economic->isChecked() ? 1u : 0u;
    for (int i = 0; i < GraphicInfo::kLevels; ++i)
        o.colours[size_t(i)] = m_colours[size_t(i)]->colorref();
}

// --- "Folders" --------------------------------------------------------------

CPPDirects::CPPDirects(const SystemOptions &o, QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    // Rows 0, 2 and 4 are used because each folderRow takes two grid rows. The stretch on row 6
    // keeps the fields at the top.
    m_db = folderRow(grid, 0, TxtDbFolder, OptionsText::SelectDbFolder, o.dbPath, this);
    m_blanks = folderRow(grid, 2, TxtBlanksFolder, OptionsText::SelectBlanksFolder, o.blanksPath, this);
    m_programs = folderRow(grid, 4, TxtProgramsFolder, OptionsText::SelectProgramsFolder, o.programsPath, this);
    grid->setRowStretch(6, 1);
    grid->setColumnMinimumWidth(0, 360);
}

void CPPDirects::store(SystemOptions &o) const
{
    // Paths are stored as typed. Only a folder chosen through the browser is converted to native
    // separators.
    o.dbPath = m_db->text();
    o.blanksPath = m_blanks->text();
    o.programsPath = m_programs->text();
}

// --- "Q7-programs" ----------------------------------------------------------

namespace {
// A function-local static holds the factory. It stays empty until setColorizerPreviewFactory is
// called, and while it is empty the Programs page has no preview.
std::function<ColorizerPreview *(QWidget *)> &previewFactory()
{
    static std::function<ColorizerPreview *(QWidget *)> f;
    return f;
}
} // namespace

void setColorizerPreviewFactory(std::function<ColorizerPreview *(QWidget *parent)> factory)
{
    previewFactory() = std::move(factory);
}

// m_record keeps the whole colorizer so that the preview and store start from a full record.
// m_storedTwips keeps the height at opening so a size change can be detected.
CPPreSets::CPPreSets(const EditorColorizer &c, QWidget *parent)
    : QWidget(parent), m_record(c), m_storedTwips(c.fontHeightTwips())
{
    auto *box = new QGroupBox(msg(TxtElementColours), this);
    auto *grid = new QGridLayout(box);
    // Row 0 holds the Bold and Italic headers, entry i goes on row i + 1, and the plain-text and
    // background rows follow the entries.
    grid->addWidget(new QLabel(msg(TxtBold), box), 0, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(msg(TxtItalic), box), 0, 3, Qt::AlignHCenter);
    for (int i = 0; i < EditorColorizer::kEntries; ++i) {
        const size_t k = size_t(i);
        grid->addWidget(new QLabel(msg(TxtFirstElement + i), box), i + 1, 0);
        m_colour[k] = new ColourButton(QString(), c.entryColour(i), box);
        m_colour[k]->setToolTip(msg(TxtFirstElement + i));
        m_bold[k] = new QCheckBox(box);
        m_bold[k]->setChecked(c.entryBold(i));
        m_italic[k] = new QCheckBox(box);
        m_italic[k]->setChecked(c.entryItalic(i));
        grid->addWidget(m_colour[k], i + 1, 1);
        grid->addWidget(m_bold[k], i + 1, 2, Qt::AlignHCenter);
        grid->addWidget(m_italic[k], i + 1, 3, Qt::AlignHCenter);
    }
    const int plainRow = EditorColorizer::kEntries + 1;
    grid->addWidget(new QLabel(msg(TxtPlainText), box), plainRow, 0);
    m_plain = new ColourButton(QString(), c.plainTextColour(), box);
    m_plain->setToolTip(msg(TxtPlainText));
    grid->addWidget(m_plain, plainRow, 1);
    grid->addWidget(new QLabel(msg(TxtBackground), box), plainRow + 1, 0);
    m_background = new ColourButton(QString(), c.backgroundColour(), box);
    m_background->setToolTip(msg(TxtBackground));
    grid->addWidget(m_background, plainRow + 1, 1);

    // Fixed-pitch fonts of 10 to 18 points.
    m_face = new QFontComboBox(this);
    m_face->setFontFilters(QFontComboBox::MonospacedFonts | QFontComboBox::ScalableFonts);
    m_face->setCurrentFont(QFont(c.faceName()));
    // This is connected after setCurrentFont, so the initial selection does not mark the face as
    // changed. Only a choice made by the user does.
    connect(m_face, &QFontComboBox::currentFontChanged, this, [this] {
        m_faceChanged = true;
        refreshPreview();
    });
    // Twips are divided by 20 to give points and clamped to 10..18. For example, 240 twips shows
    // 12, and 400 twips (20 points) shows 18.
    m_points = spin(10, 18, std::uint32_t(std::clamp(c.fontHeightTwips() / 20, 10, 18)), this);
    auto *font = new QHBoxLayout;
    font->addWidget(new QLabel(msg(TxtEditorFont), this));
    font->addWidget(m_face, 1);
    font->addWidget(new QLabel(msg(TxtFontSize), this));
    font->addWidget(m_points);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(font);
    // With a factory, every colour, style and size control re-renders the preview. The face
    // handler above is connected in both cases, but refreshPreview returns early when there is no
    // preview.
    if (previewFactory()) {
        m_preview = previewFactory()(this);
        layout->addWidget(m_preview, 1);
        for (size_t k = 0; k < m_colour.size(); ++k) {
            connect(m_colour[k], &ColourButton::colourChanged, this, &CPPreSets::refreshPreview);
            connect(m_bold[k], &QCheckBox::toggled, this, &CPPreSets::refreshPreview);
            connect(m_italic[k], &QCheckBox::toggled, this, &CPPreSets::refreshPreview);
        }
        for (ColourButton *b : {m_plain, m_background})
            connect(b, &ColourButton::colourChanged, this, &CPPreSets::refreshPreview);
        connect(m_points, &QSpinBox::valueChanged, this, &CPPreSets::refreshPreview);
        refreshPreview();
    } else {
        layout->addStretch();
    }
}

void CPPreSets::refreshPreview()
{
    if (!m_preview)
        return;
    // The preview gets a copy with the current controls written in, so m_record itself never
    // changes.
    EditorColorizer shown = m_record;
    store(shown);
    m_preview->showRecord(shown);
}

void CPPreSets::store(EditorColorizer &c) const
{
    for (int i = 0; i < EditorColorizer::kEntries; ++i) {
        const size_t k = size_t(i);
        c.setEntryColour(i, m_colour[k]->colorref());
        c.setEntryBold(i, m_bold[k]->isChecked());
        c.setEntryItalic(i, m_italic[k]->isChecked());
    }
    c.setPlainTextColour(m_plain->colorref());
    c.setBackgroundColour(m_background->colorref());
    // The face and height are written only when the user changed them, so
    // a face this machine does not have survives a visit to the page.
    if (m_faceChanged)
        c.setFaceName(m_face->currentFont().family());
    // The size is written only if it differs from the clamped value shown at opening. For example,
    // a stored 400 twips shows 18: leaving it at 18 keeps 400, while choosing 17 writes 340.
    if (m_points->value() != std::clamp(m_storedTwips / 20, 10, 18))
        c.setFontHeightTwips(m_points->value() * 20);
}

// --- System-wide options ----------------------------------------------------

SystemOptionsSheet::SystemOptionsSheet(QWidget *parent)
    : CMyPpSh(msg(OptionsText::SystemSheetTitle), &AppContext::instance().lastSystemOptionsPage, parent),
      m_atOpen(SystemOptions::from(AppContext::instance()))
{
    // All three pages read the same snapshot, and the presets page receives only its colorizer
    // part.
    m_graphics = new CPPGraphics(m_atOpen, this);
    m_directs = new CPPDirects(m_atOpen, this);
    m_presets = new CPPreSets(m_atOpen.colorizer, this);
    addPage(m_graphics, msg(TxtPlotting));
    addPage(m_directs, msg(TxtFolders));
    addPage(m_presets, msg(TxtPrograms));
    showRememberedPage();
}

SystemOptions SystemOptionsSheet::values() const
{
    // Starting from the snapshot keeps every field that no page edits at its value from opening.
    SystemOptions o = m_atOpen;
    m_graphics->store(o);
    m_directs->store(o);
    m_presets->store(o.colorizer);
    return o;
}

void SystemOptionsSheet::accept()
{
    const SystemOptions o = values();
    if (refuseIfInvalid(o.validate()))
        return;
    // The colorizer as it was at opening is passed along with the new options.
    applySystemOptions(AppContext::instance(), o, m_atOpen.colorizer);
    // This reaches CMyPpSh::done, which records the current tab before the dialog closes.
    CMyPpSh::accept();
}

// --- "Measuring" ------------------------------------------------------------

CPPMeasure::CPPMeasure(const MeasuringOptions &o, QWidget *parent) : QWidget(parent)
{
    m_type = new QComboBox(this);
    for (int i = 0; i < MeasureInfo::kControlUnitTypes; ++i)
        m_type->addItem(controlUnitTypeName(i));
    // A stored type beyond the list selects the last entry, and after OK that index is what gets
    // stored.
    m_type->setCurrentIndex(int(std::min<std::uint32_t>(o.controlUnitType, MeasureInfo::kControlUnitTypes - 1)));
    // The COM port ranges from 1 to 99, pulses per metre from 10 to 9999, and the movement window
    // from 50 to 200 cm.
    m_port = spin(1, 99, o.comPort, this);
    m_gauge = new QComboBox(this);
    for (int i = 0; i < MeasureInfo::kDepthGauges; ++i)
        m_gauge->addItem(depthGaugeName(i));
    m_gauge->setCurrentIndex(int(std::min<std::uint32_t>(o.depthGauge, MeasureInfo::kDepthGauges - 1)));
    m_pulses = spin(10, 9999, o.pulsesPerMetre, this);
    m_window = spin(50, 200, o.movementWindowCm, this);

    auto *form = new QFormLayout;
    form->addRow(msg(TxtControlUnitType), m_type);
    form->addRow(msg(TxtComPort), m_port);
    form->addRow(msg(TxtDepthGauge), m_gauge);
    form->addRow(msg(TxtPulses), m_pulses);
    form->addRow(msg(TxtMovementWindow), m_window);
    auto *grid = new QGridLayout;
    // The calibration folder has its own grid, so its two rows start at 0.
    m_grad = folderRow(grid, 0, TxtGradFolder, OptionsText::SelectGradFolder, o.gradPath, this);
    grid->setColumnMinimumWidth(0, 360);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(grid);
    layout->addStretch();
}

void CPPMeasure::store(MeasuringOptions &o) const
{
    // The combo indexes are stored directly as the unit-type and gauge numbers.
    o.controlUnitType = std::uint32_t(m_type->currentIndex());
    o.comPort = std::uint32_t(m_port->value());
    o.depthGauge = std::uint32_t(m_gauge->currentIndex());
    o.pulsesPerMetre = std::uint32_t(m_pulses->value());
    o.movementWindowCm = std::uint32_t(m_window->value());
    o.gradPath = m_grad->text();
}

// --- "Dual MS" --------------------------------------------------------------

CPP2MM::CPP2MM(const MeasuringOptions &o, QWidget *parent) : QWidget(parent)
{
    auto *box = new QGroupBox(msg(TxtDualScoreMarked), this);
    m_above = new QRadioButton(msg(TxtAbove), box);
    m_below = new QRadioButton(msg(TxtBelow), box);
    (o.dualScoreAbove ? m_above : m_below)->setChecked(true);
    auto *inner = new QVBoxLayout(box);
    inner->addWidget(m_above);
    inner->addWidget(m_below);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addStretch();
}

void CPP2MM::store(MeasuringOptions &o) const { o.dualScoreAbove = m_above->isChecked(); }

// --- "Transparency" ---------------------------------------------------------

CPPTransp::CPPTransp(const MeasuringOptions &o, QWidget *parent) : QWidget(parent)
{
    m_on = new QCheckBox(msg(TxtTransparent), this);
    m_on->setChecked(o.transparent);
    // The percent is at least 5, so a stored 0 shows 5. The spin box is enabled only while the
    // checkbox is ticked, yet store writes the percent in either case.
    m_percent = spin(5, 99, std::max<std::uint32_t>(o.transparencyPercent, 5), this);
    m_percent->setEnabled(o.transparent);
    connect(m_on, &QCheckBox::toggled, m_percent, &QWidget::setEnabled);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(msg(TxtPercent), this));
    row->addWidget(m_percent);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_on);
    layout->addLayout(row);
    layout->addStretch();
}

void CPPTransp::store(MeasuringOptions &o) const
{
    o.transparent = m_on->isChecked();
    o.transparencyPercent = std::uint32_t(m_percent->value());
}

// --- Measurings options -----------------------------------------------------

MeasuringOptionsSheet::MeasuringOptionsSheet(QWidget *parent)
    : CMyPpSh(msg(OptionsText::MeasuringSheetTitle), &AppContext::instance().lastMeasuringOptionsPage, parent),
      m_atOpen(MeasuringOptions::from(AppContext::instance()))
{
    // The same pattern as the system sheet: all three pages are filled from one snapshot taken at
    // opening.
    m_measure = new CPPMeasure(m_atOpen, this);
    m_dual = new CPP2MM(m_atOpen, this);
    m_transp = new CPPTransp(m_atOpen, this);
    addPage(m_measure, msg(TxtMeasuring));
    addPage(m_dual, msg(TxtDualMs));
    addPage(m_transp, msg(TxtTransparency));
    showRememberedPage();
}

MeasuringOptions MeasuringOptionsSheet::values() const
{
    MeasuringOptions o = m_atOpen;
    m_measure->store(o);
    m_dual->store(o);
    m_transp->store(o);
    return o;
}

void MeasuringOptionsSheet::accept()
{
    // Options that fail validation leave the dialog open, so exec cannot end Accepted until they
    // have been applied.
    const MeasuringOptions o = values();
    if (refuseIfInvalid(o.validate()))
        return;
    applyMeasuringOptions(AppContext::instance(), o);
    CMyPpSh::accept();
}

// --- Commands ---------------------------------------------------------------

bool runSystemOptions(QWidget *parent)
{
    // The return is true only after valid options have been applied. Cancel or closing the dialog
    // returns false.
    SystemOptionsSheet sheet(parent);
    return sheet.exec() == QDialog::Accepted;
}

bool runMeasuringOptions(QWidget *parent)
{
    MeasuringOptionsSheet sheet(parent);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace kvelt
