#pragma once
// Banner pages: the title sheet of a Research's report, made from a blank
// form (a .docx document the user prepared in any office suite) by
// replacing its marks ("@FIELD", "@WELL", ...) with the data of the working
// well and of the Research, each at its first place only (whole words,
// letter case kept), in a fixed order. The filled page is stored in the
// Research folder as "Титульный лист.docx".

#include "base/Messages.h"
#include "research/ResearchRecords.h"

#include <QString>
#include <utility>
#include <vector>

namespace kvelt::plotting {

// What the marks of the working well take.
struct BannerWell {
    QString field;
    QString number;
    QString pad;
    QString enterprise; // the first entry of the Enterprise list
};

using BannerValues = std::vector<std::pair<QString, QString>>;

// The marks and their texts, in the order they are replaced.
BannerValues bannerValues(const BannerWell &well, const research::ResearchInfo &info);

// <well folder>/<Research>/Титульный лист.docx
QString bannerPagePath(const QString &wellDir, const QString &researchName);

enum class BannerResult { Done, NotStarted, TemplateUnreadable, NotSaved };

// Opens the blank form, replaces the marks and saves the page at
// `pagePath` (replacing an earlier page; the blank form is not changed).
// On failure the pending error holds the message: 56400 when the layer
// cannot start, 56410 when the blank form cannot be read, 56403 when the
// page cannot be saved. `workFolder`: the program's TEMP folder.
BannerResult fillBannerPage(const QString &templatePath, const QString &pagePath, const BannerValues &values,
                            const QString &workFolder);

// The example blank forms shipped with the program, in the default folder
// of blank forms (<program data>/Blanks; used while "Path to blanks" is not
// set).
QString defaultBlanksFolder();
QString exampleBannerFileName(Language lang);
// Writes the example blank form of a language (made by the program itself).
bool writeExampleBanner(const QString &path, Language lang);
// Puts the examples of both languages into `folder` where they are missing.
void installExampleBanners(const QString &folder);

} // namespace kvelt::plotting
