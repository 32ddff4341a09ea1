#pragma once
// The database rules of the Research information file Q7.q7res. The record
// and its file belong to the Research records (research/ResearchInfoFile.h);
// the database relies on its reader's rule that the start time stored in
// the record, formatted as a time name, equals the Research folder's name,
// and that a legacy record is written back in the current form at once.

#include "research/ResearchRecords.h"

#include <QDateTime>
#include <QString>

namespace kvelt::db {

// wellDir/name/Q7.q7res. On failure 16646 unless quiet.
bool readResearchRecord(const QString &wellDir, const QString &name, bool quiet, research::ResearchInfo *record,
                        QDateTime *start = nullptr);
// Replaces wellDir/name/Q7.q7res (replacement file, then rename). 16647.
bool writeResearchRecord(const QString &wellDir, const QString &name, const research::ResearchInfo &record);

} // namespace kvelt::db
