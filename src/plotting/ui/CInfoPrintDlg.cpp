/*
 * Edits the pens of a print held in a PrinterInfo record. The constructor loads the grid style,
 * the grid colour and the two thicknesses into controls. The colour is kept as a packed number in
 * m_colour and shown as a swatch on its button. accept writes all four values back into the record
 * before closing, while Cancel leaves the record untouched.
 */
#include "plotting/ui/CInfoPrintDlg.h"

#include "base/Messages.h"
#include "plotting/CQ7PlnPaint.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kvelt::plotting {

namespace {
namespace Text {
constexpr int Title = 17282, DetailedGrid = 17283, Style = 17284, Colour = 17285, CurveThickness = 17286, GridThickness = 17287;
// The five style captions are consecutive message numbers starting here, in the same order as the
// styles array in the constructor.
constexpr int FirstStyle = 17288; // "Solid" .. "Dash-dot-dot"
} // namespace Text

// A short stretch of line in one of the five pen styles.
QIcon styleIcon(Qt::PenStyle style)
{
    QPixmap pm(48, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1, style));
    p.drawLine(1, 6, 46, 6);
    return QIcon(pm);
}
} // namespace

CInfoPrintDlg::CInfoPrintDlg(PrinterInfo *info, QWidget *parent) : QDialog(parent), m_info(info), m_colour(info->gridColour())
{
    setWindowTitle(msg(Text::Title));
    m_style = new QComboBox;
    m_style->setIconSize(QSize(48, 12));
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    for (int i = 0; i < 5; ++i)
        m_style->addItem(styleIcon(styles[i]), msg(Text::FirstStyle + i));
    // The stored style is an index into the five combo entries. Values out of range are clamped,
    // so 7 shows as the last style and -1 as the first.
    m_style->setCurrentIndex(std::clamp(info->gridStyle(), 0, 4));
    m_colourButton = new QPushButton(msg(Text::Colour));
    m_colourButton->setIconSize(QSize(24, 12));
    connect(m_colourButton, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(colorFromRef(m_colour), this, msg(Text::Colour));
        if (c.isValid()) {
            // Red goes into the low byte, green into the next and blue into the third: red 255,
            // green 128, blue 0 gives 0x0080FF. A cancelled colour dialog returns an invalid
            // colour, which leaves m_colour as it was.
            m_colour = std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
            showColour();
        }
    });
    showColour();
    auto *grid = new QGroupBox(msg(Text::DetailedGrid));
    auto *gl = new QHBoxLayout(grid);
    gl->addWidget(m_style, 1);
    gl->addWidget(m_colourButton);
    m_curves = new QSpinBox;
    m_curves->setRange(1, 15);
    // Stored thicknesses outside the spin ranges are clamped; for example, a curve thickness of 20
    // shows as 15 and a grid thickness of 0 as 1.
    m_curves->setValue(std::clamp(info->curveThickness(), 1, 15));
    m_grid = new QSpinBox;
    m_grid->setRange(1, 11);
    m_grid->setValue(std::clamp(info->gridThickness(), 1, 11));
    auto *form = new QFormLayout;
    form->addRow(msg(Text::CurveThickness), m_curves);
    form->addRow(msg(Text::GridThickness), m_grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInfoPrintDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *all = new QVBoxLayout(this);
    all->addWidget(grid);
    all->addLayout(form);
    all->addWidget(buttons);
}

void CInfoPrintDlg::showColour()
{
    QPixmap pm(24, 12);
    pm.fill(colorFromRef(m_colour));
    m_colourButton->setIcon(QIcon(pm));
}

void CInfoPrintDlg::accept()
{
    // The combo index is written back directly as the style number, matching the clamped index
    // loaded in the constructor.
    m_info->setGridStyle(m_style->currentIndex());
    m_info->setGridColour(m_colour);
    m_info->setCurveThickness(m_curves->value());
    m_info->setGridThickness(m_grid->value());
    QDialog::accept();
}

} // namespace kvelt::plotting
