#pragma once
// Widget tests save a picture of a window as <KVELT_GRAB_DIR>/<name>.png
// when that variable is set (for looking at what was built).

#include <QApplication>
#include <QString>
#include <QWidget>

namespace kvelt::test {

inline void grab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KVELT_GRAB_DIR");
    if (dir.isEmpty())
        return;
    w->show();
    QApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace kvelt::test
