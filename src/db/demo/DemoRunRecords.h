#pragma once
// Run records of the demo database: passes of the production-logging
// string (the first default tool) down, up and at a point, synthesised
// from the formation model of the demo well. Each module of the string has
// a graduation file; the codes of every frame are what the module would
// deliver for the model's values, so converting a record gives curves
// equal to the model within the precision of the graduations.

#include "research/ResearchRecords.h"
#include "tools/GradFile.h"
#include "tools/ToolBase.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace kvelt::db {

// The physical value of a reading's mnemonic at a depth in metres.
using DemoModel = std::function<double(const QString &mnemonic, double depthM)>;

// The string's modules with their factory numbers and graduation files
// (one per module, the blocks in reading order).
struct DemoString {
    tools::Tool tool;
    QStringList factoryNumbers;
    std::vector<tools::GradFile> graduations;
    research::Assembly assembly; // with the graduation blocks
};
DemoString demoString(const tools::Tool &tool);

// Writes the string's graduation files into `gradDir`.
bool writeDemoGraduations(const QString &gradDir, const DemoString &s);

struct DemoPass {
    std::int32_t offsetSeconds; // from the Research start
    int runType;                // +1 down, -1 up, 0 at a point
    double top, bottom;         // m (a point: top)
    double speed;               // m/h (a point: the duration in seconds)
    int condition, runNumber;
};

// Writes one run record of the pass into the Research folder; false with
// the pending error set.
bool writeDemoRunRecord(const QString &researchDir, const QDateTime &researchStart, const DemoString &s,
                        const DemoPass &pass, const DemoModel &model, std::uint32_t seed);

} // namespace kvelt::db
