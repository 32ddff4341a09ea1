// Exported Research files: the information record and every run record.
#include "base/PendingError.h"
#include "research/ResearchExportFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kvelt::research;
    kvelt::QuietErrors quiet;
    ExportedResearch e;
    parseExportedResearch(reinterpret_cast<const char *>(data), std::int64_t(size), QStringLiteral("2009.03.17 10.05"), &e);
    return 0;
}
