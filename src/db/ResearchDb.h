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

inline constexpr int kMsgResearchNotCreated = 16643; // "Unable to create Research \"%s\""

// wellDir/name/Q7.q7res. On failure 16646 unless quiet.
bool readResearchRecord(const QString &wellDir, const QString &name, bool quiet, research::ResearchInfo *record,
                        QDateTime *start = nullptr);
// Replaces wellDir/name/Q7.q7res (replacement file, then rename). 16647.
bool writeResearchRecord(const QString &wellDir, const QString &name, const research::ResearchInfo &record);
// Creates the Research wellDir/<time name of start> with its information
// file: the start time (whole minutes), field, well number and pad, all
// else zero. A folder without an information file is used; an existing
// information file is never replaced. On failure 16643 with the name.
bool createResearch(const QString &wellDir, const QDateTime &start, const QString &field, const QString &wellNumber,
                    const QString &pad, QString *name = nullptr);

} // namespace kvelt::db
