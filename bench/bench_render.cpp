// Rendering a Plotting: 12 curves x 2000 m at 10 cm (240,000 points) at
// 1:200 into a 1600 x 1000 image, at the top and in the middle of the
// range (a screen's cost must not grow with the curve's length), and the
// whole range into a PDF; and the whole log printed at 600 dpi on A4 pages
// as the print dialog prints it.
#include "db/RunFile.h"
#include "plotting/CQ7PlnPaint.h"
#include "plotting/PlotExport.h"
#include "plotting/PlotPrint.h"

#include <QGuiApplication>
#include <QImage>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <clocale>
#include <cmath>
#include <random>

using namespace kvelt;
using namespace kvelt::plotting;

namespace {

constexpr std::int32_t kTop = 100000;   // 1000 m
constexpr int kPoints = 20000;          // 2000 m at 10 cm

SCrvPlnW benchCurve(int k, std::mt19937 &rng)
{
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<std::int32_t> v(kPoints);
    double x = 50;
    for (int i = 0; i < kPoints; ++i) {
        x += noise(rng) * 0.8 + (50 - x) * 0.01;
        v[size_t(i)] = std::int32_t(std::lround((x + 3 * std::sin(i * 0.01 * (k + 1))) * 10000));
    }
    db::DbCurve c;
    c.desc.setMnemonic(QStringLiteral("C%1").arg(k));
    c.desc.setName(QStringLiteral("Curve %1").arg(k));
    c.desc.setTop(kTop);
    c.desc.setStep(10);
    c.values = v;
    c.updateFromValues();
    SCrvPlnW p;
    p.setHead(c.desc.raw.left(db::SCrvW::kHeadSize), false);
    p.values = std::move(c.values);
    p.loaded = true;
    return p;
}

// 12 curves in 6 strips, two levels, scales narrow enough to wrap.
CQ7PlnDoc &benchDoc()
{
    static CQ7PlnDoc *doc = [] {
        auto *d = new CQ7PlnDoc;
        std::mt19937 rng(7);
        AddCurveSettings s;
        s.defaultScale = [](const QString &) { return 20; };
        for (int k = 0; k < 12; ++k)
            d->addCurve(benchCurve(k, rng), -1, s);
        // Two curves per strip: 6 strips on the screen.
        for (int k = 0; k < 12; ++k) {
            d->view().entries[size_t(k)].setLeft(1 + k / 2);
            d->view().entries[size_t(k)].setLevel(k % 2);
        }
        d->view().head.setStrips(7);
        d->view().head.setLevels(2);
        d->view().head.setScreenStrips(6);
        d->recomputeDepthRange();
        return d;
    }();
    return *doc;
}

void renderScreen(benchmark::State &state, std::int32_t windowTop)
{
    CQ7PlnPaint paint(&benchDoc());
    paint.style().scaleIndex = 1; // 1:200
    paint.style().detailedGrid = true;
    paint.state().windowTop = windowTop;
    QImage img(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&img);
        paint.draw(p, img.size());
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_RenderScreenTop(benchmark::State &state) { renderScreen(state, kTop); }
void BM_RenderScreenMiddle(benchmark::State &state) { renderScreen(state, kTop + kPoints * 10 / 2); }

void BM_RenderWholeRangePdf(benchmark::State &state)
{
    QTemporaryDir dir;
    CQ7PlnPaint paint(&benchDoc());
    paint.style().scaleIndex = 1;
    paint.style().printer = true;
    int pages = 0;
    for (auto _ : state)
        pages = renderPdf(paint, QSize(840, 1188), dir.filePath(QStringLiteral("bench.pdf")));
    state.counters["pages"] = pages;
}

// The print of the whole log: 1:200, one copy over the A4 width, no title.
void BM_PrintWholeLogPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("print.pdf"));
    PrintJob job;
    job.scaleIndex = 1;
    job.top = benchDoc().depthRange().top;
    job.bottom = benchDoc().depthRange().bottom;
    job.settings.setWidthMm(190);
    job.settings.setLeftMarginMm(10);
    PrintResult result;
    for (auto _ : state) {
        QPdfWriter pdf(path);
        pdf.setResolution(600);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        printPlotting(benchDoc(), pdf, job, &result);
    }
    state.counters["pages"] = result.pages;
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}

} // namespace

BENCHMARK(BM_RenderScreenTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderScreenMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWholeRangePdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintWholeLogPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
