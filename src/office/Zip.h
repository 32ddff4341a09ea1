#pragma once
// The zip container of .docx and .xlsx files, on libzip. Archives are made
// and read in memory: a document is written to disk whole (atomically) by
// its caller, and an archive read from a file is checked entry by entry
// against size limits before anything is allocated for it.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace kvelt::office {

struct ZipEntry {
    QString name;    // the path inside the archive ("word/document.xml")
    QByteArray data; // uncompressed
};

// Builds an archive of the entries in their order (deflated). Empty on a
// failure of the library (out of memory).
QByteArray makeZip(const std::vector<ZipEntry> &entries);

// Limits for archives read from files.
struct ZipLimits {
    qint64 maxEntries = 20000;
    qint64 maxEntrySize = qint64(256) << 20;
    qint64 maxTotalSize = qint64(1) << 30;
};

// Reads every entry of an archive held in memory; nullopt when it is not a
// zip archive, is damaged (sizes, checksums), encrypted, or exceeds the
// limits. Folder entries are skipped.
std::optional<std::vector<ZipEntry>> readZip(const QByteArray &archive, const ZipLimits &limits = {});

// The entry of that name, or nullptr.
const ZipEntry *findEntry(const std::vector<ZipEntry> &entries, const QString &name);

} // namespace kvelt::office
