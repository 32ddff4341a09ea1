#include "app/ui/ChildFrame.h"

namespace kvelt {

ChildFrame::ChildFrame(int kindId, QWidget *parent) : QMdiSubWindow(parent), m_kind(kindId)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace kvelt
