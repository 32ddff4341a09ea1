/*
 * Helpers shared by the database dialogs: small icon buttons drawn in code, a key filter that maps
 * list keys to callbacks, a delegate that paints held curves red, and list filling and selection
 * that keep each item's source index under Qt::UserRole. It also stores window placements and
 * closes open database documents through the AppContext hooks. The held-curve check comes from a
 * provider kept in a function-local static; setActiveDocumentCurves sets it and
 * activeDocumentCurves asks it.
 */
#include "db/ui/DbUiCommon.h"
#include "base/UserInteraction.h"
#include "app/AppContext.h"
#include "app/WindowPlacement.h"
#include "base/Messages.h"
#include "db/DbTexts.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>

namespace kvelt::db::ui {

namespace {

// The 15 x 17 icons of the small buttons, drawn in code.
QIcon drawIcon(ButtonKind kind)
{
    // The pixmap size matches the icon size set in iconButton, so the drawing is not scaled.
    QPixmap pm(15, 17);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(20, 60, 140), 2);
    p.setPen(pen);
    switch (kind) {
    case ButtonKind::Add:
        p.drawLine(7, 3, 7, 14);
        p.drawLine(2, 8, 12, 8);
        break;
    case ButtonKind::Remove:
        p.setPen(QPen(QColor(170, 20, 20), 2));
        p.drawLine(3, 4, 12, 13);
        p.drawLine(12, 4, 3, 13);
        break;
    case ButtonKind::Info:
        p.setBrush(QColor(20, 60, 140));
        p.drawEllipse(QPointF(7.5, 4), 1.2, 1.2);
        p.drawLine(7, 7, 7, 14);
        break;
    case ButtonKind::Select:
        p.drawLine(2, 9, 6, 13);
        p.drawLine(6, 13, 13, 4);
        break;
    case ButtonKind::WellInfo:
        p.drawRect(4, 2, 7, 13);
        p.drawLine(7, 2, 7, 15);
        break;
    }
    return QIcon(pm);
}

class KeyFilter : public QObject {
public:
    KeyFilter(QObject *parent, ListKeys keys) : QObject(parent), m_keys(std::move(keys)) {}
    // Only key presses are inspected; a key with a set handler is consumed, and any other key
    // passes on. Return and Enter share one handler.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(o, e);
        const auto *k = static_cast<QKeyEvent *>(e);
        const std::function<void()> *f = nullptr;
        switch (k->key()) {
        case Qt::Key_Space: f = &m_keys.space; break;
        case Qt::Key_Delete: f = &m_keys.del; break;
        case Qt::Key_Insert: f = &m_keys.insert; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: f = &m_keys.enter; break;
        default: break;
        }
        if (f && *f) {
            (*f)();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    ListKeys m_keys;
};

class HeldCurveDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only unselected held items turn red; selected ones keep the highlighted text colour.
        if (index.data(kHeldRole).toBool() && !(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, Qt::red);
    }
};

std::function<HeldCurveCheck()> &heldCurvesProvider()
{
    static std::function<HeldCurveCheck()> provider;
    return provider;
}

} // namespace

void markHeldCurves(QListWidget *list) { list->setItemDelegate(new HeldCurveDelegate(list)); }

void setActiveDocumentCurves(std::function<HeldCurveCheck()> provider) { heldCurvesProvider() = std::move(provider); }

// With no provider set, the check is empty, and callers test it before calling it.
HeldCurveCheck activeDocumentCurves() { return heldCurvesProvider() ? heldCurvesProvider()() : HeldCurveCheck(); }

QPushButton *iconButton(ButtonKind kind, QWidget *parent)
{
    // Indexed by the ButtonKind value, so each tooltip id's position must follow the order of the
    // enum.
    static const int tips[] = {8450, 8451, 8454, 8460, 8461};
    auto *b = new QPushButton(parent);
    b->setIcon(drawIcon(kind));
    b->setIconSize(QSize(15, 17));
    b->setFixedSize(26, 24);
    b->setToolTip(msg(tips[int(kind)]));
    // Keeps these buttons from becoming the dialog's default button, which Enter would press.
    b->setAutoDefault(false);
    return b;
}

// The filter is parented to the list, so it is deleted with the list.
void installListKeys(QAbstractItemView *list, ListKeys keys) { list->installEventFilter(new KeyFilter(list, std::move(keys))); }

void fillSorted(QListWidget *list, const QStringList &names)
{
    list->clear();
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QListWidgetItem(names[i]);
        item->setData(Qt::UserRole, i);
        list->addItem(item);
    }
    // Sorting reorders by text, while each item keeps its index: names {"b","a"} give rows "a"
    // (index 1) and "b" (index 0).
    list->sortItems();
}

int currentEntry(const QListWidget *list)
{
    // The current item alone: a mouse press makes an item current before it
    // is selected, and the lists follow currentRowChanged.
    const QListWidgetItem *it = list->currentItem();
    return it ? it->data(Qt::UserRole).toInt() : -1;
}

void selectByPrefix(QListWidget *list, const QString &prefix)
{
    // An empty prefix or no match selects row 0; an empty list gets no selection.
    int row = 0;
    if (!prefix.isEmpty())
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(prefix, Qt::CaseInsensitive)) {
                row = i;
                break;
            }
    if (list->count() > 0)
        list->setCurrentRow(row);
}

void selectRow(QListWidget *list, int row)
{
    if (list->count() == 0)
        return;
    // Clamped to the list: row 5 with 3 items selects row 2, and row -1 selects row 0.
    list->setCurrentRow(std::clamp(row, 0, list->count() - 1));
}

void raiseFocusedLists(QDialog *dlg)
{
    dlg->setStyleSheet(QStringLiteral("QListWidget:focus, QTreeWidget:focus { border: 2px outset palette(mid); }"));
}

void restorePlacement(QDialog *dlg, const QString &valueName)
{
    // Only a saved, non-empty normal geometry is applied; otherwise the dialog keeps its own size.
    if (const auto p = WindowPlacement::load(valueName); p && !p->normal.isEmpty())
        dlg->setGeometry(p->normal);
}

void savePlacement(const QDialog *dlg, const QString &valueName)
{
    WindowPlacement p;
    p.normal = dlg->geometry();
    p.save(valueName);
}

bool closeDocumentsUnder(const QString &path)
{
    // An empty path is refused. If no documents are open under the path, or the count hook is
    // missing, the result is true; otherwise it is the close hook's result, which is true when
    // that hook is missing.
    if (path.isEmpty())
        return false;
    AppContext::Hooks &h = AppContext::instance().hooks();
    if (!h.openDatabaseDocuments || h.openDatabaseDocuments(path) == 0)
        return true;
    return !h.closeDatabaseDocuments || h.closeDatabaseDocuments(path);
}

bool closeDocumentsForNewWell()
{
    AppContext::Hooks &h = AppContext::instance().hooks();
    // Asks the hooks with an empty path, which closeDocumentsUnder refuses; when documents are
    // open, a notice is shown before they are closed.
    if (!h.openDatabaseDocuments || h.openDatabaseDocuments(QString()) == 0)
        return true;
    showMessage(attentionText(msg(DbMsg::NewWorkingWell)));
    return !h.closeDatabaseDocuments || h.closeDatabaseDocuments(QString());
}

} // namespace kvelt::db::ui
