// Run record files: current and legacy layouts, and the decoding of the
// frames of whatever parses.
#include "base/PendingError.h"
#include "research/FrameDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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
