#pragma once
// CQ7PrgView: the text of a Q7-program in its window: a plain-text editor
// coloured by the program highlighter, with the bookmark margin on its
// left. In the user regime it is read-only without scroll bars or margin,
// its caret keys do nothing and the mouse wheel is ignored.

#include <QPlainTextEdit>

namespace kvelt::q7lang {
class CQ7PrgDoc;
class ProgramHighlighter;
}

namespace kvelt::q7lang::ui {

class CQ7PrgView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CQ7PrgView(CQ7PrgDoc *doc, QWidget *parent = nullptr);
    ~CQ7PrgView() override;

    CQ7PrgDoc *programDocument() const { return m_doc; }
    ProgramHighlighter *highlighter() const { return m_highlighter; }
    QWidget *margin() const { return m_margin; }

    // The regime and the colours of "Editor Colorizer"; the whole text is
    // coloured again (the modified flag is kept).
    void applyRegime(bool userRegime, bool running);
    bool userRegime() const { return m_user; }
    // Selects the whole line (from 0) and shows it.
    void selectLine(int line);
    // Puts the caret at the beginning of the line.
    void caretToLine(int line);
    int caretLine() const;

    // The margin's drawing (the frame's margin widget calls it).
    void paintMargin(QPaintEvent *e);
    static constexpr int kMarginWidth = 16;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    CQ7PrgDoc *m_doc;
    ProgramHighlighter *m_highlighter;
    QWidget *m_margin;
    bool m_user = false;
};

// True for the keys the user regime swallows: Page Up, Page Down, End,
// Home, the arrows, and Insert without Ctrl.
bool userRegimeSwallows(int key, Qt::KeyboardModifiers modifiers);

} // namespace kvelt::q7lang::ui
