#pragma once
// Writes a workbook of the object model as .xlsx through libxlsxwriter:
// into "<path>_", then renamed over `path`. Throws office::Failure when the
// file cannot be written (the old file stays as it was).

#include <QString>

namespace kvelt::office::excel {

class Workbook;

void writeXlsx(const Workbook &book, const QString &path, const QString &workFolder);

} // namespace kvelt::office::excel
