/*
 * Shows the emblem in a modal frameless dialog, centred on the work area of the parent's screen
 * and two thirds of its size. Each resize redraws the emblem into an image of the box's size in
 * the palette's colours, and painting only stretches that image over the box.
 */
#include "app/ui/AboutBox.h"
#include "app/ui/Emblem.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace kvelt {

AboutBox::AboutBox(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setModal(true);
    setGeometry(placement(parent));
}

QRect AboutBox::placement(const QWidget *anchor)
{
    // With no anchor or no screen it falls back to the primary screen, and with no screen at all
    // to a 1024×768 area, which gives a 682×512 box at (171, 128).
    QScreen *screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size(work.width() * 2 / 3, work.height() * 2 / 3);
    return QRect(work.left() + (work.width() - size.width()) / 2, work.top() + (work.height() - size.height()) / 2,
                 size.width(), size.height());
}

void AboutBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The emblem of the main window's proportions, scaled to the box.
    m_emblem = QImage(size(), QImage::Format_RGB32);
    drawEmblem(m_emblem, EmblemStyle::fromPalette(palette()));
}

void AboutBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_emblem.isNull())
        p.drawImage(rect(), m_emblem);
}

void AboutBox::mousePressEvent(QMouseEvent *) { accept(); }

void AboutBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(event);
}

} // namespace kvelt
