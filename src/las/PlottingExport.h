#pragma once
// The LAS export of a Plotting: its curves that have values, its depth
// range, the Research information it holds and the working well's names,
// with the header blank chosen by the user ("Blank of LAS-files's Header")
// or the default blank installed with the program.

#include "las/LasWriter.h"

#include <QString>

namespace kvelt::plotting {
class CQ7PlnDoc;
}

namespace kvelt::las {

inline constexpr char kBlankSetting[] = "Blank of LAS-files's Header"; // user root, path
inline constexpr char kDefaultBlankName[] = "LAS header blank.txt";
inline constexpr char kDefaultBlankResource[] = ":/defaults/las-header-blank.txt";

// The blank path kept in the settings ("" when none).
QString storedBlankPath();
void storeBlankPath(const QString &path);
// The default blank in the program data folder.
QString defaultBlankPath();
// Writes the default blank into the program data folder when it is missing;
// an existing file (perhaps edited by the user) is never touched.
bool installDefaultBlank(const QString &programDataDir);
// The blank to propose: the stored one, else the default one (installed
// when missing).
QString proposedBlankPath();

// What the export writes of a Plotting: the well's field, number and pad
// and the enterprise fill the placeholders with the Research information
// the Plotting holds. The curves refer to the document's values.
LasExportData exportDataOf(const plotting::CQ7PlnDoc &doc, const QString &field, const QString &wellNumber, const QString &pad,
                           const QString &enterprise);

} // namespace kvelt::las
