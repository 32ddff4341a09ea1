#pragma once
// CQ7PlnPaint: the one renderer of a Plotting. It draws on any QPainter
// (window back buffer, image, PDF page, printer) with the geometry of
// PlotGeometry.h.
//
// Drawing has two stages. The first (background, background primitives,
// frame, depth column, grid, well construction marks) is drawn at once. The
// second (primitives under the curves, the curves, primitives over the
// curves, the header with curve names) can be drawn in chunks: a window
// continues it from its event loop and restarts it when input arrives, so
// a long curve never freezes the window. Images and pages draw both at once.

#include "plotting/CQ7PlnDoc.h"
#include "plotting/PlotGeometry.h"
#include "plotting/PrintGeometry.h"
#include "plotting/Primitives.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPaintDevice;
class QRegion;

namespace kvelt::plotting {

QColor colorFromRef(std::uint32_t colorref);

struct PlotStyle {
    int scaleIndex = kDefaultScaleIndex;
    int pixelsPerCm = 40;
    int thickness = 2;
    bool detailedGrid = true;
    bool printer = false;       // paper: white background, no screen-only tests
    bool blackAndWhite = false;
    int gridThickness = 1;      // the solid grid and the frame
    Qt::PenStyle fineGridStyle = Qt::SolidLine;
    QColor background = QColor(Qt::white); // the system's window colour
    QColor fineGrid = QColor(0xA0, 0xA0, 0xA0);
    QString fontFamily = QStringLiteral("Liberation Sans");
};
// The style of the running program ("Graphic Info" and the system colours).
PlotStyle currentPlotStyle();

struct PlotViewState {
    std::int32_t windowTop = 100000;
    int firstStrip = 0;
    bool review = false;
    bool cursorOn = false;
    std::int32_t cursorDepth = 0;
    // The curve picked for an exchange: its header cell is drawn inverted.
    int selectedCurve = -1;
};

class CQ7PlnPaint {
public:
    explicit CQ7PlnPaint(const CQ7PlnDoc *doc);
    virtual ~CQ7PlnPaint();

    const CQ7PlnDoc *document() const { return m_doc; }
    PlotStyle &style() { return m_style; }
    const PlotStyle &style() const { return m_style; }
    PlotViewState &state() { return m_state; }
    const PlotViewState &state() const { return m_state; }

    int denominator() const { return scaleAt(m_style.scaleIndex).denominator; }
    QFont plotFont(int clientWidth) const;
    ViewGeometry geometryFor(QSize client) const;

    // Both stages at once (images, PDF pages, printing).
    void draw(QPainter &p, QSize client);
    void draw(QPainter &p, const ViewGeometry &g);

    // Printing: the geometry of the picture below the title part on a
    // diagram `diagramWidth` pixels wide (fonts measured on `device`).
    ViewGeometry printGeometry(int diagramWidth, int pixelsPerMetre, const DepthInterval &interval, const QPaintDevice *device) const;
    // Printing: traces every curve once over the whole picture `g` and keeps
    // its value window at the first point of each band of rows (the pages)
    // and at the interval's top and bottom, so each page continues the
    // curves exactly where the previous one left them and the two headers
    // show the first and the last window.
    void preparePrint(const ViewGeometry &g, const std::vector<std::pair<int, int>> &rowBands);

    // Stage one, then the second stage in chunks: beginSecondStage() and
    // continueSecondStage() until it returns true. `budget` counts curve
    // points (the view yields every 200).
    void drawFirstStage(QPainter &p, const ViewGeometry &g);
    void beginSecondStage(const ViewGeometry &g);
    bool continueSecondStage(QPainter &p, std::int64_t budget);
    bool secondStageDone() const;

    // One primitive (for the passes and for tests).
    void drawPrimitive(QPainter &p, const ViewGeometry &g, const SPrimPlnW &prim) const;
    // The x of a curve's value at one depth as the curve is drawn there
    // (point-on-curve marks and tests); false when it cannot be drawn.
    bool curvePoint(const ViewGeometry &g, int curve, std::int64_t depth, int *x, int *y) const;
    // The header cell of a curve: its pixel range and the row of its level.
    bool headerCell(const ViewGeometry &g, int curve, QRect *cell) const;
    // Strips beyond the left and right edges of the window (none in review
    // mode and on paper), and where the header marks them.
    struct HiddenStrips {
        int left = 0, right = 0;
        QRect leftMark, rightMark;
    };
    HiddenStrips hiddenStrips(const ViewGeometry &g) const;

private:
    struct Stage;
    // Per curve, the windows of its continuous trace on paper.
    struct PrintWindows {
        bool valid = false;
        std::int64_t scale = 0;
        std::int32_t offset = 0;
        std::int64_t top = 0, bottom = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> starts; // (first index of a page, its window)
    };
    void drawEdgeValues(QPainter &p, const ViewGeometry &g, int curve, std::int64_t lo, std::int32_t scale, std::int32_t offset) const;
    void drawPrintHeaders(QPainter &p, const ViewGeometry &g) const;
    void drawPrimitivePass(QPainter &p, const ViewGeometry &g, PrimPass pass) const;
    void drawGrid(QPainter &p, const ViewGeometry &g) const;
    void drawWellConstruction(QPainter &p, const ViewGeometry &g) const;
    void drawHeader(QPainter &p, const ViewGeometry &g) const;
    void drawCursor(QPainter &p, const ViewGeometry &g) const;
    QRegion primitiveClip(const ViewGeometry &g) const;
    QColor ink(std::uint32_t colorref) const;
    bool curveGeometry(const ViewGeometry &g, int curve, CurveTraceInput *in) const;
    void drawFill(QPainter &p, const ViewGeometry &g, const SPrimPlnW &prim, const ParsedPrimitive &pp) const;
    struct PrimDraw;
    void drawTextPrimitive(QPainter &p, const PrimDraw &d) const;
    void drawArrowPrimitive(QPainter &p, const PrimDraw &d) const;
    void drawLossPrimitive(QPainter &p, const PrimDraw &d) const;
    void drawCrossFlowPrimitive(QPainter &p, const PrimDraw &d) const;
    void drawCurvePointPrimitive(QPainter &p, const PrimDraw &d) const;
    void drawBandPrimitive(QPainter &p, const PrimDraw &d) const;

    const CQ7PlnDoc *m_doc;
    PlotStyle m_style;
    PlotViewState m_state;
    std::unique_ptr<Stage> m_stage;
    std::vector<PrintWindows> m_print;
};

} // namespace kvelt::plotting
