/*
 * Runs Q7 programs line by line. load classifies each source line as empty, label or statement and
 * flags ELSE, ENDIF, block IF, FOR and ENDFOR for forward searches. checkPass records labels,
 * declarations and the single BEGIN entry, and run lays out curve slots and executes from the line
 * after that entry. execute handles flow control and assignment itself and sends other statements
 * to handlers held in three static tables. Each slot caches a prepared form compiled on first
 * execution, and reset and finish drop it. finish turns the first error, an abandon or a stop into
 * a RunOutcome and frees the run's storage.
 */
#include "q7lang/Interpreter.h"

#include "q7lang/ProgramText.h"
#include "q7lang/Q7Texts.h"

#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/DbNames.h"
#include "db/DbTexts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QCoreApplication>
#include <array>
#include <chrono>
#include <sys/stat.h>

namespace kvelt::q7lang {

// ---------------------------------------------------------------- registry

namespace {

// Handler tables indexed by the statement enums and shared by every interpreter. An empty entry
// makes execute report the statement to the host instead of running it.
std::array<StatementHandler, size_t(Stmt::Count)> g_keywordHandlers{};
std::array<StatementHandler, size_t(WordStmt::Count)> g_wordHandlers{};
std::array<StatementHandler, size_t(ExcelStmt::Count)> g_excelHandlers{};

// Depth of the GOSUB return stack; runGoto fails with GosubTooDeep when 40 returns are already
// pending.
constexpr int kMaxGosub = 40;
// Most FOR levels open at once; runFor fails with LoopTooDeep on the 21st.
constexpr int kMaxFor = 20;
// Largest input count BEGIN accepts; the count must lie in 1..1000.
constexpr int kMaxInputs = 1000;
// Largest array size a declaration accepts; the smallest is 1.
constexpr int kMaxArray = 1000;
// Number of curves readInputCurve keeps; storing a ninth drops the oldest entry first.
constexpr int kInputCacheEntries = 8;
// Bit that setInputCurve adds to a chosen record's flags.
constexpr std::uint32_t kInputChosenFlag = 1u << 30;

// Accepts ASCII letters and underscores anywhere, and digits after the first character. "X1" and
// "_A" pass, while "1X", "X-1" and the empty string fail.
bool validName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace

// Each setter overwrites one table entry, so installing a handler again replaces the earlier one.
void setStatementHandler(Stmt s, StatementHandler h) { g_keywordHandlers[size_t(s)] = h; }
void setWordHandler(WordStmt s, StatementHandler h) { g_wordHandlers[size_t(s)] = h; }
void setExcelHandler(ExcelStmt s, StatementHandler h) { g_excelHandlers[size_t(s)] = h; }

// ---------------------------------------------------------------- run control

void RunControl::set(RunState s)
{
    {
        // The state and the hand-over flag change together under the mutex, so a hand-over pending
        // before an explicit set can no longer resume the run. Waiters are woken after the lock is
        // released.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.store(int(s), std::memory_order_relaxed);
        m_handOver = false;
    }
    m_changed.notify_all();
}

// Pauses only a running program and marks the pause as a hand-over. False means the run was
// already paused or stopped, and the caller must then not resume it.
bool RunControl::pauseForHandOver()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (state() != RunState::Running)
        return false;
    m_state.store(int(RunState::Paused), std::memory_order_relaxed);
    m_handOver = true;
    return true;
}

// Does nothing unless this hand-over is still pending, and resumes only from Paused, so a stop or
// another set made in between wins.
void RunControl::endHandOver()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_handOver)
            return;
        m_handOver = false;
        if (state() == RunState::Paused)
            m_state.store(int(RunState::Running), std::memory_order_relaxed);
    }
    m_changed.notify_all();
}

bool RunControl::inHandOver() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handOver;
}

// Waits at most ms milliseconds while the state stays s. The predicate makes spurious wakeups
// harmless, and a notified change ends the wait early.
void RunControl::waitWhile(RunState s, int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state() != s; });
}

// True when the whole time passed without a stop, false as soon as the state is Stopped, since
// wait_for returns the predicate's last value.
bool RunControl::sleepUnlessStopped(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state() == RunState::Stopped; });
}

// Dispatch, the '=' flag and the prepared form all derive from the text, so the compiled form of
// the old text is dropped here.
void StatementSlot::setText(QString t)
{
    text = std::move(t);
    dispatch = dispatchOf(text);
    hasEquals = text.contains(u'=');
    prepared.reset();
}

// ---------------------------------------------------------------- prepared forms of the core

namespace {

// Compiled assignment. A '!' right side uses str and strTarget. Otherwise the expression is kept
// with both a numeric and a curve target, because its kind is known only after evaluation.
struct AssignPrepared : Prepared {
    bool isString = false;
    StrExpr str;
    StrTarget strTarget;
    Expr expr;
    SimpleNum numTarget;
    CurveTarget curveTarget;
};

// Compiled IF: fail holds a parse error that is reported on every execution, block marks the THEN
// form, and tail is the statement a one-line IF runs.
struct IfPrepared : Prepared {
    Failure fail;
    Condition cond;
    bool block = false;
    StatementSlot tail;
    int skipTo = -2;   // the matching ELSE or ENDIF, once searched (-1: none)
};

struct ElsePrepared : Prepared {
    int endif = -2;
};

// Compiled FOR; a part missing from the text is reported only when the loop runs.
struct ForPrepared : Prepared {
    SimpleNum parts[4];   // variable, start, end, step
    int present = 0;      // parts followed by what they need
    int endfor = -2;
};

// A constant label's line is cached, while an evaluated label is looked up each time.
struct GotoPrepared : Prepared {
    StrExpr label;
    int line = -2;        // a constant label's line, once looked up (-1: none)
};

} // namespace

// Recently read input curves, keyed by run file and curve name. Each entry is checked against the
// file's size, inode and modification time in nanoseconds, so a rewritten file misses.
struct Interpreter::InputCache {
    struct Entry {
        QString runFile;
        QString name;
        qint64 size = -1;
        qint64 inode = -1;
        qint64 mtimeNs = -1;
        db::DbCurve curve;
    };
    std::vector<Entry> entries;
};

// ---------------------------------------------------------------- construction

Interpreter::Interpreter(ProgramHost &host) : m_host(host), m_inputCache(std::make_unique<InputCache>()) {}

// The curve store was reset on the run folder, so it is cleared before that folder is deleted.
Interpreter::~Interpreter()
{
    m_curves.clear();
    if (!m_runFolder.isEmpty())
        QDir(m_runFolder).removeRecursively();
}

// One Line per source line keeps vector indexes equal to line numbers, which labels, jumps, scan
// results and error reports rely on.
void Interpreter::load(const QStringList &lines)
{
    m_lines.clear();
    m_lines.resize(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line &L = m_lines[size_t(i)];
        const QString text = statementText(lines[i]);
        if (text.isEmpty())
            L.kind = Line::Kind::Empty;
        else if (text[0] == u':')
            L.kind = Line::Kind::Label;
        else
            L.kind = Line::Kind::Statement;
        L.st.setText(text);
        // The forward searches of IF, ELSE and FOR look at the line without
        // its comment and without any blank.
        const QString bare = withoutBlanks(text);
        if (bare == u"ELSE")
            L.scan |= ScanElse;
        if (bare == u"ENDIF")
            L.scan |= ScanEndif;
        // "IF (X>1) THEN" becomes "IF(X>1)THEN" and counts as a block IF for nesting; a one-line
        // IF without THEN does not.
        if (bare.startsWith(u"IF") && bare.contains(u")THEN"))
            L.scan |= ScanBlockIf;
        if (bare == u"ENDFOR")
            L.scan |= ScanEndfor;
        if (bare.startsWith(u"FOR"))
            L.scan |= ScanFor;
    }
}

void Interpreter::setEnvironment(RunEnvironment env) { m_env = std::move(env); }

// Uses the environment's method runner when one is set, else processingMethods().
const MethodRunner &Interpreter::methods() const { return m_env.methods ? *m_env.methods : processingMethods(); }

// Perforations are filled only when research data is loaded, each bound clamped into the int32
// range.
processing::MethodContext Interpreter::methodContext() const
{
    processing::MethodContext ctx;
    if (m_research)
        for (int i = 0; i < research::ResearchInfo::kPerforationCount; ++i) {
            const auto [top, bottom] = m_research->info.perforation(i);
            ctx.perforations.push_back({clampCast<std::int32_t>(top), clampCast<std::int32_t>(bottom)});
        }
    return ctx;
}

// ---------------------------------------------------------------- errors

void Interpreter::fail(int id, char16_t missing)
{
    // Only the first failure is kept, so the earliest cause is the one reported; m_error 0 means
    // no failure.
    if (m_error == 0) {
        m_error = id;
        m_missing = missing;
    }
}

// An abandon is kept apart from m_error, and finish reports an error in preference to it.
void Interpreter::abandon(const QString &shownMessage)
{
    m_abandoned = true;
    m_abandonMessage = shownMessage;
}

// Shows the message to the host as an error, then records it as the outcome message.
void Interpreter::abandonWithMessage(const QString &text)
{
    m_host.message(text, MsgIcon::Error);
    abandon(text);
}

// Only MissingChar takes an argument, the character that was expected, such as ')' after an
// unclosed condition. Every text gets the error prefix.
QString Interpreter::errorText(int id, char16_t missing)
{
    const QString text = id == Q7Msg::MissingChar ? msgf(id, {QVariant(QChar(missing))}) : msg(id);
    return msg(Q7Msg::ErrorPrefix) + text;
}

// ---------------------------------------------------------------- names

const VarId *Interpreter::findName(QStringView name) const
{
    // Names are compared on their first kNameChars characters, the same cut declare applies, so a
    // longer spelling still finds the declared name.
    const auto it = m_names.constFind(name.left(kNameChars).toString());
    return it == m_names.constEnd() ? nullptr : &it.value();
}

// Declares a comma-separated list such as "X,Y[10]" after removing blanks. Each item gets an index
// into the storage of its kind, with scalars and arrays in separate vectors. The first bad item
// stops the statement with a failure, and earlier items of the same statement stay declared.
bool Interpreter::declare(Kind kind, QStringView args)
{
    const QString t = withoutBlanks(args);
    for (QStringView item : QStringView(t).split(u',')) {
        QStringView nameText = item;
        int size = 0;
        const qsizetype open = item.indexOf(u'[');
        // The size runs from '[' to ']' or to the item's end. "Y[10]" gives 10, while "Y[0]" or
        // "Y[1001]" fails with BadArraySize.
        if (open >= 0) {
            nameText = item.left(open);
            QStringView sizeText = item.mid(open + 1);
            const qsizetype close = sizeText.indexOf(u']');
            if (close >= 0)
                sizeText = sizeText.left(close);
            const std::int64_t n = parseLeadingInt(sizeText);
            if (n < 1 || n > kMaxArray) {
                fail(Q7Msg::BadArraySize);
                return false;
            }
            size = int(n);
        }
        const QString name = nameText.left(kNameChars).toString();
        // The single name A is refused before the general name check.
        if (name == u"A") {
            fail(Q7Msg::ReservedNameA);
            return false;
        }
        if (!validName(name)) {
            fail(Q7Msg::InvalidName);
            return false;
        }
        if (m_names.contains(name)) {
            fail(Q7Msg::DuplicateName);
            return false;
        }
        VarId v{kind, size > 0, -1};
        switch (kind) {
        case Kind::Curve:
            // Curves only record names and sizes here; run maps them to storage slots after the
            // check pass.
            if (size > 0) {
                v.index = int(m_curveArrayNames.size());
                m_curveArrayNames.push_back(name);
                m_curveArraySizes.push_back(size);
            } else {
                v.index = int(m_curveVarNames.size());
                m_curveVarNames.push_back(name);
            }
            break;
        case Kind::String:
            if (size > 0) {
                v.index = int(m_strArrays.size());
                m_strArrays.emplace_back(size_t(size));
            } else {
                v.index = int(m_strings.size());
                m_strings.emplace_back();
            }
            break;
        case Kind::Number:
            if (size > 0) {
                v.index = int(m_numArrays.size());
                m_numArrays.emplace_back(size_t(size), 0.0f);
            } else {
                v.index = int(m_numbers.size());
                m_numbers.push_back(0.0f);
            }
            break;
        }
        m_names.insert(name, v);
    }
    return true;
}

// Only one BEGIN is allowed. Without arguments the program has no inputs; otherwise the count must
// be 1..1000 and every input starts unchosen. The entry is this line, and run starts on the next
// one.
bool Interpreter::beginProgram(QStringView args)
{
    if (m_entry >= 0) {
        fail(Q7Msg::DuplicateEntry);
        return false;
    }
    const QString t = withoutBlanks(args);
    std::int64_t n = 0;
    if (!t.isEmpty()) {
        n = parseLeadingInt(t);
        if (n < 1 || n > kMaxInputs) {
            fail(Q7Msg::BadInputCount);
            return false;
        }
    }
    m_entry = m_line;
    m_inputs.assign(size_t(n), std::nullopt);
    return true;
}

// ---------------------------------------------------------------- check pass

bool Interpreter::checkPass()
{
    // m_line is left on the failing line for the error report. After an EndCheck line the loop
    // stops once the increment has run.
    for (m_line = 0; m_line < int(m_lines.size()) && !m_endCheck; ++m_line) {
        Line &L = m_lines[size_t(m_line)];
        if (L.kind == Line::Kind::Empty)
            continue;
        if (L.kind == Line::Kind::Label) {
            // The label is the text after ':' with blanks removed, cut to kLabelChars, the same
            // limit runGoto compiles labels with.
            const QString name = withoutBlanks(QStringView(L.st.text).mid(1)).left(kLabelChars);
            if (m_labels.contains(name)) {
                fail(Q7Msg::DuplicateLabel);
                return false;
            }
            m_labels.insert(name, m_line);
            continue;
        }
        const StatementSlot &st = L.st;
        // A line that begins with THEN is an error, because THEN belongs only inside an IF.
        if (st.text.startsWith(QLatin1String(desc(Stmt::Then).keyword))) {
            fail(Q7Msg::UnknownOperator);
            return false;
        }
        switch (st.dispatch.table) {
        case Dispatch::Table::Keyword: {
            const Stmt s = Stmt(st.dispatch.index);
            // Only statements marked for the check pass are examined here; at run time execute
            // skips those statements.
            if (!desc(s).checkPass())
                break;
            bool ok = true;
            if (s == Stmt::Curve)
                ok = declare(Kind::Curve, st.arguments());
            else if (s == Stmt::String)
                ok = declare(Kind::String, st.arguments());
            else if (s == Stmt::Float)
                ok = declare(Kind::Number, st.arguments());
            else if (s == Stmt::BeginProgram)
                ok = beginProgram(st.arguments());
            else if (s == Stmt::EndCheck)
                m_endCheck = true;
            if (!ok)
                return false;
            break;
        }
        case Dispatch::Table::Word:
        case Dispatch::Table::Excel:
            break;
        // A line with no known keyword is accepted only as an assignment, recognised by an '='.
        case Dispatch::Table::None:
            if (!st.hasEquals) {
                fail(Q7Msg::UnknownOperator);
                return false;
            }
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- run

void Interpreter::reset()
{
    // Returns every run field to its empty state, so check and run can be repeated on the same
    // loaded lines.
    m_line = 0;
    m_entry = -1;
    m_error = 0;
    m_missing = 0;
    m_abandoned = false;
    m_abandonMessage.clear();
    m_endFlag = m_endCheck = m_stopped = false;
    m_labels.clear();
    m_names.clear();
    m_curveVarNames.clear();
    m_curveArrayNames.clear();
    m_curveArraySizes.clear();
    m_curveArrayFirstSlot.clear();
    m_curveSlots = 0;
    m_strings.clear();
    m_strArrays.clear();
    m_numbers.clear();
    m_numArrays.clear();
    m_curves.clear();
    m_gosub.clear();
    m_for.clear();
    m_inputs.clear();
    m_inputCache->entries.clear();
    m_slots.clear();
    m_tmpCurves.clear();
    m_args.clear();
    m_plotting.clear();
    m_las.clear();
    m_research.reset();
    m_group = false;
    m_groupRunDir.clear();
    for (auto &f : m_families)
        f.reset();
    m_wellBuffer.reset();
    // Prepared forms are dropped so each statement is compiled again against the new run's
    // declarations.
    for (Line &L : m_lines)
        L.st.prepared.reset();
}

// The folder name joins the process id and a process-wide counter, so interpreters in one process
// get distinct folders, for example Q7RUN_4120_0 and then Q7RUN_4120_1. Any leftover folder of
// that name is removed first. Without a temp folder nothing is created and m_runFolder is not set.
bool Interpreter::prepareRunFolder()
{
    if (m_env.tempFolder.isEmpty())
        return false;
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("Q7RUN_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetch_add(1));
    m_runFolder = joinPath(m_env.tempFolder, name);
    QDir(m_runFolder).removeRecursively();
    return QDir().mkpath(m_runFolder);
}

// Empty when there is no run folder, which finish checks before removing the file.
QString Interpreter::outputTextPath() const
{
    return m_runFolder.isEmpty() ? QString() : joinPath(m_runFolder, QStringLiteral("TempFile.txt"));
}

// Runs only the check pass. On success the outcome is returned as constructed; on failure it
// carries the error, its line and its text.
RunOutcome Interpreter::check()
{
    reset();
    RunOutcome o;
    if (!checkPass()) {
        o.end = RunOutcome::End::Error;
        o.errorId = m_error;
        o.line = m_line;
        o.message = errorText(m_error, m_missing);
    }
    return o;
}

// The order matters: reset, run folder, check pass, slot layout, preset inputs, then execution.
// finish runs whether or not the check passed.
RunOutcome Interpreter::run()
{
    RunOutcome outcome;
    reset();
    m_host.runStarted();
    prepareRunFolder();
    if (checkPass()) {
        // Curve places: the variables, then the elements of each array.
        m_curveSlots = int(m_curveVarNames.size());
        for (int size : m_curveArraySizes) {
            m_curveArrayFirstSlot.push_back(m_curveSlots);
            m_curveSlots += size;
        }
        m_curves.reset(m_runFolder, m_env.curveMemoryBytes, m_curveSlots);
        // Variables are stored as CRV_<name>.tmp and array elements with a three-digit index, so
        // element 7 of K is CRV_K-007.tmp.
        for (size_t i = 0; i < m_curveVarNames.size(); ++i)
            m_curves.setFileName(int(i), QStringLiteral("CRV_%1.tmp").arg(m_curveVarNames[i]));
        for (size_t a = 0; a < m_curveArrayNames.size(); ++a)
            for (int e = 0; e < m_curveArraySizes[a]; ++e)
                m_curves.setFileName(m_curveArrayFirstSlot[a] + e,
                                     QStringLiteral("CRV_%1-%2.tmp").arg(m_curveArrayNames[a]).arg(e, 3, 10, QLatin1Char('0')));
        // Preset inputs fill inputs 1, 2 and onward up to the count BEGIN declared; any further
        // presets are dropped.
        for (size_t i = 0; i < m_env.presetInputs.size() && i < m_inputs.size(); ++i)
            setInputCurve(int(i) + 1, m_env.presetInputs[i]);
        m_line = m_entry + 1;
        runPass();
    }
    finish(outcome);
    return outcome;
}

// Runs one line per pass. Jumping statements set m_line to the target line itself, and the
// increment at the bottom moves past it, so a GOTO resumes after its label line and a RETURN after
// its GOSUB.
void Interpreter::runPass()
{
    const int n = int(m_lines.size());
    // m_control must be set before run, because it is dereferenced without a check.
    RunControl &ctl = *m_control;
    for (;;) {
        if (m_line >= n)
            return;
        const RunState state = ctl.state();
        if (state == RunState::Stopped) {
            m_stopped = true;
            return;
        }
        // While paused, the loop waits in 100 ms slices and checks the state again, so a stop ends
        // the wait.
        if (state == RunState::Paused) {
            ctl.waitWhile(RunState::Paused, 100);
            continue;
        }
        ctl.setLine(m_line);
        Line &L = m_lines[size_t(m_line)];
        if (L.kind == Line::Kind::Statement) {
            execute(L.st);
            if (failed() || m_endFlag)
                return;
        }
        ++m_line;
    }
}

// Flow-control keywords run directly and check-pass statements do nothing at run time. A statement
// whose table entry is empty is reported to the host, and the run continues.
void Interpreter::execute(StatementSlot &st)
{
    switch (st.dispatch.table) {
    case Dispatch::Table::Keyword: {
        const Stmt s = Stmt(st.dispatch.index);
        switch (s) {
        case Stmt::If: runIf(st); return;
        case Stmt::Else: runElse(st); return;
        case Stmt::Endif: return;
        case Stmt::For: runFor(st); return;
        case Stmt::Endfor: runEndFor(); return;
        case Stmt::Goto: runGoto(st, false); return;
        case Stmt::Gosub: runGoto(st, true); return;
        case Stmt::Return: runReturn(); return;
        case Stmt::EndProgram: m_endFlag = true; return;
        default: break;
        }
        if (desc(s).checkPass())
            return;
        if (const StatementHandler h = g_keywordHandlers[size_t(s)])
            h(*this, st);
        else
            m_host.statementWithoutHandler(st.keyword(), st.arguments().toString());
        return;
    }
    case Dispatch::Table::Word:
        if (const StatementHandler h = g_wordHandlers[size_t(st.dispatch.index)])
            h(*this, st);
        else
            m_host.statementWithoutHandler(st.keyword(), st.arguments().toString());
        return;
    case Dispatch::Table::Excel:
        if (const StatementHandler h = g_excelHandlers[size_t(st.dispatch.index)])
            h(*this, st);
        else
            m_host.statementWithoutHandler(st.keyword(), st.arguments().toString());
        return;
    // Without '=' nothing happens. Outside a one-line IF tail, such a line has already failed the
    // check pass.
    case Dispatch::Table::None:
        if (st.hasEquals)
            assign(st);
        return;
    }
}

// ---------------------------------------------------------------- assignment

void Interpreter::assign(StatementSlot &st)
{
    // Compiled on first execution and cached in the slot until reset or finish.
    AssignPrepared *p = st.preparedAs<AssignPrepared>();
    if (!p) {
        auto prep = std::make_unique<AssignPrepared>();
        // The target is everything before the first '=' with blanks removed, so "X = Y + 1" gives
        // target X.
        const qsizetype eq = st.text.indexOf(u'=');
        const QString target = withoutBlanks(QStringView(st.text).left(eq));
        const QStringView right = QStringView(st.text).mid(eq + 1);
        const QStringView rest = skipBlanks(right);
        // A '!' after the '=' and any blanks marks a string assignment, compiled without the '!'
        // and limited to kMaxLineChars.
        if (!rest.isEmpty() && rest[0] == u'!') {
            prep->isString = true;
            prep->str = compileString(rest.mid(1), kMaxLineChars);
            prep->strTarget = compileStrTarget(target);
        } else {
            prep->expr = compileExpr(right);
            prep->numTarget = compileNumTarget(target);
            prep->curveTarget = compileCurveTarget(target);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (p->isString) {
        QString value;
        QString *target = nullptr;
        // The value is computed before the target is resolved; if either step fails, the target
        // string is left unchanged.
        if (!evalString(p->str, &value) || !strTarget(p->strTarget, &target))
            return;
        *target = std::move(value);
        return;
    }
    Value v;
    if (!evalExpr(p->expr, &v))
        return;
    // The value's kind picks the target: numbers go to the numeric target and curves to the curve
    // target, while a string on this path is a type mismatch.
    switch (v.kind) {
    case Kind::Number: {
        float *target = nullptr;
        if (numTarget(p->numTarget, &target))
            *target = v.number;
        return;
    }
    case Kind::Curve:
        writeCurve(p->curveTarget, std::move(*v.curve));
        return;
    case Kind::String:
        fail(Q7Msg::TypeMismatch);
        return;
    }
}

// ---------------------------------------------------------------- flow control

int Interpreter::findElseOrEndif(int from, bool elseEnds) const
{
    int depth = 0;
    for (int i = from; i < int(m_lines.size()); ++i) {
        const std::uint8_t s = m_lines[size_t(i)].scan;
        if ((s & ScanElse) && elseEnds && depth == 0)
            return i;
        if (s & ScanEndif) {
            if (depth == 0)
                return i;
            --depth;
        } else if (s & ScanBlockIf) {
            ++depth;
        }
    }
    return -1;
}

int Interpreter::findEndFor(int from) const
{
    // Uses the same nesting count for FOR and ENDFOR; -1 means there is no matching ENDFOR.
    int depth = 0;
    for (int i = from; i < int(m_lines.size()); ++i) {
        const std::uint8_t s = m_lines[size_t(i)].scan;
        if (s & ScanEndfor) {
            if (depth == 0)
                return i;
            --depth;
        } else if (s & ScanFor) {
            ++depth;
        }
    }
    return -1;
}

void Interpreter::runIf(StatementSlot &st)
{
    IfPrepared *p = st.preparedAs<IfPrepared>();
    if (!p) {
        auto prep = std::make_unique<IfPrepared>();
        const QStringView args = st.arguments();
        // The condition spans from the first '(' to its matching ')', counting nested parentheses,
        // so "IF ((A+B)>C) THEN" takes "(A+B)>C".
        const qsizetype open = args.indexOf(u'(');
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype i = open; open >= 0 && i < args.size(); ++i) {
            if (args[i] == u'(')
                ++depth;
            else if (args[i] == u')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (open < 0)
            prep->fail = Failure{Q7Msg::MissingChar, u'('};
        else if (close < 0)
            prep->fail = Failure{Q7Msg::MissingChar, u')'};
        else {
            prep->cond = compileCondition(args.mid(open + 1, close - open - 1));
            const QStringView rest = skipBlanks(args.mid(close + 1));
            // A THEN after ')' opens a block. Otherwise the rest, such as GOTO L in "IF (X>1) GOTO
            // L", is compiled as the one-line tail.
            prep->block = rest.startsWith(u"THEN");
            if (!prep->block)
                prep->tail.setText(rest.toString());
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    // A parse error is cached and raised each time the IF runs.
    if (p->fail.id) {
        fail(p->fail);
        return;
    }
    bool yes = false;
    if (!evalCondition(p->cond, &yes))
        return;
    if (!p->block) {
        if (yes)
            execute(p->tail);
        return;
    }
    // A true block IF simply falls into its body; the ELSE reached afterwards jumps to the ENDIF.
    if (yes)
        return;
    // Line numbers stay fixed after load, so the search result is cached in the slot.
    if (p->skipTo == -2)
        p->skipTo = findElseOrEndif(m_line + 1, true);
    if (p->skipTo < 0) {
        fail(Q7Msg::ElseNotFound);
        return;
    }
    // runPass then steps past the ELSE or ENDIF, starting either the else-body or the code after
    // the block.
    m_line = p->skipTo;
}

void Interpreter::runElse(StatementSlot &st)
{
    // ELSE runs only by falling out of a true IF body, because a false IF lands on the ELSE line
    // and steps past it. So ELSE jumps to the matching ENDIF.
    ElsePrepared *p = st.preparedAs<ElsePrepared>();
    if (!p) {
        st.prepared = std::make_unique<ElsePrepared>();
        p = st.preparedAs<ElsePrepared>();
    }
    if (p->endif == -2)
        p->endif = findElseOrEndif(m_line + 1, false);
    if (p->endif < 0) {
        fail(Q7Msg::EndifNotFound);
        return;
    }
    m_line = p->endif;
}

void Interpreter::runFor(StatementSlot &st)
{
    // The arguments are var,start,end,step: the first three parts end at commas and the step takes
    // the rest. present counts the parts whose ending was found, so "FOR I,1,10" finds two and
    // reports a missing ',' when it runs.
    ForPrepared *p = st.preparedAs<ForPrepared>();
    if (!p) {
        auto prep = std::make_unique<ForPrepared>();
        const QString t = withoutBlanks(st.arguments());
        qsizetype from = 0;
        for (int k = 0; k < 4; ++k) {
            const qsizetype comma = k < 3 ? t.indexOf(u',', from) : t.size();
            if (comma < 0)
                break;
            const QStringView part = QStringView(t).mid(from, comma - from);
            prep->parts[k] = k == 0 ? compileNumTarget(part) : compileSimple(part);
            prep->present = k + 1;
            from = comma + 1;
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    // The depth limit is checked before any part is evaluated.
    if (int(m_for.size()) >= kMaxFor) {
        fail(Q7Msg::LoopTooDeep);
        return;
    }
    ForLevel level{};
    float values[3] = {};
    for (int k = 0; k < 4; ++k) {
        // A part is complete when the comma after it is there (the step
        // runs to the end of the text).
        if (k >= p->present) {
            fail(Q7Msg::MissingChar, u',');
            return;
        }
        if (k == 0 ? !numTarget(p->parts[0], &level.var) : !evalSimple(p->parts[k], &values[k - 1]))
            return;
    }
    // The variable starts one step early, and control passes to ENDFOR, whose increment and test
    // run before the body. With 1,3,1 the variable goes from 0 to 1, the body runs for 1, 2 and 3,
    // and at 4 the level is popped. A start already past the end runs the body zero times.
    level.start = values[0];
    level.end = values[1];
    level.step = values[2];
    level.line = m_line;
    *level.var = level.start - level.step;
    m_for.push_back(level);
    if (p->endfor == -2)
        p->endfor = findEndFor(m_line + 1);
    if (p->endfor < 0) {
        fail(Q7Msg::EndforNotFound);
        return;
    }
    // If runEndFor finishes the loop at once, runPass steps past ENDFOR; otherwise control returns
    // to the FOR line and runPass steps into the body.
    m_line = p->endfor;
    runEndFor();
}

void Interpreter::runEndFor()
{
    // An ENDFOR with no open loop is ignored.
    if (m_for.empty())
        return;
    ForLevel &level = m_for.back();
    *level.var += level.step;
    const float v = *level.var;
    // The step's sign picks the test: a negative step ends when the value drops below end, and any
    // other step ends when the value exceeds end.
    const bool done = level.step < 0 ? v < level.end : v > level.end;
    // Going back sets m_line to the FOR line itself, which runPass steps past, so the FOR
    // statement is not run again.
    if (done)
        m_for.pop_back();
    else
        m_line = level.line;
}

void Interpreter::runGoto(StatementSlot &st, bool gosub)
{
    // The label is compiled as a string expression cut to kLabelChars, matching the label table.
    GotoPrepared *p = st.preparedAs<GotoPrepared>();
    if (!p) {
        auto prep = std::make_unique<GotoPrepared>();
        prep->label = compileString(withoutBlanks(st.arguments()), kLabelChars);
        p = prep.get();
        st.prepared = std::move(prep);
    }
    // GOSUB pushes its own line before the label is resolved; RETURN goes back to that line, and
    // runPass continues on the next one.
    if (gosub) {
        if (int(m_gosub.size()) >= kMaxGosub) {
            fail(Q7Msg::GosubTooDeep);
            return;
        }
        m_gosub.push_back(m_line);
    }
    // -2 means nothing is cached yet. A constant label's line, including -1 when the label is
    // missing, is cached after the first lookup; an evaluated label is looked up on every jump.
    int target = p->line;
    if (target == -2) {
        QString label;
        if (!evalString(p->label, &label))
            return;
        target = m_labels.value(label, -1);
        if (p->label.isConstant)
            p->line = target;
    }
    if (target < 0) {
        fail(Q7Msg::LabelNotFound);
        return;
    }
    m_line = target;
}

void Interpreter::runReturn()
{
    // A RETURN without a pending GOSUB is an error.
    if (m_gosub.empty()) {
        fail(Q7Msg::ReturnWithoutGosub);
        return;
    }
    m_line = m_gosub.back();
    m_gosub.pop_back();
}

// ---------------------------------------------------------------- end of a run

void Interpreter::finish(RunOutcome &o)
{
    // Outcome precedence: an error beats an abandon, which beats a stop, and otherwise the run
    // finished. The line is where execution stopped.
    o.line = m_line;
    if (m_error) {
        o.end = RunOutcome::End::Error;
        o.errorId = m_error;
        o.message = errorText(m_error, m_missing);
        // Only errors are reported to the host here; an abandon's message was already shown when
        // it was recorded.
        m_host.reportError(m_error, o.message, m_line);
    } else if (m_abandoned) {
        o.end = RunOutcome::End::Failed;
        o.message = m_abandonMessage;
    } else if (m_stopped) {
        o.end = RunOutcome::End::Stopped;
    } else {
        o.end = RunOutcome::End::Finished;
    }
    // 1. The run state.
    m_control->set(RunState::Stopped);
    // 2. Intermediate values and input curves.
    m_slots = {};
    m_tmpCurves.clear();
    m_args.clear();
    m_inputs.clear();
    m_inputCache->entries.clear();
    // 3. Strings.
    m_strings.clear();
    m_strArrays.clear();
    // 4. The curves of the variables and their files.
    m_curves.clear();
    // 5. The output text.
    if (!outputTextPath().isEmpty())
        QFile::remove(outputTextPath());
    // 6. Numbers and labels.
    m_numbers.clear();
    m_numArrays.clear();
    m_labels.clear();
    m_names.clear();
    m_for.clear();
    m_gosub.clear();
    // 7, 8. A dialog being built, open documents.
    for (auto &f : m_families)
        if (f) {
            // Each statement family gets endOfRun before it is released.
            f->endOfRun(*this);
            f.reset();
        }
    // 9. The well buffer goes back to its file.
    if (m_wellBuffer.isLoaded())
        m_wellBuffer.save();
    // The well buffer is saved only if something loaded it.
    m_wellBuffer.reset();
    m_plotting.clear();
    m_las.clear();
    if (!m_runFolder.isEmpty())
        QDir(m_runFolder).removeRecursively();
    m_runFolder.clear();
    // Prepared forms are dropped so the next run compiles every statement afresh.
    for (Line &L : m_lines)
        L.st.prepared.reset();
}

// ---------------------------------------------------------------- services

void Interpreter::handOverPlotting(PlottingHandOver &&handOver)
{
    // The run is paused only if it was running. If the host does not show the plotting, that pause
    // is undone; if it does, the run stays paused until the hand-over is ended or the state is
    // set.
    const bool pausedHere = m_control->pauseForHandOver();
    const bool shown = m_host.openPlotting(std::move(handOver));
    if (!shown && pausedHere)
        m_control->endHandOver();
}

QString Interpreter::requireWell()
{
    // The host is asked for a well at most once per run, and the choice is kept in m_env.
    // Cancelling fails with NoWorkingWell and returns an empty path.
    if (m_env.wellDir.isEmpty()) {
        const QString chosen = m_host.chooseWorkingWell();
        if (chosen.isEmpty()) {
            fail(Q7Msg::NoWorkingWell);
            return {};
        }
        m_env.wellDir = chosen;
    }
    return m_env.wellDir;
}

QString Interpreter::programFilePath(const QString &name)
{
    // A backslash in the name selects the program folder, otherwise the working well is used:
    // "sub\a.txt" goes below the program folder, "a.txt" below the well.
    const bool inProgramFolder = name.contains(u'\\');
    const QString base = inProgramFolder ? m_env.programFolder : requireWell();
    return pathBelow(base, name);
}

// Keeps the result below base. Both separators split the name, empty and '.' parts are dropped,
// and any '..' rejects the whole name. "x/./y" gives base/x/y, while "../y", a name made only of
// separators, or an empty base gives an empty path.
QString pathBelow(const QString &base, const QString &name)
{
    if (base.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    QStringList parts;
    for (const QString &part : name.split(separators, Qt::SkipEmptyParts)) {
        if (part == u"..")
            return {};
        if (part != u".")
            parts.append(part);
    }
    if (parts.isEmpty())
        return {};
    return joinPath(base, parts.join(u'/'));
}

// Array elements follow their array's first slot, so element 2 of an array starting at slot 5 is
// slot 7; a scalar's index is its slot. The element must already be range-checked.
int Interpreter::curveSlot(const VarId &v, int element) const
{
    return v.array ? m_curveArrayFirstSlot[size_t(v.index)] + element : v.index;
}

bool Interpreter::loadCurve(int slot, db::DbCurve *out)
{
    // A never-assigned slot is a program error, while a failed read abandons the run with a
    // message.
    if (!m_curves.assigned(slot)) {
        fail(Q7Msg::CurveUninitialized);
        return false;
    }
    if (!m_curves.get(slot, out)) {
        abandonWithMessage(msg(Q7Msg::TempCurveNotRead));
        return false;
    }
    return true;
}

namespace {

// Resolves a curve target. A plain variable gives element -1, an element form evaluates its index
// and range-checks it against the array size, and a failed compile reports its stored failure.
bool curveTargetSlot(Interpreter &in, const CurveTarget &t, const std::vector<int> &sizes, int *var, int *element)
{
    switch (t.form) {
    case CurveTarget::Form::Var:
        *var = t.var;
        *element = -1;
        return true;
    case CurveTarget::Form::Elem: {
        float iv = 0;
        if (!in.evalSimple(*t.index, &iv) || !in.checkIndex(iv, sizes[size_t(t.var)], element))
            return false;
        *var = t.var;
        return true;
    }
    case CurveTarget::Form::Fail:
        break;
    }
    in.fail(t.fail);
    return false;
}

} // namespace

bool Interpreter::readCurve(const CurveTarget &t, db::DbCurve *out)
{
    int var = -1, element = -1;
    if (!curveTargetSlot(*this, t, m_curveArraySizes, &var, &element))
        return false;
    // element >= 0 marks an array element, in which case var is an array index rather than a
    // variable index.
    return loadCurve(curveSlot(VarId{Kind::Curve, element >= 0, var}, element), out);
}

bool Interpreter::writeCurve(const CurveTarget &t, db::DbCurve &&curve)
{
    int var = -1, element = -1;
    if (!curveTargetSlot(*this, t, m_curveArraySizes, &var, &element))
        return false;
    // A failed store abandons the run with a message instead of recording an error.
    if (!m_curves.put(curveSlot(VarId{Kind::Curve, element >= 0, var}, element), std::move(curve))) {
        abandonWithMessage(msg(Q7Msg::TempCurveNotSaved));
        return false;
    }
    return true;
}

QString Interpreter::curveFilePath(const CurveTarget &t)
{
    int var = -1, element = -1;
    if (!curveTargetSlot(*this, t, m_curveArraySizes, &var, &element))
        return {};
    return m_curves.filePath(curveSlot(VarId{Kind::Curve, element >= 0, var}, element));
}

const InputCurveChoice *Interpreter::inputCurve(int n)
{
    // Inputs are numbered from 1. A number outside the declared count and an input never chosen
    // give different errors.
    if (n < 1 || n > inputCount()) {
        fail(Q7Msg::IndexOutOfBounds);
        return nullptr;
    }
    if (!m_inputs[size_t(n - 1)]) {
        fail(Q7Msg::InputUninitialized);
        return nullptr;
    }
    return &*m_inputs[size_t(n - 1)];
}

bool Interpreter::inputChosen(int n) const { return n >= 1 && n <= inputCount() && m_inputs[size_t(n - 1)].has_value(); }

void Interpreter::setInputCurve(int n, InputCurveChoice choice)
{
    // Numbers outside the declared count are ignored silently.
    if (n < 1 || n > inputCount())
        return;
    choice.record.setFlags(choice.record.flags() | kInputChosenFlag);
    m_inputs[size_t(n - 1)] = std::move(choice);
}

bool Interpreter::readInputCurve(int n, db::DbCurve *out)
{
    const InputCurveChoice *c = inputCurve(n);
    if (!c)
        return false;
    const QString file = db::runFilePath(c->runDir);
    const QString name = c->record.name();
    struct stat st {};
    // stat supplies the size, inode and nanosecond modification time; when it fails, the cache is
    // neither read nor written.
    const bool statOk = ::stat(QFile::encodeName(file).constData(), &st) == 0;
    const qint64 mtime = statOk ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
    auto &entries = m_inputCache->entries;
    if (statOk)
        for (const InputCache::Entry &e : entries)
            if (e.runFile == file && e.name == name && e.size == qint64(st.st_size) && e.inode == qint64(st.st_ino) &&
                e.mtimeNs == mtime) {
                *out = e.curve;
                return true;
            }
    db::DbCurve curve;
    bool found = false;
    // Older pending errors are cleared so that a message left by this read can be told apart;
    // without one, a generic unreadable message is used.
    clearPendingError();
    if (!db::readCurve(c->runDir, name, -1, &curve, &found)) {
        abandonWithMessage(hasPendingError() ? takePendingError() : msg(db::DbMsg::RunNotReadable));
        return false;
    }
    if (!found) {
        abandonWithMessage(msg(db::DbMsg::RunNotReadable));
        return false;
    }
    if (statOk) {
        // A fresh entry replaces any older one for the same file and curve, and at eight entries
        // the oldest, at the front, is dropped.
        std::erase_if(entries, [&](const InputCache::Entry &e) { return e.runFile == file && e.name == name; });
        if (int(entries.size()) >= kInputCacheEntries)
            entries.erase(entries.begin());
        entries.push_back({file, name, qint64(st.st_size), qint64(st.st_ino), mtime, curve});
    }
    *out = std::move(curve);
    return true;
}

// Loads the well's buffer file on first use and reuses it afterwards, returning nullptr when no
// working well is chosen; finish saves it back.
CWelPrgBuf *Interpreter::wellBuffer()
{
    if (m_wellBuffer.isLoaded())
        return &m_wellBuffer;
    const QString well = requireWell();
    if (well.isEmpty())
        return nullptr;
    m_wellBuffer.load(joinPath(well, QString::fromLatin1(db::kWellBufferName)));
    return &m_wellBuffer;
}

} // namespace kvelt::q7lang
