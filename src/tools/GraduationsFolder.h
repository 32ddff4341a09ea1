#pragma once
// The graduations folder ("Path to Grad.-files"): the tool description file
// and the graduation files live there. A first start (nothing stored) gets
// the folder "Graduations" in the program data folder with the default tool
// descriptions; a stored path that is not absolute is never used (the
// process has no meaningful current directory), the default folder is.

#include <QString>

namespace kvelt {
class AppContext;
}

namespace kvelt::tools {

// The default folder: "Graduations" in the program data folder.
QString defaultGraduationsFolder(const QString &programFolder);
// The folder to use: the stored path when it is absolute, else the default.
QString graduationsFolder(const AppContext &app);
// Start-up: an empty path becomes the default folder; the folder is made
// and the default tool description file of the interface language is
// installed into it when it has none. False (pending error) when the file
// could not be written; the program goes on.
bool prepareGraduationsFolder(AppContext &app);

} // namespace kvelt::tools
