// Input curves, saved and shown curves, the prepared Plotting and the
// prepared LAS file.
#include "q7lang/CurveStatements.h"

#include "q7lang/Interpreter.h"
#include "q7lang/ProgramText.h"
#include "q7lang/Q7Texts.h"

#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/PendingError.h"
#include "base/Paths.h"
#include "db/DbNames.h"
#include "db/DbTexts.h"
#include "db/InputCurveFilter.h"
#include "db/RunFile.h"
#include "db/RunWriteLock.h"
#include "las/LasWriter.h"
#include "las/PlottingExport.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/Primitives.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace kvelt::q7lang {

namespace {

// Lengths that evaluated texts are cut to: curve captions and names, name suffixes and type
// mnemonics.
constexpr int kCaptionChars = 35;
constexpr int kSuffixChars = 35;
constexpr int kTypeChars = 3;
constexpr int kPlottingNameChars = 200;
constexpr int kPromptChars = 255;
constexpr int kPrimitiveTextChars = 255;
constexpr int kMaxScale = 9999;
constexpr int kMinDivisions = 2, kMaxDivisions = 10;
// This bit is cleared from a curve's flags before the curve is saved as processed.
constexpr std::uint32_t kInputChosen = 1u << 30;
// SET_GRAPHICS stores the position of a listed scale as the scale code. For example, 1000 gives
// code 3.
constexpr int kDepthScales[] = {100, 200, 500, 1000, 2000, 5000};

// The start depth and depth scale of the Plottings a program opens: kept
// from one run to the next for the life of the program (only SET_GRAPHICS
// changes them).
struct PlottingStart {
    // Guards depth and scaleCode. SET_GRAPHICS writes them and every Plotting hand-over reads
    // them.
    std::mutex mutex;
    std::int32_t depth = 0;
    int scaleCode = 0;
};
PlottingStart &plottingStart()
{
    // One instance shared by every program run in the process, created on first use.
    static PlottingStart s;
    return s;
}

const PlottingSettings &settings(Interpreter &in) { return in.environment().plotting; }

// The name the curve-type reference gives a type; nothing when it has none.
std::optional<QString> typeName(Interpreter &in, const QString &type)
{
    // A null entry means the type is missing from the reference. Callers report that as a bad
    // curve type.
    if (const SCurveName *e = settings(in).curveNames.find(type))
        return e->name;
    return std::nullopt;
}

plotting::SCrvPlnW plnRecordOf(const db::DbCurve &c)
{
    plotting::SCrvPlnW r;
    r.setHead(c.desc.head(), false);
    r.values = c.values;
    r.loaded = true;
    return r;
}

// ---- display parameters ---------------------------------------------------------

struct Display {
    // The prepared display part of SAVE_SHOW_CURVE and SHOW_CURVE.
    StrExpr caption;
    bool hasCaption = false;
    bool complete = false;                 // scale ... level present
    SimpleNum scale, offset, left, count, level;
    Expr colour;
    bool hasColour = false;
};

// Caption up to its comma, then the stripped rest: scale, offset, left
// strip, strip count, level (a run of commas is one separator), and
// whatever follows the level's comma is the colour expression.
void compileDisplay(const Interpreter &in, QStringView caption, QStringView rest, Display *d)
{
    // An empty caption field compiles nothing. evalDisplay then falls back to its default caption.
    d->hasCaption = !caption.isEmpty();
    if (d->hasCaption)
        d->caption = in.compileString(caption, kCaptionChars);
    const QString stripped = withoutBlanks(rest);
    QStringView r(stripped);
    QStringView items[5];
    int found = 0;
    // Collects five items, skipping commas between them. Example: rest "10,0,1,2,1,c" gives 10, 0,
    // 1, 2 and 1, leaving "c" as the colour expression.
    while (found < 5) {
        while (r.startsWith(u','))
            r = r.mid(1);
        if (r.isEmpty())
            break;
        const qsizetype c = r.indexOf(u',');
        items[found++] = c < 0 ? r : r.left(c);
        r = c < 0 ? QStringView() : r.mid(c + 1);
        // A last item without a trailing comma ends the search. Fewer than five items leave
        // `complete` false, and the run reports it.
        if (c < 0 && found < 5)
            break;
    }
    // An incomplete list compiles neither the numbers nor a colour.
    if (found < 5)
        return;
    d->complete = true;
    d->scale = in.compileSimple(items[0]);
    d->offset = in.compileSimple(items[1]);
    d->left = in.compileSimple(items[2]);
    d->count = in.compileSimple(items[3]);
    d->level = in.compileSimple(items[4]);
    // The rest may itself hold commas, for example in function arguments, and is compiled whole as
    // one expression.
    while (r.startsWith(u','))
        r = r.mid(1);
    d->hasColour = !r.isEmpty();
    if (d->hasColour)
        d->colour = in.compileExpr(r);
}

// Whether strips [left, left + count) of `level` (from 0) are free of the
// prepared curves.
bool placeFree(const PreparedPlotting &p, int level, int left, int count)
{
    // Only entries on the same level count. The test is an overlap of half-open ranges: an entry
    // at left 2 with width 3 covers [2,5), so asking for left 4 and count 2 finds it taken.
    for (const research::SINF_CRVW &e : p.entries) {
        if (e.level() != level)
            continue;
        const std::int64_t l = e.left(), r = l + e.width();
        if (l < left + count && left < r)
            return false;
    }
    return true;
}

// Evaluates the display parameters into a view entry whose default caption
// is `caption`; false (error set) leaves the Plotting unchanged.
bool evalDisplay(Interpreter &in, const Display &d, QString caption, const QString &ownName, research::SINF_CRVW *e)
{
    // The caption is evaluated before completeness is checked, so a caption error is reported
    // first.
    if (d.hasCaption) {
        QString text;
        if (!in.evalString(d.caption, &text))
            return false;
        text = skipBlanks(text).toString();
        // A leading '?' means that up to three characters after it, with blanks removed, name a
        // type. That type's reference name becomes the caption.
        if (text.startsWith(u'?')) {
            const QString type = withoutBlanks(QStringView(text).mid(1, kTypeChars));
            caption = settings(in).curveNames.nameOf(type);
        } else if (!text.isEmpty()) {
            caption = text;
        }
    }
    // When both the text and the default are empty, the curve's own name is used.
    if (caption.isEmpty())
        caption = ownName;
    if (!d.complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return false;
    }
    int scale = 0;
    if (!in.evalInteger(d.scale, &scale))
        return false;
    // The scale must lie in 0..9999.
    if (scale < 0 || scale > kMaxScale) {
        in.fail(Q7Msg::BadScale);
        return false;
    }
    float offsetIn = 0;
    if (!in.evalSimple(d.offset, &offsetIn))
        return false;
    // Tenths at scale 1, whole units otherwise, half away from zero.
    const double offset = scale == 1 ? std::round(double(offsetIn) * 10.0) / 10.0 : std::round(double(offsetIn));
    // The limit of half the scale holds from scale 2 on: at scale 1 the
    // offset is the tenths of the value range and any is accepted.
    if (scale > 1 && std::fabs(offset) > scale / 2.0) {
        in.fail(Q7Msg::BadOffset);
        return false;
    }
    int left = 0, count = 0, level = 0;
    if (!in.evalInteger(d.left, &left) || !in.evalInteger(d.count, &count) || !in.evalInteger(d.level, &level))
        return false;
    // Left, count and level are 1-based, and the strips left..left+count-1 must fit within
    // kMaxCells. The 64-bit sum keeps a huge count from wrapping. The place is checked 0-based
    // against the curves already prepared.
    if (left < 1 || left > research::kMaxCells || count < 1 || std::int64_t(left) + count - 1 > research::kMaxCells || level < 1 ||
        level > research::kMaxLevels || !placeFree(in.preparedPlotting(), level - 1, left - 1, count)) {
        in.fail(Q7Msg::PlaceTaken);
        return false;
    }
    // The level's colour from the settings is the default, and a colour expression replaces it.
    std::uint32_t colour = settings(in).levelColours[size_t(level - 1)];
    if (d.hasColour) {
        Value v;
        if (!in.evalExpr(d.colour, &v))
            return false;
        // The colour expression must give a number. A curve result is a type mismatch.
        if (v.kind != Kind::Number) {
            in.fail(Q7Msg::TypeMismatch);
            return false;
        }
        // The number is cast saturating to 64 bits and only its low 32 bits are kept. For example,
        // -1 gives 0xFFFFFFFF.
        colour = std::uint32_t(saturateCast<std::int64_t>(double(v.number)) & 0xFFFFFFFF);
    }
    e->setName(caption.left(kCaptionChars));
    e->setLeft(left - 1);
    e->setWidth(count);
    e->setLevel(level - 1);
    // Scale and offset are stored in units of 1/10000. Scale 10 with offset -3 is stored as 100000
    // and -30000.
    e->setScale(std::int32_t(scale) * 10000);
    e->setOffset(saturateCast<std::int32_t>(offset * 10000.0));
    e->setColour(colour);
    return true;
}

void appendToPlotting(Interpreter &in, research::SINF_CRVW &&e, plotting::SCrvPlnW &&c)
{
    PreparedPlotting &p = in.preparedPlotting();
    // Entries and curves grow together, so the i-th entry belongs to the i-th curve. The head's
    // count follows the entry count.
    p.entries.push_back(std::move(e));
    p.curves.push_back(std::move(c));
    p.head.setCount(std::uint32_t(p.entries.size()));
}

// ---- SAVE_CURVE, SAVE_SHOW_CURVE ---------------------------------------------------

struct SavePrepared : Prepared {
    bool complete = false;
    bool hasCurve = false;
    CurveTarget curve;
    SimpleNum number;
    StrExpr suffix;
    bool hasSuffix = false;
    StrExpr type;
    bool hasType = false;
    Display display;
};

void saveCurve(Interpreter &in, StatementSlot &st, bool show)
{
    // The statement is parsed once, on its first run, and cached in its slot. Errors decided by
    // the text are only reported when a run reaches them.
    auto *p = st.preparedAs<SavePrepared>();
    if (!p) {
        auto prep = std::make_unique<SavePrepared>();
        // SAVE_SHOW_CURVE has two more fields, the caption and the display parameters.
        const ArgumentFields f = argumentFields(st.arguments(), show ? 5 : 3);
        if (f.complete) {
            prep->complete = true;
            const QString curve = withoutBlanks(f.parts[0]);
            prep->hasCurve = !curve.isEmpty();
            if (prep->hasCurve)
                prep->curve = in.compileCurveTarget(curve);
            prep->number = in.compileSimple(withoutBlanks(f.parts[1]));
            prep->hasSuffix = !f.parts[2].isEmpty();
            if (prep->hasSuffix)
                prep->suffix = in.compileString(f.parts[2], kSuffixChars);
            const QString type = withoutBlanks(f.parts[3]);
            prep->hasType = !type.isEmpty();
            if (prep->hasType)
                prep->type = in.compileString(type, kTypeChars);
            if (show)
                compileDisplay(in, f.parts[4], f.parts[5], &prep->display);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    // Incomplete fields always surface as a missing comma.
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    // SAVE_CURVE needs a curve. SAVE_SHOW_CURVE without one shows input curve n itself.
    if (!show && !p->hasCurve) {
        in.fail(Q7Msg::UnknownName);
        return;
    }
    int n = 0;
    if (!in.evalInteger(p->number, &n))
        return;
    const InputCurveChoice *input = in.inputCurve(n);
    if (!input)
        return;
    // A copy of the chosen input is taken. The names and directory used below are read from this
    // copy.
    const InputCurveChoice a = *input;
    QString suffix;
    if (p->hasSuffix && !in.evalString(p->suffix, &suffix))
        return;
    // The input's mnemonic is the default type. A type field counts only when a curve is being
    // saved.
    QString type = a.record.mnemonic();
    if (p->hasCurve && p->hasType) {
        if (!in.evalString(p->type, &type))
            return;
        // The evaluated type is stripped of blanks and cut to three characters before it is looked
        // up.
        type = withoutBlanks(type).left(kTypeChars);
    }
    const std::optional<QString> name = typeName(in, type);
    if (!name) {
        in.fail(Q7Msg::BadCurveType);
        return;
    }
    // The curve's name is the type's reference name followed by the suffix, cut to 35 characters.
    const QString curveName = (*name + suffix).left(kCaptionChars);

    plotting::SCrvPlnW record;
    if (p->hasCurve) {
        db::DbCurve curve;
        if (!in.readCurve(p->curve, &curve))
            return;
        curve.desc.setMnemonic(type);
        curve.desc.setName(curveName);
        // The input-chosen bit is removed from the saved copy.
        curve.desc.setFlags(curve.desc.flags() & ~kInputChosen);
        // Cleared first, so any pending error found after the save can only come from the save.
        clearPendingError();
        bool saved = false;
        {
            // The Run's file is written under the process-wide lock of Run
            // writes, so the interface thread never writes it meanwhile.
            const auto lock = db::lockRunWrites();
            saved = db::saveProcessedCurve(a.runDir, curve);
        }
        if (!saved) {
            // A failed save without its own pending error is reported as an unreadable Run.
            in.abandonWithMessage(hasPendingError() ? takePendingError() : msg(db::DbMsg::RunNotReadable));
            return;
        }
        record = plnRecordOf(curve);
    } else {
        db::DbCurve curve;
        if (!in.readInputCurve(n, &curve))
            return;
        record = plnRecordOf(curve);
    }
    // Even a saved processed curve is shown under the research, Run name and label of input n.
    record.setResearchName(a.record.researchName());
    record.setRunName(a.record.runName());
    record.setRunLabel(a.record.runLabel());
    // SAVE_CURVE ends here. The record is needed only for showing.
    if (!show)
        return;
    research::SINF_CRVW e;
    // The saved name is the default caption, and the record's own name is the fallback.
    if (!evalDisplay(in, p->display, curveName, record.name(), &e))
        return;
    e.setMnemonic(type);
    appendToPlotting(in, std::move(e), std::move(record));
}

void saveCurveStmt(Interpreter &in, StatementSlot &st) { saveCurve(in, st, false); }
void saveShowCurve(Interpreter &in, StatementSlot &st) { saveCurve(in, st, true); }

// ---- SHOW_CURVE ---------------------------------------------------------------------

struct ShowPrepared : Prepared {
    bool complete = false;
    bool hasCurve = false;
    CurveTarget curve;
    Display display;
};

void showCurve(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<ShowPrepared>();
    if (!p) {
        auto prep = std::make_unique<ShowPrepared>();
        // The parts are the curve, the caption, and the display parameters that follow.
        const ArgumentFields f = argumentFields(st.arguments(), 2);
        if (f.complete) {
            prep->complete = true;
            const QString curve = withoutBlanks(f.parts[0]);
            prep->hasCurve = !curve.isEmpty();
            if (prep->hasCurve)
                prep->curve = in.compileCurveTarget(curve);
            compileDisplay(in, f.parts[1], f.parts[2], &prep->display);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    // Unlike SAVE_SHOW_CURVE, SHOW_CURVE always needs a curve.
    if (!p->hasCurve) {
        in.fail(Q7Msg::UnknownName);
        return;
    }
    db::DbCurve curve;
    if (!in.readCurve(p->curve, &curve))
        return;
    research::SINF_CRVW e;
    // The curve's name serves both as the default caption and as its fallback.
    if (!evalDisplay(in, p->display, curve.desc.name(), curve.desc.name(), &e))
        return;
    appendToPlotting(in, std::move(e), plnRecordOf(curve));
}

// ---- LAS_CURVE ------------------------------------------------------------------------

struct LasPrepared : Prepared {
    bool complete = false;
    bool hasCurve = false;
    CurveTarget curve;
    StrExpr type;
    StrExpr caption;
    bool hasCaption = false;
};

void lasCurve(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<LasPrepared>();
    if (!p) {
        auto prep = std::make_unique<LasPrepared>();
        const ArgumentFields f = argumentFields(st.arguments(), 1);
        if (f.complete) {
            prep->complete = true;
            const QString curve = withoutBlanks(f.parts[0]);
            prep->hasCurve = !curve.isEmpty();
            if (prep->hasCurve)
                prep->curve = in.compileCurveTarget(curve);
            // The second part holds the type and, after its first comma, the caption.
            const qsizetype c = f.parts[1].indexOf(u',');
            // The type is compiled even when empty. Its value is checked against the reference at
            // run time.
            prep->type = in.compileString(withoutBlanks(c < 0 ? f.parts[1] : f.parts[1].left(c)), kTypeChars);
            const QStringView caption = c < 0 ? QStringView() : f.parts[1].mid(c + 1);
            prep->hasCaption = !caption.isEmpty();
            if (prep->hasCaption)
                prep->caption = in.compileString(caption, kCaptionChars);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    if (!p->hasCurve) {
        in.fail(Q7Msg::UnknownName);
        return;
    }
    QString type;
    if (!in.evalString(p->type, &type))
        return;
    type = withoutBlanks(type).left(kTypeChars);
    const std::optional<QString> name = typeName(in, type);
    if (!name) {
        in.fail(Q7Msg::BadCurveType);
        return;
    }
    QString caption = *name;
    if (p->hasCaption) {
        QString text;
        if (!in.evalString(p->caption, &text))
            return;
        // A caption follows the same rules as in evalDisplay: a '?' prefix names a type, and empty
        // text keeps the type's name.
        text = skipBlanks(text).toString();
        if (text.startsWith(u'?'))
            caption = settings(in).curveNames.nameOf(withoutBlanks(QStringView(text).mid(1, kTypeChars)));
        else if (!text.isEmpty())
            caption = text;
    }
    db::DbCurve curve;
    if (!in.readCurve(p->curve, &curve))
        return;
    research::SINF_CRVW e;
    e.setName(caption.left(kCaptionChars));
    e.setMnemonic(type);
    // One strip each, beside the depth column, as far as the strips go.
    e.setLeft(std::min<int>(int(in.preparedLas().entries.size()) + 1, research::kMaxCells - 1));
    e.setWidth(1);
    plotting::SCrvPlnW record = plnRecordOf(curve);
    // The record is renamed too, so the curve data carries the same mnemonic and caption as its
    // entry.
    record.setMnemonic(type);
    record.setName(caption.left(kCaptionChars));
    PreparedPlotting &las = in.preparedLas();
    las.entries.push_back(std::move(e));
    las.curves.push_back(std::move(record));
    las.head.setCount(std::uint32_t(las.entries.size()));
}

// ---- PLANSHET, SHOW, SHOW_INT, LAS_FILE -------------------------------------------------

struct NamePrepared : Prepared {
    StrExpr name;
    // True when the statement has no argument. The name is then empty and nothing is evaluated.
    bool empty = true;
};

bool evalPlottingName(Interpreter &in, StatementSlot &st, QString *out)
{
    auto *p = st.preparedAs<NamePrepared>();
    if (!p) {
        auto prep = std::make_unique<NamePrepared>();
        const QStringView text = skipBlanks(st.arguments());
        prep->empty = text.isEmpty();
        if (!prep->empty)
            prep->name = in.compileString(text, kPlottingNameChars);
        p = prep.get();
        st.prepared = std::move(prep);
    }
    out->clear();
    // An empty argument succeeds with an empty name. plottingPath then falls back to its title.
    return p->empty || in.evalString(p->name, out);
}

void handOver(Interpreter &in, StatementSlot &st, PlottingHandOver::Kind kind)
{
    QString text;
    if (!evalPlottingName(in, st, &text))
        return;
    const QString well = in.requireWell();
    if (well.isEmpty())
        return;
    // An invalid place leaves the hand-over's folder and name empty.
    const PlottingPlace place = plottingPlace(well, text);
    PlottingHandOver h;
    h.kind = kind;
    if (place.valid) {
        h.folder = place.folder;
        h.name = place.name;
    }
    // The prepared Plotting is moved into the hand-over and reset, so later statements start a new
    // one.
    h.plotting = std::move(in.preparedPlotting());
    in.preparedPlotting().clear();
    // The layout is completed on a BlankView built from the head and entries, which are then moved
    // back into the hand-over.
    research::BlankView view;
    view.head = h.plotting.head;
    view.entries = std::move(h.plotting.entries);
    completePreparedLayout(view);
    h.plotting.head = view.head;
    h.plotting.entries = std::move(view.entries);
    h.research = in.chosenResearch();
    if (kind == PlottingHandOver::Kind::ShowInt)
        h.depthBuffer = in.programBuffer();
    {
        // The start depth and scale code are read under the lock that SET_GRAPHICS writes them
        // under.
        PlottingStart &s = plottingStart();
        std::lock_guard<std::mutex> lock(s.mutex);
        h.startDepth = s.depth;
        h.depthScaleCode = s.scaleCode;
    }
    in.handOverPlotting(std::move(h));
}

void planshet(Interpreter &in, StatementSlot &st) { handOver(in, st, PlottingHandOver::Kind::Planshet); }
void show(Interpreter &in, StatementSlot &st) { handOver(in, st, PlottingHandOver::Kind::Show); }
void showInt(Interpreter &in, StatementSlot &st) { handOver(in, st, PlottingHandOver::Kind::ShowInt); }

void lasFile(Interpreter &in, StatementSlot &st)
{
    QString text;
    if (!evalPlottingName(in, st, &text))
        return;
    const QString well = in.requireWell();
    if (well.isEmpty())
        return;
    // The prepared LAS curves are taken and reset, as handOver does with the Plotting.
    PreparedPlotting prepared = std::move(in.preparedLas());
    in.preparedLas().clear();
    plotting::CQ7PlnDoc doc;
    doc.setData(plottingDataOf(prepared));
    doc.setViewingOnly(true);
    if (const std::optional<ResearchChoice> &r = in.chosenResearch()) {
        doc.setResearchName(r->folder);
        doc.setResearchInfo(r->info.raw());
    }
    const PlottingPlace place = plottingPlace(well, text);
    // The message text is the name used when the statement gave none.
    const QString path = plottingPath(place.folder, place.name, msg(Q7Msg::FromInterpreter));
    if (path.isEmpty()) {
        in.abandonWithMessage(msgf(Q7Msg::FileCannotBeCreated, {text}));
        return;
    }
    doc.setPath(path);
    const PlottingSettings &s = settings(in);
    const las::LasExportData data = las::exportDataOf(doc, s.wellField, s.wellNumber, s.wellPad, s.enterprise);
    // plottingPath ends the path with ".q7pln", and that ending is replaced by ".las".
    const QString lasPath = path.left(path.size() - int(qstrlen(".q7pln"))) + QStringLiteral(".las");
    clearPendingError();
    // A failed export without its own pending error is reported as a file that cannot be created.
    if (!las::exportLasFile(s.lasBlankPath, lasPath, data, s.curveNames))
        in.abandonWithMessage(hasPendingError() ? takePendingError() : msgf(Q7Msg::FileCannotBeCreated, {lasPath}));
}

// ---- INPUT_CURVE, BEGIN_GROUP, END_GROUP ---------------------------------------------------

struct InputPrepared : Prepared {
    bool complete = false;
    SimpleNum number;
    StrExpr pattern;
    QString type;
    // A '$' anywhere in the fourth field makes the input optional.
    bool optional = false;
    StrExpr prompt;
    bool hasPrompt = false;
};

// A prompt: a failure to evaluate shows it empty and ends the program once
// the dialog has closed (the error is set again then).
QString evalPrompt(Interpreter &in, const StrExpr &e, bool has, int *pendingError, char16_t *pendingChar)
{
    // On failure the error is saved and then cleared, so the dialog can still run. The saved
    // character is always zero.
    QString prompt;
    if (has && !in.evalString(e, &prompt)) {
        *pendingError = in.errorId();
        *pendingChar = 0;
        in.clearError();
        prompt.clear();
    }
    return prompt;
}

void inputCurve(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<InputPrepared>();
    if (!p) {
        auto prep = std::make_unique<InputPrepared>();
        const ArgumentFields f = argumentFields(st.arguments(), 4);
        if (f.complete) {
            prep->complete = true;
            prep->number = in.compileSimple(withoutBlanks(f.parts[0]));
            prep->pattern = in.compileString(f.parts[1], kCaptionChars);
            prep->type = withoutBlanks(f.parts[2]).left(kTypeChars);
            prep->optional = f.parts[3].contains(u'$');
            prep->hasPrompt = !f.parts[4].isEmpty();
            if (prep->hasPrompt)
                prep->prompt = in.compileString(f.parts[4], kPromptChars);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    // The working well is checked before the fields, so a missing well is reported first.
    const QString well = in.requireWell();
    if (well.isEmpty())
        return;
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    int n = 0;
    if (!in.evalInteger(p->number, &n))
        return;
    // The input number must lie in 1..inputCount.
    if (n < 1 || n > in.inputCount()) {
        in.fail(Q7Msg::IndexOutOfBounds);
        return;
    }
    QString pattern;
    if (!in.evalString(p->pattern, &pattern))
        return;
    int promptError = 0;
    char16_t promptChar = 0;
    const QString prompt = evalPrompt(in, p->prompt, p->hasPrompt, &promptError, &promptChar);

    InputCurveRequest r;
    r.number = n;
    r.pattern = pattern;
    r.type = p->type;
    r.optional = p->optional;
    r.prompt = prompt;
    r.wellDir = well;
    // The group's Run directory is passed only inside a group.
    r.groupRunDir = in.groupFlag() ? in.groupRunDir() : QString();

    std::optional<InputCurveChoice> chosen;
    bool asked = true;
    // If the list cannot be read, several curves fit, or the single fit yields no choice, `asked`
    // stays true and the dialog decides.
    if (in.groupFlag()) {
        // Inside a group the Run is known: a single fitting curve is taken
        // without asking, and an optional input that nothing fits is left.
        std::vector<db::SCrvW> curves;
        // Pending errors from reading the list are discarded on both sides of the attempt.
        clearPendingError();
        if (db::readCurveList(r.groupRunDir, &curves)) {
            std::vector<const db::SCrvW *> fit;
            for (const db::SCrvW &c : curves)
                if (db::curveFitsInput(c.mnemonic(), c.name(), r.type, r.pattern, settings(in).curveNames))
                    fit.push_back(&c);
            if (fit.size() == 1) {
                chosen = inputCurveChoiceOf(r.groupRunDir, *fit.front());
                asked = !chosen;
            } else if (fit.empty() && r.optional) {
                asked = false;
            }
        }
        clearPendingError();
    }
    if (asked)
        chosen = in.host().chooseInputCurve(r);
    // A prompt error is reported after the dialog closes, and any choice made is then not stored.
    if (promptError) {
        in.fail(promptError, promptChar);
        return;
    }
    if (chosen) {
        in.setInputCurve(n, std::move(*chosen));
        return;
    }
    // Only a required input that was asked for and not chosen fails. An optional input is left
    // unset silently.
    if (!r.optional && asked)
        in.fail(Q7Msg::InputUninitialized);
}

struct PromptPrepared : Prepared {
    StrExpr prompt;
    bool hasPrompt = false;
};

void beginGroup(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<PromptPrepared>();
    if (!p) {
        auto prep = std::make_unique<PromptPrepared>();
        prep->hasPrompt = !st.arguments().isEmpty();
        if (prep->hasPrompt)
            prep->prompt = in.compileString(st.arguments(), kPromptChars);
        p = prep.get();
        st.prepared = std::move(prep);
    }
    const QString well = in.requireWell();
    if (well.isEmpty())
        return;
    int promptError = 0;
    char16_t promptChar = 0;
    const QString prompt = evalPrompt(in, p->prompt, p->hasPrompt, &promptError, &promptChar);
    // The group is reset before asking, so a cancelled choice leaves no group open.
    in.groupFlag() = false;
    in.groupRunDir().clear();
    const std::optional<RunChoice> run = in.host().chooseRun(well, prompt);
    if (promptError) {
        in.fail(promptError, promptChar);
        return;
    }
    if (!run)
        return;
    // The Run's directory lies below the well. An empty result or a research name with a separator
    // ends the statement without a group or an error.
    const QString dir = pathBelow(well, run->research + QLatin1Char('/') + run->run);
    if (dir.isEmpty() || run->research.contains(u'/') || run->research.contains(u'\\'))
        return;
    in.groupFlag() = true;
    in.groupRunDir() = dir;
}

void endGroup(Interpreter &in, StatementSlot &)
{
    in.groupFlag() = false;
    in.groupRunDir().clear();
}

// ---- SET_WW, SET_RES, GET_NAME ---------------------------------------------------------

void setWw(Interpreter &in, StatementSlot &)
{
    const QString chosen = in.host().chooseWorkingWell();
    // An empty choice keeps the previous well. The error comes only when there is still none.
    if (!chosen.isEmpty())
        in.setWellDir(chosen);
    if (in.environment().wellDir.isEmpty())
        in.fail(Q7Msg::NoWorkingWell);
}

void setRes(Interpreter &in, StatementSlot &)
{
    const QString well = in.requireWell();
    if (well.isEmpty())
        return;
    std::optional<ResearchChoice> r = in.host().chooseResearch(well);
    if (!r) {
        in.fail(Q7Msg::ResearchNotSelected);
        return;
    }
    in.chosenResearch() = std::move(r);
}

struct GetNamePrepared : Prepared {
    bool complete = false;
    StrTarget target;
    SimpleNum number;
};

void getName(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<GetNamePrepared>();
    if (!p) {
        auto prep = std::make_unique<GetNamePrepared>();
        const QString stripped = withoutBlanks(st.arguments());
        // At least two tokens are needed, the string target and the input number.
        const QList<QStringView> t = argumentTokens(stripped);
        if (t.size() >= 2) {
            prep->complete = true;
            prep->target = in.compileStrTarget(t[0]);
            prep->number = in.compileSimple(t[1]);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    QString *target = nullptr;
    // The target is resolved before the number is evaluated, which fixes the order in which errors
    // are reported.
    if (!in.strTarget(p->target, &target))
        return;
    int n = 0;
    if (!in.evalInteger(p->number, &n))
        return;
    // A type missing from the reference gives the target an empty string.
    const InputCurveChoice *a = in.inputCurve(n);
    if (!a)
        return;
    *target = typeName(in, a->record.mnemonic()).value_or(QString());
}

// ---- PLN_PRIMITIVE -----------------------------------------------------------------------

struct PrimitivePrepared : Prepared {
    bool complete = false;
    SimpleNum type;
    QString from, to, colour;
    SimpleNum fromNum, toNum, colourNum;
    StrExpr text;
};

void plnPrimitive(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<PrimitivePrepared>();
    if (!p) {
        auto prep = std::make_unique<PrimitivePrepared>();
        const ArgumentFields f = argumentFields(st.arguments(), 4);
        if (f.complete) {
            prep->complete = true;
            prep->type = in.compileSimple(withoutBlanks(f.parts[0]));
            prep->from = withoutBlanks(f.parts[1]);
            prep->to = withoutBlanks(f.parts[2]);
            prep->colour = withoutBlanks(f.parts[3]);
            // "To" and "colour" are optional. An empty "from" is compiled to nothing and reported
            // as a bad depth at run time.
            if (!prep->from.isEmpty())
                prep->fromNum = in.compileSimple(prep->from);
            if (!prep->to.isEmpty())
                prep->toNum = in.compileSimple(prep->to);
            if (!prep->colour.isEmpty())
                prep->colourNum = in.compileSimple(prep->colour);
            prep->text = in.compileString(f.parts[4], kPrimitiveTextChars);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    int type = 0;
    if (!in.evalInteger(p->type, &type))
        return;
    // The type is 1-based, checked against the count of primitive types, and stored 0-based.
    if (type < 1 || type > plotting::kPrimitiveTypeCount) {
        in.fail(Q7Msg::BadPrimitiveType);
        return;
    }
    if (p->from.isEmpty()) {
        in.fail(Q7Msg::BadDepth);
        return;
    }
    float from = 0, to = 0, colour = 0;
    // An absent "to" leaves 0, and an absent colour uses the type's own colour.
    if (!in.evalSimple(p->fromNum, &from) || (!p->to.isEmpty() && !in.evalSimple(p->toNum, &to)) ||
        (!p->colour.isEmpty() && !in.evalSimple(p->colourNum, &colour)))
        return;
    QString text;
    if (!in.evalString(p->text, &text))
        return;
    plotting::SPrimPlnW prim;
    prim.setType(type - 1);
    // Depths in metres become hundredths, with 0.5 added before the saturating cast.
    prim.setTop(saturateCast<std::int32_t>(double(from) * 100.0 + 0.5));
    prim.setBottom(saturateCast<std::int32_t>(double(to) * 100.0 + 0.5));
    prim.setColour(p->colour.isEmpty() ? plotting::kPrimitiveTypes[type - 1].colour
                                       : std::uint32_t(saturateCast<std::int64_t>(double(colour)) & 0xFFFFFFFF));
    prim.text = text.left(kPrimitiveTextChars);
    in.preparedPlotting().primitives.push_back(std::move(prim));
}

// ---- PUT_CRV -------------------------------------------------------------------------------

struct PutCrvPrepared : Prepared {
    bool complete = false;
    bool input = false;
    CurveTarget curve;
    SimpleNum depth, value;
};

void putCrv(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<PutCrvPrepared>();
    if (!p) {
        auto prep = std::make_unique<PutCrvPrepared>();
        const QString stripped = withoutBlanks(st.arguments());
        const QList<QStringView> t = argumentTokens(stripped);
        if (t.size() >= 3) {
            prep->complete = true;
            // An "A[" target is only recorded at preparation time. The run refuses it after the
            // completeness check.
            prep->input = t[0].startsWith(u"A[");
            if (!prep->input)
                prep->curve = in.compileCurveTarget(t[0]);
            prep->depth = in.compileSimple(t[1]);
            prep->value = in.compileSimple(t[2]);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    if (p->input) {
        in.fail(Q7Msg::InputCurveNotAllowed);
        return;
    }
    db::DbCurve curve;
    if (!in.readCurve(p->curve, &curve))
        return;
    float depth = 0, value = 0;
    if (!in.evalSimple(p->depth, &depth) || !in.evalSimple(p->value, &value))
        return;
    // Values beyond the value units' range are refused, never wrapped.
    const double units = std::round(double(value) * 10000.0);
    if (!std::isfinite(units) || units > double(INT32_MAX) || units < double(INT32_MIN)) {
        in.fail(Q7Msg::ConstantOverflow);
        return;
    }
    const std::int32_t v = std::int32_t(units);
    const std::int64_t step = curve.desc.step();
    // The depth in centimetres is rounded half up. For example, 10.004 m gives 1000.
    const double cm = std::trunc(double(depth) * 100.0 + 0.5);
    if (step <= 0 || !std::isfinite(cm) || std::fabs(cm) > 1e15) {
        in.fail(Q7Msg::BadDepth);
        return;
    }
    std::int64_t d = std::int64_t(cm);
    // The depth is snapped to a multiple of the step. With step 10, depth 1004 becomes 1000 and
    // 1005 becomes 1010.
    d = step * ((d + step / 2) / step);
    const std::int64_t top = curve.desc.top();
    // The sample index counts steps from the top. Top 1000, depth 1030 and step 10 give index 3.
    const std::int64_t index = (d - top) / step;
    if (d < top || d > curve.desc.bottom() || index < 0 || index >= std::int64_t(curve.values.size())) {
        in.fail(Q7Msg::BadDepth);
        return;
    }
    curve.values[size_t(index)] = v;
    // The recorded range only widens. Overwriting an extreme value never narrows it.
    curve.desc.setMinValue(std::min(curve.desc.minValue(), v));
    curve.desc.setMaxValue(std::max(curve.desc.maxValue(), v));
    // The changed copy is written back through the same target it was read from.
    in.writeCurve(p->curve, std::move(curve));
}

// ---- SET_GRAPHICS --------------------------------------------------------------------------

struct GraphicsPrepared : Prepared {
    int items = 0;
    SimpleNum depthStrip, detail, divisions, start, scale;
};

void setGraphics(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<GraphicsPrepared>();
    if (!p) {
        auto prep = std::make_unique<GraphicsPrepared>();
        const QString stripped = withoutBlanks(st.arguments());
        const QList<QStringView> t = argumentTokens(stripped);
        // Up to five tokens are compiled. Four are required and the fifth, the scale, is optional.
        prep->items = int(t.size());
        SimpleNum *slots[] = {&prep->depthStrip, &prep->detail, &prep->divisions, &prep->start, &prep->scale};
        for (int i = 0; i < std::min<int>(5, prep->items); ++i)
            *slots[i] = in.compileSimple(t[i]);
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (p->items < 4) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    PreparedPlotting &pl = in.preparedPlotting();
    int strip = 0;
    if (!in.evalInteger(p->depthStrip, &strip))
        return;
    bool used = false;
    for (const research::SINF_CRVW &e : pl.entries)
        used = used || (strip - 1 >= e.left() && std::int64_t(strip - 1) < std::int64_t(e.left()) + e.width());
    if (strip < 1 || strip > research::kMaxCells || used) {
        in.fail(Q7Msg::BadDepthStrip);
        return;
    }
    // Each value is stored as soon as it passes its check. A later failure leaves the earlier
    // values changed.
    pl.head.setDepthPos(strip - 1);
    int detail = 0;
    if (!in.evalInteger(p->detail, &detail))
        return;
    if (detail < 1 || detail > research::kMaxCells) {
        in.fail(Q7Msg::BadParameters);
        return;
    }
    pl.head.setScreenStrips(detail);
    int divisions = 0;
    if (!in.evalInteger(p->divisions, &divisions))
        return;
    if (divisions < kMinDivisions || divisions > kMaxDivisions) {
        in.fail(Q7Msg::BadParameters);
        return;
    }
    pl.head.setDivisions(divisions);
    float start = 0;
    if (!in.evalSimple(p->start, &start))
        return;
    // Without a fifth item the scale stays -1. That matches no case below, so the scale code is
    // kept.
    int scale = -1;
    if (p->items >= 5 && !in.evalInteger(p->scale, &scale))
        return;
    PlottingStart &s = plottingStart();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The start depth is stored in centimetres and keeps its value for later runs.
    s.depth = saturateCast<std::int32_t>(double(start) * 100.0 + 0.5);
    // Scale 0 takes the default code from the settings, clamped to 0..5. A scale from kDepthScales
    // takes its position, and any other value keeps the code.
    if (scale == 0)
        s.scaleCode = std::clamp(settings(in).depthScaleCode, 0, 5);
    for (int i = 0; i < 6; ++i)
        if (scale == kDepthScales[i])
            s.scaleCode = i;
}

} // namespace

// ---- what the hosts share ----------------------------------------------------------------

PlottingPlace plottingPlace(const QString &wellDir, const QString &text)
{
    PlottingPlace place;
    // The last separator of either kind splits folder from name. "sub\plots/x" gives folder
    // "sub\plots" and name "x".
    const qsizetype cut = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
    const QString folderPart = cut < 0 ? QString() : text.left(cut);
    place.name = cut < 0 ? text : text.mid(cut + 1);
    // Without a folder part the Plotting goes into the well's own folder.
    place.folder = folderPart.isEmpty() ? QFileInfo(wellDir).absoluteFilePath() : pathBelow(wellDir, folderPart);
    // Every folder part must name a folder of its own, and the Plotting
    // name must be one file name.
    const QStringList parts = QString(folderPart).replace(u'\\', u'/').split(u'/');
    // Every folder part must be non-empty and neither "." nor "..". "a//b" is therefore refused.
    bool partsOk = folderPart.isEmpty() || std::all_of(parts.begin(), parts.end(), [](const QString &s) {
        return !s.isEmpty() && s != u"." && s != u"..";
    });
    // An invalid place always returns with both the folder and the name empty.
    place.valid = !wellDir.isEmpty() && !place.folder.isEmpty() && partsOk && place.name != u"." && place.name != u"..";
    if (!place.valid) {
        place.folder.clear();
        place.name.clear();
    }
    return place;
}

QString plottingPath(const QString &folder, const QString &name, const QString &title)
{
    if (folder.isEmpty())
        return {};
    // The title is used only when the name is empty, and an empty result gives no path.
    const QString n = name.isEmpty() ? title : name;
    if (n.isEmpty())
        return {};
    return joinPath(folder, n + QStringLiteral(".q7pln"));
}

void completePreparedLayout(research::BlankView &view)
{
    auto covered = [&](int cell) {
        for (const research::SINF_CRVW &e : view.entries)
            if (cell >= e.left() && std::int64_t(cell) < std::int64_t(e.left()) + e.width())
                return true;
        return false;
    };
    const int depth = view.head.depthPos();
    // A covered depth strip moves to the nearest free strip, trying the right side first at each
    // distance. Depth 3 with 3 and 4 covered and 2 free moves to 2.
    if (covered(depth)) {
        for (int dist = 1; dist < research::kMaxCells; ++dist) {
            if (depth + dist < research::kMaxCells && !covered(depth + dist)) {
                view.head.setDepthPos(depth + dist);
                break;
            }
            if (depth - dist >= 0 && !covered(depth - dist)) {
                view.head.setDepthPos(depth - dist);
                break;
            }
        }
    }
    // Zero strips or divisions receive the defaults 1 and 5.
    if (view.head.screenStrips() == 0)
        view.head.setScreenStrips(1);
    if (view.head.divisions() == 0)
        view.head.setDivisions(5);
    // Levels and strips are zeroed before fitHeaderToEntries runs.
    view.head.setLevels(0);
    view.head.setStrips(0);
    view.fitHeaderToEntries();
}

plotting::PlnFileData plottingDataOf(const PreparedPlotting &prepared)
{
    plotting::PlnFileData d;
    d.view.head = prepared.head;
    // It works on copies, so the prepared Plotting stays unchanged.
    d.view.entries = prepared.entries;
    completePreparedLayout(d.view);
    d.curves = prepared.curves;
    d.primitives = prepared.primitives;
    return d;
}

void pickDepth(CQ7PrgBuf &buffer, float metres)
{
    std::vector<float> kept;
    // A zero cell ends the list, so the list never holds a zero depth.
    for (int i = 0; i < kPickedDepthCells; ++i) {
        const float v = buffer.value(kPickedDepthFirstCell + i);
        if (v == 0.0f)
            break;
        kept.push_back(v);
    }
    // A depth already in the list is removed, and a new one goes to the front. A full list drops
    // its last entry. The comparison uses exact float equality.
    const auto found = std::find(kept.begin(), kept.end(), metres);
    if (found != kept.end()) {
        kept.erase(found);
    } else {
        kept.insert(kept.begin(), metres);
        if (int(kept.size()) > kPickedDepthCells)
            kept.pop_back();
    }
    // Every cell is rewritten, and the cells past the list are zeroed.
    for (int i = 0; i < kPickedDepthCells; ++i)
        buffer.store(kPickedDepthFirstCell + i, i < int(kept.size()) ? kept[size_t(i)] : 0.0f);
}

std::optional<InputCurveChoice> inputCurveChoiceOf(const QString &runDir, const db::SCrvW &curve)
{
    db::SRunInfoW info;
    // The run information is needed for the label. Without it there is no choice.
    if (!db::readRunInfo(runDir, false, &info))
        return std::nullopt;
    InputCurveChoice c;
    c.record.setHead(curve.head(), false);
    // The research name is the name of the Run directory's parent folder.
    c.record.setResearchName(QFileInfo(QFileInfo(runDir).absolutePath()).fileName());
    c.record.setRunName(QFileInfo(runDir).fileName());
    c.record.setRunLabel(db::runDisplayNameOfHeader(info.header()));
    c.runDir = QFileInfo(runDir).absoluteFilePath();
    return c;
}

void installCurveStatements()
{
    // Registers every curve statement's handler, each keyed by its statement.
    setStatementHandler(Stmt::GetName, getName);
    setStatementHandler(Stmt::SaveShowCurve, saveShowCurve);
    setStatementHandler(Stmt::SaveCurve, saveCurveStmt);
    setStatementHandler(Stmt::ShowCurve, showCurve);
    setStatementHandler(Stmt::LasCurve, lasCurve);
    setStatementHandler(Stmt::Planshet, planshet);
    setStatementHandler(Stmt::Show, show);
    setStatementHandler(Stmt::ShowInt, showInt);
    setStatementHandler(Stmt::LasFile, lasFile);
    setStatementHandler(Stmt::InputCurve, inputCurve);
    setStatementHandler(Stmt::BeginGroup, beginGroup);
    setStatementHandler(Stmt::EndGroup, endGroup);
    setStatementHandler(Stmt::SetWw, setWw);
    setStatementHandler(Stmt::SetRes, setRes);
    setStatementHandler(Stmt::PlnPrimitive, plnPrimitive);
    setStatementHandler(Stmt::PutCrv, putCrv);
    setStatementHandler(Stmt::SetGraphics, setGraphics);
}

} // namespace kvelt::q7lang
