/*
 * Shows the UserInteraction calls as Qt dialogs parented to the chosen widget. Every dialog call
 * goes through onGuiThread, which runs the code directly on the interface thread and otherwise
 * posts it there with a blocking queued call and hands back its result. Buttons carry the
 * program's own texts, and progress uses a window-modal QProgressDialog scaled to fit an int
 * range.
 */
#include "base/ui/GuiInteraction.h"
#include "base/ui/GuiTexts.h"
#include "base/Messages.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

namespace kvelt {
namespace {

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString boxTitle() { return msg(GuiMsg::ProgramName); }

class GuiProgress : public Progress {
public:
    GuiProgress(const QString &title, QWidget *parent) : m_dialog(title, msg(GuiMsg::CancelProgress), 0, 0, parent)
    {
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(400);
    }
    void setRange(qint64 total) override
    {
        // QProgressDialog takes int bounds, so large totals are divided: 5,000,000 gives scale 6
        // and a maximum of 833,333; totals up to 1,000,000 keep scale 1.
        m_scale = total > 1000000 ? total / 1000000 + 1 : 1;
        m_dialog.setRange(0, int(total / m_scale));
    }
    void setValue(qint64 value) override
    {
        m_dialog.setValue(int(value / m_scale));
        // Pumping events here keeps the dialog painted and lets its Cancel button register while
        // the caller works on the same thread.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    }
    void setText(const QString &text) override { m_dialog.setLabelText(text); }
    bool cancelled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
    qint64 m_scale = 1;
};

} // namespace

GuiInteraction::GuiInteraction(QObject *parent) : QObject(parent) {}

template <typename F>
auto GuiInteraction::onGuiThread(F &&f)
{
    using R = decltype(f());
    // A blocking queued call from the interface thread to itself would deadlock, so that case runs
    // f directly.
    if (QThread::currentThread() == qApp->thread())
        return f();
    R result{};
    // Capturing result by reference holds because the calling thread blocks until the lambda has
    // run.
    QMetaObject::invokeMethod(qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

void GuiInteraction::message(const QString &text, MsgIcon icon)
{
    onGuiThread([&] {
        QMessageBox box(boxIcon(icon), boxTitle(), text, QMessageBox::Ok, m_parent);
        box.exec();
        // The returned 0 gives onGuiThread a value type it can default-construct for result.
        return 0;
    });
}

Answer GuiInteraction::ask(const QString &text, bool withCancel, MsgIcon icon, Answer defaultAnswer)
{
    return onGuiThread([&] {
        auto buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel)
            buttons |= QMessageBox::Cancel;
        QMessageBox box(boxIcon(icon), boxTitle(), text, buttons, m_parent);
        box.button(QMessageBox::Yes)->setText(msg(GuiMsg::Yes));
        box.button(QMessageBox::No)->setText(msg(GuiMsg::No));
        if (withCancel)
            box.button(QMessageBox::Cancel)->setText(msg(GuiMsg::Cancel));
        // Enter gives the caller's default; Escape the safe answer.
        const QMessageBox::StandardButton def = defaultAnswer == Answer::Yes ? QMessageBox::Yes
            : defaultAnswer == Answer::Cancel && withCancel                 ? QMessageBox::Cancel
                                                                            : QMessageBox::No;
        box.setDefaultButton(def);
        box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
        const int r = box.exec();
        // Any exec result other than Yes or No is reported as Cancel.
        return r == QMessageBox::Yes ? Answer::Yes : r == QMessageBox::No ? Answer::No : Answer::Cancel;
    });
}

int GuiInteraction::choose(const QString &title, const QStringList &items, int current)
{
    return onGuiThread([&] {
        bool ok = false;
        // getItem needs a valid starting row, so a negative current falls back to the first item;
        // the index is recovered with indexOf, which gives the first match if items repeat.
        const QString pick = QInputDialog::getItem(m_parent, boxTitle(), title, items, std::max(0, current), false, &ok);
        return ok ? int(items.indexOf(pick)) : -1;
    });
}

std::unique_ptr<Progress> GuiInteraction::progress(const QString &title)
{
    // Progress dialogs belong to the interface thread; a worker thread
    // reports through its own channel.
    if (QThread::currentThread() != qApp->thread())
        return CliInteraction(Answer::No).progress(title);
    return std::make_unique<GuiProgress>(title, m_parent);
}

} // namespace kvelt
