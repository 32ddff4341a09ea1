// Run record files: current and legacy layouts, and the decoding of the
// frames of whatever parses.
#include "FuzzCommon.h"

#include "base/PendingError.h"
#include "research/FrameDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The run records of the demo database (down, up and at a point).
void writeSeeds(const QString &dir)
{
    for (const QString &f : kvelt::fuzz::smallestDemoFiles(QStringLiteral("*.q7prl"), 3))
        kvelt::fuzz::copySeed(dir, f);
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kvelt::research;
    kvelt::QuietErrors quiet;
    const char *bytes = reinterpret_cast<const char *>(data);
    for (bool legacy : {false, true}) {
        RunRecordParse p;
        const bool ok = legacy ? parseLegacyRunRecord(bytes, std::int64_t(size), &p) : parseRunRecord(bytes, std::int64_t(size), &p);
        if (!ok || legacy)
            continue;
        const FrameDecoder decoder(p.head);
        std::vector<std::int32_t> row(size_t(decoder.rowWidth()));
        const std::int64_t frames = std::min<std::int64_t>(p.head.log.frames(), 64);
        for (std::int64_t f = 0; f < frames; ++f)
            decoder.decode(bytes + p.framesOffset + f * p.head.frameWidth(), row.data());
    }
    return 0;
}
