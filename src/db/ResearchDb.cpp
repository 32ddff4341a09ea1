#include "db/ResearchDb.h"
#include "research/ResearchInfoFile.h"

namespace kvelt::db {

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

} // namespace kvelt::db
