#pragma once
// ProgramHost: everything a running Q7-program needs from the outside world.
// The interpreter runs on its own worker thread and reaches the user, the
// database dialogs, the Plotting windows and the editor only through this
// interface, so the program window, kvelt-cli and the tests each supply
// their own host. The program window implements it with blocking queued
// calls to the interface thread; calls come from the worker thread.
//
// Every function has a safe default (nothing shown, Cancel chosen), so a
// host overrides what it can offer. The families of statements that live in
// other modules (dialogs, curves and Plottings, Word, Excel) reach the user
// through the functions below; a family that needs a new kind of window
// adds a function with a default here.

#include "app/ProgramBuffer.h"
#include "base/UserInteraction.h"
#include "q7lang/ProgramDialog.h"
#include "plotting/PlnRecords.h"
#include "research/ViewBlock.h"
#include "research/ResearchRecords.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace kvelt::q7lang {

// An input curve A[n]: the curve's Plotting record (descriptor head, the
// Research, Run and label names) and the Run folder it was chosen from.
struct InputCurveChoice {
    plotting::SCrvPlnW record;
    QString runDir;
};

// What INPUT_CURVE asks the curves dialog (its program-input mode).
struct InputCurveRequest {
    int number = 0;          // n of A[n], from 1
    QString pattern;         // name pattern; "*" lists any name
    QString type;            // mnemonic, or empty
    bool optional = false;   // '$' given: Cancel is no error
    QString prompt;
    QString wellDir;         // the working well's folder
    // Inside BEGIN_GROUP: the Run chosen for the group (folder), else empty.
    QString groupRunDir;
};

// A Research and Run chosen by BEGIN_GROUP (folder names in the working well).
struct RunChoice {
    QString research;
    QString run;
};

// The Research chosen by SET_RES: its folder name and information record.
struct ResearchChoice {
    QString folder;
    research::ResearchInfo info;
};

// The Plotting a program prepares (SAVE_SHOW_CURVE, SHOW_CURVE,
// PLN_PRIMITIVE, SET_GRAPHICS) and the LAS file it prepares (LAS_CURVE).
struct PreparedPlotting {
    research::SBlnViewHeadW head;            // word 0 counts the curves
    std::vector<research::SINF_CRVW> entries;
    std::vector<plotting::SCrvPlnW> curves;  // with their values
    std::vector<plotting::SPrimPlnW> primitives;
    void clear() { *this = PreparedPlotting{}; }
    bool isEmpty() const { return entries.empty() && primitives.empty(); }
};

// The hand-over of a prepared Plotting to the main window (PLANSHET, SHOW,
// SHOW_INT). The program is paused before the call; the host continues it
// when the Plotting window closes (or the user continues it).
struct PlottingHandOver {
    enum class Kind { Planshet, Show, ShowInt } kind = Kind::Planshet;
    QString folder;    // working well folder (+ Research, Run), absolute; empty when the name was refused
    QString name;      // Plotting name without extension
    PreparedPlotting plotting;   // layout completed (levels, strips, depth column)
    std::optional<ResearchChoice> research;
    std::int32_t startDepth = 0; // cm: shown first when strictly inside the depth range
    int depthScaleCode = 0;      // 0..5: 1:100 ... 1:5000
    // SHOW_INT: the program buffer that the picked depths go to (see
    // pickDepth); the window writes it while the program is paused.
    CQ7PrgBuf *depthBuffer = nullptr;
    bool viewingOnly() const { return kind != Kind::Planshet; }
    bool depthPicking() const { return kind == Kind::ShowInt; }
};

// How a run ended, for the window's caret and line counter.
struct RunOutcome {
    enum class End { Finished, Stopped, Error, Failed } end = End::Finished;
    int errorId = 0;     // the error number (End::Error)
    int line = -1;       // the line the program stopped on, from 0
    QString message;     // the text shown for an error or failure
};

class ProgramHost {
public:
    virtual ~ProgramHost() = default;

    // ---- the user ----------------------------------------------------------
    virtual void message(const QString &text, MsgIcon icon);
    // Yes/No (Yes/No/Cancel) question; `preset` is the default button.
    virtual Answer ask(const QString &text, bool withCancel, MsgIcon icon, Answer preset);
    // The error that ends a run: `text` is 56575 + the message; `line` from 0.
    // By default a message box with the error icon.
    virtual void reportError(int errorId, const QString &text, int line);

    // Shows a dialog the program describes (ACTIV_DIALOG, GET_NUM) modally
    // and waits until it closes. The controls' state in `dialog` is what
    // they show at opening; after OK (true) it is what the user left in
    // them. False for Cancel or closing the window. By default nothing is
    // shown: Cancel.
    virtual bool showDialog(ProgramDialog &dialog);

    // ---- the program window ------------------------------------------------
    // Before the check pass: the editor becomes read-only.
    virtual void runStarted() {}
    // After the cleanup: caret and line counter, editor editable again. Not
    // called for a window that is being closed.
    virtual void runEnded(const RunOutcome &) {}

    // ---- the database ------------------------------------------------------
    // The working-well selection; returns the folder of the well chosen, or
    // an empty text when the user cancelled.
    virtual QString chooseWorkingWell();
    // The curves dialog in its program-input mode.
    virtual std::optional<InputCurveChoice> chooseInputCurve(const InputCurveRequest &request);
    // The Research and Run selection of BEGIN_GROUP.
    virtual std::optional<RunChoice> chooseRun(const QString &wellDir, const QString &prompt);
    // The "Select Research" dialog of SET_RES.
    virtual std::optional<ResearchChoice> chooseResearch(const QString &wellDir);

    // ---- Plottings ---------------------------------------------------------
    // Opens a Plotting from the interpreter on the interface thread (a
    // blocking call: the prepared data is the window's when it returns). The
    // program is paused when this is called; the host continues it (by
    // ProgramRun::continueAfterPlotting) when that Plotting closes. Returns
    // false when nothing was shown: the program continues at once.
    virtual bool openPlotting(PlottingHandOver &&handOver);

    // ---- sound -------------------------------------------------------------
    // Starts a tone (or the desktop's bell) of that frequency; the
    // interpreter waits the duration itself and can be stopped meanwhile.
    virtual void tone(int hertz, int milliseconds) { (void)hertz, (void)milliseconds; }

    // ---- statements of families not built into this program ---------------
    // A statement the check pass accepts but no module of this build runs
    // (its keyword and argument text). The default shows nothing and the
    // program goes on.
    virtual void statementWithoutHandler(const QString &keyword, const QString &arguments);
};

} // namespace kvelt::q7lang
