#pragma once
// A one-line text dialog with a title and a length limit (the comment of a
// Microprogram, the name of an output curve).

#include <QDialog>

class QLineEdit;

namespace kvelt::processing::ui {

class TextEntryDlg : public QDialog {
    Q_OBJECT
public:
    TextEntryDlg(const QString &title, const QString &text, int maxLength, QWidget *parent = nullptr);
    QString text() const;
    QLineEdit *edit() const { return m_edit; }

private:
    QLineEdit *m_edit;
};

} // namespace kvelt::processing::ui
