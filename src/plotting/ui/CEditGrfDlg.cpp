/*
 * Edits a document's view layout through a ViewEditor member: a list of the depth column and the
 * entries, a StripMapWidget that paints the editor's cell map and turns clicks and drags into
 * editor calls, sliders for level, left strip and width, fields for scale, offset and shift, and
 * spin boxes for divisions and screen strips. List row 0 is the depth column and row i + 1 is
 * entry i; entryIndex() turns a row into an entry index. Each control calls the editor and then
 * syncControls(), which reads the layout back into every control with m_syncing set so that those
 * value changes are not taken as edits. A refused move therefore snaps the control back. Typed
 * scale, offset and shift wait in m_pending until editing finishes, the row changes or the dialog
 * refreshes or closes.
 */
#include "plotting/ui/CEditGrfDlg.h"

#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "plotting/CQ7PlnPaint.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace kvelt::plotting {

namespace {

namespace Text {
constexpr int Title = 17300, DepthItem = 17301, Edit = 8449, Add = 17302, Remove = 17303, Colour = 17304, Up = 17305, Down = 17306;
constexpr int Level = 17307, Strip = 17308, Width = 17309, Scale = 17310, Offset = 17311, Shift = 17312;
constexpr int Divisions = 17313, ScreenStrips = 17314, Refresh = 17315, Close = 8213, CurveName = 8197;
constexpr int Curves = 12033, CurveChoice = 12034, CurvesList = 17214;
} // namespace Text

// Limit on a name typed in the rename dialog, matching the 35 characters that ViewEditor::rename
// accepts.
constexpr int kMaxNameChars = 35;

// One line of text, at most `maxChars` long (the curve name dialog).
bool askText(QWidget *parent, const QString &title, const QString &initial, int maxChars, QString *out)
{
    QDialog d(parent);
    d.setWindowTitle(title);
    auto *edit = new QLineEdit(initial);
    // setMaxLength stops input at maxChars, so the caller never gets a longer name.
    edit->setMaxLength(maxChars);
    edit->setMinimumWidth(280);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(edit);
    l->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return false;
    *out = edit->text();
    return true;
}

// The curve choice dialog over the curve names table; the index chosen, or -1.
int chooseCurveType(QWidget *parent)
{
    const CurveNamesTable &table = referenceData().curveNames();
    QDialog d(parent);
    d.setWindowTitle(msg(Text::CurveChoice));
    auto *list = new QListWidget;
    list->addItems(table.choiceTexts());
    // Row 0 is preselected, so accepting at once picks the table's first curve type.
    list->setCurrentRow(0);
    list->setMinimumSize(320, 360);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(new QLabel(msg(Text::Curves)));
    l->addWidget(list);
    l->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // A double-click accepts the dialog with the clicked row as the current one.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    if (d.exec() != QDialog::Accepted || list->currentRow() < 0)
        return -1;
    // addEntry passes this row straight to curveNames().entry(), so it is taken as the same index
    // into the table's entries.
    return list->currentRow();
}

QString numberText(double v) { return formatShortest(v); }

} // namespace

// --- the strip map -----------------------------------------------------------------

StripMapWidget::StripMapWidget(ViewEditor *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    // Cells of at least 8 x 12 pixels, so that a strip can be hit with the
    // mouse; the map grows with the dialog.
    setMinimumSize(kMaxCells * 8 + 2, kMaxLevels * 12 + 2);
    // The widget takes whatever room the dialog gives it, and cellSize() divides that room among
    // the cells.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(false);
    setCursor(Qt::PointingHandCursor);
}

QSize StripMapWidget::cellSize() const
{
    // Two pixels are kept back for the 1-pixel border on each side. For example, a width of 614
    // gives (614 - 2) / 51 = 12 pixels per cell; a map squeezed too small still gets 1-pixel
    // cells.
    return {std::max(1, (width() - 2) / kMaxCells), std::max(1, (height() - 2) / kMaxLevels)};
}

QPoint StripMapWidget::cellAt(QPoint pos) const
{
    const QSize c = cellSize();
    // The returned QPoint holds the level in x and the cell in y, the same order that
    // StripCellMap::at takes.
    const int cell = (pos.x() - 1) / c.width(), level = (pos.y() - 1) / c.height();
    // The test on pos is made after the division, so points left of or above the 1-pixel border
    // are rejected whatever the division gave for them.
    if (pos.x() < 1 || pos.y() < 1 || cell >= kMaxCells || level >= kMaxLevels)
        return {-1, -1};
    return {level, cell};
}

void StripMapWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QSize c = cellSize();
    const StripCellMap map = m_editor->cellMap();
    const CQ7PlnDoc *doc = m_editor->document();
    // Once the document is gone these fall back to 2 strips and 1 level, the smallest header that
    // refreshHeaderCounts allows.
    const int strips = doc ? doc->view().strips() : 2;
    const int levels = doc ? doc->view().levels() : 1;
    for (int l = 0; l < kMaxLevels; ++l) {
        for (int k = 0; k < kMaxCells; ++k) {
            const QRect r(1 + k * c.width(), 1 + l * c.height(), c.width(), c.height());
            // Map values: kDepth for the depth column, kFree for an empty cell, and otherwise
            // entry index + 1.
            const int v = map.at(l, k);
            QColor fill;
            if (v == StripCellMap::kDepth)
                fill = m_selection < 0 ? QColor(0x40, 0x40, 0x40) : QColor(0x90, 0x90, 0x90);
            else if (v > 0) {
                const SINF_CRVW *e = m_editor->entry(v - 1);
                // The entry is drawn in its own colour. Blue is used only if the map names an
                // index for which entry() returns nothing.
                const QColor own = e ? colorFromRef(e->colour()) : QColor(Qt::blue);
                // Only the selected entry is drawn at full strength, so it stands out among
                // lightened neighbours.
                fill = v - 1 == m_selection ? own : own.lighter(170);
            } else {
                // Cells outside the header's strips and levels are shaded.
                fill = (k < strips && l < levels) ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xE8);
            }
            p.fillRect(r, fill);
        }
    }
    // Grid lines are drawn after all the fills, so no cell fill covers them.
    p.setPen(QColor(0xC8, 0xC8, 0xC8));
    for (int k = 0; k <= kMaxCells; ++k)
        p.drawLine(1 + k * c.width(), 1, 1 + k * c.width(), 1 + kMaxLevels * c.height());
    for (int l = 0; l <= kMaxLevels; ++l)
        p.drawLine(1, 1 + l * c.height(), 1 + kMaxCells * c.width(), 1 + l * c.height());
    // The selected entry framed in black.
    if (const SINF_CRVW *e = m_editor->entry(m_selection)) {
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        // The frame covers the entry's width in cells on its single level and is pulled in by 1
        // pixel so the 2-pixel pen stays inside the entry.
        p.drawRect(QRect(1 + e->left() * c.width(), 1 + e->level() * c.height(), e->width() * c.width(), c.height()).adjusted(1, 1, -1, -1));
    }
}

void StripMapWidget::mousePressEvent(QMouseEvent *e)
{
    const QPoint at = cellAt(e->position().toPoint());
    // The drag is cleared on every press, so a press outside the map or on a free cell cannot keep
    // dragging.
    m_dragging = false;
    if (at.x() < 0)
        return;
    const int v = m_editor->cellMap().at(at.x(), at.y());
    if (v == StripCellMap::kFree)
        return; // free cells ignore the click
    // A click on the depth column selects -1; a click on an entry cell selects value - 1, its
    // index.
    const int entry = v == StripCellMap::kDepth ? -1 : v - 1;
    m_selection = entry;
    if (const SINF_CRVW *en = m_editor->entry(entry))
        m_grabOffset = at.y() - en->left();
    m_dragging = true;
    // The dialog answers picked by selecting list row entry + 1, so -1 selects the depth row.
    Q_EMIT picked(entry);
    update();
}

void StripMapWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_dragging)
        return;
    const QPoint at = cellAt(e->position().toPoint());
    if (at.x() < 0)
        return;
    bool done = false;
    if (m_selection < 0) {
        const CQ7PlnDoc *doc = m_editor->document();
        // The depth column is moved only when the mouse is over another cell, so moving within its
        // own cell asks the editor for nothing.
        if (doc && at.y() != doc->view().depthPos())
            done = m_editor->moveDepthColumn(at.y());
    } else {
        // x is the level under the mouse, and the new left strip is the cell minus the grab
        // offset; the editor refuses places that are taken or already the entry's own.
        done = m_editor->drag(m_selection, at.x(), at.y() - m_grabOffset);
    }
    if (done) {
        update();
        // moved is emitted only for accepted moves, so the sliders follow the map without a call
        // per mouse event.
        Q_EMIT moved();
    }
}

void StripMapWidget::mouseReleaseEvent(QMouseEvent *) { m_dragging = false; }

// --- the dialog ------------------------------------------------------------------------

CEditGrfDlg::CEditGrfDlg(CQ7PlnDoc *doc, ViewEditor::Mode mode, QWidget *parent)
    : QDialog(parent), m_editor(doc, mode, currentAddCurveSettings())
{
    setWindowTitle(msg(Text::Title));
    // The dialog deletes itself, with its ViewEditor, when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // The editor's QPointer reports when the document is destroyed, and the dialog then closes
    // instead of editing nothing.
    connect(&m_editor, &ViewEditor::documentClosed, this, &QDialog::close);

    auto *top = new QHBoxLayout;
    top->addLayout(buildListBox());
    top->addLayout(buildMapBox(), 1);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buildFieldsRow());

    const bool blank = mode == ViewEditor::Mode::Blank;
    // syncControls sets this state again for each selection; it is set here so the shift field is
    // never usable in Blank mode.
    m_shift->setEnabled(!blank);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        // Pending text is applied before the controls are refilled, because syncControls would
        // otherwise overwrite it with the new entry's values.
        applyPending();
        syncControls();
    });
    // The list is filled only after currentRowChanged is connected, and selectRow(0) then starts
    // on the depth column with the controls in step.
    fillList();
    selectRow(0);
}

QPushButton *CEditGrfDlg::button(int text)
{
    auto *b = new QPushButton(msg(text));
    // No button may take Return, so Return in the list reaches the event filter (rename) and
    // Return in a field only finishes editing.
    b->setAutoDefault(false);
    return b;
}

QLayout *CEditGrfDlg::buildListBox()
{
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("curves"));
    m_list->setMinimumWidth(220);
    m_list->installEventFilter(this);
    m_edit = button(Text::Edit);
    m_add = button(Text::Add);
    m_remove = button(Text::Remove);
    m_colour = button(Text::Colour);
    m_up = button(Text::Up);
    m_down = button(Text::Down);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_edit, m_add, m_remove, m_colour, m_up, m_down})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *listBox = new QGridLayout;
    listBox->addWidget(new QLabel(msg(Text::CurvesList)), 0, 0);
    listBox->addWidget(m_list, 1, 0);
    listBox->addLayout(buttons, 1, 1);

    connect(m_edit, &QPushButton::clicked, this, &CEditGrfDlg::renameEntry);
    connect(m_add, &QPushButton::clicked, this, &CEditGrfDlg::addEntry);
    connect(m_remove, &QPushButton::clicked, this, &CEditGrfDlg::removeEntry);
    connect(m_colour, &QPushButton::clicked, this, &CEditGrfDlg::chooseColour);
    connect(m_up, &QPushButton::clicked, this, [this] { moveEntry(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveEntry(1); });
    return listBox;
}

QLayout *CEditGrfDlg::buildMapBox()
{
    m_map = new StripMapWidget(&m_editor);
    m_level = new QSlider(Qt::Vertical);
    // Sliders count from 1 like the dialog's labels; every handler subtracts 1 before calling the
    // editor.
    m_level->setRange(1, kMaxLevels);
    m_level->setInvertedAppearance(true); // level 1 at the top, as in the header
    m_level->setPageStep(1);
    m_strip = new QSlider(Qt::Horizontal);
    m_strip->setRange(1, kMaxCells);
    m_strip->setPageStep(1);
    m_width = new QSlider(Qt::Horizontal);
    // Provisional range; syncControls resets it for each entry from maxEntryWidth and the current
    // width.
    m_width->setRange(1, kMaxEntryWidth);
    m_width->setPageStep(1);
    auto *mapBox = new QGridLayout;
    mapBox->addWidget(new QLabel(msg(Text::Level)), 0, 0, Qt::AlignHCenter);
    mapBox->addWidget(m_level, 1, 0, Qt::AlignHCenter);
    mapBox->addWidget(m_map, 1, 1);
    mapBox->addWidget(new QLabel(msg(Text::Strip)), 2, 1);
    mapBox->addWidget(m_strip, 3, 1);
    mapBox->addWidget(new QLabel(msg(Text::Width)), 4, 1);
    mapBox->addWidget(m_width, 5, 1);
    mapBox->setRowStretch(1, 1);
    mapBox->setColumnStretch(1, 1);

    // Connected once the ranges are set (setting a range moves the value).
    connect(m_map, &StripMapWidget::picked, this, [this](int entry) { selectRow(entry + 1); });
    connect(m_map, &StripMapWidget::moved, this, &CEditGrfDlg::syncControls);
    connect(m_strip, &QSlider::valueChanged, this, [this](int v) {
        if (m_syncing)
            return;
        // With the depth row selected, the strip slider moves the depth column to cell v - 1.
        if (entryIndex() < 0)
            m_editor.moveDepthColumn(v - 1);
        else
            m_editor.moveToStrip(entryIndex(), v - 1);
        syncControls(); // a refused move puts the slider back
    });
    connect(m_level, &QSlider::valueChanged, this, [this](int v) {
        if (m_syncing)
            return;
        // The level and width sliders are disabled with the depth row selected, so these handlers
        // only run for entries.
        m_editor.moveToLevel(entryIndex(), v - 1);
        syncControls();
    });
    connect(m_width, &QSlider::valueChanged, this, [this](int v) {
        if (m_syncing)
            return;
        m_editor.setWidth(entryIndex(), v);
        syncControls();
    });
    return mapBox;
}

QLayout *CEditGrfDlg::buildFieldsRow()
{
    m_scale = new QLineEdit;
    m_offset = new QLineEdit;
    m_shift = new QLineEdit;
    for (QLineEdit *e : {m_scale, m_offset, m_shift})
        e->setMaximumWidth(140);
    m_divisions = new QSpinBox;
    m_divisions->setRange(2, 10);
    m_screenStrips = new QSpinBox;
    m_screenStrips->setRange(1, 50);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(msg(Text::Scale)), 0, 0);
    fields->addWidget(m_scale, 0, 1);
    fields->addWidget(new QLabel(msg(Text::Offset)), 1, 0);
    fields->addWidget(m_offset, 1, 1);
    fields->addWidget(new QLabel(msg(Text::Shift)), 2, 0);
    fields->addWidget(m_shift, 2, 1);
    fields->addWidget(new QLabel(msg(Text::Divisions)), 0, 2);
    fields->addWidget(m_divisions, 0, 3);
    fields->addWidget(new QLabel(msg(Text::ScreenStrips)), 1, 2);
    fields->addWidget(m_screenStrips, 1, 3);
    auto *refresh = button(Text::Refresh);
    auto *close = button(Text::Close);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(fields, 1);
    auto *closeBox = new QVBoxLayout;
    closeBox->addWidget(refresh);
    closeBox->addWidget(close);
    closeBox->addStretch();
    bottom->addLayout(closeBox);

    connect(refresh, &QPushButton::clicked, this, &CEditGrfDlg::refresh);
    connect(close, &QPushButton::clicked, this, &CEditGrfDlg::reject);
    for (QLineEdit *e : {m_scale, m_offset, m_shift}) {
        connect(e, &QLineEdit::textEdited, this, [this] {
            // The document is marked modified as soon as the user types, before the value is
            // applied.
            m_pending = true;
            if (m_editor.document())
                m_editor.document()->setModified(true);
        });
        // Losing focus or pressing Return in a field applies all three fields together through
        // applyPending.
        connect(e, &QLineEdit::editingFinished, this, &CEditGrfDlg::applyPending);
    }
    connect(m_divisions, &QSpinBox::valueChanged, this, [this](int v) {
        // m_syncing lets syncControls write the header values back into the spin boxes without
        // storing them again.
        if (!m_syncing)
            m_editor.setDivisions(v);
    });
    connect(m_screenStrips, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_editor.setScreenStrips(v);
    });
    return bottom;
}

void CEditGrfDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The dialog is placed only on its first show; later shows keep wherever the user moved it.
    if (m_placed)
        return;
    m_placed = true;
    // At the bottom of the screen's work area, centred horizontally.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // QRect::bottom() is the last pixel row, so + 1 puts the frame's bottom on the work area's
    // edge. For example, an area of height 1040 at top 0 and a frame of 300 give y = 1039 - 300 +
    // 1 = 740, ending at 1040.
    move(area.left() + (area.width() - frame.width()) / 2, area.bottom() - frame.height() + 1);
}

// With no current row this returns 0, so entryIndex() gives -1 and the depth column is treated as
// selected.
int CEditGrfDlg::currentRow() const { return std::max(0, m_list->currentRow()); }

void CEditGrfDlg::selectRow(int row)
{
    // The row is clamped to the list, so callers may pass a row one past the end or -1.
    m_list->setCurrentRow(std::clamp(row, 0, m_list->count() - 1));
    syncControls();
}

void CEditGrfDlg::fillList()
{
    const int keep = m_list->currentRow();
    m_syncing = true;
    m_list->clear();
    m_list->addItem(msg(Text::DepthItem));
    for (int i = 0; i < m_editor.entryCount(); ++i)
        m_list->addItem(m_editor.entry(i)->name());
    // The previous row is kept, clamped to the new length, so a list that shrank selects its last
    // row.
    m_list->setCurrentRow(std::clamp(keep, 0, m_list->count() - 1));
    m_syncing = false;
}

void CEditGrfDlg::syncControls()
{
    m_syncing = true;
    const int index = entryIndex();
    const SINF_CRVW *e = m_editor.entry(index);
    const CQ7PlnDoc *doc = m_editor.document();
    const bool blank = m_editor.mode() == ViewEditor::Mode::Blank;
    m_map->setSelection(e ? index : -1);
    if (e) {
        m_level->setEnabled(true);
        m_width->setEnabled(true);
        // Values are stored from 0 and shown from 1.
        m_level->setValue(e->level() + 1);
        m_strip->setValue(e->left() + 1);
        // The upper bound never falls below the entry's current width, so a width read from a file
        // that exceeds maxEntryWidth still shows without being clamped.
        m_width->setRange(1, std::max(maxEntryWidth(*e), e->width()));
        m_width->setValue(e->width());
        // While edits are pending the fields keep the user's text; otherwise they show the stored
        // scale and offset in physical units and the shift in metres from centimetres.
        if (!m_pending) {
            m_scale->setText(QString::number(e->scale() / 10000));
            m_offset->setText(numberText(e->offset() / 10000.0));
            m_shift->setText(blank ? QString() : numberText(e->shift() / 100.0));
        }
    } else {
        m_level->setEnabled(false);
        m_width->setEnabled(false);
        // For the depth row the strip slider shows the depth column's position, 1-based.
        m_strip->setValue((doc ? doc->view().depthPos() : 0) + 1);
        m_scale->clear();
        m_offset->clear();
        m_shift->clear();
    }
    m_scale->setEnabled(e != nullptr);
    m_offset->setEnabled(e != nullptr);
    m_shift->setEnabled(e != nullptr && !blank);
    m_edit->setEnabled(e && blank);
    m_add->setEnabled(blank && doc);
    m_remove->setEnabled(e && blank);
    m_colour->setEnabled(e != nullptr);
    m_up->setEnabled(e && index > 0);
    m_down->setEnabled(e && index + 1 < m_editor.entryCount());
    if (doc) {
        // The header values are clamped to the spin boxes' ranges, so a value outside them is
        // shown at the nearest limit.
        m_divisions->setValue(std::clamp(doc->view().head.divisions(), 2, 10));
        m_screenStrips->setValue(std::clamp(doc->view().head.screenStrips(), 1, 50));
    }
    m_syncing = false;
}

void CEditGrfDlg::applyPending()
{
    if (!m_pending)
        return;
    // The flag is cleared first, so each edit is applied once even when several signals reach
    // here.
    m_pending = false;
    const int index = entryIndex();
    if (!m_editor.entry(index))
        return;
    // Commas are turned into dots, so both 1,5 and 1.5 are read as one and a half.
    const auto scale = parseDouble(m_scale->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
    const auto offset = parseDouble(m_offset->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
    // Scale and offset are applied only when the scale parses; an unreadable offset then counts as
    // 0.
    if (scale)
        m_editor.setScaleOffset(index, *scale, offset.value_or(0.0));
    if (m_editor.mode() == ViewEditor::Mode::Curves) {
        if (const auto shift = parseDouble(m_shift->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'))))
            m_editor.setShift(index, *shift);
    }
    if (m_editor.document())
        Q_EMIT m_editor.document()->changed();
    syncControls();
}

void CEditGrfDlg::refresh()
{
    applyPending();
    m_editor.refresh();
    syncControls();
}

void CEditGrfDlg::reject()
{
    // Closing by Close or Esc first applies pending edits and recomputes the header counts, so the
    // document is left consistent.
    refresh();
    QDialog::reject();
}

void CEditGrfDlg::renameEntry()
{
    const int index = entryIndex();
    const SINF_CRVW *e = m_editor.entry(index);
    if (!e || m_editor.mode() != ViewEditor::Mode::Blank)
        return;
    QString name;
    if (!askText(this, msg(Text::CurveName), e->name(), kMaxNameChars, &name))
        return;
    if (m_editor.rename(index, name)) {
        // Only the list item's text changes; it takes the name as the editor stored it, which may
        // differ from what was typed.
        m_list->item(index + 1)->setText(m_editor.entry(index)->name());
        syncControls();
    }
}

void CEditGrfDlg::addEntry()
{
    if (m_editor.mode() != ViewEditor::Mode::Blank)
        return;
    // Pending edits are applied while the current row still names the entry they were typed for,
    // before the list is rebuilt.
    applyPending();
    const int k = chooseCurveType(this);
    if (k < 0)
        return;
    const SCurveName &c = referenceData().curveNames().entry(k);
    const int index = m_editor.addEntry(c.name, c.mnemonic, c.scale, c.vector);
    if (index < 0)
        return;
    fillList();
    selectRow(index + 1);
}

void CEditGrfDlg::removeEntry()
{
    const int index = entryIndex();
    if (!m_editor.entry(index) || m_editor.mode() != ViewEditor::Mode::Blank)
        return;
    // Edits typed for the removed entry are dropped.
    m_pending = false;
    if (!m_editor.remove(index))
        return;
    fillList();
    // The next item, or the previous one when the last was removed.
    selectRow(std::min(index + 1, m_editor.entryCount()));
}

void CEditGrfDlg::chooseColour()
{
    const int index = entryIndex();
    const SINF_CRVW *e = m_editor.entry(index);
    if (!e)
        return;
    const QColor c = QColorDialog::getColor(colorFromRef(e->colour()), this, msg(Text::Colour));
    if (!c.isValid())
        return;
    // The colour is packed as a COLORREF with red in the low byte; pure red gives 0x0000FF.
    m_editor.setColour(index, std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16);
    m_map->update();
}

void CEditGrfDlg::moveEntry(int by)
{
    const int index = entryIndex();
    // The neighbour must exist, so the first entry cannot go up and the last cannot go down.
    if (!m_editor.entry(index) || !m_editor.entry(index + by))
        return;
    applyPending();
    if (!m_editor.exchange(index, index + by))
        return;
    fillList();
    // The selection follows the moved entry to its new row.
    selectRow(index + by + 1);
}

bool CEditGrfDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        const bool alt = k->modifiers() & Qt::AltModifier;
        const bool blank = m_editor.mode() == ViewEditor::Mode::Blank;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (blank)
                renameEntry();
            // Return, Insert and Delete are consumed in both modes, so in curves mode they do
            // nothing.
            return true;
        case Qt::Key_Insert:
            if (blank)
                addEntry();
            return true;
        case Qt::Key_Delete:
            if (blank)
                removeEntry();
            return true;
        case Qt::Key_Space:
            chooseColour();
            return true;
        case Qt::Key_Up:
        // Alt+Up and Alt+Down reorder entries; plain arrows fall through to the list to change the
        // row.
        case Qt::Key_Down:
            if (alt) {
                moveEntry(k->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kvelt::plotting
