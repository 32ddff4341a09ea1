#pragma once
// Running a Microprogram over curves of an open Plotting.
//
// The run reaches the Plotting through ProcessingHost (implemented next to
// the Plotting document, which this folder does not see). Each output works
// on a private copy of its input curve: the chain runs on the copy, and only
// when every method of the chain succeeded is the result stored into the
// database (when asked) and put into the Plotting. A failing method leaves
// the input curve as it was.

#include "db/RunFile.h"
#include "processing/Methods.h"
#include "processing/Microprogram.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kvelt::processing {

// A curve of a Plotting as the run sees it: the database descriptor with
// its values, and where its Run lives.
struct HostCurve {
    db::DbCurve curve;
    QString researchName; // Research folder in the working well
    QString runName;      // Run folder in that Research
    QString runLabel;     // shown before the name: "label\name"
    bool hasValues = false;

    QString name() const { return curve.desc.name(); }
    QString mnemonic() const { return curve.desc.mnemonic(); }
    bool isTemporary() const;
    QString displayName() const { return runLabel + QLatin1Char('\\') + name(); }
};

// Flag bit of a temporary output (a result that was not saved into the
// database).
inline constexpr std::uint32_t kTemporaryOutputFlag = std::uint32_t(db::CurveFlag::TemporaryOutput);

class ProcessingHost {
public:
    virtual ~ProcessingHost() = default;
    // The name shown in the form's list of Plottings.
    virtual QString title() const = 0;
    virtual int curveCount() const = 0;
    // A copy of curve `index` (values included when `withValues`).
    virtual HostCurve curve(int index, bool withValues = true) const = 0;
    // Removes every temporary output; returns, for each former index, the
    // new index or -1 for a removed curve.
    virtual std::vector<int> removeTemporaryOutputs() = 0;
    // Overwrites curve `index` (descriptor and values) keeping its view entry
    // and its Research, Run and label.
    virtual void replaceCurve(int index, const HostCurve &c) = 0;
    // Adds a curve with a new view entry; its index, or -1 when the layout
    // is full.
    virtual int addCurve(const HostCurve &c) = 0;
    // The perforation intervals of the Plotting's Research information.
    virtual std::vector<PerforationInterval> perforations() const = 0;
    // The folder of the working well the Runs belong to ("" without one).
    virtual QString wellFolder() const = 0;
    // The two depths remembered in the cursor regime of a view, if any.
    virtual std::optional<std::pair<std::int32_t, std::int32_t>> rememberedDepths() const = 0;
    virtual void redraw() = 0;
};

// The open documents a Microprogram can process (the open Plottings), as
// installed by the Plotting windows; empty until then.
using HostProvider = std::vector<ProcessingHost *> (*)();
void setHostProvider(HostProvider provider);
std::vector<ProcessingHost *> openHosts();

// One item of the output list: the output name ("label\name") and the
// index of its input curve in the Plotting.
struct OutputItem {
    QString name;
    int inputIndex = -1;
};

// The output name of an input curve: "label\name", the name part replaced
// by `typeName` when an output type is set (typeName not empty), the name
// addition appended, the whole cut to 35 characters.
QString outputName(const QString &runLabel, const QString &curveName, const QString &typeName, const QString &addition);
// The part after the first backslash.
QString namePart(const QString &outputName);
// Inserts an output keeping the list ordered by input index; returns its
// position.
int insertOutput(std::vector<OutputItem> &outputs, OutputItem item);
// True when two output names are equal.
bool hasDuplicateOutputNames(const std::vector<OutputItem> &outputs);

struct RunResult {
    bool completed = false; // every output processed, or skipped by the user
    int processed = 0;      // outputs put into the Plotting
};

// Runs the chain over the outputs in list order. Refusals go through
// interaction(): 17667 for equal output names (nothing runs), 17668 before
// an input is changed in place while saving into the database (No skips
// the output), the method's own message and 17669 for a failing method
// (the run stops; outputs already finished stay), 57310 for a memory
// shortage. The database operations report their own failures; an output
// whose saving failed is put into the Plotting as a temporary output.
RunResult runMicroprogram(const Microprogram &mpr, ProcessingHost &host, const std::vector<OutputItem> &outputs,
                          bool saveIntoDb);

} // namespace kvelt::processing
