/*
 * Shows one line edit above OK and Cancel buttons. The edit starts with the given text and takes
 * at most maxLength characters. text reads the edit after the dialog closes.
 */
#include "processing/ui/TextEntryDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace kvelt::processing::ui {

TextEntryDlg::TextEntryDlg(const QString &title, const QString &text, int maxLength, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("TextEntryDlg"));
    // Cutting the text first makes the preset obey the limit as well as later typing.
    m_edit = new QLineEdit(text.left(maxLength));
    m_edit->setMaxLength(maxLength);
    // Wide enough to show a whole name, and most of a long comment.
    m_edit->setMinimumWidth(m_edit->fontMetrics().averageCharWidth() * std::clamp(maxLength, 40, 90));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_edit);
    v->addWidget(buttons);
}

QString TextEntryDlg::text() const { return m_edit->text(); }

} // namespace kvelt::processing::ui
