#include "db/ResearchDb.h"
#include "base/Messages.h"
#include "base/PendingError.h"

#include <optional>

namespace kvelt::db {

// The Research information record is read and written by the Research
// subsystem's record code; until it is linked in, no Research reads.
bool readResearchRecord(const QString &, const QString &, bool quiet, QByteArray *, QDateTime *)
{
    std::optional<QuietErrors> q;
    if (quiet)
        q.emplace();
    return raiseError(msg(16646));
}

bool writeResearchRecord(const QString &, const QString &, const QByteArray &) { return raiseError(msg(16647)); }

} // namespace kvelt::db
