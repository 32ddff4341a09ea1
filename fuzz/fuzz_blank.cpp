// Fuzz target of the Blank reader: the bytes as a current .q7bln file and as
// a legacy one (no file header).
#include "base/PendingError.h"
#include "plotting/BlankFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kvelt::QuietErrors quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    kvelt::plotting::BlankView view;
    (void)kvelt::plotting::parseBlank(bytes, &view);
    (void)kvelt::plotting::parseLegacyBlank(bytes, &view);
    return 0;
}
