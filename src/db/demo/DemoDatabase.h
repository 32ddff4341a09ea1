#pragma once
// A demo database that looks like real work: the fields of the default
// "Information", wells with pads, Researches with filled information
// records, Runs of different conditions and directions, and curves over
// about 1000 m at 10 cm drawn from a layered formation model with noise,
// spikes and a few telemetry dropouts. Deterministic: the same seed gives
// the same bytes.

#include <QString>

namespace kvelt::db {

struct DemoSummary {
    int fields = 0, wells = 0, researches = 0, runs = 0, curves = 0, runRecords = 0;
};

// Writes the database into `dir` (created when missing; an existing
// database in it is refused). The default "Information" of both languages
// is placed in its root; both name the same fields, so either interface
// shows the same wells. Curve names and the Research records' texts are in
// the interface language. The first well has a Research of run records
// (down, up and at a point) of the first default tool; with `gradDir` the
// tool description files and the graduation files of its modules are
// written there. False with *error set.
bool buildDemoDatabase(const QString &dir, DemoSummary *summary, QString *error, const QString &gradDir = {});

} // namespace kvelt::db
