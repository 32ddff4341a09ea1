/*
 * Converts a Research information record into a MethodContext by copying each perforation slot's
 * top and bottom as a 32-bit pair.
 */
#include "processing/ResearchContext.h"

#include "base/Numbers.h"
#include "research/ResearchRecords.h"

namespace kvelt::processing {

MethodContext contextOfResearch(const research::ResearchInfo &info)
{
    MethodContext ctx;
    // Invalid slots are copied too, so slot i stays at index i of perforations.
    for (int i = 0; i < research::ResearchInfo::kPerforationCount; ++i) {
        const auto [top, bottom] = info.perforation(i);
        ctx.perforations.push_back({clampCast<std::int32_t>(top), clampCast<std::int32_t>(bottom)});
    }
    return ctx;
}

} // namespace kvelt::processing
