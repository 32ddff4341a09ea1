// libFuzzer target: the LAS reader on arbitrary bytes (quiet), and the
// conversion of every column of a file it accepts onto the 10 cm grid.
#include "FuzzCommon.h"
#include <QDir>

#include "base/PendingError.h"
#include "db/RunFile.h"
#include "las/LasImport.h"
#include "las/LasReader.h"

#include <cstddef>
#include <cstdint>

namespace {

// The smallest files of the sample corpus of the tests, and a file with
// LF line ends and no final one.
void writeSeeds(const QString &dir)
{
    QDir corpus(QStringLiteral(KVELT_SOURCE_DIR "/tests/data/las-corpus"));
    const QStringList files = corpus.entryList({QStringLiteral("*.las"), QStringLiteral("*.LAS")}, QDir::Files, QDir::Size | QDir::Reversed);
    for (const QString &f : files.mid(0, 8))
        kvelt::fuzz::copySeed(dir, corpus.filePath(f));
    kvelt::fuzz::writeSeed(dir, QStringLiteral("lf.las"),
                           "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nSTRT.M 1000.0 :\nSTOP.M 1000.2 :\nSTEP.M 0.1 :\nNULL. -999.25 :\n"
                           "~C\nDEPT.M :\nGR.API :\n~A\n1000.0 10\n1000.1 -999.25\n1000.2 12");
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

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
