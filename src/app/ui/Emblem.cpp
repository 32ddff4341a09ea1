/*
 * Paints the emblem into an image and keeps a current copy behind the document windows. drawEmblem
 * paints the arcs, the raised title and the version. EmblemArea runs it on a worker thread when
 * the size, palette or language changes, merging requests through a zero-delay timer. A shared
 * generation counter links the parts: each request increments it, a running drawing polls it to
 * give up stale work, and a result is kept only while its generation is still current.
 */
#include "app/ui/Emblem.h"
#include "app/ui/FrameTexts.h"
#include "base/Messages.h"
#include "base/ui/GuiTexts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <thread>

namespace kvelt {

EmblemStyle EmblemStyle::fromPalette(const QPalette &palette)
{
    EmblemStyle s;
    s.title = msg(GuiMsg::ProgramName) + QStringLiteral(" 2");
    s.version = msg(FrameMsg::Version);
    s.shadow = palette.color(QPalette::Active, QPalette::Dark);
    s.face = palette.color(QPalette::Active, QPalette::Button);
    s.text = palette.color(QPalette::Active, QPalette::WindowText);
    return s;
}

namespace {

// A font of the given cell height and average character width (the way the
// emblem's sizes are stated).
QFont sizedFont(const QString &family, int height, int avgWidth, bool bold)
{
    QFont f(family);
    f.setStyleHint(QFont::Serif);
    f.setBold(bold);
    f.setPixelSize(std::max(1, height));
    f.setHintingPreference(QFont::PreferNoHinting);
    const qreal natural = QFontMetricsF(f).averageCharWidth();
    // The stretch sets the average width to the one asked for: a natural width of 20 px and a
    // wanted 30 px give stretch 150.
    if (natural > 0 && avgWidth > 0)
        f.setStretch(std::clamp(int(std::lround(100.0 * avgWidth / natural)), 1, 4000));
    return f;
}

QColor arcColour(int band, int bands)
{
    // From a pale steel blue at the centre to a slate blue at the rim.
    const double t = bands > 1 ? double(band) / (bands - 1) : 0.0;
    // Band 0 gives (196, 208, 224) and the last band gives (84, 106, 140); with a single band t is
    // 0.
    auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(196, 84), mix(208, 106), mix(224, 140));
}

} // namespace

bool drawEmblem(QImage &image, const EmblemStyle &style, const std::function<bool()> &abandon)
{
    const int w = image.width();
    const int h = image.height();
    // An empty image is left untouched and counts as finished.
    if (w <= 0 || h <= 0)
        return true;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Concentric arcs around a point below the middle of the bottom edge; the
    // pen colour changes in steps outwards.
    const QPointF centre(w / 2.0, h * 1.15);
    // The radius reaches the far top corner. For 800×600 the centre is (400, 690), so the radius
    // is hypot(400, 690) + 2 ≈ 799.6; the pen is 3.75 px, which gives 214 arcs.
    const double maxRadius = std::hypot(std::max(centre.x(), w - centre.x()), centre.y()) + 2;
    const double penWidth = std::max(2.0, std::min(w, h) / 160.0);
    const int arcs = int(std::ceil(maxRadius / penWidth));
    const int bands = 14;
    p.fillRect(image.rect(), arcColour(bands - 1, bands));
    // Arcs go from the outside in, a pen width apart, each drawn 0.8 px wider so no gaps show;
    // abandon is asked on every tenth index.
    for (int i = arcs; i >= 0; --i) {
        if (i % 10 == 0 && abandon && abandon())
            return false;
        const double r = i * penWidth;
        // The band is the arc's share of the radius scaled to 14: in the 800×600 case arc 107 of
        // 214 falls in band 7.
        const int band = std::clamp(int(double(i) / arcs * bands), 0, bands - 1);
        QPen pen(arcColour(band, bands), penWidth + 0.8);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // Only the upper half circle is drawn; the angles are in sixteenths of a degree.
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 0, 180 * 16);
    }
    if (abandon && abandon())
        return false;

    // The product name, raised: shadow first, then the face shifted up-left.
    const int fontHeight = 2 * h / 7;
    const int fontWidth = (w / 2) / 6;
    const QString family = QStringLiteral("Liberation Serif");
    const QFont title = sizedFont(family, fontHeight, fontWidth, true);
    p.setFont(title);
    const QFontMetricsF fm(title);
    const double textW = fm.horizontalAdvance(style.title);
    const double x = (w - textW) / 2.0;
    // This baseline centres the ascent-to-descent box of the text on a third of the height.
    const double baseline = h / 3.0 + (fm.ascent() - fm.descent()) / 2.0;
    // The face sits up and to the left of the shadow, by 2 px each way for 800×600.
    const int dx = std::max(1, fontWidth / 25);
    const int dy = std::max(1, fontHeight / 60);
    p.setPen(style.shadow);
    p.drawText(QPointF(x, baseline), style.title);
    p.setPen(style.face);
    p.drawText(QPointF(x - dx, baseline - dy), style.title);

    // The version at the left edge, on the vertical middle.
    const QFont small = sizedFont(family, fontHeight / 6, fontWidth / 6, false);
    p.setFont(small);
    const QFontMetricsF sm(small);
    p.setPen(style.text);
    p.drawText(QPointF(std::max(2.0, fontHeight / 12.0), h / 2.0 + (sm.ascent() - sm.descent()) / 2.0), style.version);
    return true;
}

// Destroying a Job joins its thread, so resetting m_running waits for the previous drawing to end.
struct EmblemArea::Job {
    std::thread thread;
    ~Job()
    {
        if (thread.joinable())
            thread.join();
    }
};

EmblemArea::EmblemArea(QWidget *parent)
    : QMdiArea(parent), m_generation(std::make_shared<std::atomic<quint64>>(0))
{
    setBackground(Qt::NoBrush);
}

EmblemArea::~EmblemArea()
{
    ++*m_generation;  // abandons a drawing in progress
    m_running.reset(); // joins it
}

void EmblemArea::refreshEmblem()
{
    // The increment abandons a running drawing at once, and the single-shot timer merges a burst
    // of requests into one startDrawing.
    ++*m_generation;
    if (!m_scheduled) {
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            startDrawing();
        });
    }
}

void EmblemArea::startDrawing()
{
    const QSize size = viewport()->size();
    // An empty viewport starts no drawing and keeps the last image.
    if (size.isEmpty())
        return;
    const quint64 generation = ++*m_generation;
    m_running.reset(); // the previous drawing sees the new generation and stops
    auto job = std::make_shared<Job>();
    const EmblemStyle style = EmblemStyle::fromPalette(palette());
    auto counter = m_generation;
    const qreal dpr = devicePixelRatioF();
    job->thread = std::thread([this, size, dpr, style, counter, generation] {
        // The image is in device pixels: a 400×300 viewport at ratio 2 draws 800×600, then gets
        // ratio 2 back so it paints at 400×300.
        QImage image(size * dpr, QImage::Format_RGB32);
        image.setDevicePixelRatio(1.0);
        const bool done = drawEmblem(image, style, [&] { return counter->load() != generation; });
        if (!done || counter->load() != generation)
            return;
        image.setDevicePixelRatio(dpr);
        // The result returns to the interface thread as a queued call.
        QMetaObject::invokeMethod(this, [this, generation, image] { takeResult(generation, image); }, Qt::QueuedConnection);
    });
    m_running = std::move(job);
}

void EmblemArea::takeResult(quint64 generation, const QImage &image)
{
    // A newer request started since this drawing began, so its result is dropped.
    if (generation != m_generation->load())
        return;
    m_image = image;
    viewport()->update();
    Q_EMIT emblemReady();
}

void EmblemArea::waitForEmblem()
{
    // A pending timer request is run now so that the wait covers the current size. Sending the
    // posted MetaCall events then delivers the queued result.
    if (m_scheduled) {
        m_scheduled = false;
        startDrawing();
    }
    if (m_running && m_running->thread.joinable())
        m_running->thread.join();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void EmblemArea::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const QRect r = viewport()->rect();
    if (m_image.isNull()) {
        // Until the first emblem arrives, the dirty region is filled with the palette's dark
        // colour.
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        return;
    }
    // Stretched while a drawing of the new size is under way.
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_image.deviceIndependentSize().toSize() != r.size());
    p.drawImage(QRectF(r), m_image);
}

void EmblemArea::resizeEvent(QResizeEvent *event)
{
    QMdiArea::resizeEvent(event);
    refreshEmblem();
}

void EmblemArea::changeEvent(QEvent *event)
{
    QMdiArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        refreshEmblem();
}

} // namespace kvelt
