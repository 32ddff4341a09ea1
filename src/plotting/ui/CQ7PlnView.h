#pragma once
// CQ7PlnView: the plot view of a Plotting window. It draws through the
// renderer into a back buffer: the first stage at once, the second (curves
// and the primitives around them) in chunks from the event loop, restarted
// whenever input changes what is shown. Scrolling keys, the wheel, scales,
// detailed grid, review, the cursor regime with its remembered depths and
// the balloons live here.

#include "plotting/CQ7PlnPaint.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QTimer;

namespace kvelt::plotting {

class CQ7PlnView : public QWidget {
    Q_OBJECT
public:
    explicit CQ7PlnView(CQ7PlnDoc *doc, QWidget *parent = nullptr);
    ~CQ7PlnView() override;

    CQ7PlnDoc *document() const { return m_doc; }
    CQ7PlnPaint &painter() { return m_paint; }
    ViewGeometry geometryNow() const;

    // Viewing commands.
    void setScaleIndex(int index);
    int scaleIndex() const { return m_paint.style().scaleIndex; }
    void setDetailedGrid(bool on);
    void toggleReview();
    void redraw();
    void scrollToTop();
    // Scrolls so that the window begins at `depth` (cm, snapped to the scale).
    void scrollToDepth(std::int32_t depth);

    // Scrolling (the keys and the wheel call these).
    void lineDown(int steps);
    void pageDown(int pages);
    void home();
    void end();
    void stripRight(int steps);
    void stripEnd(bool last);

    // Cursor regime; depth selection collects up to 20 depths instead of 2.
    bool cursorRegime() const { return m_paint.state().cursorOn; }
    void setCursorRegime(bool on);
    void setDepthSelection(bool on) { m_depthSelection = on; }
    std::int32_t cursorDepth() const { return m_paint.state().cursorDepth; }
    const std::vector<std::int32_t> &rememberedDepths() const { return m_remembered; }
    void rememberCursor();

    // The curve picked for an exchange (-1: none): its header cell is
    // marked and its strip scrolled into the window.
    void selectCurve(int index);
    // Scrolls the strips so the strip of curve `index` is on the screen.
    void showCurve(int index);
    int selectedCurve() const { return m_paint.state().selectedCurve; }

    // Balloons: a title and a text near a point of the view, for `ms`.
    void showBalloon(const QString &title, const QString &text, QPoint at, int ms);
    void closeBalloons();
    bool balloonShown() const;
    // "№ curves": a balloon with its number at each curve's header cell.
    void showCurveNumbers();

    // True while the second stage still has work (tests).
    bool drawingPending() const;
    // Draws everything at once (tests, grabs).
    void finishDrawing();

    // The View menu commands the Plotting and Blank windows share ("Detailed
    // grid", "Review", "Redraw", the six scales): whether `id` is one, its
    // check mark on this view, and running it here. A scale and the detailed
    // grid are settings of the program too; the detailed grid is shown in
    // every view of `gridViews` (the views of that kind of window).
    static bool isViewCommand(int id);
    std::optional<bool> viewCommandChecked(int id) const;
    void runViewCommand(int id, const std::vector<CQ7PlnView *> &gridViews);

Q_SIGNALS:
    void informationRequested();
    void addCurveRequested();
    void exchangeCurveRequested();
    // Enter outside the cursor regime: edit the view's layout.
    void editViewRequested();
    void stateChanged();
    // A key of a menu command (the scales 1..6, grid, review, redraw): the
    // frame runs the command as its menu item does.
    void commandRequested(int id);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void invalidate();
    void startDrawing();
    void continueDrawing();
    void setWindowTop(std::int64_t top);
    void moveCursor(std::int64_t by, std::int64_t windowStep);

    CQ7PlnDoc *m_doc;
    CQ7PlnPaint m_paint;
    QImage m_buffer;
    bool m_bufferValid = false;
    QTimer *m_stageTimer = nullptr;
    int m_wheelAccumulator = 0;
    bool m_depthSelection = false;
    std::vector<std::int32_t> m_remembered;
    std::vector<QPointer<QLabel>> m_balloons;
};

} // namespace kvelt::plotting
