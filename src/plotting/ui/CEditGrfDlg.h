#pragma once
// CEditGrfDlg: "Editing the graphical view", the editor of the layout of
// an open Plotting (curves mode) or Blank (Blank mode). It shows the strip
// cell map (8 levels x 51 cells) where entries and the depth column are
// dragged with the mouse, sliders for level, left strip and width, the
// entry's scale, offset and shift, and the header's divisions and strips on
// the screen. Every change goes to the document at once and its views are
// redrawn; the rules are those of plotting/ViewEditor.h. The editor stays
// open while the user works and closes by itself when its document goes.

#include "plotting/ViewEditor.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QLayout;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

namespace kvelt::plotting {

// The picture of the strip cell map.
class StripMapWidget : public QWidget {
    Q_OBJECT
public:
    explicit StripMapWidget(ViewEditor *editor, QWidget *parent = nullptr);
    // The selection: -1 the depth column, otherwise an entry index.
    void setSelection(int entry) { m_selection = entry; update(); }
    // Cell size: (width - 2) div 51 by (height - 2) div 8, at least 1 pixel.
    QSize cellSize() const;
    // The cell under a point: (level, cell), or (-1, -1) outside the map.
    QPoint cellAt(QPoint pos) const;
    QSize sizeHint() const override { return {51 * 12 + 2, 8 * 14 + 2}; }

Q_SIGNALS:
    // A click chose the depth column (-1) or an entry.
    void picked(int entry);
    // A drag moved something.
    void moved();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    ViewEditor *m_editor;
    int m_selection = -1;
    bool m_dragging = false;
    int m_grabOffset = 0; // clicked cell - the entry's left strip
};

class CEditGrfDlg : public QDialog {
    Q_OBJECT
public:
    CEditGrfDlg(CQ7PlnDoc *doc, ViewEditor::Mode mode, QWidget *parent = nullptr);

    ViewEditor &editor() { return m_editor; }
    // The list row selected: 0 the depth column, i + 1 entry i.
    int currentRow() const;
    void selectRow(int row);

    // The controls (tests drive them as a user does).
    QListWidget *curves() const { return m_list; }
    QSlider *levelSlider() const { return m_level; }
    QSlider *stripSlider() const { return m_strip; }
    QSlider *widthSlider() const { return m_width; }
    QLineEdit *scaleEdit() const { return m_scale; }
    QLineEdit *offsetEdit() const { return m_offset; }
    QLineEdit *shiftEdit() const { return m_shift; }
    StripMapWidget *stripMap() const { return m_map; }

    // The buttons' work.
    void renameEntry();
    void addEntry();
    void removeEntry();
    void chooseColour();
    void moveEntry(int by);
    // Applies the pending edits of scale, offset and shift.
    void applyPending();
    void refresh();

public Q_SLOTS:
    void reject() override; // Esc and "Close": pending edits applied, header counts recomputed

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of the dialog, each with its connections: the list of
    // entries with its buttons, the map of the strips with its sliders, and
    // the fields of the entry with Refresh and Close.
    QLayout *buildListBox();
    QLayout *buildMapBox();
    QLayout *buildFieldsRow();
    QPushButton *button(int text);
    void fillList();
    void syncControls();
    int entryIndex() const { return currentRow() - 1; }

    ViewEditor m_editor;
    QListWidget *m_list;
    StripMapWidget *m_map;
    QSlider *m_level, *m_strip, *m_width;
    QLineEdit *m_scale, *m_offset, *m_shift;
    QSpinBox *m_divisions, *m_screenStrips;
    QPushButton *m_edit, *m_add, *m_remove, *m_colour, *m_up, *m_down;
    bool m_syncing = false;
    bool m_pending = false;
    bool m_placed = false;
};

} // namespace kvelt::plotting
