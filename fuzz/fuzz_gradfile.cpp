// Graduation files: the layout, then every block's coefficients and a few
// evaluations of g and g2 (which must never divide by zero or crash).
#include "base/PendingError.h"
#include "tools/GradFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kvelt::tools;
    kvelt::QuietErrors quiet;
    GradFile f;
    if (!GradFile::parse(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), -1, &f))
        return 0;
    for (SGradBlock b : f.blocks) {
        for (bool two : {false, true}) {
            (void)graduate(b, 1.5);
            (void)graduate2(b, 1.5, -2.0);
            SGradBlock c = b;
            computeCoefficients(c, two);
            const Graduator g(c, two);
            for (double x : {-1e6, -1.0, 0.0, 0.5, 3.0, 1e6})
                (void)g(x, x / 2);
        }
    }
    return 0;
}
