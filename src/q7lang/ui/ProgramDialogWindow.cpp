/*
 * Builds a modal window at run time from a ProgramDialog description and copies the user's input
 * back into that description. layOut computes the positions from the font metrics and from a
 * callback that measures each static text in its own font variant. The labels and controls are
 * then placed at the returned pixel rectangles. Controls are created in the description's order
 * and kept in m_widgets, and onOk depends on m_widgets[i] matching dialog.controls[i]. OK checks
 * the GET_NUM form before writing the state, and Cancel leaves the description as it was.
 */
#include "q7lang/ui/ProgramDialogWindow.h"

#include "q7lang/Q7Texts.h"

#include "base/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace kvelt::q7lang::ui {

namespace {

constexpr int kCancelCaption = 60003;   // "Cancel" of the base texts
constexpr int kProgramName = 57344;

// The letters whose mean advance is a font's average character width.
const QString kAverageSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

DialogFontMetrics metricsOf(const QFont &font)
{
    const QFontMetrics fm(font);
    DialogFontMetrics m;
    // The sample has 52 letters, so dividing by 26 and then rounding half of that gives the mean
    // advance, rounded. For example, 364 pixels gives 14, and (14+1)/2 gives 7. The clamp keeps
    // the width at 1 or more, never zero.
    m.averageCharWidth = std::max(1, (fm.horizontalAdvance(kAverageSample) / 26 + 1) / 2);
    m.charHeight = std::max(1, fm.height());
    return m;
}

// The font variant of a static text.
QFont variantOf(const QFont &base, const StaticText &t)
{
    QFont f = base;
    f.setBold(t.bold);
    f.setItalic(t.italic);
    f.setUnderline(t.underline);
    return f;
}

// The width is rounded up so a text is never given less than its fractional advance.
int textWidth(const QFont &font, const QString &text) { return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))); }

QRect pixels(const DialogRect &r) { return QRect(r.left, r.top, r.width, r.height); }

// A simple combo box: an edit field over a list that is always shown; a
// line chosen in the list is put into the field.
class SimpleCombo : public QWidget {
public:
    SimpleCombo(const QStringList &lines, QWidget *parent) : QWidget(parent)
    {
        m_edit = new QLineEdit(this);
        // Input is limited to 255 characters, the same limit as the window's other edit fields.
        m_edit->setMaxLength(255);
        m_list = new QListWidget(this);
        m_list->addItems(lines);
        // The list takes no focus, so keyboard focus reaches the edit field through the focus
        // proxy.
        m_list->setFocusPolicy(Qt::NoFocus);
        setFocusProxy(m_edit);
        // Choosing a line copies it into the field, while typing in the field does not change the
        // list's selection.
        QObject::connect(m_list, &QListWidget::currentTextChanged, m_edit, &QLineEdit::setText);
    }
    QLineEdit *edit() const { return m_edit; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The edit field gets its natural height, or the whole widget's height if that is smaller,
        // and the list fills the rest down to zero height.
        const int h = std::min(height(), m_edit->sizeHint().height());
        m_edit->setGeometry(0, 0, width(), h);
        m_list->setGeometry(0, h, width(), std::max(0, height() - h));
    }

private:
    QLineEdit *m_edit;
    QListWidget *m_list;
};

class ProgramDialogWindow : public QDialog {
public:
    ProgramDialogWindow(QWidget *parent, ProgramDialog &dialog) : QDialog(parent), m_dialog(dialog)
    {
        setWindowTitle(dialog.title);
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
        const QFont base = font();
        const DialogFontMetrics m = metricsOf(base);
        // Measuring each text in its own variant means bold or italic text gets a box wide enough
        // for that font.
        const DialogLayout layout = layOut(dialog, m, [&](const StaticText &t) { return textWidth(variantOf(base, t), t.text); });

        for (size_t i = 0; i < dialog.texts.size(); ++i) {
            const StaticText &t = dialog.texts[i];
            auto *label = new QLabel(this);
            label->setObjectName(QStringLiteral("text%1").arg(i));
            // Plain text format shows program strings that contain markup characters literally.
            label->setTextFormat(Qt::PlainText);
            label->setText(t.text);
            label->setFont(variantOf(base, t));
            // Only the texts of the GET_NUM form wrap.
            label->setWordWrap(dialog.form == ProgramDialog::Form::NumberQuestion);
            label->setAlignment((t.rightAligned() ? Qt::AlignRight : Qt::AlignLeft) |
                                (t.centredVertically() ? Qt::AlignVCenter : Qt::AlignTop));
            label->setGeometry(pixels(layout.texts[i]));
        }
        for (size_t i = 0; i < dialog.controls.size(); ++i)
            m_widgets.push_back(makeControl(dialog.controls[i], int(i), pixels(layout.controls[i])));

        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("ok"));
        ok->setDefault(true);
        ok->setGeometry(pixels(layout.ok));
        auto *cancel = new QPushButton(msg(kCancelCaption), this);
        cancel->setObjectName(QStringLiteral("cancel"));
        cancel->setGeometry(pixels(layout.cancel));
        connect(ok, &QPushButton::clicked, this, &ProgramDialogWindow::onOk);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The window is fixed to the computed client size and cannot be resized.
        setFixedSize(layout.clientWidth, layout.clientHeight);

        // The first control takes the input focus once the window is up.
        if (!m_widgets.empty())
            QTimer::singleShot(10, this, [this] { m_widgets.front()->setFocus(Qt::OtherFocusReason); });
    }

private:
    QWidget *makeControl(const DialogControl &c, int index, QRect r)
    {
        QWidget *w = nullptr;
        switch (c.kind) {
        case ControlKind::Number:
        case ControlKind::String: {
            auto *e = new QLineEdit(c.text, this);
            e->setMaxLength(255);
            w = e;
            break;
        }
        case ControlKind::Check: {
            auto *b = new QCheckBox(c.caption, this);
            b->setChecked(c.checked);
            w = b;
            break;
        }
        case ControlKind::List: {
            auto *l = new QListWidget(this);
            l->addItems(c.lines);
            l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            l->setCurrentRow(c.selected);
            w = l;
            break;
        }
        case ControlKind::Combo:
            // comboType 1 gives an always-open SimpleCombo. Type 2 gives an editable box that
            // starts with no selection and empty text. Any other value gives a drop-down that
            // selects c.selected.
            if (c.comboType == 1) {
                w = new SimpleCombo(c.lines, this);
                break;
            }
            auto *b = new QComboBox(this);
            b->addItems(c.lines);
            b->setEditable(c.comboType == 2);
            if (c.comboType == 2) {
                b->setCurrentIndex(-1);
                b->lineEdit()->setMaxLength(255);
                b->clearEditText();
            } else {
                b->setCurrentIndex(c.selected);
            }
            // The rectangle's height is the extent of the open list.
            const int h = std::min(r.height(), b->sizeHint().height());
            // For example, a rectangle 120 pixels high with h = 24 and a line height of 16 gives
            // (120-24)/16 = 6 visible items. The result is never below 1.
            b->setMaxVisibleItems(std::max(1, (r.height() - h) / std::max(1, QFontMetrics(font()).height())));
            // The box itself takes only its own height; the rest of the rectangle was only the
            // extent of its open list.
            r.setHeight(h);
            w = b;
            break;
        }
        // Ids start at DialogControl::kFirstId and follow the control's index.
        w->setObjectName(QStringLiteral("control%1").arg(DialogControl::kFirstId + index));
        w->setFocusPolicy(Qt::StrongFocus);
        w->setGeometry(r);
        return w;
    }

    // Reads each control's state; the GET_NUM form refuses a field that
    // holds no number.
    void onOk()
    {
        // The method works on a copy so that a refused GET_NUM entry leaves the description
        // unchanged.
        std::vector<DialogControl> state = m_dialog.controls;
        for (size_t i = 0; i < state.size(); ++i) {
            DialogControl &c = state[i];
            QWidget *w = m_widgets[i];
            if (auto *e = qobject_cast<QLineEdit *>(w))
                c.text = e->text();
            else if (auto *b = qobject_cast<QCheckBox *>(w))
                c.checked = b->isChecked();
            else if (auto *l = qobject_cast<QListWidget *>(w))
                c.selected = l->selectedItems().isEmpty() ? -1 : l->currentRow();
            else if (auto *cb = qobject_cast<QComboBox *>(w)) {
                // A combo box of type 3 returns the chosen index, and the other types return the
                // shown text.
                if (c.comboType == 3)
                    c.selected = cb->currentIndex();
                else
                    c.text = cb->currentText();
            } else if (auto *s = dynamic_cast<SimpleCombo *>(w))
                c.text = s->edit()->text();
        }
        if (m_dialog.form == ProgramDialog::Form::NumberQuestion) {
            ProgramDialog entered = m_dialog;
            entered.controls = state;
            // The number is checked on a copy that holds the entered state, because enteredNumber
            // reads it from the controls.
            if (!entered.enteredNumber()) {
                QMessageBox::warning(this, msg(kProgramName), msg(Q7Msg::NotANumber));
                if (!m_widgets.empty()) {
                    m_widgets.front()->setFocus(Qt::OtherFocusReason);
                    if (auto *e = qobject_cast<QLineEdit *>(m_widgets.front()))
                        e->selectAll();
                }
                // Returning here keeps the window open for another try.
                return;
            }
        }
        // Only after the check passes does the caller's description receive the new state.
        m_dialog.controls = std::move(state);
        accept();
    }

    ProgramDialog &m_dialog;
    std::vector<QWidget *> m_widgets;
};

} // namespace

bool showProgramDialog(QWidget *parent, ProgramDialog &dialog)
{
    ProgramDialogWindow w(parent, dialog);
    return w.exec() == QDialog::Accepted;
}

} // namespace kvelt::q7lang::ui
