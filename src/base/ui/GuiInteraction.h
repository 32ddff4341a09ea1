#pragma once
// The desktop implementation of UserInteraction: message boxes, questions,
// list choices and progress dialogs, always on the interface thread (calls
// from worker threads are blocking queued calls).

#include "base/UserInteraction.h"

#include <QObject>
#include <optional>

class QWidget;

namespace kvelt {

class GuiInteraction : public QObject, public UserInteraction {
    Q_OBJECT
public:
    explicit GuiInteraction(QObject *parent = nullptr);
    // The window that owns the boxes (the main window once it exists).
    void setParentWidget(QWidget *w) { m_parent = w; }

    void message(const QString &text, MsgIcon icon) override;
    Answer ask(const QString &text, bool withCancel, MsgIcon icon) override;
    Answer askPreselected(const QString &text, bool withCancel, MsgIcon icon, Answer preselected) override;
    int choose(const QString &title, const QStringList &items, int current) override;
    std::unique_ptr<Progress> progress(const QString &title) override;

private:
    template <typename F>
    auto onGuiThread(F &&f);
    Answer askBox(const QString &text, bool withCancel, MsgIcon icon, std::optional<Answer> preselected);
    QWidget *m_parent = nullptr;
};

} // namespace kvelt
