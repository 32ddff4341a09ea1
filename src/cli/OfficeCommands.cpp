// kvelt-cli banner / office: banner pages filled headless, and what a Word
// document or Excel workbook says as our reader sees it.
#include "cli/Cli.h"

#include "app/refs/ReferenceData.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/WellFile.h"
#include "office/OfficeFiles.h"
#include "office/OfficeReader.h"
#include "office/OfficeTexts.h"
#include "plotting/BannerPage.h"
#include "research/ResearchInfoFile.h"

#include <QDir>
#include <QFileInfo>

namespace kvelt::cli {
namespace {

// Resolves the path against the current directory and cleans it. For example, "a/../b.docx"
// becomes "<cwd>/b.docx".
QString absolute(const QString &p) { return QDir::cleanPath(QDir::current().absoluteFilePath(p)); }

// banner fill TEMPLATE RESEARCHDIR -o OUT: the Research folder lies in
// <database>/<field>/<well>/, which gives the working well of the marks.
int bannerFill(const Args &a)
{
    // The positionals are "fill", the template and the Research folder, so there must be exactly
    // three, and -o is required.
    if (a.positional().size() != 3 || !a.has(QStringLiteral("-o")))
        return usage("banner");
    const QString templatePath = absolute(a.positional()[1]);
    const QString researchDir = absolute(a.positional()[2]);
    const QString page = absolute(a.option(QStringLiteral("-o")));
    const QDir research(researchDir);
    QDir well = research;
    QDir field = research;
    QDir root = research;
    // Each comma expression copies the previous level before cdUp, so the three QDir objects end
    // one, two and three levels above the Research folder. For example, /db/F1/W7/R1 gives well
    // /db/F1/W7, field /db/F1 and root /db. The fill is refused if any level is missing.
    if (!well.cdUp() || !(field = well, field.cdUp()) || !(root = field, root.cdUp())) {
        err(QStringLiteral("%1 is not a Research folder of a well of the database").arg(researchDir));
        return kRefused;
    }
    // The Research is read from its well folder under the Research folder's name.
    const std::optional<research::ResearchInfo> info = research::readResearchInfo(well.absolutePath(), research.dirName(), false);
    if (!info)
        return refused();
    db::SWellIdW id;
    // The well's number and pad come from the well file, found in the field folder under the well
    // folder's name.
    if (!db::readWellFile(field.absolutePath(), well.dirName(), false, &id))
        return refused();
    ReferenceData refs;
    if (!refs.loadInformation(root.absolutePath(), programDataDir()))
        err(takePendingError()); // the enterprise then has the list's fallback text
    // The field is named by its folder name. The enterprise comes from the Information loaded just
    // above, whether or not that load succeeded.
    const plotting::BannerWell bw{field.dirName(), id.number(), id.pad(), refs.enterpriseName()};
    // Any result other than Done is refused.
    if (plotting::fillBannerPage(templatePath, page, plotting::bannerValues(bw, *info), QDir::tempPath()) != plotting::BannerResult::Done)
        return refused();
    out(page);
    return kOk;
}

// The positional is just "example". The form is written in the interface language set by --lang.
int bannerExample(const Args &a)
{
    if (a.positional().size() != 1 || !a.has(QStringLiteral("-o")))
        return usage("banner");
    const QString path = absolute(a.option(QStringLiteral("-o")));
    if (!plotting::writeExampleBanner(path, interfaceLanguage())) {
        raiseError(msgf(office::OfficeMsg::WordNotSaved, {path}));
        return refused();
    }
    out(path);
    return kOk;
}

// --lang is applied before either subcommand runs.
int bannerCommand(const QStringList &raw)
{
    Args a(raw, {}, {QStringLiteral("-o"), QStringLiteral("--lang")});
    if (!a.ok() || a.positional().isEmpty() || !applyLanguage(a))
        return usage("banner");
    if (a.positional()[0] == QLatin1String("fill"))
        return bannerFill(a);
    if (a.positional()[0] == QLatin1String("example"))
        return bannerExample(a);
    return usage("banner");
}

// Only the form "check FILE" is accepted.
int officeCommand(const QStringList &raw)
{
    Args a(raw, {}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 2 || a.positional()[0] != QLatin1String("check") || !applyLanguage(a))
        return usage("office");
    const QString path = absolute(a.positional()[1]);
    QByteArray bytes;
    // The whole file is read into memory before either reader parses it.
    if (!readWholeFile(path, &bytes)) {
        raiseError(msgf(MsgId::FileNotAvailable, {path}));
        return refused();
    }
    // A workbook by its extension; anything else is read as a Word document.
    if (office::officeKindOf(path) == office::OfficeKind::Excel) {
        const std::optional<office::WorkbookText> book = office::readXlsxText(bytes);
        if (!book) {
            raiseError(msgf(office::OfficeMsg::ExcelUnreadable, {path}));
            return refused();
        }
        // Each workbook line is printed separately.
        for (const QString &line : office::workbookLines(*book))
            out(line);
        return kOk;
    }
    const std::optional<QStringList> lines = office::readDocxText(bytes);
    if (!lines) {
        raiseError(msgf(office::OfficeMsg::WordUnreadable, {path}));
        return refused();
    }
    for (const QString &line : *lines)
        out(line);
    return kOk;
}

// Registers the "banner" command with its usage text.
Command cBanner("banner",
                "  kvelt-cli banner fill TEMPLATE.docx RESEARCHDIR -o OUT.docx [--lang en|ru]\n"
                "      fill a banner page blank form with the data of the Research and its well\n"
                "  kvelt-cli banner example -o OUT.docx [--lang en|ru]\n"
                "      write the example blank form of the language",
                bannerCommand);
// Registers the "office" command with its usage text.
Command cOffice("office",
                "  kvelt-cli office check FILE.docx|FILE.xlsx [--lang en|ru]\n"
                "      the text of a Word document (paragraphs, table rows) or the cells and charts of a workbook",
                officeCommand);

} // namespace
} // namespace kvelt::cli
