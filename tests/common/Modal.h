#pragma once
// Widget tests answer a modal dialog that a command opens: `act` runs on
// the dialog as soon as it is the active modal widget of type T. The check
// repeats every 20 ms for up to 10 s, so a dialog that comes up late on a
// busy machine is still answered (a single timer shot that came too early
// would leave it open and the test hanging).

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace kvelt::test {

template <typename T>
void whenModal(QObject *context, std::function<void(T *)> act, int triesLeft = 500)
{
    QTimer::singleShot(20, context, [context, act = std::move(act), triesLeft]() mutable {
        if (auto *dlg = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            act(dlg);
            return;
        }
        if (triesLeft > 0)
            whenModal<T>(context, std::move(act), triesLeft - 1);
    });
}

} // namespace kvelt::test
