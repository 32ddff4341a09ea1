/*
 * Edits the list of primitives of a Plotting document (SPrimPlnW values in m_doc->primitives()),
 * alongside a view whose remembered depths can be copied into them. The list shows each
 * primitive's type name, and the fields show its top and bottom in metres, its colour, its type's
 * help and its editable text. Each action changes the vector in place, rebuilds the list through
 * refreshList(), reselects through select() and showSelected(), and then calls changed() to mark
 * the document modified and redraw it. setTarget() switches the dialog to another document and
 * view, and when the document is destroyed it falls back to no target with every control disabled.
 * Typed text is stored on editingFinished and before any action that changes the selection or
 * target.
 */
#include "plotting/ui/CEditPrimDlg.h"

#include "base/Messages.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/CQ7PlnPaint.h"
#include "plotting/Primitives.h"
#include "plotting/ui/CQ7PlnView.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kvelt::plotting {

namespace {
enum Text {
    Title = 17190, ListCaption, TopCaption, BottomCaption, ColourCaption, Refresh, CurveNumbers, SelectTitle,
    Add, Delete, MoveUp, MoveDown, DepthsFromView
};
constexpr int kClose = 8213;
constexpr int kMaxText = 255;

// Centimetres are shown in metres with a leading space; for example, 12345 gives " 123.45".
QString metres(std::int32_t cm) { return formatText(QStringLiteral(" %g"), {double(cm) * 0.01}); }
} // namespace

CEditPrimDlg::CEditPrimDlg(CQ7PlnDoc *doc, CQ7PlnView *view, QWidget *parent) : QDialog(parent), m_doc(doc), m_view(view)
{
    setWindowTitle(msg(Title));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    m_list = new QListWidget;
    m_top = new QLabel;
    m_bottom = new QLabel;
    m_swatch = new QLabel;
    m_swatch->setFixedSize(48, 18);
    m_swatch->setAutoFillBackground(true);
    m_help = new QPlainTextEdit;
    m_help->setReadOnly(true);
    m_text = new QLineEdit;
    m_text->setMaxLength(kMaxText);
    auto button = [](int id) { return new QPushButton(msg(id)); };
    m_add = button(Add);
    m_delete = button(Delete);
    m_up = button(MoveUp);
    m_down = button(MoveDown);
    m_depths = button(DepthsFromView);
    m_colour = button(ColourCaption);
    m_refresh = button(Refresh);
    m_numbers = button(CurveNumbers);
    m_close = button(kClose);
    m_refresh->setDefault(true);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(msg(TopCaption)), 0, 0);
    fields->addWidget(m_top, 0, 1);
    fields->addWidget(new QLabel(msg(BottomCaption)), 1, 0);
    fields->addWidget(m_bottom, 1, 1);
    fields->addWidget(new QLabel(msg(ColourCaption)), 2, 0);
    fields->addWidget(m_swatch, 2, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_delete, m_up, m_down, m_depths, m_colour})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    auto *listBox = new QVBoxLayout;
    listBox->addWidget(new QLabel(msg(ListCaption)));
    listBox->addWidget(m_list);
    top->addLayout(listBox, 2);
    auto *mid = new QVBoxLayout;
    mid->addLayout(fields);
    mid->addWidget(m_help, 1);
    top->addLayout(mid, 3);
    top->addLayout(buttons);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_text, 1);
    bottom->addWidget(m_refresh);
    bottom->addWidget(m_numbers);
    bottom->addWidget(m_close);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(bottom);
    resize(720, 380);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showSelected(); });
    connect(m_add, &QPushButton::clicked, this, [this] {
        QStringList names;
        for (const PrimitiveType &t : kPrimitiveTypes)
            names << QString::fromUtf16(t.name);
        bool ok = false;
        const QString chosen = QInputDialog::getItem(this, msg(SelectTitle), msg(ListCaption), names, 0, false, &ok);
        if (ok)
            addPrimitive(int(names.indexOf(chosen)));
    });
    connect(m_delete, &QPushButton::clicked, this, &CEditPrimDlg::deleteSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(m_depths, &QPushButton::clicked, this, &CEditPrimDlg::depthsFromView);
    connect(m_colour, &QPushButton::clicked, this, [this] {
        const int i = selected();
        if (i < 0)
            return;
        const QColor start = colorFromRef(m_doc->primitives()[size_t(i)].colour());
        const QColor c = QColorDialog::getColor(start, this, msg(ColourCaption));
        if (c.isValid())
            setSelectedColour(std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16);
    });
    connect(m_text, &QLineEdit::textEdited, this, [this] {
        if (m_doc)
            m_doc->setModified(true);
    });
    connect(m_text, &QLineEdit::editingFinished, this, &CEditPrimDlg::storeText);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        storeText();
        if (m_doc)
            Q_EMIT m_doc->changed();
    });
    connect(m_numbers, &QPushButton::clicked, this, [this] {
        if (m_view)
            m_view->showCurveNumbers();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    CQ7PlnDoc *first = m_doc;
    // m_doc is cleared first, so the equality test in setTarget cannot return early and the first
    // setup always runs.
    m_doc = nullptr;
    setTarget(first, m_view);
}

void CEditPrimDlg::setTarget(CQ7PlnDoc *doc, CQ7PlnView *view)
{
    if (doc == m_doc && view == m_view)
        return;
    // The text being typed is stored in the old document before the target changes.
    storeText();
    // The old document's destroyed connection is removed, so its later destruction cannot clear
    // the new target.
    disconnect(m_docGone);
    m_doc = doc;
    m_view = view;
    // A Plotting closed under the editor leaves it empty until another one
    // becomes active.
    if (m_doc)
        m_docGone = connect(m_doc, &QObject::destroyed, this, [this] { setTarget(nullptr, nullptr); });
    refreshList();
    select(0);
}

int CEditPrimDlg::selected() const
{
    const int i = m_list->currentRow();
    // -1 when there is no document or when the row is out of range, so callers check one value
    // before indexing primitives().
    return m_doc && i >= 0 && size_t(i) < m_doc->primitives().size() ? i : -1;
}

void CEditPrimDlg::select(int index)
{
    // An empty list selects no row (-1), which disables the controls in showSelected.
    m_list->setCurrentRow(m_list->count() ? std::clamp(index, 0, m_list->count() - 1) : -1);
    showSelected();
}

void CEditPrimDlg::refreshList()
{
    // Signals are blocked while the list is rebuilt, so showSelected does not run for intermediate
    // rows; callers follow with select().
    const QSignalBlocker block(m_list);
    m_list->clear();
    if (!m_doc)
        return;
    for (const SPrimPlnW &p : m_doc->primitives()) {
        const int t = p.type();
        // A type beyond the table is shown as # and its number instead of a name.
        m_list->addItem(t < kPrimitiveTypeCount ? QString::fromUtf16(kPrimitiveTypes[t].name) : QStringLiteral("#%1").arg(t));
    }
}

void CEditPrimDlg::showSelected()
{
    const int i = selected();
    const bool any = i >= 0;
    for (QWidget *w : std::initializer_list<QWidget *>{m_text, m_refresh, m_numbers, m_delete, m_up, m_down, m_depths, m_colour})
        w->setEnabled(any);
    if (!any) {
        m_top->clear();
        m_bottom->clear();
        m_help->clear();
        m_text->clear();
        m_swatch->setPalette(palette());
        return;
    }
    const SPrimPlnW &p = m_doc->primitives()[size_t(i)];
    m_top->setText(metres(p.top()));
    // Only types that span an interval show a bottom depth.
    m_bottom->setText(primitiveSpansInterval(p.type()) ? metres(p.bottom()) : QString());
    QPalette pal = m_swatch->palette();
    pal.setColor(QPalette::Window, colorFromRef(p.colour()));
    m_swatch->setPalette(pal);
    m_help->setPlainText(p.type() < kPrimitiveTypeCount ? QString::fromUtf16(kPrimitiveTypes[p.type()].help) : QString());
    // The field is filled with at most kMaxText characters, the same limit the field puts on
    // typing.
    m_text->setText(p.text.left(kMaxText));
}

void CEditPrimDlg::changed()
{
    if (!m_doc)
        return;
    m_doc->setModified(true);
    Q_EMIT m_doc->changed();
}

void CEditPrimDlg::addPrimitive(int type)
{
    if (!m_doc || type < 0 || type >= kPrimitiveTypeCount)
        return;
    // Text typed for the old selection is stored before the new primitive becomes the selection.
    storeText();
    SPrimPlnW p;
    p.setType(type);
    // The new primitive takes its type's default colour and template text and is selected at the
    // end of the list.
    p.setColour(kPrimitiveTypes[type].colour);
    p.text = QString::fromUtf16(kPrimitiveTypes[type].templateText);
    m_doc->primitives().push_back(p);
    refreshList();
    select(int(m_doc->primitives().size()) - 1);
    changed();
}

void CEditPrimDlg::deleteSelected()
{
    const int i = selected();
    if (i < 0)
        return;
    m_doc->primitives().erase(m_doc->primitives().begin() + i);
    refreshList();
    // After the erase, row i holds the next primitive; select clamps to the last one when the last
    // was deleted.
    select(i); // the next one, or the previous when the last was deleted
    changed();
}

void CEditPrimDlg::moveSelected(int by)
{
    const int i = selected();
    const int j = i + by;
    if (i < 0 || j < 0 || size_t(j) >= m_doc->primitives().size())
        return;
    // The text is stored before the swap, so it goes with the primitive it was typed for.
    storeText();
    std::swap(m_doc->primitives()[size_t(i)], m_doc->primitives()[size_t(j)]);
    refreshList();
    select(j);
    changed();
}

void CEditPrimDlg::depthsFromView()
{
    const int i = selected();
    if (i < 0 || !m_view || m_view->rememberedDepths().empty())
        return;
    const auto &d = m_view->rememberedDepths();
    SPrimPlnW &p = m_doc->primitives()[size_t(i)];
    if (primitiveSpansInterval(p.type()) && d.size() >= 2) {
        // The last two remembered depths are used in either order. For example, 50000 then 42000
        // gives top 42000 and bottom 50000.
        const std::int32_t a = d[d.size() - 2], b = d.back();
        p.setTop(std::min(a, b));
        p.setBottom(std::max(a, b));
    } else {
        // Point primitives, or a view with a single remembered depth, take only the last depth as
        // the top.
        p.setTop(d.back());
    }
    showSelected();
    changed();
}

void CEditPrimDlg::setSelectedColour(std::uint32_t colorref)
{
    const int i = selected();
    if (i < 0)
        return;
    m_doc->primitives()[size_t(i)].setColour(colorref);
    showSelected();
    changed();
}

void CEditPrimDlg::storeText()
{
    const int i = selected();
    if (i < 0)
        return;
    SPrimPlnW &p = m_doc->primitives()[size_t(i)];
    // The document is marked modified only when the text really differs. Nothing is redrawn here;
    // Refresh emits the document's changed signal.
    if (p.text != m_text->text()) {
        p.text = m_text->text();
        m_doc->setModified(true);
    }
}

} // namespace kvelt::plotting
