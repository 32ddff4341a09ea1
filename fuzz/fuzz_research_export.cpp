// Exported Research files: the information record and every run record.
#include "FuzzCommon.h"

#include "base/PendingError.h"
#include "research/ResearchExportFile.h"

#include <cstddef>
#include <cstdint>

namespace {

// An empty file: the reader's refusals are what the fuzzer grows from.
void writeSeeds(const QString &dir) { kvelt::fuzz::writeSeed(dir, QStringLiteral("empty"), QByteArray()); }

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kvelt::research;
    kvelt::QuietErrors quiet;
    ExportedResearch e;
    parseExportedResearch(reinterpret_cast<const char *>(data), std::int64_t(size), QStringLiteral("2009.03.17 10.05"), &e);
    return 0;
}
