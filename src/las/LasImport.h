#pragma once
// LAS import into the database: the columns of a LAS file become curves of
// a Run on the 10 cm grid, in a Research of the working well; the Research
// and the Run are created when asked.
//
// The steps, in the order the command runs them (the dialogs between them
// belong to the interface):
//   1. readLasFile()                        the file (las/LasReader.h)
//   2. MnemonicTable::markFile(), choices    the mnemonics dialog, then
//      MnemonicTable::save(); columnTypes()
//   3. resolveResearch()                    18189, 18187 (question), 16643
//   4. dialog "Add. information for new Run" when a Run is created
//   5. resolveRun()                         18190, 18188 (question)
//   6. storeCurves()                        Run file messages
// Any failure leaves its message pending; the caller shows it and then
// 18185. Nothing written before a failure is removed.

#include "las/LasReader.h"
#include "db/RunFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace kvelt {
class CurveNamesTable;
}

namespace kvelt::las {

class MnemonicTable;

// A Run starts at most 99:59:59 after its Research: its name keeps 8
// characters and the Run is listed.
inline constexpr std::int64_t kRunOffsetLimit = 356400;
inline bool isValidRunOffset(std::int64_t seconds) { return seconds >= 0 && seconds < kRunOffsetLimit; }

// The curve types with a role in the import.
inline constexpr char kTimeType[] = "TTT";     // the time curve of a Run
inline constexpr char kRunningMaxType[] = "LMM"; // stored as its running maximum

// What the dialog "Add. information for new Run" gives.
struct NewRunInfo {
    int condition = 0;    // pair number in "Conditions"
    QDateTime start;      // absolute start time
    int number = 1;       // 1..999
    int direction = -1;   // -1 upwards, +1 downwards
    int velocity = 600;   // mean velocity, m/h, 1..30000
};
inline constexpr int kMaxVelocity = 30000;
inline constexpr int kMaxRunNumber = 999;

// Seconds from `from` to `to` by their wall-clock times (no daylight saving
// jumps).
std::int64_t wallSeconds(const QDateTime &from, const QDateTime &to);

// The stored mnemonic table (station settings) with the file's mnemonics
// marked present: what the mnemonics dialog opens with.
MnemonicTable storedTableForFile(const LasFile &file);

// The type each data column is imported as: "" when its mnemonic has no
// type or a type the curve names table does not know.
std::vector<QString> columnTypes(const LasFile &file, const MnemonicTable &table, const CurveNamesTable &names);

// One column on the 10 cm grid (top, step 10, values, minimum and maximum;
// no type or name). Rows whose depth is negative or value null are skipped
// up to the first kept row; after it a null value ends the curve. Row
// depths count in whole centimetres; a row not deeper than the previous
// kept row is skipped. Each grid point gets the linear interpolation of the
// rows around it, or, with runningMax, the largest value of the rows read
// since the previous grid point (the interpolation when there was none).
// False when no grid point remains.
bool columnCurve(const LasFile &file, int column, bool runningMax, db::DbCurve *out);

// The time curve of a new Run without a time column: on the 10 cm grid over
// the depths of the data, the seconds from the Run's starting end (its top
// going down, its bottom going up) at `velocity` m/h. False when the data
// hold no grid point or the velocity is 0.
bool synthesizedTimeCurve(const LasFile &file, std::int32_t runTop, std::int32_t runBottom, int direction, int velocity,
                          db::DbCurve *out);

// The name of an imported curve: the type's name, + " (LAS)" in an existing
// Run, and while that is taken "%s (LAS %i)" with i = 1, 2, ... The name is
// shortened so that the suffix fits the 35 characters.
QString importedCurveName(const QString &typeName, bool existingRun, const QStringList &taken);

// The information record of a Run created by an import.
db::SRunInfoW newRunInformation(const NewRunInfo &run, std::int64_t offsetSeconds, std::int32_t top, std::int32_t bottom);
// An imported time column gives the Run its time range, mean velocity and
// direction.
void takeTimeFromCurve(db::SRunInfoW *info, const db::DbCurve &time);

enum class Outcome { Done, Cancelled, Failed };

struct ResearchChoice {
    bool create = false;
    QDateTime start; // when created
    QString name;    // an existing Research
};

// The Research of the import. A Research to create whose time cannot name a
// Research is 18189; when it exists already 18187 asks whether to import
// into it (No: Cancelled). wellDir is the working well's folder.
Outcome resolveResearch(const QString &wellDir, const ResearchChoice &choice, const QString &field, const QString &wellNumber,
                        const QString &pad, QString *name, QDateTime *start, bool *created);

struct RunChoice {
    bool create = false;
    NewRunInfo info; // when created
    QString name;    // an existing Run (folder name)
};

// The Run of the import. A new Run's offset outside 0 .. 356399 s is 18190;
// a Run of that name that exists already is asked about with 18188 (No:
// Cancelled; Yes: the import goes into it). *create tells whether the Run is
// still to be made.
Outcome resolveRun(const QString &researchDir, const QDateTime &researchStart, const RunChoice &choice, QString *name,
                   bool *create, std::int64_t *offsetSeconds);

struct ImportSummary {
    QString research;
    bool researchCreated = false;
    QString run;
    bool runCreated = false;
    std::vector<db::SCrvW> curves; // what was stored, in order
};

// Converts the columns with a type and stores them: a new Run is written
// with all its curves at once (and a time curve made from the mean velocity
// when no column is tied to "TTT"); an existing Run gets them added.
bool storeCurves(const LasFile &file, const std::vector<QString> &types, const QString &researchDir, const QString &runName,
                 bool createRun, const NewRunInfo &run, std::int64_t offsetSeconds, const CurveNamesTable &names,
                 ImportSummary *summary);

} // namespace kvelt::las
