#pragma once
// Printing a Plotting: one continuous picture of a depth interval at the
// chosen depth scale (the title part with the logo and the well's data, the
// header, the plot of the whole interval, the header again), cut into
// consecutive pages of the device and repeated side by side across the
// paper. The picture is drawn by the one renderer of the screen; each page
// draws only the points of its own depths.

#include "plotting/CQ7PlnDoc.h"
#include "plotting/PrinterInfo.h"
#include "plotting/PrintGeometry.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace kvelt {
class Progress;
}

namespace kvelt::plotting {

namespace PrintMsg {
inline constexpr int NotPossible = 57304;   // "Printing is not possible -- check the printer and its settings."
inline constexpr int BadInterval = 57309;   // "The interval for printing is incorrect"
inline constexpr int DepthRange = 17164;    // " Plotting curves has a depths interval:\n %.2fm --- %.2fm"
inline constexpr int JobName = 17278;       // "KVELT-plotting " + the Plotting's name
inline constexpr int Progress = 17280;      // "Printing the Plotting"
inline constexpr int PageOf = 17294;        // "Page %d of %d"
} // namespace PrintMsg

// What the title part shows.
struct PrintTitle {
    QString wellNumber, pad, field;  // the working well
    QByteArray researchInfo;         // the Plotting's Research information (16380 bytes)
    QString enterprise;              // the first entry of the Enterprise list
    QString plottingName;
};

struct PrintJob {
    PrinterInfo settings;            // "Printer Info" (clamped)
    std::int32_t top = 0, bottom = 0; // the interval, cm
    int scaleIndex = kDefaultScaleIndex;
    bool detailedGrid = true;
    PrintTitle title;
};

struct PrintResult {
    int pages = 0;                   // pages printed
    bool cancelled = false;
    std::int64_t pictureHeight = 0;  // rows
};

// The print job's name: "KVELT-plotting " and the Plotting's name.
QString printJobName(const QString &plottingName);

// Whether an interval typed in the print dialog (metres) may be printed:
// top < bottom and both within the Plotting's depth range (cm, rounded).
bool printIntervalValid(double topMetres, double bottomMetres, const DepthRange &range);

// Prints on `device`; false with 57304 pending when the device gives no
// paper (a size or page height of 0). Progress (pages) and cancelling
// through `progress` when given.
bool printPlotting(const CQ7PlnDoc &doc, QPagedPaintDevice &device, const PrintJob &job, PrintResult *result,
                   Progress *progress = nullptr);
// The same on any paint device whose next page `newPage` starts.
bool printPlotting(const CQ7PlnDoc &doc, QPaintDevice &device, const std::function<bool()> &newPage, const PrintJob &job,
                   PrintResult *result, Progress *progress = nullptr);

// The title part of one copy spanning [left, right] on a diagram of
// `diagramWidth` pixels; returns its height T. Draws only when `p` is given.
int drawPrintTitle(QPainter *p, const QPaintDevice &device, const PrintTitle &title, const PrinterInfo &settings, int left, int right,
                   int diagramWidth, int pixelsPerMetre);

} // namespace kvelt::plotting
