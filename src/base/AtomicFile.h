#pragma once
// Files are never truncated in place: the whole new content is written to
// "<name>_" in the same folder, flushed, and renamed over the old file.

#include <QByteArray>
#include <QString>

namespace kvelt {

// The temporary name used while a file is being replaced.
QString replacementPath(const QString &path);

// Writes `data` to path + "_" and renames it over `path`. On any failure
// the old file stays as it was, the temporary file is removed and false is
// returned with a reason in *error (an operating-system text).
bool writeFileAtomic(const QString &path, const QByteArray &data, QString *error = nullptr);

// Renames a completed "<name>_" over `path` (used by converters that write
// the replacement themselves).
bool commitReplacement(const QString &path, QString *error = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const QString &path, QByteArray *data, QString *error = nullptr);

} // namespace kvelt
