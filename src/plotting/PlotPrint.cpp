/*
 * Lays a depth interval of a Plotting out as one tall picture, a title part followed by the plot,
 * and prints it page after page on a paint device. printPlotting sets up a printer style on
 * CQ7PlnPaint, measures the title with drawPrintTitle and no painter, and turns the picture height
 * into a page count and one band of plot rows per page. On each page it draws every copy side by
 * side: the title while the page still reaches into it, then the plot rows of that page's band.
 * TitleWriter keeps the running baseline that both the measuring pass and the drawing pass move
 * through, so both give the same height.
 */
#include "plotting/PlotPrint.h"

#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "plotting/CQ7PlnPaint.h"
#include "research/ResearchRecords.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace kvelt::plotting {

namespace {

namespace TitleText {
// Message ids passed to msg() for the title's labels.
constexpr int Research = 8209, Well = 8210, Pad = 8211, Field = 8199, Customer = 8202, Operative = 8203;
constexpr int WellType = 17250, Construction = 17251, Collars = 17252, Perforation = 17253, Casing = 17254, Tubing = 17255;
constexpr int BottomHole = 17256, Packer = 17257, Contractor = 17258, Millimetres = 17259, Metres = 17260;
} // namespace TitleText

// The largest picture printed: beyond it the interval is refused.
constexpr std::int64_t kMaxPictureRows = std::int64_t(1) << 30;

// Maps the stored grid line style to a Qt pen style: 1 to 4 pick dash, dot, dash-dot and
// dash-dot-dot, and any other value, negatives included, gives a solid line.
Qt::PenStyle penStyleOf(int style)
{
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// Centimetres shown as metres with the given printf-style format; the padding that "%6.1f" adds is
// trimmed off, so 123450 cm gives "1234.5".
QString metres(double cm, const char *format) { return formatText(QString::fromLatin1(format), {cm / 100.0}).trimmed(); }

// Lays the title's texts out on baselines; draws them when a painter is
// given. Every row is a label in the normal font followed by values in
// bold; values that do not fit wrap under the first value.
class TitleWriter {
public:
    // The bold metrics are built from a bold copy of the font because m_bold only becomes bold in
    // the body, after the members are initialised.
    TitleWriter(QPainter *p, const QPaintDevice &device, const QFont &normal, int left, int right)
        : m_p(p), m_normal(normal), m_bold(normal), m_left(left), m_right(right),
          m_fm(normal, &device), m_fmBold(boldOf(normal), &device)
    {
        m_bold.setBold(true);
        // The width of 'Q' and the line height are kept at 1 or more, because they set indents and
        // row spacing and must never collapse to zero.
        m_cw = std::max(1, m_fm.horizontalAdvance(QLatin1Char('Q')));
        m_ch = std::max(1, m_fm.height());
    }
    int cw() const { return m_cw; }
    int ch() const { return m_ch; }
    int baseline() const { return m_baseline; }
    void setBaseline(int y) { m_baseline = y; }
    // Rows are one and a half line heights apart: with ch = 20 each call moves the baseline down
    // 30 pixels.
    void nextRow() { m_baseline += m_ch + m_ch / 2; }

    void text(int x, const QString &s, bool bold)
    {
        // With no painter the writer only measures, yet every layout call still moves the
        // baseline, so a measuring pass ends on the same baseline as the drawing pass.
        if (!m_p)
            return;
        m_p->setFont(bold ? m_bold : m_normal);
        m_p->drawText(QPoint(x, m_baseline), s);
    }
    int width(const QString &s, bool bold) const { return (bold ? m_fmBold : m_fm).horizontalAdvance(s); }

    // "label value, value, ..." from x, wrapping the values.
    void row(int x, const QString &label, const QStringList &values)
    {
        text(x, label, false);
        // Wrapped values start under the first value, not under the label.
        const int valuesX = x + width(label + QLatin1Char(' '), false);
        int at = valuesX;
        for (int i = 0; i < values.size(); ++i) {
            const QString v = values[i] + (i + 1 < values.size() ? QStringLiteral(", ") : QString());
            const int w = width(v, true);
            // A value wraps only when it is not already the first on its line, so a value wider
            // than the space left is still written once at valuesX and runs past the right edge. A
            // row with no values prints only its label and still takes a line.
            if (at > valuesX && at + w > m_right) {
                nextRow();
                at = valuesX;
            }
            text(at, v, true);
            at += w;
        }
        nextRow();
    }
    // Label and value pieces centred between the edges.
    void centred(const QString &label, const QString &value)
    {
        // With no label there is no trailing space, so the value alone is centred.
        const QString l = label.isEmpty() ? QString() : label + QLatin1Char(' ');
        const int w = width(l, false) + width(value, true);
        const int x = m_left + (m_right - m_left - w) / 2;
        text(x, l, false);
        text(x + width(l, false), value, true);
        nextRow();
    }

private:
    static QFont boldOf(QFont f)
    {
        f.setBold(true);
        return f;
    }
    QPainter *m_p;
    QFont m_normal, m_bold;
    int m_left, m_right;
    QFontMetrics m_fm, m_fmBold;
    int m_cw = 1, m_ch = 1;
    int m_baseline = 0;
};

} // namespace

QString printJobName(const QString &plottingName) { return msg(PrintMsg::JobName) + plottingName; }

bool printIntervalValid(double topMetres, double bottomMetres, const DepthRange &range)
{
    if (!(topMetres < bottomMetres))
        return false;
    const std::int64_t top = roundSaturate<std::int64_t>(topMetres * 100.0);
    const std::int64_t bottom = roundSaturate<std::int64_t>(bottomMetres * 100.0);
    return top >= range.top && bottom <= range.bottom;
}

int drawPrintTitle(QPainter *p, const QPaintDevice &device, const PrintTitle &title, const PrinterInfo &settings, int left, int right,
                   int diagramWidth, int pixelsPerMetre)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // The font's pixel size follows the diagram: a 1200-pixel diagram gives 30-pixel text, and the
    // size is never below 1.
    font.setPixelSize(std::max(1, diagramWidth / 40));
    TitleWriter w(p, device, font, left, right);
    const int cw = w.cw(), ch = w.ch();
    if (p) {
        // Each copy's title stays within the copy.
        p->save();
        p->setPen(Qt::black);
        // The clip is intersected with any clip already set, and its height of 1 << 24 rows leaves
        // the title free vertically while stopping it at the copy's side edges.
        p->setClipRect(QRect(left, 0, right - left + 1, 1 << 24), Qt::IntersectClip);
    }
    // Returned as the title height when neither the title part nor the Plotting's name is printed.
    int T = cw / 2;
    if (settings.titlePart()) {
        // The logo over the copy's width, 50/190 of the diagram's width high.
        const int logoHeight = int(std::int64_t(settings.widthMm()) * 50 * pixelsPerMetre / 190000);
        // The logo's height is reserved even when no file is set or the image fails to load, so
        // the measured and drawn layouts keep the same height. For example, widthMm 190 at 4000
        // pixels per metre gives a copy 760 pixels wide and a 200-pixel logo.
        if (p && !settings.logoFile().isEmpty()) {
            const QImage logo(settings.logoFile());
            if (!logo.isNull())
                p->drawImage(QRect(left, 0, right - left, logoHeight), logo);
        }
        w.setBaseline(logoHeight + 2 * ch);
        const research::ResearchInfo info(title.researchInfo);
        // Row 1: well, pad and field, each label followed by its value: the
        // first at the left edge, the second in the middle, the third ending
        // at the right edge.
        const std::pair<int, QString> first[] = {
            {TitleText::Well, title.wellNumber}, {TitleText::Pad, title.pad}, {TitleText::Field, title.field}};
        for (int k = 0; k < 3; ++k) {
            const QString label = msg(first[k].first) + QLatin1Char(' ');
            const int wide = w.width(label, false) + w.width(first[k].second, true);
            // The third pair is placed so that it ends at the right edge, but it never starts left
            // of the left edge when the text is wider than the copy.
            const int x = k == 0 ? left : k == 1 ? left + (right - left - wide) / 2 : std::max(left, right - wide);
            w.text(x, label, false);
            w.text(x + w.width(label, false), first[k].second, true);
        }
        w.nextRow();
        w.centred(msg(TitleText::Research), research::researchName(info.startTime()));
        w.centred(QString(), info.researchType());
        w.nextRow();
        const QString m = msg(TitleText::Metres), mm = msg(TitleText::Millimetres);
        const int x0 = left + cw, x1 = left + 3 * cw;
        w.row(x0, msg(TitleText::WellType), {info.wellType()});
        w.row(x0, msg(TitleText::Construction), {});
        QStringList collars, perforations;
        for (const std::uint32_t c : info.startingCollars())
            collars << metres(c, "%6.1f") + QLatin1Char(' ') + m;
        for (const auto &[t, b] : info.perforations())
            perforations << metres(t, "%6.1f") + QStringLiteral(" - ") + metres(b, "%6.1f") + QLatin1Char(' ') + m;
        w.row(x1, msg(TitleText::Collars), collars);
        w.row(x1, msg(TitleText::Perforation), perforations);
        // Casing and tubing rows list the diameter in millimetres and the end depth in metres,
        // leaving out any part that is 0; with both 0 only the label is printed.
        auto column = [&](std::uint32_t diameter, std::uint32_t end) {
            QStringList v;
            if (diameter != 0)
                v << formatText(QStringLiteral("%u"), {diameter}) + QLatin1Char(' ') + mm;
            if (end != 0)
                v << metres(end, "%.1f") + QLatin1Char(' ') + m;
            return v;
        };
        auto depth = [&](std::uint32_t cm) { return cm == 0 ? QStringList() : QStringList{metres(cm, "%.1f") + QLatin1Char(' ') + m}; };
        w.row(x1, msg(TitleText::Casing), column(info.casingDiameterMm(), info.casingEndCm()));
        w.row(x1, msg(TitleText::Tubing), column(info.tubeDiameterMm(), info.tubeEndCm()));
        w.row(x1, msg(TitleText::BottomHole), depth(info.bottomHoleCm()));
        w.row(x1, msg(TitleText::Packer), depth(info.packerDepthCm()));
        w.row(x0, msg(TitleText::Customer), {info.customer()});
        w.row(x0, msg(TitleText::Contractor), {title.enterprise});
        w.row(x0, msg(TitleText::Operative), {info.operative()});
        // nextRow has already moved past the last row, so one row step is taken back to get the
        // baseline of the last printed line.
        int last = w.baseline() - (ch + ch / 2);
        if (settings.plottingName()) {
            w.centred(QString(), title.plottingName);
            last = w.baseline() - (ch + ch / 2);
        }
        // The title ends one line height below that baseline plus a quarter of the character width
        // as a gap above the plot.
        T = last + ch + cw / 4;
    } else if (settings.plottingName()) {
        w.setBaseline(ch + ch / 2);
        w.centred(QString(), title.plottingName);
        // Only the name is printed: its baseline is at 1.5 ch and the title ends half a line plus
        // half a character width below that baseline.
        T = 2 * ch + cw / 2;
    }
    if (p)
        p->restore();
    return T;
}

bool printPlotting(const CQ7PlnDoc &doc, QPagedPaintDevice &device, const PrintJob &job, PrintResult *result, Progress *progress)
{
    // A paged device starts its next page itself; its newPage result decides whether printing goes
    // on.
    return printPlotting(doc, device, [&device] { return device.newPage(); }, job, result, progress);
}

bool printPlotting(const CQ7PlnDoc &doc, QPaintDevice &device, const std::function<bool()> &newPage, const PrintJob &job,
                   PrintResult *result, Progress *progress)
{
    *result = PrintResult{};
    // Pixels per metre of paper are derived on each axis from the DPI, the size in pixels and the
    // size in millimetres of that axis.
    const int W = device.width(), H = device.height();
    const int Pv = paperPixelsPerMetre(device.logicalDpiY(), H, device.heightMM());
    const int Ph = paperPixelsPerMetre(device.logicalDpiX(), W, device.widthMM());
    // A device without paper (no size, no page height) cannot print; it
    // must never make an endless run of empty pages.
    if (W <= 0 || H <= 0 || Pv <= 0 || Ph <= 0 || device.widthMM() <= 0 || device.heightMM() <= 0)
        return raiseError(msg(PrintMsg::NotPossible));
    // The interval is given in centimetres; an empty or reversed one is refused before any page is
    // set up.
    if (job.top >= job.bottom)
        return raiseError(msg(PrintMsg::BadInterval));

    const PrinterInfo &s = job.settings;
    CQ7PlnPaint painter(&doc);
    PlotStyle &st = painter.style();
    // The style is reset first so that nothing from screen settings carries into the print; the
    // thicknesses are then clamped to 1–15 and 1–11.
    st = PlotStyle{};
    st.printer = true;
    st.scaleIndex = std::clamp(job.scaleIndex, 0, kScaleCount - 1);
    st.thickness = std::clamp(s.curveThickness(), 1, 15);
    st.gridThickness = std::clamp(s.gridThickness(), 1, 11);
    st.blackAndWhite = s.blackAndWhite();
    st.detailedGrid = job.detailedGrid;
    // Black-and-white printing overrides the grid colour with black.
    st.fineGrid = s.blackAndWhite() ? QColor(Qt::black) : colorFromRef(s.gridColour());
    st.fineGridStyle = penStyleOf(s.gridStyle());
    st.background = Qt::white;
    painter.state().review = true;
    painter.state().firstStrip = 0;

    const DepthInterval interval = printInterval(job.top, job.bottom, painter.denominator());
    // The height check stops a huge interval before any page bands are allocated or any page is
    // printed.
    if (printPlotHeight(interval, Pv, painter.denominator()) > kMaxPictureRows)
        return raiseError(msg(PrintMsg::BadInterval));
    const DiagramSpan span = diagramSpan(s.leftMarginMm(), s.widthMm(), Ph, W, st.gridThickness);
    const ViewGeometry g = painter.printGeometry(span.width(), Pv, interval, &device);
    // The diagram's offset within a copy is taken from the first copy and added to every copy's
    // left edge, so all copies lay out the same way.
    const int inset = span.x0 - copyLeft(0, s.widthMm(), s.distanceMm(), s.leftMarginMm(), Ph);
    const int copyWidth = int(std::int64_t(s.widthMm()) * Ph / 1000);
    // A measuring pass with no painter: it gives the title height T that every page offset below
    // depends on.
    const int T = drawPrintTitle(nullptr, device, job.title, s, span.x0, span.x0 + copyWidth, span.width(), Ph);
    const std::int64_t picture = pictureHeight(T, g);
    const std::int64_t pages = pageCount(picture, H);
    result->pictureHeight = picture;

    // The rows of the plot picture (below the title) on each page.
    std::vector<std::pair<int, int>> bands;
    bands.reserve(size_t(pages));
    // Page k covers picture rows k*H to (k+1)*H - 1, shifted by T into plot rows. With H = 1000
    // and T = 300, page 0 gets plot rows -300..699 and page 1 gets 700..1699, so negative rows
    // stand for the title area.
    for (std::int64_t k = 0; k < pages; ++k)
        bands.emplace_back(int(k * H - T), int((k + 1) * H - 1 - T));
    painter.preparePrint(g, bands);

    if (progress)
        progress->setRange(pages);
    QPainter p;
    if (!p.begin(&device))
        return raiseError(msg(PrintMsg::NotPossible));
    // Between 1 and 20 copies are drawn side by side on every page.
    const int copies = std::clamp(s.copies(), 1, 20);
    for (std::int64_t k = 0; k < pages; ++k) {
        if (progress) {
            // Cancelling is checked before a page starts, so the pages already printed stay
            // counted in result->pages and the call still returns true.
            if (progress->cancelled()) {
                result->cancelled = true;
                break;
            }
            progress->setText(msgf(PrintMsg::PageOf, {int(k + 1), int(pages)}));
            progress->setValue(k);
        }
        // If the device cannot start a page, printing stops there and the call still returns true;
        // result->pages holds the pages done.
        if (k > 0 && !newPage())
            break;
        for (int c = 0; c < copies; ++c) {
            const int left = copyLeft(c, s.widthMm(), s.distanceMm(), s.leftMarginMm(), Ph);
            p.save();
            p.setClipRect(QRect(0, 0, W, H));
            // Shifts the whole picture up by k pages, so only the part of the picture that falls
            // on this page lands inside the clip.
            p.translate(0, -double(k) * H);
            // The title is drawn only on pages whose top lies above row T, that is, pages the
            // title reaches into.
            if (T > 0 && k * H < T)
                drawPrintTitle(&p, device, job.title, s, left, left + copyWidth, span.width(), Ph);
            // Moves the origin to the diagram of this copy, below the title, so plot row 0 lands
            // at picture row T.
            p.translate(left + inset, T);
            ViewGeometry page = g;
            page.rowsTop = bands[size_t(k)].first;
            page.rowsBottom = bands[size_t(k)].second;
            // A band that does not meet the plot's rows 0 to g.height draws no plot on this page.
            if (page.rowsMeet(0, g.height))
                painter.draw(p, page);
            p.restore();
        }
        // Set after each page is done, so a stop on the next page leaves the count of finished
        // pages.
        result->pages = int(k + 1);
    }
    p.end();
    if (progress)
        progress->setValue(pages);
    return true;
}

} // namespace kvelt::plotting
