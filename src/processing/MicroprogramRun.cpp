#include "processing/MicroprogramRun.h"

#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "processing/ProcessingTexts.h"
#include "processing/Runner.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>
#include <new>

namespace kvelt::processing {

namespace {

HostProvider g_provider = nullptr;

// The Run folder of a curve in the working well. Names read from a Plotting
// become path parts only in their fixed time-name forms.
QString runFolderOf(const ProcessingHost &host, const HostCurve &c)
{
    const QString well = host.wellFolder();
    if (well.isEmpty() || !db::isResearchFolderName(c.researchName) || !db::isRunFolderName(c.runName))
        return QString();
    return joinPath(joinPath(well, c.researchName), c.runName);
}

// The result as a database curve: the descriptor without the Plotting's
// temporary mark.
db::DbCurve databaseCurve(const HostCurve &c)
{
    db::DbCurve d = c.curve;
    d.desc.setFlags(d.desc.flags() & ~kTemporaryOutputFlag);
    return d;
}

} // namespace

bool HostCurve::isTemporary() const { return (curve.desc.flags() & kTemporaryOutputFlag) != 0; }

void setHostProvider(HostProvider provider) { g_provider = provider; }
std::vector<ProcessingHost *> openHosts() { return g_provider ? g_provider() : std::vector<ProcessingHost *>{}; }

QString outputName(const QString &runLabel, const QString &curveName, const QString &typeName, const QString &addition)
{
    const QString name = (typeName.isEmpty() ? curveName : typeName) + addition;
    return (runLabel + QLatin1Char('\\') + name).left(db::kCurveNameMax);
}

QString namePart(const QString &outputName)
{
    const qsizetype bs = outputName.indexOf(QLatin1Char('\\'));
    return bs < 0 ? outputName : outputName.mid(bs + 1);
}

int insertOutput(std::vector<OutputItem> &outputs, OutputItem item)
{
    const auto at = std::upper_bound(outputs.begin(), outputs.end(), item.inputIndex,
                                     [](int index, const OutputItem &o) { return index < o.inputIndex; });
    const int pos = int(at - outputs.begin());
    outputs.insert(at, std::move(item));
    return pos;
}

bool hasDuplicateOutputNames(const std::vector<OutputItem> &outputs)
{
    QSet<QString> seen;
    for (const OutputItem &o : outputs) {
        if (seen.contains(o.name))
            return true;
        seen.insert(o.name);
    }
    return false;
}

namespace {

// One output to make: the item, the input curve it starts from and the
// input's index in the Plotting.
struct Job {
    OutputItem item;
    HostCurve input;
    int index = -1;
};

// The inputs of the outputs, taken before the previous run's temporary
// outputs go (removing them shifts the indexes); false when memory ran out
// (reported).
bool takeInputs(ProcessingHost &host, const std::vector<OutputItem> &outputs, std::vector<Job> *jobs)
{
    try {
        for (const OutputItem &o : outputs) {
            if (o.inputIndex < 0 || o.inputIndex >= host.curveCount())
                continue;
            jobs->push_back({o, host.curve(o.inputIndex), o.inputIndex});
        }
    } catch (const std::bad_alloc &) {
        interaction().message(msg(ProcMsg::NotEnoughMemory), MsgIcon::Error);
        return false;
    }
    return true;
}

// The Plotting curve an output named `name` saved into the database
// replaces: the one of that name from the same Run (-1: none).
int curveReplacedBy(ProcessingHost &host, const QString &name, const HostCurve &out)
{
    for (int i = 0; i < host.curveCount(); ++i) {
        const HostCurve c = host.curve(i, false);
        if (c.name() == name && c.runLabel == out.runLabel)
            return i;
    }
    return -1;
}

// Runs the chain on the curve; false when a method failed or memory ran out
// (reported after `beforeAsking`).
bool runChain(const Microprogram &mpr, HostCurve &out, const MethodContext &context,
              const std::function<void()> &beforeAsking)
{
    try {
        for (const SMetInGrph &record : mpr.chain) {
            const SMetInGrph call = prepareCall(record.method(), record.params);
            if (const int r = applyCall(call, out.curve, nullptr, context)) {
                beforeAsking();
                interaction().message(msg(r), MsgIcon::Error);
                interaction().message(msgf(ProcMsg::Interrupted, {methodName(record.method(), interfaceLanguage())}),
                                      MsgIcon::Error);
                return false;
            }
        }
    } catch (const std::bad_alloc &) {
        beforeAsking();
        interaction().message(msg(ProcMsg::NotEnoughMemory), MsgIcon::Error);
        return false;
    }
    return true;
}

// Saves an output into its Run; the database asks before it overwrites a
// curve and reports its failures. True when it was saved.
bool saveOutput(ProcessingHost &host, const HostCurve &out, bool inPlace)
{
    const QString runDir = runFolderOf(host, out);
    const db::DbCurve stored = databaseCurve(out);
    bool saved = false;
    if (runDir.isEmpty())
        setPendingError(msgf(ProcMsg::CurveNotSaved, {out.name(), out.runLabel}));
    else
        saved = inPlace ? db::saveProcessedCurve(runDir, stored) : db::addOrReplaceCurve(runDir, stored);
    showPendingErrorBox();
    return saved;
}

} // namespace

RunResult runMicroprogram(const Microprogram &mpr, ProcessingHost &host, const std::vector<OutputItem> &outputs,
                          bool saveIntoDb)
{
    RunResult result;
    if (hasDuplicateOutputNames(outputs)) {
        interaction().message(msg(ProcMsg::MatchingOutputNames), MsgIcon::Error);
        return result;
    }

    std::vector<Job> jobs;
    if (!takeInputs(host, outputs, &jobs))
        return result;
    const std::vector<int> moved = host.removeTemporaryOutputs();
    // Whatever happens below, the Plotting shows what it now holds.
    struct Redraw {
        ProcessingHost &host;
        ~Redraw() { host.redraw(); }
    } redraw{host};
    for (Job &j : jobs)
        j.index = std::size_t(j.index) < moved.size() ? moved[std::size_t(j.index)] : j.index;

    MethodContext context;
    context.perforations = host.perforations();
    const QString outputType = mpr.header.outputType();

    // The progress is closed before every message or question, so that it
    // never covers them, and opened again for the next output.
    std::unique_ptr<Progress> progress;
    const std::function<void()> beforeAsking = [&progress] { progress.reset(); };
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        if (!progress) {
            progress = interaction().progress(QString());
            progress->setRange(qint64(jobs.size()));
        }
        progress->setValue(qint64(k));
        if (progress->cancelled())
            return result;
        Job &j = jobs[k];
        if (j.index < 0 || !j.input.hasValues)
            continue;
        const QString newName = namePart(j.item.name);
        const bool inPlace = newName == j.input.name();
        if (inPlace && saveIntoDb)
            beforeAsking();
        if (inPlace && saveIntoDb && !askYesNo(msgf(ProcMsg::ChangeOriginal, {j.input.displayName()}), Answer::No))
            continue;

        // The private copy the chain works on.
        HostCurve out = std::move(j.input);
        if (!outputType.isEmpty())
            out.curve.desc.setMnemonic(outputType);
        int replace = -1;
        if (!inPlace) {
            out.curve.desc.setName(newName);
            if (saveIntoDb)
                replace = curveReplacedBy(host, newName, out);
        }
        if (!runChain(mpr, out, context, beforeAsking))
            return result;

        bool temporary = !saveIntoDb && !inPlace;
        if (saveIntoDb) {
            beforeAsking();
            // An output the database did not take stays in the Plotting,
            // marked as not saved.
            temporary = !saveOutput(host, out, inPlace) && !inPlace;
        }
        out.curve.desc.setFlags(temporary ? out.curve.desc.flags() | kTemporaryOutputFlag
                                          : out.curve.desc.flags() & ~kTemporaryOutputFlag);
        if (inPlace)
            host.replaceCurve(j.index, out);
        else if (replace >= 0)
            host.replaceCurve(replace, out);
        else
            host.addCurve(out);
        ++result.processed;
    }
    result.completed = true;
    return result;
}

} // namespace kvelt::processing
