/*
 * Produces banner pages by driving the Word automation layer. bannerValues builds the ordered
 * mark/text pairs from the well and the Research. fillBannerPage opens the blank form, replaces
 * the first whole-word, case-matched occurrence of each mark searched from the top, and saves the
 * result under the page path. Each failure is reported twice, as a pending error message and as a
 * BannerResult. The example forms are typed into a new document through the selection, one
 * formatting change at a time, and are written only where no file of that name exists yet.
 */
#include "plotting/BannerPage.h"

#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/DbNames.h"
#include "office/OfficeTexts.h"
#include "office/Word.h"

#include <QDir>
#include <QFileInfo>

namespace kvelt::plotting {

using namespace office;

namespace {
// Turns a value in hundredths into text with one decimal, so 2550 gives "25.5"; depths in
// centimetres and values stored multiplied by 100 both go through it.
QString metres(double cm) { return formatText(QStringLiteral("%.1f"), {cm / 100.0}); }
} // namespace

BannerValues bannerValues(const BannerWell &well, const research::ResearchInfo &info)
{
    // Text fields go in as they are, lengths and depths pass through metres, and diameters are
    // printed as whole millimetres.
    BannerValues v = {
        {QStringLiteral("@FIELD"), well.field},
        {QStringLiteral("@WELL"), well.number},
        {QStringLiteral("@KUST"), well.pad},
        {QStringLiteral("@TYPEW"), info.wellType()},
        {QStringLiteral("@TYPER"), info.researchType()},
        {QStringLiteral("@CUSTM"), info.customer()},
        {QStringLiteral("@OPERT"), info.operative()},
        {QStringLiteral("@ISPLN"), well.enterprise},
        {QStringLiteral("@PETLA"), metres(info.loopLength())},
        {QStringLiteral("@UDVLW"), metres(info.pressureOperatingX100())},
        {QStringLiteral("@UDVLS"), metres(info.pressureShutX100())},
        {QStringLiteral("@DEBIT"), metres(info.rateX100())},
        {QStringLiteral("@OBVOD"), metres(info.waterX100())},
        {QStringLiteral("@KOLDM"), formatText(QStringLiteral("%i"), {qint64(info.casingDiameterMm())})},
        {QStringLiteral("@KOLDP"), metres(info.casingEndCm())},
        {QStringLiteral("@NKTDM"), formatText(QStringLiteral("%i"), {qint64(info.tubeDiameterMm())})},
        {QStringLiteral("@NKTDP"), metres(info.tubeEndCm())},
        {QStringLiteral("@ZABOY"), metres(info.bottomHoleCm())},
        {QStringLiteral("@PAKER"), metres(info.packerDepthCm())},
        {QStringLiteral("@ROTOR"), metres(info.rotaryExcessCm())},
    };
    // Each interval and collar by itself: a zero entry is empty text, and
    // the entries after it are still written.
    for (int i = 0; i < research::ResearchInfo::kPerforationCount; ++i) {
        // Example: top 150000 and bottom 150250 give "\t1500.0\t1502.5", with the tabs lining both
        // values up on the form's tab stops; a top of 0 replaces the mark with nothing.
        const auto [top, bottom] = info.perforation(i);
        v.push_back({QStringLiteral("@PERF%1").arg(i),
                     top == 0 ? QString() : QLatin1Char('\t') + metres(top) + QLatin1Char('\t') + metres(bottom)});
    }
    for (int i = 0; i < research::ResearchInfo::kStartingCollarCount; ++i) {
        const std::uint32_t c = info.startingCollar(i);
        v.push_back({QStringLiteral("@MUFT%1").arg(i), c == 0 ? QString() : metres(c)});
    }
    const research::SystemTime t = info.startTime();
    // The date is zero-padded as year.month.day and the time as hours:minutes, without seconds.
    v.push_back({QStringLiteral("@DATER"), formatText(QStringLiteral("%04d.%02d.%02d"), {t.year, t.month, t.day})});
    v.push_back({QStringLiteral("@TIMEB"), formatText(QStringLiteral("%02d:%02d"), {t.hour, t.minute})});
    return v;
}

QString bannerPagePath(const QString &wellDir, const QString &researchName)
{
    return joinPath(joinPath(wellDir, researchName), db::bannerPageFileName());
}

BannerResult fillBannerPage(const QString &templatePath, const QString &pagePath, const BannerValues &values,
                            const QString &workFolder)
{
    // Nothing else can run without the automation layer, so the error is raised and NotStarted is
    // returned at once.
    std::unique_ptr<word::Application> app = word::Application::start(workFolder);
    if (!app) {
        raiseError(msg(OfficeMsg::WordNotStarted));
        return BannerResult::NotStarted;
    }
    try {
        // The inner try keeps an unreadable blank form apart from later failures, which the outer
        // catch reports as a general Word error.
        try {
            app->documents().open(templatePath);
        } catch (const Failure &) {
            raiseError(msgf(OfficeMsg::WordUnreadable, {templatePath}));
            return BannerResult::TemplateUnreadable;
        }
        app->setVisible(true);
        word::Find find = app->selection().find();
        for (const auto &[mark, text] : values) {
            // The selection goes to the start of the story before each search so every mark is
            // sought from the top, and FindStop keeps a search from wrapping round.
            find.parent().homeKey(word::wd::UnitStory, word::wd::Move);
            word::FindArgs a;
            a.findText = mark;
            a.matchCase = true;
            a.matchWholeWord = true;
            a.wrap = word::wd::FindStop;
            a.replaceWith = text;
            // ReplaceOne changes only the first match, so a mark written twice in the form keeps
            // its second copy.
            a.replace = word::wd::ReplaceOne;
            find.execute(a);
        }
        app->selection().homeKey(word::wd::UnitStory, word::wd::Move);
        word::Document &page = app->activeDocument();
        try {
            page.saveAs(pagePath, word::wd::FormatDocument);
        } catch (const Failure &) {
            // Word's Saved flag is set so the page's unsaved replacements do not ask to be saved
            // later.
            page.setSaved(true);
            raiseError(msgf(OfficeMsg::WordNotSaved, {pagePath}));
            return BannerResult::NotSaved;
        }
    } catch (const Failure &) {
        // Any other failure, for example during a search, is reported as a general Word error with
        // NotSaved.
        raiseError(msg(OfficeMsg::WordError));
        return BannerResult::NotSaved;
    }
    return BannerResult::Done;
}

// ---------------------------------------------------------------- examples

QString defaultBlanksFolder() { return joinPath(programDataDir(), QStringLiteral("Blanks")); }

QString exampleBannerFileName(Language lang)
{
    // Every language other than Russian takes the English file name.
    return lang == Language::Russian ? QStringLiteral("Титульный лист (образец).docx") : QStringLiteral("Banner page (example).docx");
}

namespace {
// rows holds 14 label/mark pairs, one per table row; the marks stay in the form for fillBannerPage
// to replace.
struct ExampleTexts {
    const char *title;
    const char *place;
    const char *rows[14][2];
    const char *perforations;
    const char *collars;
    const char *footer;
};

const ExampleTexts kEnglish = {
    "WELL LOGGING REPORT",
    "Field @FIELD, well @WELL, pad @KUST",
    {{"Well type", "@TYPEW"},
     {"Type of logging", "@TYPER"},
     {"Customer", "@CUSTM"},
     {"Date and time of the Research", "@DATER  @TIMEB"},
     {"Operative", "@OPERT"},
     {"Loop length, m", "@PETLA"},
     {"Rotary table excess, m", "@ROTOR"},
     {"Actual bottom-hole, m", "@ZABOY"},
     {"Casing: diameter, mm / end, m", "@KOLDM / @KOLDP"},
     {"Pump tubes: diameter, mm / end, m", "@NKTDM / @NKTDP"},
     {"Wall packer, m", "@PAKER"},
     {"Surface pressure: operating / shut-down well", "@UDVLW / @UDVLS"},
     {"Rate of yield or injection", "@DEBIT"},
     {"Quantity of water, %", "@OBVOD"}},
    "Perforation intervals (top, bottom), m:",
    "Starting collars, m:",
    "Made with KVELT from the data of the Research."};

const ExampleTexts kRussian = {
    "ОТЧЁТ О ГЕОФИЗИЧЕСКИХ ИССЛЕДОВАНИЯХ СКВАЖИНЫ",
    "Месторождение @FIELD, скважина @WELL, куст @KUST",
    {{"Категория скважины", "@TYPEW"},
     {"Вид исследований", "@TYPER"},
     {"Заказчик", "@CUSTM"},
     {"Дата и время исследования", "@DATER  @TIMEB"},
     {"Оператор", "@OPERT"},
     {"Длина петли, м", "@PETLA"},
     {"Превышение стола ротора, м", "@ROTOR"},
     {"Текущий забой, м", "@ZABOY"},
     {"Обсадная колонна: диаметр, мм / башмак, м", "@KOLDM / @KOLDP"},
     {"НКТ: диаметр, мм / башмак, м", "@NKTDM / @NKTDP"},
     {"Пакер, м", "@PAKER"},
     {"Давление на устье: в работе / в остановке", "@UDVLW / @UDVLS"},
     {"Дебит (приёмистость)", "@DEBIT"},
     {"Обводнённость, %", "@OBVOD"}},
    "Интервалы перфорации (кровля, подошва), м:",
    "Начальные муфты, м:",
    "Составлен программой KVELT по данным Исследования."};
} // namespace

bool writeExampleBanner(const QString &path, Language lang)
{
    using namespace office::word;
    const ExampleTexts &t = lang == Language::Russian ? kRussian : kEnglish;
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    std::unique_ptr<Application> app = Application::start(QFileInfo(path).absolutePath());
    if (!app)
        return false;
    try {
        // Tab stops every 3 cm place the tops and bottoms of the intervals.
        app->documents().add().body().defaultTabStop = 1701;
        Selection &s = app->selection();
        // Each setting made through f and pf comes before the typeText it should shape, so the
        // order of these calls sets the look of each line.
        Font f = s.font();
        ParagraphFormat pf = s.paragraphFormat();
        f.setName(QStringLiteral("Arial"));
        f.setSize(12);
        pf.setAlignment(wd::AlignCenter);
        f.setBold(true);
        s.typeText(QStringLiteral("@ISPLN"));
        pf.setSpaceAfter(72);
        s.typeParagraph();
        f.setSize(18);
        pf.setSpaceAfter(12);
        s.typeText(u(t.title));
        s.typeParagraph();
        f.setBold(false);
        f.setSize(14);
        pf.setSpaceAfter(36);
        s.typeText(u(t.place));
        s.typeParagraph();
        pf.setAlignment(wd::AlignLeft);
        pf.setSpaceAfter(0);
        f.setSize(11);
        // The 14 by 2 table is inserted after the size is set to 11, and cellFont copies that font
        // before the cells change it.
        Table table = app->activeDocument().tables().add(s.range(), 14, 2);
        const Font cellFont = s.font().duplicate();
        for (int r = 0; r < 14; ++r)
            for (int c = 0; c < 2; ++c) {
                // Table cells are numbered from 1. Each cell gets the copied font, bold only in
                // the mark column, and the label column is shaded.
                Cell cell = table.cell(r + 1, c + 1);
                cell.select();
                s.setFont(cellFont);
                s.font().setBold(c == 1);
                s.typeText(u(t.rows[r][c]));
                if (c == 0)
                    cell.shading().setBackgroundPatternColor(0xF2F2F2);
            }
        // The selection leaves the table for the last line, and f and pf are taken from it again
        // there.
        s.goTo(wd::GoToLine, wd::GoToLast);
        f = s.font();
        f.setBold(false);
        pf = s.paragraphFormat();
        pf.setSpaceBefore(18);
        s.typeText(u(t.perforations));
        s.typeParagraph();
        pf.setSpaceBefore(0);
        pf.setLeftIndent(28.35);
        // Ten lines numbered 1 to 10 carry the marks @PERF0 to @PERF9.
        for (int i = 0; i < 10; ++i) {
            s.typeText(QStringLiteral("%1.@PERF%2").arg(i + 1).arg(i));
            s.typeParagraph();
        }
        pf.setLeftIndent(0);
        pf.setSpaceBefore(12);
        s.typeText(u(t.collars) + QStringLiteral(" @MUFT0  @MUFT1  @MUFT2  @MUFT3  @MUFT4"));
        s.typeParagraph();
        pf.setSpaceBefore(48);
        pf.setAlignment(wd::AlignRight);
        f.setItalic(true);
        f.setSize(9);
        s.typeText(u(t.footer));
        // Any Failure before or during the save returns false; Word is quit only after a
        // successful save.
        app->activeDocument().saveAs(path, wd::FormatDocument);
        app->quit();
    } catch (const Failure &) {
        return false;
    }
    return true;
}

void installExampleBanners(const QString &folder)
{
    // If the folder cannot be made, nothing is written.
    if (!QDir().mkpath(folder))
        return;
    for (Language lang : {Language::English, Language::Russian}) {
        const QString path = joinPath(folder, exampleBannerFileName(lang));
        // Existing files are never overwritten, so edits to an example survive; a failed write
        // leaves the file missing, and a later call tries again.
        if (!QFileInfo::exists(path))
            writeExampleBanner(path, lang);
    }
}

} // namespace kvelt::plotting
