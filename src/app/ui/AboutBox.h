#pragma once
// "About program" (command 57664): the emblem in a borderless box in the
// middle of the screen's work area, two thirds of its width and height.
// Any mouse button or Escape closes it.

#include <QDialog>
#include <QImage>

namespace kvelt {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);
    // The geometry the box takes on the screen of `anchor` (or the primary).
    static QRect placement(const QWidget *anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_emblem;
};

} // namespace kvelt
