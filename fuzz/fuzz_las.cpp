// libFuzzer target: the LAS reader on arbitrary bytes (quiet), and the
// conversion of every column of a file it accepts onto the 10 cm grid.
#include "base/PendingError.h"
#include "db/RunFile.h"
#include "las/LasImport.h"
#include "las/LasReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kvelt::QuietErrors quiet;
    kvelt::las::LasFile file;
    if (kvelt::las::parseLas(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), &file) != kvelt::las::LasRead::Ok)
        return 0;
    for (int c = 0; c < int(file.curves.size()); ++c) {
        kvelt::db::DbCurve curve;
        kvelt::las::columnCurve(file, c, c % 2 == 1, &curve);
    }
    return 0;
}
