// Fuzz target of the Office readers: the bytes as a .docx (the banner-page
// templates and `office check`) and as an .xlsx.
#include "FuzzCommon.h"
#include "base/Messages.h"
#include "plotting/BannerPage.h"

#include "base/PendingError.h"
#include "office/OfficeReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// The example banner pages of both languages (documents with tables and
// runs split by the writer).
void writeSeeds(const QString &dir)
{
    (void)kvelt::plotting::writeExampleBanner(dir + QStringLiteral("/example-en.docx"), kvelt::Language::English);
    (void)kvelt::plotting::writeExampleBanner(dir + QStringLiteral("/example-ru.docx"), kvelt::Language::Russian);
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kvelt::QuietErrors quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)kvelt::office::readDocxText(bytes);
    (void)kvelt::office::readXlsxText(bytes);
    return 0;
}
