#pragma once
// CEditPrimDlg: the modeless editor of the primitives of the active
// Plotting: list, depths, colour, the type's help, the text with its tags,
// and the buttons Add, Delete, Move up/down, Depths from the view, Colour,
// "Rrefresh" and "№ curves".

#include <QDialog>
#include <QMetaObject>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kvelt::plotting {

class CQ7PlnDoc;
class CQ7PlnView;

class CEditPrimDlg : public QDialog {
    Q_OBJECT
public:
    CEditPrimDlg(CQ7PlnDoc *doc, CQ7PlnView *view, QWidget *parent = nullptr);

    // The Plotting the editor works on: it follows the active Plotting
    // window (the text being typed is stored into the old one first).
    void setTarget(CQ7PlnDoc *doc, CQ7PlnView *view);
    CQ7PlnDoc *target() const { return m_doc; }

    // Operations of the buttons (also used by tests).
    void addPrimitive(int type);
    void deleteSelected();
    void moveSelected(int by);
    void depthsFromView();
    void setSelectedColour(std::uint32_t colorref);
    void storeText();
    int selected() const;
    void select(int index);

private:
    void refreshList();
    void showSelected();
    void changed();

    QPointer<CQ7PlnDoc> m_doc;
    QMetaObject::Connection m_docGone;
    QPointer<CQ7PlnView> m_view;
    QListWidget *m_list;
    QLabel *m_top, *m_bottom, *m_swatch;
    QPlainTextEdit *m_help;
    QLineEdit *m_text;
    QPushButton *m_add, *m_delete, *m_up, *m_down, *m_depths, *m_colour, *m_refresh, *m_numbers, *m_close;
};

} // namespace kvelt::plotting
