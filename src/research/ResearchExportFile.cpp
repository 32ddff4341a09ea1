/*
 * Parses an in-memory exported Research file in three steps: decodeResearchInfo checks the
 * information record and separator, then a 32-bit record count is read, then each run record is
 * parsed from the same reader. Any failure raises a pending error and leaves *out untouched.
 */
#include "research/ResearchExportFile.h"

#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "research/ResearchInfoFile.h"

namespace kvelt::research {

bool parseExportedResearch(const char *data, std::int64_t size, const QString &expectedName, ExportedResearch *out)
{
    ByteReader r(data, qsizetype(size));
    // Record and separator (kResearchInfoSize + 4) plus the 4-byte count.
    if (!r.has(kResearchInfoSize + 8))
        return raiseError(msg(kMsgResearchInfoNotAvailable));
    const std::optional<ResearchInfoData> info =
        decodeResearchInfo(QByteArray::fromRawData(data, kResearchInfoSize + 4), expectedName);
    if (!info)
        return raiseError(msg(kMsgResearchInfoNotAvailable));
    r.skip(kResearchInfoSize + 4);
    ExportedResearch e;
    e.info = info->record;
    e.legacy = info->legacy;
    e.nameMatches = info->nameMatches;
    const std::uint32_t count = r.u32();
    // Every record needs at least its header, assembly information and two
    // separators with a view header: a count beyond that cannot fit.
    const std::int64_t smallest = SInfoLog::kSize + (e.legacy ? kAssemblyInfoASize : AssemblyInfo::kSize) + 8
        + SBlnViewHeadW::kSize;
    // A count of zero is accepted and gives no records.
    if (!r.ok() || std::int64_t(count) * smallest > std::int64_t(r.remaining()))
        return raiseError(msg(ResMsg::RunRecordInvalid));
    e.records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RunRecordParse p;
        if (!parseExportedRunRecord(r, e.legacy, &p))
            return raiseError(msg(ResMsg::RunRecordInvalid));
        e.records.push_back(std::move(p));
    }
    *out = std::move(e);
    return true;
}

} // namespace kvelt::research
