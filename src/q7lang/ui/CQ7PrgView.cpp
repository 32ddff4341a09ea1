/*
 * Implements the program text view, a QPlainTextEdit over the document's own QTextDocument. A
 * margin widget sits over the left viewport margin and draws a rounded cyan mark beside each
 * bookmarked line. applyRegime switches between editing and the user regime: it recolours the text
 * through the highlighter, keeps the document's modified flag, and sets read-only mode,
 * interaction flags, scroll bars and margin visibility to match. The updateRequest connection
 * keeps the margin scrolled and repainted along with the text, and bookmarksChanged repaints it.
 * In the user regime keyPressEvent and wheelEvent drop navigation keys and wheel scrolling.
 */
#include "q7lang/ui/CQ7PrgView.h"

#include "app/AppContext.h"
#include "q7lang/CQ7PrgDoc.h"
#include "q7lang/ProgramColouring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>

namespace kvelt::q7lang::ui {

namespace {

// Draws nothing itself: its paintEvent hands over to the view, which knows the block geometry and
// the bookmarks.
class Margin : public QWidget {
public:
    explicit Margin(CQ7PrgView *view) : QWidget(view), m_view(view) {}
    QSize sizeHint() const override { return {CQ7PrgView::kMarginWidth, 0}; }

protected:
    void paintEvent(QPaintEvent *e) override { m_view->paintMargin(e); }

private:
    CQ7PrgView *m_view;
};

} // namespace

bool userRegimeSwallows(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        return true;
    case Qt::Key_Insert:
        // Ctrl+Insert still reaches the editor; Insert alone or with other modifiers is swallowed.
        return !(modifiers & Qt::ControlModifier);
    default:
        return false;
    }
}

CQ7PrgView::CQ7PrgView(CQ7PrgDoc *doc, QWidget *parent)
    : QPlainTextEdit(parent), m_doc(doc), m_highlighter(new ProgramHighlighter(doc->text())), m_margin(new Margin(this))
{
    setObjectName(QStringLiteral("CQ7PrgView"));
    // The plain-text editor lays its document out line by line.
    if (!qobject_cast<QPlainTextDocumentLayout *>(doc->text()->documentLayout()))
        doc->text()->setDocumentLayout(new QPlainTextDocumentLayout(doc->text()));
    setDocument(doc->text());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(4 * fontMetrics().horizontalAdvance(u' '));
    // Leaves room on the left of the viewport for the margin; resizeEvent places the margin there.
    setViewportMargins(kMarginWidth, 0, 0, 0);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &r, int dy) {
        // A non-zero dy means the text scrolled, so the margin scrolls by the same amount;
        // otherwise only the strip r that the editor repaints is refreshed in the margin.
        if (dy)
            m_margin->scroll(0, dy);
        else
            m_margin->update(0, r.y(), m_margin->width(), r.height());
    });
    connect(doc, &CQ7PrgDoc::bookmarksChanged, m_margin, qOverload<>(&QWidget::update));
}

CQ7PrgView::~CQ7PrgView() = default;

void CQ7PrgView::applyRegime(bool userRegime, bool running)
{
    m_user = userRegime;
    const EditorColorizer &rec = AppContext::instance().editorColorizer();
    ColourScheme scheme = ColourScheme::from(rec, userRegime);
    QPalette p = palette();
    p.setColor(QPalette::Base, scheme.background);
    p.setColor(QPalette::Text, colorrefColour(rec.plainTextColour()));
    // The caret is drawn in the text colour: keep it visible on the background.
    setPalette(p);
    setFont(scheme.font);
    setTabStopDistance(4 * QFontMetrics(scheme.font).horizontalAdvance(u' '));
    // The flag is read before the highlighter recolours the whole text and restored afterwards, so
    // a recolour alone never changes it.
    const bool modified = m_doc->isModified();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Painting is suspended and a wait cursor shown while every block is recoloured.
    setUpdatesEnabled(false);
    m_highlighter->setScheme(std::move(scheme));
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    m_doc->setModified(modified);

    // Editable only in the edit regime with no run; during a run the text stays selectable but not
    // editable, and the user regime allows no interaction at all.
    setReadOnly(userRegime || running);
    // Keep the caret visible in a read-only editor (the current line of a run).
    setTextInteractionFlags(userRegime ? Qt::NoTextInteraction
                            : running  ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::TextEditorInteraction);
    const Qt::ScrollBarPolicy bars = userRegime ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(bars);
    setVerticalScrollBarPolicy(bars);
    setViewportMargins(userRegime ? 0 : kMarginWidth, 0, 0, 0);
    m_margin->setVisible(!userRegime);
    // Outside a run the user regime starts at the first line; during a run the caret is left where
    // it is.
    if (userRegime && !running) {
        QTextCursor c(m_doc->text()->begin());
        setTextCursor(c);
    }
    viewport()->update();
}

int CQ7PrgView::caretLine() const { return textCursor().blockNumber(); }

void CQ7PrgView::selectLine(int line)
{
    const QTextBlock b = m_doc->text()->findBlockByNumber(line);
    if (!b.isValid())
        return;
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

void CQ7PrgView::caretToLine(int line)
{
    QTextBlock b = m_doc->text()->findBlockByNumber(line);
    // Unlike selectLine, a line that does not exist moves the caret to the first line instead of
    // doing nothing.
    if (!b.isValid())
        b = m_doc->text()->begin();
    setTextCursor(QTextCursor(b));
    ensureCursorVisible();
}

void CQ7PrgView::paintMargin(QPaintEvent *)
{
    QPainter p(m_margin);
    p.fillRect(m_margin->rect(), colorrefColour(AppContext::instance().editorColorizer().backgroundColour()));
    const int lineHeight = fontMetrics().height();
    QTextBlock b = firstVisibleBlock();
    // Converts the first visible block's position to viewport coordinates, which match the
    // margin's vertically because both start at the top of the contents rect.
    int top = int(blockBoundingGeometry(b).translated(contentOffset()).top());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 255, 255));
    // Walks down the blocks until one starts below the margin's bottom; each mark is one font line
    // high.
    while (b.isValid() && top <= m_margin->height()) {
        const int height = int(blockBoundingRect(b).height());
        if (m_doc->bookmarks().isMarked(b.blockNumber()))
            p.drawRoundedRect(QRectF(0.5, top + 0.5, kMarginWidth - 1, lineHeight - 1), 6, 6);
        top += height;
        b = b.next();
    }
}

void CQ7PrgView::keyPressEvent(QKeyEvent *e)
{
    if (m_user && userRegimeSwallows(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void CQ7PrgView::wheelEvent(QWheelEvent *e)
{
    if (m_user) {
        e->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(e);
}

void CQ7PrgView::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    // The margin is a child of the view, not of its viewport, so it is placed by hand over the
    // left viewport margin after every resize.
    m_margin->setGeometry(QRect(cr.left(), cr.top(), kMarginWidth, cr.height()));
}

} // namespace kvelt::q7lang::ui
