// libFuzzer target: the Microprogram reader (current and legacy layouts) on
// arbitrary bytes, in quiet mode. A file it accepts must write back to bytes
// that it reads to the same chain.
#include "base/PendingError.h"
#include "processing/Microprogram.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kvelt::processing;
    kvelt::QuietErrors quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Microprogram m;
    MprParse r = parseMicroprogram(bytes, &m);
    if (r == MprParse::Unconverted)
        r = parseLegacyMicroprogram(bytes, &m);
    if (r != MprParse::Ok)
        return 0;
    Microprogram again;
    if (parseMicroprogram(microprogramBytes(m), &again) != MprParse::Ok || again.chain != m.chain)
        std::abort();
    return 0;
}
