#pragma once
// The graduation certificate of a module: a Word document titled
// "Градуировки модуля" with the tool, the module and its factory number,
// the date and time of the graduation ("%H:%M  %d.%m.%y"), for each reading
// its mnemonic, interpolation and reference points (standard and code,
// "%.1f"), and the metrologist's signature line; font Arial.

#include "tools/GradSession.h"

#include <QString>

namespace kvelt::tools {

// The certificate of a module whose readings (mnemonic, additional
// reading) have the given blocks, as .docx bytes; empty with the pending
// error set (56400, 56498) when no document can be made.
QByteArray gradCertificate(const GradModuleRef &module, const std::vector<SGradBlock> &blocks, const QString &workFolder);
// The certificate of module m of the session as it is (unsaved edits
// included).
QByteArray gradCertificate(const GradSession &session, int m, const QString &workFolder);

// Writes the certificate into `workFolder` (the program's TEMP folder) and
// hands it to the desktop's program for Word documents. False with the
// pending error set (56400, 56403).
bool showGradCertificate(const GradSession &session, int m, const QString &workFolder, QString *path = nullptr);

} // namespace kvelt::tools
