#pragma once
// What every fuzz target shares: the process set up as the readers expect
// (quiet user interaction, a private program data folder, the interface
// language), a scratch folder for readers that take a path, and the seeds.
//
// A target is one file fuzz/fuzz_<reader>.cpp with
//   KVELT_FUZZ_SEEDS(writeSeeds)            // void writeSeeds(const QString &dir)
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
// Started with KVELT_FUZZ_SEEDS_DIR set, the target writes its seeds there
// (from the demo database and small fixtures made at run time) and ends;
// scripts/fuzz.sh does that before it fuzzes.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kvelt::fuzz {

using SeedWriter = std::function<void(const QString &dir)>;
int initialize(int *argc, char ***argv, const SeedWriter &seeds);

// The input as bytes (no copy).
QByteArray bytes(const std::uint8_t *data, std::size_t size);
// A folder of this process, emptied when the process ends.
QString scratchDir();
// Writes the input to scratchDir()/relative (folders made) and returns the
// absolute path.
QString writeScratch(const QString &relative, const QByteArray &data);

// Seeds: the demo database (built once into KVELT_FUZZ_DEMO_DB when set,
// shared by the targets, else into the scratch folder).
QString demoDatabase();
// The `count` smallest files of that name (or with that suffix, for a
// pattern like "*.q7pln") under the demo database.
QStringList smallestDemoFiles(const QString &pattern, int count);
void writeSeed(const QString &dir, const QString &name, const QByteArray &data);
void copySeed(const QString &dir, const QString &file);

} // namespace kvelt::fuzz

#define KVELT_FUZZ_SEEDS(writer)                                                                                                   \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) { return kvelt::fuzz::initialize(argc, argv, writer); }
