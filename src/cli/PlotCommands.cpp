// kvelt-cli plot: dumps and renders Plotting files.
#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/PendingError.h"
#include "base/RecordLayout.h"
#include "cli/Cli.h"
#include "plotting/DemoPlottings.h"
#include "plotting/PlotExport.h"
#include "plotting/PlnFile.h"
#include "plotting/PlotPrint.h"
#include "app/SettingsRecords.h"
#include "app/refs/ReferenceData.h"
#include "base/Paths.h"
#include "base/SettingsStore.h"
#include "research/ResearchRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPageSize>
#include <QPdfWriter>

namespace kvelt::cli {
namespace {

using namespace kvelt::plotting;

// Usage text handed to the "plot" Command at the bottom of the file.
const char *kUsageText =
    "  kvelt-cli plot dump FILE.q7pln [--json] [--convert] [--lang en|ru]\n"
    "      view header, entries, curves and primitives; a legacy file is shown as read,\n"
    "      and rewritten in the current format only with --convert\n"
    "  kvelt-cli plot render FILE.q7pln -o OUT.png|OUT.pdf [--well-dir DIR] [--width PX]\n"
    "      [--height PX] [--top METRES] [--scale 1..6] [--grid] [--review] [--lang en|ru]\n"
    "      draw the Plotting as its window does (curves from DIR or from the well\n"
    "      folder holding the file); a PDF holds the whole depth range on pages\n"
    "  kvelt-cli plot print FILE.q7pln -o OUT.pdf [--from M --to M] [--copies N] [--paper A4|A3|...]\n"
    "      [--dpi N] [--scale 1..6] [--no-title] [--well-dir DIR] [--lang en|ru]\n"
    "      print the Plotting into a PDF as the print dialog does with \"Printer Info\": the\n"
    "      interval (the whole depth range by default) on continuous pages of the paper\n"
    "  kvelt-cli plot demo DBROOT [--lang en|ru]\n"
    "      add the demo Plottings to every well of a demo database";

// The raw layout fields plus the primitive's text, which layoutToJson of the raw record does not
// include.
QJsonObject primToJson(const SPrimPlnW &p)
{
    QJsonObject o = layoutToJson(p.raw(), SPrimPlnW::layout());
    o[QStringLiteral("text")] = p.text;
    return o;
}

// Takes exactly one positional, the Plotting file. The output is either JSON or an indented text
// listing.
int dump(const QStringList &raw)
{
    const Args a(raw, {QStringLiteral("--json"), QStringLiteral("--convert")}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("plot");
    const QString path = pathArgument(a.positional().first());
    if (!exists(path))
        return refused();
    QByteArray data;
    if (!readWholeFile(path, &data)) {
        setPendingError(msgf(PlnMsg::CannotRead, {plottingTitle(path)}));
        return refused();
    }
    PlnFileData d;
    // A file without the file header is taken as legacy.
    const bool legacy = !hasFileHeader(data);
    // With --convert, a legacy file is rewritten on disk first and then read back through the
    // current-format reader, so the dump shows the converted data. Without --convert, the legacy
    // bytes are parsed in memory and the file stays untouched.
    if (legacy && a.flag(QStringLiteral("--convert"))) {
        if (!convertLegacyPlotting(path))
            return refused();
        if (!readPlottingFile(path, &d))
            return refused();
    } else {
        const PlnParse r = legacy ? parseLegacyPlotting(data, &d) : parsePlotting(data, &d);
        if (r != PlnParse::Ok) {
            setPendingError(msgf(PlnMsg::CannotRead, {plottingTitle(path)}));
            return refused();
        }
    }
    if (a.flag(QStringLiteral("--json"))) {
        QJsonObject o;
        o[QStringLiteral("file")] = path;
        // True only when the data was shown as read from a legacy file without converting it.
        o[QStringLiteral("legacy")] = legacy && !a.flag(QStringLiteral("--convert"));
        o[QStringLiteral("viewHeader")] = layoutToJson(d.view.head.raw(), SBlnViewHeadW::layout());
        QJsonArray entries, curves, prims;
        for (const SINF_CRVW &e : d.view.entries)
            entries.append(layoutToJson(e.raw(), SINF_CRVW::layout()));
        for (const SCrvPlnW &c : d.curves)
            curves.append(layoutToJson(c.raw(), SCrvPlnW::layout()));
        for (const SPrimPlnW &p : d.primitives)
            prims.append(primToJson(p));
        o[QStringLiteral("entries")] = entries;
        o[QStringLiteral("curves")] = curves;
        o[QStringLiteral("research")] = d.researchName;
        o[QStringLiteral("primitives")] = prims;
        printJson(o);
        return kOk;
    }
    // The text form has the same sections as the JSON form. Entries, curves and primitives are
    // numbered from 0, and fields are indented by two spaces.
    QString t;
    t += QStringLiteral("file = %1%2\n").arg(path, legacy && !a.flag(QStringLiteral("--convert")) ? QStringLiteral(" (legacy)") : QString());
    t += QStringLiteral("view header:\n") + layoutToText(d.view.head.raw(), SBlnViewHeadW::layout(), 0, QStringLiteral("  "));
    for (size_t i = 0; i < d.view.entries.size(); ++i)
        t += QStringLiteral("entry %1:\n").arg(i) + layoutToText(d.view.entries[i].raw(), SINF_CRVW::layout(), 0, QStringLiteral("  "));
    for (size_t i = 0; i < d.curves.size(); ++i)
        t += QStringLiteral("curve %1:\n").arg(i) + layoutToText(d.curves[i].raw(), SCrvPlnW::layout(), 0, QStringLiteral("  "));
    t += QStringLiteral("research = %1\n").arg(d.researchName);
    for (size_t i = 0; i < d.primitives.size(); ++i)
        t += QStringLiteral("primitive %1:\n").arg(i) + layoutToText(d.primitives[i].raw(), SPrimPlnW::layout(), 0, QStringLiteral("  "))
             + QStringLiteral("  text = %1\n").arg(d.primitives[i].text);
    out(t);
    return kOk;
}

// An absent option leaves *v as it is and succeeds. A given value must parse and lie in [lo, hi]
// inclusive; otherwise the function returns false and *v is unchanged. For example, "--scale 7"
// against 1..6 fails.
bool intOption(const Args &a, const char *name, int lo, int hi, int *v)
{
    if (!a.has(QString::fromLatin1(name)))
        return true;
    const auto n = parseInt(a.option(QString::fromLatin1(name)));
    if (!n || *n < lo || *n > hi)
        return false;
    *v = int(*n);
    return true;
}

int render(const QStringList &raw)
{
    const Args a(raw, {QStringLiteral("--grid"), QStringLiteral("--review")},
                 {QStringLiteral("-o"), QStringLiteral("--well-dir"), QStringLiteral("--width"), QStringLiteral("--height"),
                  QStringLiteral("--top"), QStringLiteral("--scale"), QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !a.has(QStringLiteral("-o")) || !applyLanguage(a))
        return usage("plot");
    const QString path = pathArgument(a.positional().first());
    if (!exists(path))
        return refused();
    const QString output = pathArgument(a.option(QStringLiteral("-o")));
    // The output kind is chosen by extension, case-insensitively, so ".PDF" also gives a PDF. Any
    // other name is saved as an image through QImage::save.
    const bool pdf = output.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    // The default PDF page is 840x1188, the A-series proportion (1188/840 ≈ 1.414). The default
    // image is 1600x1000, and the default scale is 3.
    int width = pdf ? 840 : 1600, height = pdf ? 1188 : 1000, scale = 3;
    if (!intOption(a, "--width", 16, 20000, &width) || !intOption(a, "--height", 16, 20000, &height)
        || !intOption(a, "--scale", 1, 6, &scale))
        return usage("plot");
    std::optional<double> top;
    if (a.has(QStringLiteral("--top"))) {
        top = parseDouble(a.option(QStringLiteral("--top")));
        if (!top)
            return usage("plot");
    }
    CQ7PlnDoc doc;
    const QString wellDir = a.has(QStringLiteral("--well-dir")) ? pathArgument(a.option(QStringLiteral("--well-dir"))) : wellDirOfPlotting(path);
    if (!doc.open(path, wellDir))
        return refused();
    CQ7PlnPaint painter(&doc);
    PlotStyle &st = painter.style();
    // The scale given as 1..6 is stored as the zero-based index 0..5.
    st.scaleIndex = scale - 1;
    st.detailedGrid = a.flag(QStringLiteral("--grid"));
    st.printer = pdf;
    painter.state().review = a.flag(QStringLiteral("--review"));
    // Depths are held in hundredths of a metre, so --top in metres is multiplied by 100 and
    // rounded with saturation. For example, 1234.567 becomes 123457. Without --top, homeTop places
    // the window from the depth range.
    painter.state().windowTop = top ? roundSaturate<std::int32_t>(*top * 100.0) : homeTop(doc.depthRange(), painter.denominator());
    if (pdf) {
        QString error;
        // renderPdf returns the page count, and 0 means failure with the reason in error.
        const int pages = renderPdf(painter, QSize(width, height), output, &error);
        if (pages == 0) {
            err(error);
            return kRefused;
        }
        out(QStringLiteral("%1: %2 page(s)\n").arg(output).arg(pages));
        return kOk;
    }
    // An image output is a single picture of the requested size.
    const QImage img = renderImage(painter, QSize(width, height));
    if (!img.save(output)) {
        err(QStringLiteral("cannot write %1\n").arg(output));
        return kRefused;
    }
    out(QStringLiteral("%1: %2x%3\n").arg(output).arg(width).arg(height));
    return kOk;
}

// The paper size of a name ("A4", "A3", "Letter", ...), by the names the
// page sizes are known under.
std::optional<QPageSize> paperOf(const QString &name)
{
    // Walks every QPageSize id up to LastPageSize and returns the first valid size whose key
    // matches the name case-insensitively.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize size{QPageSize::PageSizeId(id)};
        if (size.isValid() && QPageSize::key(QPageSize::PageSizeId(id)).compare(name, Qt::CaseInsensitive) == 0)
            return size;
    }
    return std::nullopt;
}

int print(const QStringList &raw)
{
    const Args a(raw, {QStringLiteral("--no-title")},
                 {QStringLiteral("-o"), QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--copies"), QStringLiteral("--paper"),
                  QStringLiteral("--dpi"), QStringLiteral("--scale"), QStringLiteral("--well-dir"), QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !a.has(QStringLiteral("-o")) || !applyLanguage(a))
        return usage("plot");
    // The Plotting and output paths are made absolute with QFileInfo.
    const QString path = QFileInfo(a.positional().first()).absoluteFilePath();
    const QString output = QFileInfo(a.option(QStringLiteral("-o"))).absoluteFilePath();
    // "Graphic Info" gives the scale of the views unless one is named.
    GraphicInfo gi;
    QByteArray rawInfo;
    // A Graphic Info record in the user settings that is missing or fails setRaw gives the
    // defaults instead.
    if (!SettingsStore::instance().readRecord(SettingsRoot::User, QString::fromUtf8(SettingName::GraphicInfo), GraphicInfo::kSize, &rawInfo)
        || !gi.setRaw(rawInfo))
        gi.setDefaults();
    // The stored scale index is clamped to 5 and shifted to 1..6. For example, a stored 9 gives 6.
    // A copies value of 0 means "not given", so the count from Printer Info is kept.
    int scale = int(std::min<std::uint32_t>(gi.scaleIndex(), 5)) + 1, dpi = 600, copies = 0;
    if (!intOption(a, "--scale", 1, 6, &scale) || !intOption(a, "--dpi", 72, 2400, &dpi) || !intOption(a, "--copies", 1, 20, &copies))
        return usage("plot");
    // A4 is used unless --paper names another size.
    QPageSize paper(QPageSize::A4);
    if (a.has(QStringLiteral("--paper"))) {
        const auto p = paperOf(a.option(QStringLiteral("--paper")));
        if (!p)
            return usage("plot");
        paper = *p;
    }
    CQ7PlnDoc doc;
    const QString wellDir = a.has(QStringLiteral("--well-dir")) ? QFileInfo(a.option(QStringLiteral("--well-dir"))).absoluteFilePath()
                                                                 : wellDirOfPlotting(path);
    if (!doc.open(path, wellDir))
        return refused();
    const DepthRange range = doc.depthRange();
    // The default interval is the whole depth range, converted from hundredths of a metre to
    // metres.
    double from = range.top / 100.0, to = range.bottom / 100.0;
    // The loop fills from or to through a pointer for each option that is given. An unparsable
    // value gets the usage text.
    for (const auto &[name, value] : {std::pair{"--from", &from}, std::pair{"--to", &to}}) {
        if (!a.has(QString::fromLatin1(name)))
            continue;
        const auto v = parseDouble(a.option(QString::fromLatin1(name)));
        if (!v)
            return usage("plot");
        *value = *v;
    }
    if (!printIntervalValid(from, to, range)) {
        setPendingError(msg(PrintMsg::BadInterval));
        return refused();
    }
    PrintJob job;
    // Printer Info supplies the print settings, which the options below then override.
    job.settings = loadPrinterInfo();
    if (copies > 0)
        job.settings.setCopies(copies);
    // --no-title turns off both the title part and the Plotting name.
    if (a.flag(QStringLiteral("--no-title"))) {
        job.settings.setTitlePart(false);
        job.settings.setPlottingName(false);
    }
    // The interval goes back into hundredths of a metre, rounded with saturation.
    job.top = roundSaturate<std::int32_t>(from * 100.0);
    job.bottom = roundSaturate<std::int32_t>(to * 100.0);
    job.scaleIndex = scale - 1;
    // The detailed grid comes only from Graphic Info; no option sets it.
    job.detailedGrid = gi.detailedGrid();
    const research::ResearchInfo info(doc.researchInfo());
    const QDir well(wellDir);
    QDir field(wellDir);
    field.cdUp();
    // The well number and field fall back to the folder names when the Research info leaves them
    // empty. The field folder is the parent of the well folder.
    job.title.wellNumber = info.well().isEmpty() ? well.dirName() : info.well();
    job.title.pad = info.pad();
    job.title.field = info.field().isEmpty() ? field.dirName() : info.field();
    job.title.researchInfo = doc.researchInfo();
    job.title.plottingName = doc.title();
    // The enterprise: the first entry of the Enterprise list of the
    // database's "Information" (the root above the field).
    QDir root = field;
    // The Information is read with errors kept quiet. If it cannot be read, the title's enterprise
    // keeps its initial value and printing goes on.
    if (root.cdUp()) {
        ReferenceData refs;
        QuietErrors quiet;
        if (refs.loadInformationFile(joinPath(root.absolutePath(), informationFileName())))
            job.title.enterprise = refs.enterpriseName();
    }

    // Zero margins let the fitted margin below account for all of the page's edges.
    QPdfWriter pdf(output);
    pdf.setResolution(dpi);
    pdf.setPageSize(paper);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(printJobName(doc.title()));
    pdf.setCreator(QStringLiteral("KVELT"));
    // As the dialog does on opening: margin, width and distance fitted to
    // the paper.
    const PaperFit fit = fitToPaper(pdf.widthMM(), job.settings.copies(), job.settings.leftMarginMm(), job.settings.widthMm(),
                                    job.settings.distanceMm());
    job.settings.setLeftMarginMm(fit.leftMargin);
    job.settings.setWidthMm(fit.width);
    job.settings.setDistanceMm(fit.distance);
    PrintResult result;
    if (!printPlotting(doc, pdf, job, &result))
        return refused();
    // Reports the pages printed, the paper size in millimetres, the scale denominator and the copy
    // count.
    out(QStringLiteral("%1: %2 page(s), %3 x %4 mm, 1:%5, %6 copies\n")
            .arg(output)
            .arg(result.pages)
            .arg(pdf.widthMM())
            .arg(pdf.heightMM())
            .arg(scaleAt(job.scaleIndex).denominator)
            .arg(job.settings.copies()));
    return kOk;
}

// Takes exactly one positional, a demo database root. n receives the count of Plottings written.
int demo(const QStringList &raw)
{
    const Args a(raw, {}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("plot");
    const QString root = pathArgument(a.positional().first());
    if (!exists(root))
        return refused();
    int n = 0;
    QString error;
    if (!createDemoPlottingsInDatabase(root, &n, &error)) {
        err(error + QLatin1Char('\n'));
        return kRefused;
    }
    out(QStringLiteral("%1 Plottings written\n").arg(n));
    return kOk;
}

// The first argument selects the subcommand, and the remaining arguments go to it.
int plot(const QStringList &args)
{
    if (args.isEmpty())
        return usage("plot");
    const QString sub = args.first();
    if (sub == QLatin1String("dump"))
        return dump(args.mid(1));
    if (sub == QLatin1String("render"))
        return render(args.mid(1));
    if (sub == QLatin1String("demo"))
        return demo(args.mid(1));
    if (sub == QLatin1String("print"))
        return print(args.mid(1));
    return usage("plot");
}

// Registers the "plot" command with its usage text and dispatcher.
static Command c("plot", kUsageText, plot);

} // namespace
} // namespace kvelt::cli
