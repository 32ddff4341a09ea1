// Fuzz target of the Office readers: the bytes as a .docx (the banner-page
// templates and `office check`) and as an .xlsx.
#include "base/PendingError.h"
#include "office/OfficeReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kvelt::QuietErrors quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)kvelt::office::readDocxText(bytes);
    (void)kvelt::office::readXlsxText(bytes);
    return 0;
}
