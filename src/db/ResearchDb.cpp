/*
 * Reads, writes and creates a Research's information record through the research info file
 * functions, adding the database's naming rule and creation message.
 */
#include "db/ResearchDb.h"
#include "db/DbNames.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "research/ResearchInfoFile.h"

#include <QDir>
#include <QFileInfo>

namespace kvelt::db {

// The record is moved out of the optional only on success; on failure *record and *start stay
// untouched.
bool readResearchRecord(const QString &wellDir, const QString &name, bool quiet, research::ResearchInfo *record, QDateTime *start)
{
    std::optional<research::ResearchInfo> r = research::readResearchInfo(wellDir, name, quiet);
    if (!r)
        return false;
    if (start)
        *start = r->startTime().toDateTime();
    *record = std::move(*r);
    return true;
}

bool writeResearchRecord(const QString &wellDir, const QString &name, const research::ResearchInfo &record)
{
    return research::writeResearchInfo(wellDir, name, record);
}

bool createResearch(const QString &wellDir, const QDateTime &startIn, const QString &field, const QString &wellNumber,
                    const QString &pad, QString *nameOut)
{
    // Seconds and milliseconds are dropped so the start is in whole minutes; e.g. 10:42:37.5
    // becomes 10:42, and the folder name is made from that.
    const QDateTime start(startIn.date(), QTime(startIn.time().hour(), startIn.time().minute()));
    const QString name = researchName(start);
    if (nameOut)
        *nameOut = name;
    const QString dir = joinPath(wellDir, name);
    // The name is handed out even on failure. An existing folder is reused, but an existing
    // information file refuses creation.
    if (!start.isValid() || !isResearchFolderName(name) || QFileInfo::exists(research::researchInfoPath(wellDir, name))
        || (!QFileInfo(dir).isDir() && !QDir().mkdir(dir)))
        return raiseError(msgf(kMsgResearchNotCreated, {name}));
    research::ResearchInfo record;
    record.setStartTime(research::SystemTime::fromDateTime(start));
    record.setField(field);
    record.setWell(wellNumber);
    record.setPad(pad);
    if (!research::writeResearchInfo(wellDir, name, record)) {
        // The writer's own pending error is cleared so the caller sees only the creation message.
        clearPendingError();
        return raiseError(msgf(kMsgResearchNotCreated, {name}));
    }
    return true;
}

} // namespace kvelt::db
