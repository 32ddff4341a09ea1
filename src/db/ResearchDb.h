#pragma once
// The database rules of the Research information file Q7.q7res: the record
// (16380 bytes, then the separator) is read and written by the Research
// information code; the database adds that the start time stored in the
// record, formatted as a time name, must equal the Research folder's name.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kvelt::db {

// Reads wellDir/name/Q7.q7res (a legacy record is converted and written back
// at once) and checks its start time against the folder name. On failure
// 16646 unless quiet.
bool readResearchRecord(const QString &wellDir, const QString &name, bool quiet, QByteArray *record, QDateTime *start = nullptr);
// Writes the record to wellDir/name/Q7.q7res (replacement file, then
// rename). On failure 16647.
bool writeResearchRecord(const QString &wellDir, const QString &name, const QByteArray &record);

} // namespace kvelt::db
