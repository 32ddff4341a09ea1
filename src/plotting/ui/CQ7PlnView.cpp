/*
 * A widget that draws a Plotting or Blank layout through its painter m_paint into an off-screen
 * QImage, which paintEvent copies to the screen. Drawing has two stages. The first runs at once;
 * the second runs in slices of points driven by a zero-interval single-shot timer, so keys and the
 * wheel are handled between slices. Any change of scroll position, cursor, strips, scale or grid
 * ends in invalidate, which marks the buffer stale, stops the timer and schedules a paint that
 * starts drawing again. User-visible state changes emit stateChanged so commands are re-read. Keys
 * and the wheel are turned into these changes or passed to the frame as signals. Balloons are
 * tooltip labels tracked so that any input can close them.
 */
#include "plotting/ui/CQ7PlnView.h"

#include "app/AppContext.h"
#include "app/CommandChords.h"
#include "app/Commands.h"
#include "base/Messages.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

namespace kvelt::plotting {

namespace {
constexpr int kChunkPoints = 200;  // input is looked at every 200 points
constexpr int kSliceMs = 8;        // at most this long between returns to the event loop
constexpr int kWheelStep = 120;    // one notch of a wheel
// How long the cursor-regime help balloon stays up, in milliseconds.
constexpr int kCursorBalloonMs = 15000;
constexpr int kMsgSuperOn = 8550, kMsgSuperOff = 8551;
// Message ids for the title and text of the balloon shown when cursor regime or depth selection
// starts.
constexpr int kMsgCursorTitle = 8600, kMsgCursorText = 8601, kMsgSelectTitle = 8602, kMsgSelectText = 8603;
} // namespace

CQ7PlnView::CQ7PlnView(CQ7PlnDoc *doc, QWidget *parent) : QWidget(parent), m_doc(doc), m_paint(doc)
{
    // StrongFocus is needed for the view to receive the navigation keys.
    setFocusPolicy(Qt::StrongFocus);
    // The buffer image covers the whole widget, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
    m_paint.style() = currentPlotStyle();
    m_stageTimer = new QTimer(this);
    m_stageTimer->setInterval(0);
    // With interval 0 and single-shot, each slice runs once after the pending events and is
    // started again only while drawing remains.
    m_stageTimer->setSingleShot(true);
    connect(m_stageTimer, &QTimer::timeout, this, &CQ7PlnView::continueDrawing);
    connect(doc, &CQ7PlnDoc::changed, this, &CQ7PlnView::invalidate);
    // The first curve scrolls the view to the document's top depth; each added curve is brought
    // into view by its index.
    connect(doc, &CQ7PlnDoc::firstCurveAdded, this, &CQ7PlnView::scrollToTop);
    connect(doc, &CQ7PlnDoc::curveAdded, this, &CQ7PlnView::showCurve);
    scrollToTop();
}

// Balloons are top-level tooltip windows, so they are removed explicitly.
CQ7PlnView::~CQ7PlnView() { closeBalloons(); }

ViewGeometry CQ7PlnView::geometryNow() const { return m_paint.geometryFor(size()); }

void CQ7PlnView::invalidate()
{
    m_bufferValid = false;
    // Stopping the timer keeps continueDrawing from adding more points to a picture that is now
    // stale.
    m_stageTimer->stop();
    update();
}

void CQ7PlnView::redraw()
{
    // Takes the current global style but keeps this view's own scale and detailed grid.
    m_paint.style() = [this] {
        PlotStyle s = currentPlotStyle();
        s.scaleIndex = m_paint.style().scaleIndex;
        s.detailedGrid = m_paint.style().detailedGrid;
        return s;
    }();
    invalidate();
}

void CQ7PlnView::startDrawing()
{
    // The image is reallocated only when the size changed. The 1×1 minimum avoids a null image for
    // a zero-size widget.
    if (m_buffer.size() != size())
        m_buffer = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&m_buffer);
    const ViewGeometry g = m_paint.geometryFor(m_buffer.size());
    m_paint.drawFirstStage(p, g);
    m_paint.beginSecondStage(g);
    p.end();
    m_bufferValid = true;
    m_stageTimer->start();
}

void CQ7PlnView::continueDrawing()
{
    // Returns when invalidate has made the buffer stale or the second stage is already finished.
    if (!m_bufferValid || m_paint.secondStageDone())
        return;
    QPainter p(&m_buffer);
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    // Chunks of 200 points run until done or until 8 ms have passed. For example, with 3 ms per
    // chunk the checks at 0, 3 and 6 ms pass and the one at 9 ms stops, so three chunks run.
    while (!done && clock.elapsed() < kSliceMs)
        done = m_paint.continueSecondStage(p, kChunkPoints);
    p.end();
    // Shows the partial picture after each slice.
    update();
    if (!done)
        m_stageTimer->start(); // back to the event loop: input is handled first
}

bool CQ7PlnView::drawingPending() const { return !m_bufferValid || !m_paint.secondStageDone(); }

void CQ7PlnView::finishDrawing()
{
    // Draws to the end without returning to the event loop; afterwards the timer has nothing left
    // to do.
    if (!m_bufferValid)
        startDrawing();
    QPainter p(&m_buffer);
    while (!m_paint.continueSecondStage(p, std::numeric_limits<std::int64_t>::max())) {
    }
    p.end();
    m_stageTimer->stop();
    update();
}

void CQ7PlnView::paintEvent(QPaintEvent *)
{
    // A size mismatch also restarts drawing, in case the widget was resized before the invalidate
    // paint was handled.
    if (!m_bufferValid || m_buffer.size() != size())
        startDrawing();
    QPainter p(this);
    p.drawImage(0, 0, m_buffer);
}

void CQ7PlnView::resizeEvent(QResizeEvent *)
{
    invalidate();
}

// --- scrolling ----------------------------------------------------------------

void CQ7PlnView::setWindowTop(std::int64_t top)
{
    // Clamped so the 64-bit sum fits the 32-bit state. An unchanged top does nothing and emits
    // nothing.
    const std::int32_t t = std::int32_t(std::clamp<std::int64_t>(top, -2000000000, 2000000000));
    if (t == m_paint.state().windowTop)
        return;
    m_paint.state().windowTop = t;
    invalidate();
    Q_EMIT stateChanged();
}

void CQ7PlnView::scrollToTop()
{
    // Snaps the top depth with the current scale's denominator. This sets the state directly, so
    // stateChanged is not emitted.
    m_paint.state().windowTop = snappedTop(m_doc->depthRange().top, m_paint.denominator());
    invalidate();
}

void CQ7PlnView::scrollToDepth(std::int32_t depth)
{
    m_paint.state().windowTop = snappedTop(depth, m_paint.denominator());
    invalidate();
}

void CQ7PlnView::moveCursor(std::int64_t by, std::int64_t windowStep)
{
    PlotViewState &st = m_paint.state();
    const ViewGeometry g = geometryNow();
    const std::int64_t c = std::int64_t(st.cursorDepth) + by;
    // The cursor is clamped, but the window test uses the unclamped depth. For example, with the
    // window top at 1000 and a step of 500, a cursor moved to 990 moves the top to 500.
    st.cursorDepth = std::int32_t(std::clamp<std::int64_t>(c, -2000000000, 2000000000));
    if (c < g.windowTop)
        setWindowTop(std::int64_t(g.windowTop) - windowStep);
    else if (c > g.windowBottom())
        setWindowTop(std::int64_t(g.windowTop) + windowStep);
    invalidate();
}

void CQ7PlnView::lineDown(int steps)
{
    const int den = m_paint.denominator();
    // In cursor regime each step moves the cursor by 10 and scrolls one denominator only when the
    // cursor leaves the window. Otherwise the window moves by the denominator per step, so three
    // steps at denominator 200 move it by 600.
    if (cursorRegime())
        moveCursor(std::int64_t(steps) * 10, den);
    else
        setWindowTop(std::int64_t(m_paint.state().windowTop) + std::int64_t(steps) * den);
}

void CQ7PlnView::pageDown(int pages)
{
    const int den = m_paint.denominator();
    if (cursorRegime()) {
        moveCursor(std::int64_t(pages) * den, den);
        return;
    }
    const ViewGeometry g = geometryNow();
    // A page is the plot's height in cm times the denominator: with 15 cm at 200 the window moves
    // by 3000.
    setWindowTop(std::int64_t(g.windowTop) + std::int64_t(pages) * g.plotCm * den);
}

void CQ7PlnView::home()
{
    if (cursorRegime()) {
        // In cursor regime Home moves the cursor to the window top and does not scroll.
        m_paint.state().cursorDepth = m_paint.state().windowTop;
        invalidate();
        return;
    }
    setWindowTop(snappedTop(m_doc->depthRange().top, m_paint.denominator()));
}

void CQ7PlnView::end()
{
    const ViewGeometry g = geometryNow();
    if (cursorRegime()) {
        m_paint.state().cursorDepth = g.windowBottom();
        invalidate();
        return;
    }
    const std::int64_t den = m_paint.denominator();
    // Rounds the bottom up to a multiple of the denominator. For bottom 1050 at 200,
    // floorDiv(-1050, 200) is -6, giving 1200; with a 5 cm plot the top becomes 1200 - 1000 = 200.
    const std::int64_t bottom = -floorDiv(-std::int64_t(m_doc->depthRange().bottom), den) * den;
    setWindowTop(bottom - std::int64_t(g.plotCm) * den);
}

void CQ7PlnView::stripRight(int steps)
{
    // Strips do not move in review mode.
    if (m_paint.state().review)
        return;
    const ViewGeometry g = geometryNow();
    const int first = clampFirstStrip(g.firstStrip + steps, g.slotCount, g.shownStrips);
    if (first != m_paint.state().firstStrip) {
        m_paint.state().firstStrip = first;
        invalidate();
    }
}

void CQ7PlnView::selectCurve(int index)
{
    const auto &entries = m_doc->view().entries;
    // An index out of range clears the selection; showCurve then returns at once.
    if (index < 0 || size_t(index) >= entries.size())
        index = -1;
    m_paint.state().selectedCurve = index;
    showCurve(index);
    invalidate();
}

void CQ7PlnView::showCurve(int index)
{
    const auto &entries = m_doc->view().entries;
    if (index < 0 || size_t(index) >= entries.size() || m_paint.state().review)
        return;
    const ViewGeometry g = geometryNow();
    const SINF_CRVW &e = entries[size_t(index)];
    // The curve's slots (its cells without the depth column's).
    int first = -1, last = -1;
    // Depth-column cells have a negative slot and are skipped, so first and last are the curve's
    // leftmost and rightmost slots.
    for (int c = e.left(); c < e.left() + e.width(); ++c)
        if (const int slot = g.cellSlot(c); slot >= 0) {
            first = first < 0 ? slot : first;
            last = slot;
        }
    // Nothing to do when the curve has no slot or is already fully visible.
    if (first < 0 || (g.slotVisible(first) && g.slotVisible(last)))
        return;
    // Scrolled as little as needed: a strip to the right comes in at the
    // right edge, one to the left at the left edge.
    const int target = first < g.firstStrip ? first : last - g.shownStrips + 1;
    // The min keeps the first slot visible when the curve is wider than the view. For example,
    // with first 2, last 7, 4 shown strips and first strip 0, the target is 4, min gives 2, and
    // strips 2 to 5 are shown.
    const int clamped = clampFirstStrip(std::min(target, first), g.slotCount, g.shownStrips);
    if (clamped != m_paint.state().firstStrip) {
        m_paint.state().firstStrip = clamped;
        invalidate();
        Q_EMIT stateChanged();
    }
}

void CQ7PlnView::stripEnd(bool last)
{
    // Sixty steps are enough for clampFirstStrip to stop at the first or last possible position.
    stripRight(last ? 60 : -60);
}

void CQ7PlnView::setScaleIndex(int index)
{
    // With the cursor on, the window is centred on the cursor at the new scale. For example,
    // cursor 5000, a 10 cm plot and denominator 500 give a top of 2500, which is then snapped.
    index = std::clamp(index, 0, kScaleCount - 1);
    PlotViewState &st = m_paint.state();
    const int newDen = scaleAt(index).denominator;
    if (st.cursorOn) {
        const ViewGeometry g = geometryNow();
        st.windowTop = std::int32_t(std::int64_t(st.cursorDepth) - std::int64_t(g.plotCm) * newDen / 2);
    }
    m_paint.style().scaleIndex = index;
    st.windowTop = snappedTop(st.windowTop, newDen);
    invalidate();
    Q_EMIT stateChanged();
}

void CQ7PlnView::setDetailedGrid(bool on)
{
    m_paint.style().detailedGrid = on;
    invalidate();
}

void CQ7PlnView::toggleReview()
{
    m_paint.state().review = !m_paint.state().review;
    invalidate();
    Q_EMIT stateChanged();
}

// --- cursor regime and balloons ------------------------------------------------

void CQ7PlnView::setCursorRegime(bool on)
{
    // Balloons close first. Remembered depths are cleared only outside depth selection, which
    // keeps its list.
    closeBalloons();
    PlotViewState &st = m_paint.state();
    st.cursorOn = on;
    if (on) {
        const ViewGeometry g = geometryNow();
        st.cursorDepth = cursorStartDepth(g.windowTop, g.windowBottom());
        if (!m_depthSelection)
            m_remembered.clear();
        // The help balloon points at the cursor's depth in the middle of the depth column.
        showBalloon(msg(m_depthSelection ? kMsgSelectTitle : kMsgCursorTitle), msg(m_depthSelection ? kMsgSelectText : kMsgCursorText),
                    QPoint(g.depthColX() + g.depthColWidth / 2, g.depthToY(st.cursorDepth)), kCursorBalloonMs);
    }
    invalidate();
    Q_EMIT stateChanged();
}

void CQ7PlnView::rememberCursor()
{
    const std::int32_t d = m_paint.state().cursorDepth;
    // Depth selection collects up to 20 depths and ignores any beyond that. Otherwise only the
    // last two are kept: [a, b] followed by c becomes [b, c].
    if (m_depthSelection) {
        if (m_remembered.size() < 20)
            m_remembered.push_back(d);
    } else {
        // The previous depth becomes the first, the cursor's the second.
        if (m_remembered.size() >= 2)
            m_remembered.erase(m_remembered.begin());
        m_remembered.push_back(d);
    }
    Q_EMIT stateChanged();
}

void CQ7PlnView::showBalloon(const QString &title, const QString &text, QPoint at, int ms)
{
    auto *label = new QLabel(this, Qt::ToolTip);
    label->setTextFormat(Qt::RichText);
    // The text is escaped before the line breaks become <br>, so only these tags are read as
    // markup; a title is shown in bold above it.
    QString body = text.toHtmlEscaped();
    body.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    label->setText(title.isEmpty() ? body : QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), body));
    label->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: black; border: 1px solid #767676; padding: 4px; }"));
    label->adjustSize();
    label->move(mapToGlobal(at));
    label->show();
    // The label deletes itself after ms milliseconds; the QPointer in the list then becomes null.
    QTimer::singleShot(ms, label, &QLabel::deleteLater);
    m_balloons.push_back(label);
}

void CQ7PlnView::closeBalloons()
{
    // Labels that have already deleted themselves are null and are skipped.
    for (const QPointer<QLabel> &b : m_balloons)
        if (b)
            b->deleteLater();
    m_balloons.clear();
}

bool CQ7PlnView::balloonShown() const
{
    return std::any_of(m_balloons.begin(), m_balloons.end(), [](const QPointer<QLabel> &b) { return !b.isNull() && b->isVisible(); });
}

void CQ7PlnView::showCurveNumbers()
{
    closeBalloons();
    const ViewGeometry g = geometryNow();
    // Curve numbers start at 1 and appear only for curves whose header cell headerCell reports.
    for (int i = 0; i < int(m_doc->curves().size()); ++i) {
        QRect cell;
        if (m_paint.headerCell(g, i, &cell))
            showBalloon(QString(), QString::number(i + 1), cell.center(), 10000);
    }
}

// --- input ------------------------------------------------------------------------

void CQ7PlnView::keyPressEvent(QKeyEvent *e)
{
    // Any key closes the open balloons.
    closeBalloons();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool english = englishInterface();
    switch (e->key()) {
    case Qt::Key_Up:
        lineDown(-1);
        return;
    case Qt::Key_Down:
        lineDown(1);
        return;
    case Qt::Key_PageUp:
        pageDown(-1);
        return;
    case Qt::Key_PageDown:
        pageDown(1);
        return;
    case Qt::Key_Home:
        home();
        return;
    case Qt::Key_End:
        end();
        return;
    case Qt::Key_Left:
        ctrl ? stripEnd(false) : stripRight(-1);
        return;
    case Qt::Key_Right:
        ctrl ? stripEnd(true) : stripRight(1);
        return;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
    case Qt::Key_6:
        // As the menu item: the scale is also kept in "Graphic Info".
        Q_EMIT commandRequested(cmd::ScaleFirst + (e->key() - Qt::Key_1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter remembers the cursor depth in cursor regime and otherwise opens the view editor.
        if (cursorRegime())
            rememberCursor();
        else
            Q_EMIT editViewRequested();
        return;
    case Qt::Key_Escape:
        if (cursorRegime())
            setCursorRegime(false);
        return;
    case Qt::Key_Space:
        Q_EMIT informationRequested();
        return;
    case Qt::Key_Insert:
        if (ctrl)
            Q_EMIT exchangeCurveRequested();
        else
            Q_EMIT addCurveRequested();
        return;
    default:
        break;
    }
    // Letter keys of the viewing commands, by the physical key (whatever
    // the keyboard layout, as the chords): grid G / C, review R / J, redraw
    // D / G (English / Russian interface). They run as the menu commands
    // do: the grid for every view, saved in "Graphic Info".
    if (!ctrl && !(e->modifiers() & Qt::AltModifier)) {
        // Comparing the physical key means the same keys work whatever the keyboard layout.
        const char key = physicalKey(*e);
        const int command = key == (english ? 'G' : 'C') ? cmd::DetailedGrid
            : key == (english ? 'R' : 'J')              ? cmd::Review
            : key == (english ? 'D' : 'G')              ? cmd::Redraw
                                                        : 0;
        if (command) {
            Q_EMIT commandRequested(command);
            return;
        }
    }
    // Keys not handled here go to QWidget's default handling.
    QWidget::keyPressEvent(e);
}

void CQ7PlnView::wheelEvent(QWheelEvent *e)
{
    closeBalloons();
    // High-resolution wheels send fractions of a notch: whole notches only.
    m_wheelAccumulator += e->angleDelta().y();
    const int steps = m_wheelAccumulator / kWheelStep;
    m_wheelAccumulator -= steps * kWheelStep;
    if (steps != 0)
        lineDown(-steps); // forward (positive) scrolls up
    e->accept();
}

void CQ7PlnView::mousePressEvent(QMouseEvent *e)
{
    closeBalloons();
    // Taking focus on a click lets the view receive keys afterwards.
    setFocus();
    QWidget::mousePressEvent(e);
}

// --- View menu commands -----------------------------------------------------

bool CQ7PlnView::isViewCommand(int id)
{
    // Every scale command from ScaleFirst to ScaleLast counts as a view command.
    return id == cmd::DetailedGrid || id == cmd::Review || id == cmd::Redraw || (id >= cmd::ScaleFirst && id <= cmd::ScaleLast);
}

std::optional<bool> CQ7PlnView::viewCommandChecked(int id) const
{
    switch (id) {
    case cmd::DetailedGrid:
        return m_paint.style().detailedGrid;
    case cmd::Review:
        return m_paint.state().review;
    default:
        if (id >= cmd::ScaleFirst && id <= cmd::ScaleLast)
            return scaleIndex() == id - cmd::ScaleFirst;
        // nullopt marks a command that has no check mark.
        return std::nullopt;
    }
}

void CQ7PlnView::runViewCommand(int id, const std::vector<CQ7PlnView *> &gridViews)
{
    GraphicInfo &gi = AppContext::instance().graphicInfo();
    switch (id) {
    case cmd::DetailedGrid:
        // The grid setting is global: it is toggled once and applied to every view passed in.
        gi.setDetailedGrid(!gi.detailedGrid());
        for (CQ7PlnView *v : gridViews)
            v->setDetailedGrid(gi.detailedGrid());
        break;
    case cmd::Review:
        toggleReview();
        break;
    case cmd::Redraw:
        redraw();
        break;
    default:
        if (id >= cmd::ScaleFirst && id <= cmd::ScaleLast) {
            // The scale is stored globally but applied only to this view.
            gi.setScaleIndex(std::uint32_t(id - cmd::ScaleFirst));
            setScaleIndex(id - cmd::ScaleFirst);
        }
        break;
    }
}

} // namespace kvelt::plotting
