#pragma once
// The interpreter of Q7-programs: one run of one program, on the thread
// that calls run() (ProgramRun gives it a worker thread).
//
//   check pass   lines from the first until END_CHECK: labels, declarations,
//                BEGIN_PROGRAM; every other line must begin with a statement
//                or contain '='.
//   run pass     from the line after BEGIN_PROGRAM (from the first line
//                when there is none); before each line the run state is read
//                (stop, run, pause).
//   end          the cleanup of the run, in a fixed order (see finish()).
//
// Lines are read once, when the program is loaded: keyword, argument text,
// and the blank-free form the forward searches of IF, ELSE and FOR look at.
// A statement's arguments are prepared the first time the line runs (see
// Compiled.h) and kept for the rest of the run.
//
// Statement families outside the core (dialogs, curves and Plottings, Word,
// Excel, files and buffers) are handlers installed in the statement
// registry; they use the evaluators and services of this class. A statement
// without a handler is passed to the host.

#include "app/ProgramBuffer.h"
#include "app/refs/CurveNames.h"
#include "app/refs/StringArrayMy.h"
#include "q7lang/Compiled.h"
#include "q7lang/CurveStore.h"
#include "q7lang/Host.h"
#include "q7lang/Methods.h"
#include "q7lang/Statements.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace kvelt::q7lang {

class Interpreter;

// Run states: 0 stopped, 1 running, 2 paused.
enum class RunState : int { Stopped = 0, Running = 1, Paused = 2 };

// The run state shared by the program window (which writes it) and the
// interpreter (which reads it before each line), with the line being run.
class RunControl {
public:
    RunState state() const { return RunState(m_state.load(std::memory_order_relaxed)); }
    // The program window's Pause, Continue and Stop (a pause of a Plotting
    // hand-over becomes the user's own).
    void set(RunState s);
    // The hand-over of a Plotting: a running program pauses itself (true);
    // a program the user paused or stopped is left so (false).
    bool pauseForHandOver();
    // The Plotting of the hand-over closed or was continued from it: the
    // program runs again only if it is still in the pause of the hand-over
    // (a pause the user set since, or a stop, stays).
    void endHandOver();
    bool inHandOver() const;
    // Sleeps up to `ms` while the state is `s` (woken at once by a change).
    void waitWhile(RunState s, int ms);
    // Sleeps up to `ms` unless the run is stopped; false when stopped.
    bool sleepUnlessStopped(int ms);
    int line() const { return m_line.load(std::memory_order_relaxed); }
    void setLine(int line) { m_line.store(line, std::memory_order_relaxed); }

private:
    std::atomic<int> m_state{int(RunState::Running)};
    std::atomic<int> m_line{0};
    bool m_handOver = false;   // guarded by m_mutex
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
};

// What a statement handler keeps between runs of its line.
struct Prepared {
    virtual ~Prepared() = default;
};

// One statement: its text, what it begins with, and its prepared form.
struct StatementSlot {
    QString text;          // the statement text (keyword included)
    Dispatch dispatch;
    bool hasEquals = false;
    std::unique_ptr<Prepared> prepared;

    void setText(QString t);
    QStringView arguments() const { return QStringView(text).mid(dispatch.argumentPos); }
    QString keyword() const { return text.left(dispatch.argumentPos); }
    template <class T>
    T *preparedAs() { return static_cast<T *>(prepared.get()); }
};

using StatementHandler = void (*)(Interpreter &in, StatementSlot &st);

// A program's name of a file below a folder: '\' and '/' separate folders.
// Empty when the folder is, or when the name climbs out of the folder ("..")
// or names nothing.
QString pathBelow(const QString &base, const QString &name);

// The registry of statement handlers, filled before any run (q7lang::init()
// and the modules of the other families); read-only while programs run.
void setStatementHandler(Stmt s, StatementHandler h);
void setWordHandler(WordStmt s, StatementHandler h);
void setExcelHandler(ExcelStmt s, StatementHandler h);

// The curve-type reference, the level colours and the LAS header values of
// the application, for the curve and Plotting statements.
struct PlottingSettings {
    bool fromApplication = false;    // filled by applicationPlottingSettings()
    CurveNamesTable curveNames;
    std::array<std::uint32_t, 8> levelColours{0xC00000, 0x000080, 0x0000FF, 0x008000, 0xC000C0, 0xC0C000, 0x808000, 0x000000};
    int depthScaleCode = 0;          // the Plottings' current depth scale, 0..5
    QString wellField, wellNumber, wellPad, enterprise;   // LAS header placeholders
    QString lasBlankPath;            // the LAS header blank
};
// The settings of the running program (call on the interface thread).
PlottingSettings applicationPlottingSettings();

// What the run needs from the application, as a snapshot taken when the
// run starts (the worker never reads the application object).
struct RunEnvironment {
    QString programFolder;       // file names holding '\' are joined to it
    QString tempFolder;          // the TEMP folder; the run makes its own folder inside
    QString wellDir;             // the working well's folder, empty when none
    CQ7PrgBuf *programBuffer = nullptr;  // Q7.buf of the program folder (owned outside)
    CStringArrayMy conditions;   // the Conditions list of "Information"
    const MethodRunner *methods = nullptr;   // null: the processing runner
    std::int64_t curveMemoryBytes = std::int64_t(256) << 20;  // curve variables kept in memory
    // Input curves chosen before the run, A[1], A[2], ... (kvelt-cli --input).
    std::vector<InputCurveChoice> presetInputs;
    // What curves and Plottings take from the application (ProgramRun::start
    // fills what is left unset from the running program's settings).
    PlottingSettings plotting;
};

// The value of an evaluated operand.
struct Value {
    Kind kind = Kind::Number;
    bool input = false;          // a curve read from an input curve A[i]
    float number = 0.0f;
    const QString *string = nullptr;
    std::unique_ptr<db::DbCurve> curve;
};

// The arguments of a '#' function (the shared argument area).
struct FuncArgs {
    const db::DbCurve *curve1 = nullptr;
    const db::DbCurve *curve2 = nullptr;
    float numbers[5] = {};
    std::vector<float> *array = nullptr;   // array-name mode
    const QString *string = nullptr;
};

class Interpreter {
public:
    explicit Interpreter(ProgramHost &host);
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    // ---- a run -------------------------------------------------------------
    // Loads the program's lines (the text is fixed for the whole run).
    void load(const QStringList &lines);
    void setEnvironment(RunEnvironment env);
    // The run state shared with the program window (none: never paused).
    void setControl(RunControl *control) { m_control = control ? control : &m_ownControl; }
    RunControl &control() { return *m_control; }
    // Check pass only; the outcome names the first error and its line.
    RunOutcome check();
    // Check pass, run pass and the cleanup.
    RunOutcome run();

    // ---- errors --------------------------------------------------------------
    void fail(int id, char16_t missing = 0);
    void fail(const Failure &f) { fail(f.id, f.missing); }
    bool failed() const { return m_error != 0 || m_abandoned; }
    // Drops an error that a statement tried and recovers from.
    void clearError()
    {
        m_error = 0;
        m_missing = 0;
    }
    int errorId() const { return m_error; }
    // Ends the run after a failure that has been shown with its own message
    // (a temporary curve, a database file, a processing method).
    void abandon(const QString &shownMessage);
    // Shows a message with the error icon and abandons the run.
    void abandonWithMessage(const QString &text);
    // The composed error text: 56575 + the message (56333 with its character).
    static QString errorText(int id, char16_t missing);

    // ---- services for statement handlers -------------------------------------
    ProgramHost &host() { return m_host; }
    const RunEnvironment &environment() const { return m_env; }
    // Ends the program normally after the current statement (END_PROGRAM).
    void endProgram() { m_endFlag = true; }
    // Hands a prepared Plotting to the host (PLANSHET, SHOW, SHOW_INT): the
    // program pauses itself, the host takes the Plotting by a blocking call,
    // and the program waits in its pause before the next line until the host
    // continues it (ProgramRun::continueAfterPlotting) or the user does. A
    // host that shows nothing lets the program go on at once; a pause the
    // user set is never lifted here.
    void handOverPlotting(PlottingHandOver &&handOver);
    // Waits `ms` unless the run is stopped meanwhile (false then).
    bool sleepUnlessStopped(int ms) { return m_control->sleepUnlessStopped(ms); }

    // The working well's folder; asks the host when none is chosen. Empty
    // (and error 56370 set) when there is still none.
    QString requireWell();
    // The working well chosen during the run (SET_WW).
    void setWellDir(const QString &wellDir) { m_env.wellDir = wellDir; }
    // A program's file name made into a path: a name holding '\' below the
    // program folder, any other name in the working well's folder (asked
    // for when none is chosen: 56370 without one). '\' and '/' separate
    // folders; a name that climbs out of its folder ("..") or names nothing
    // gives an empty path (no file) without an error.
    QString programFilePath(const QString &name);

    // ---- evaluators ----------------------------------------------------------
    // Prepared forms (see Compiled.h) of texts as the statement gives them.
    SimpleNum compileSimple(QStringView text) const;
    SimpleNum compileNumTarget(QStringView text) const;
    StrTarget compileStrTarget(QStringView text) const;
    CurveTarget compileCurveTarget(QStringView text) const;
    StrExpr compileString(QStringView text, int maxLength) const;
    Expr compileExpr(QStringView text) const;
    Condition compileCondition(QStringView text) const;

    bool evalSimple(const SimpleNum &n, float *out);
    // A simple number rounded half away from zero (saturating, NaN 0).
    bool evalInteger(const SimpleNum &n, int *out);
    bool numTarget(const SimpleNum &t, float **out);
    bool strTarget(const StrTarget &t, QString **out);
    bool evalString(const StrExpr &e, QString *out);
    // A full expression; the intermediate tables start empty.
    bool evalExpr(const Expr &e, Value *out);
    bool evalCondition(const Condition &c, bool *out);
    // An array index: a number rounded by adding 0.5 and truncating, checked
    // 1..size on the number before any conversion. The index from 0.
    bool checkIndex(float v, int size, int *index);

    // ---- variables -------------------------------------------------------------
    const VarId *findName(QStringView name) const;
    // The curve of a curve target (56344 when not assigned; 17672 shown and
    // the run abandoned when its file cannot be read).
    bool readCurve(const CurveTarget &t, db::DbCurve *out);
    // Stores a curve into a curve target (17673 shown and the run abandoned
    // when its file cannot be written).
    bool writeCurve(const CurveTarget &t, db::DbCurve &&curve);
    std::vector<float> &numberArray(int index) { return m_numArrays[size_t(index)]; }
    std::vector<QString> &stringArray(int index) { return m_strArrays[size_t(index)]; }
    float &number(int index) { return m_numbers[size_t(index)]; }
    QString &string(int index) { return m_strings[size_t(index)]; }
    // The temporary curve file of a variable or element (for its readers).
    QString curveFilePath(const CurveTarget &t);

    // ---- input curves ------------------------------------------------------------
    int inputCount() const { return int(m_inputs.size()); }
    // A[n] (n from 1): 56336 outside 1..N, 56332 when not chosen.
    const InputCurveChoice *inputCurve(int n);
    bool inputChosen(int n) const;
    void setInputCurve(int n, InputCurveChoice choice);
    // The curve of A[n] read from its Run (the Run file is read again only
    // when it has changed); marks nothing, shows its failure itself.
    bool readInputCurve(int n, db::DbCurve *out);

    // ---- buffers -------------------------------------------------------------
    CQ7PrgBuf *programBuffer() { return m_env.programBuffer; }
    // The working well's buffer, loaded at its first use in the run; null
    // (error 56370 set) without a working well.
    CWelPrgBuf *wellBuffer();

    // ---- state the statement families share ------------------------------------
    PreparedPlotting &preparedPlotting() { return m_plotting; }
    PreparedPlotting &preparedLas() { return m_las; }
    std::optional<ResearchChoice> &chosenResearch() { return m_research; }
    bool &groupFlag() { return m_group; }
    QString &groupRunDir() { return m_groupRunDir; }

    // A family's own state for the run (a dialog being built, an open
    // document), ended in the order of the run's cleanup.
    struct FamilyState {
        virtual ~FamilyState() = default;
        virtual void endOfRun(Interpreter &) {}
    };
    enum Family { DialogFamily = 0, WordFamily = 1, ExcelFamily = 2, FamilyCount = 3 };
    template <class T>
    T &familyState(Family family)
    {
        auto &p = m_families[size_t(family)];
        if (!p)
            p = std::make_unique<T>();
        return static_cast<T &>(*p);
    }

    // The method context of the run (perforations of the chosen Research).
    processing::MethodContext methodContext() const;
    const MethodRunner &methods() const;

    // The run's temporary folder and the output text of WRITE_STR in it.
    QString runFolder() const { return m_runFolder; }
    QString outputTextPath() const;

    int currentLine() const { return m_line; }

    // ---- evaluation steps (Evaluate.cpp) ---------------------------------------
    bool evalOperand(const Expr &e, int id, Value *out);
    bool evalNumberOperand(const Expr &e, int id, float *out);
    bool runMethod(processing::MethodId id, std::span<const float> params, db::DbCurve &curve,
                   const db::DbCurve *second);

private:
    struct Line {
        enum class Kind : std::uint8_t { Empty, Label, Statement } kind = Kind::Empty;
        std::uint8_t scan = 0;   // ScanFlag bits of the blank-free form
        StatementSlot st;
    };
    enum ScanFlag : std::uint8_t { ScanElse = 1, ScanEndif = 2, ScanBlockIf = 4, ScanEndfor = 8, ScanFor = 16 };

    bool checkPass();
    void runPass();
    void execute(StatementSlot &st);
    void finish(RunOutcome &outcome);
    void reset();
    bool prepareRunFolder();
    // The core statements.
    bool declare(Kind kind, QStringView args);
    bool beginProgram(QStringView args);
    void assign(StatementSlot &st);
    void runIf(StatementSlot &st);
    void runElse(StatementSlot &st);
    void runFor(StatementSlot &st);
    void runEndFor();
    void runGoto(StatementSlot &st, bool gosub);
    void runReturn();
    int findElseOrEndif(int from, bool elseEnds) const;
    int findEndFor(int from) const;
    bool loadCurve(int slot, db::DbCurve *out);
    int curveSlot(const VarId &v, int element) const;
    bool evalBinary(const Expr &e, const Op &op);
    bool evalNegation(const Expr &e, const Op &op);
    bool evalCall(const Op &op);
    bool evalMethod(const Op &op);
    bool arithmetic(char16_t oper, Value &l, Value &r);
    bool insertString(const StrPiece &p, QString *out);
    bool insertNumber(const StrPiece &p, QString *out);

    ProgramHost &m_host;
    RunEnvironment m_env;
    RunControl m_ownControl;
    RunControl *m_control = &m_ownControl;

    // The text.
    std::vector<Line> m_lines;

    // Interpreter state.
    int m_line = 0;
    int m_entry = -1;
    int m_error = 0;
    char16_t m_missing = 0;
    bool m_abandoned = false;
    QString m_abandonMessage;
    bool m_endFlag = false;
    bool m_endCheck = false;
    bool m_stopped = false;
    QHash<QString, int> m_labels;

    // Variables: one name space over six tables.
    QHash<QString, VarId> m_names;
    std::vector<QString> m_curveVarNames;
    std::vector<QString> m_curveArrayNames;
    std::vector<int> m_curveArraySizes;
    std::vector<int> m_curveArrayFirstSlot;
    int m_curveSlots = 0;
    std::vector<QString> m_strings;
    std::vector<std::vector<QString>> m_strArrays;
    std::vector<float> m_numbers;
    std::vector<std::vector<float>> m_numArrays;
    CurveStore m_curves;

    // Stacks.
    std::vector<int> m_gosub;
    struct ForLevel {
        float *var;
        float start, end, step;
        int line;
    };
    std::vector<ForLevel> m_for;

    // Input curves A[1..N].
    std::vector<std::optional<InputCurveChoice>> m_inputs;
    struct InputCache;
    std::unique_ptr<InputCache> m_inputCache;

    // Intermediate values of one statement: tables that grow.
    std::vector<float> m_slots;
    std::vector<std::unique_ptr<db::DbCurve>> m_tmpCurves;
    std::vector<Value> m_args;

    // Shared with the statement families.
    PreparedPlotting m_plotting, m_las;
    std::optional<ResearchChoice> m_research;
    bool m_group = false;
    QString m_groupRunDir;
    std::unique_ptr<FamilyState> m_families[FamilyCount];
    CWelPrgBuf m_wellBuffer;
    QString m_runFolder;
};

} // namespace kvelt::q7lang
