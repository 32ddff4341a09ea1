/*
 * Shared behaviour of document frames: they are deleted on close, are raised inside the document
 * area, and ask before a modified document closes.
 */
#include "app/ui/ChildFrame.h"

#include "base/UserInteraction.h"

#include <QMdiArea>

namespace kvelt {

ChildFrame::ChildFrame(int kindId, QWidget *parent) : QMdiSubWindow(parent), m_kind(kindId)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildFrame::bringToFront()
{
    setFocus();
    if (QMdiArea *area = mdiArea())
        area->setActiveSubWindow(this);
}

bool ChildFrame::mayCloseWithChanges(const QString &question, const std::function<bool()> &save)
{
    // Yes is the default answer, and a failed save returns false.
    switch (interaction().ask(question, true, MsgIcon::Question, Answer::Yes)) {
    case Answer::Yes:
        return save();
    case Answer::No:
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

} // namespace kvelt
