// The statements of buffers, Run information, text files and sound:
// PUT_BUFW, PUT_BUF, GET_INFO_LOG, GET_REGIME, GET_TOOL, GET_MODULE,
// GET_SIZE, WRITE_STR, WRITE_TEXT, READ_STR, READ_TEXT, SOUND.
#include "q7lang/FileStatements.h"

#include "q7lang/Interpreter.h"
#include "q7lang/ProgramText.h"
#include "q7lang/Q7Texts.h"

#include "base/AtomicFile.h"
#include "base/CodePages.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "research/ResearchRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvelt::q7lang {

namespace {

// Implements interpreter statements that store values in program or well buffers, copy Run
// information into program variables, write and read text files line by line, and play tones. Most
// handlers parse their argument text once into a Prepared subclass cached in st.prepared, then
// evaluate the compiled expressions each time the statement runs. A handler stops at the first
// failure reported through in.fail or in.abandonWithMessage. readTextFileLines is the shared
// reader for GET_SIZE, READ_STR and READ_TEXT, and WRITE_TEXT saves under a chosen name the output
// text file that WRITE_STR appends to.
constexpr qint64 kMaxTextFileBytes = 64 * 1024 * 1024;
// SOUND compiles at most this many frequency/duration pairs; any text after the last of them is
// ignored without error.
constexpr int kMaxSoundPairs = 20;
// Each frequency is clamped into this range after it is converted to an integer.
constexpr int kMinTone = 37, kMaxTone = 32767;
// Upper bound in milliseconds on each tone, applied after the duration is scaled by 54.945.
constexpr int kMaxToneMs = 5000;
// Maximum length compiled for the search text of READ_STR.
constexpr int kSearchChars = 250;

// ---- shared parsing --------------------------------------------------------

QList<QStringView> tokens(QStringView t) { return argumentTokens(t); }

using Fields = ArgumentFields;
// The parts are indexed up to the comma count, so a call with 4 commas reads f.parts[0] to
// f.parts[4].
Fields fields(QStringView t, int commas) { return argumentFields(t, commas); }

// The character range of WRITE_STR and READ_TEXT: a first below 2 is 1, a
// last below 1 is 0 and above 254 is 255.
void limitRange(int *first, int *last)
{
    // Examples: first 0 becomes 1, last -3 becomes 0 and last 300 becomes 255; a first of 1 with a
    // last of 0 means the whole text to its callers.
    if (*first < 2)
        *first = 1;
    if (*last < 1)
        *last = 0;
    if (*last > 254)
        *last = 255;
}

} // namespace

// ---- text files ------------------------------------------------------------------

bool readTextFileLines(const QString &path, QStringList *lines)
{
    // The list is cleared first so that every failure leaves it empty and callers see zero lines.
    lines->clear();
    if (path.isEmpty())
        return false;
    QFile f(path);
    // Files larger than 64 MiB are treated as unreadable.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxTextFileBytes)
        return false;
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    QString text;
    // A UTF-16 little-endian byte-order mark with an even byte count selects UTF-16; an odd-sized
    // file starting with FF FE goes through the single-byte decoder.
    if (data.size() >= 2 && data.size() % 2 == 0 && quint8(data[0]) == 0xFF && quint8(data[1]) == 0xFE)
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + 2), (data.size() - 2) / 2);
    else
        text = decodeSingleByteText(data);
    *lines = text.split(QStringLiteral("\r\n"));
    // A file ending in CRLF splits into a trailing empty element, so "a\r\nb\r\n" would give three
    // lines without this; an empty file gives zero lines.
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

namespace {

// ---- buffers --------------------------------------------------------------------

struct BufferPrepared : Prepared {
    // Set only when at least two tokens were found; otherwise each execution fails with a missing
    // comma.
    bool complete = false;
    SimpleNum cell, value;
};

// With well set, the value goes to CWelPrgBuf, otherwise to CQ7PrgBuf; the cell index is checked
// against that buffer's kCells before the value is evaluated.
void putBuffer(Interpreter &in, StatementSlot &st, bool well)
{
    auto *p = st.preparedAs<BufferPrepared>();
    if (!p) {
        auto prep = std::make_unique<BufferPrepared>();
        const QString stripped = withoutBlanks(st.arguments());
        const QList<QStringView> t = tokens(stripped);
        if (t.size() >= 2) {
            prep->complete = true;
            prep->cell = in.compileSimple(t[0]);
            prep->value = in.compileSimple(t[1]);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    CWelPrgBuf *wb = nullptr;
    // The well buffer is fetched before any expression is evaluated; when none is returned the
    // statement ends here.
    if (well && !(wb = in.wellBuffer()))
        return;
    int cell = 0;
    if (!in.evalInteger(p->cell, &cell))
        return;
    const int cells = well ? CWelPrgBuf::kCells : CQ7PrgBuf::kCells;
    // Valid cells run from 0 to kCells - 1.
    if (cell < 0 || cell >= cells) {
        in.fail(Q7Msg::BadBufferCell);
        return;
    }
    float v = 0;
    if (!in.evalSimple(p->value, &v))
        return;
    // For the program buffer, a null programBuffer() drops the value without a failure.
    if (well)
        wb->store(cell, v);
    else if (CQ7PrgBuf *pb = in.programBuffer())
        pb->store(cell, v);
}

void putBufW(Interpreter &in, StatementSlot &st) { putBuffer(in, st, true); }
void putBuf(Interpreter &in, StatementSlot &st) { putBuffer(in, st, false); }

// ---- Run information ---------------------------------------------------------------

struct RunInfo {
    const InputCurveChoice *input = nullptr;
    db::SRunInfoW info;
    // Raw module description records, decoded one at a time by SDesModSW in GET_MODULE.
    std::vector<QByteArray> modules;
};

// Reads the Run list of A[n]'s Research and the Run information of its Run.
bool readRunInfoOf(Interpreter &in, const SimpleNum &n, RunInfo *out)
{
    int number = 0;
    if (!in.evalInteger(n, &number))
        return false;
    // A null curve ends the read with false and without a failure of its own here.
    out->input = in.inputCurve(number);
    if (!out->input)
        return false;
    const QString runDir = out->input->runDir;
    db::CListLog runs;
    // The Run list is built for the parent directory of runDir; failure of either that or the Run
    // information read reports RunInfoNotRead.
    if (!runs.build(QFileInfo(runDir).absolutePath()) || !db::readRunInfo(runDir, true, &out->info, &out->modules)) {
        in.fail(Q7Msg::RunInfoNotRead);
        return false;
    }
    return true;
}

// An optional output position: empty is not written.
bool putNumber(Interpreter &in, QStringView pos, float value)
{
    // An empty position returns true so the outputs after it in the && chain are still written.
    if (pos.isEmpty())
        return true;
    float *t = nullptr;
    if (!in.numTarget(in.compileNumTarget(pos), &t))
        return false;
    *t = value;
    return true;
}

bool putString(Interpreter &in, QStringView pos, const QString &value)
{
    if (pos.isEmpty())
        return true;
    QString *t = nullptr;
    if (!in.strTarget(in.compileStrTarget(pos), &t))
        return false;
    *t = value.left(kMaxLineChars);
    return true;
}

void getInfoLog(Interpreter &in, StatementSlot &st)
{
    const QString t = withoutBlanks(st.arguments());
    const Fields f = fields(t, 4);
    if (!f.complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    RunInfo r;
    if (!readRunInfoOf(in, in.compileSimple(f.parts[0]), &r))
        return;
    const plotting::SCrvPlnW &rec = r.input->record;
    // The && chain stops at the first output position that fails; the outputs before it stay
    // written.
    putNumber(in, f.parts[1], float(r.info.velocity())) && putString(in, f.parts[2], rec.researchName()) &&
        putString(in, f.parts[3], rec.runName()) && putString(in, f.parts[4], rec.runLabel());
}

void getRegime(Interpreter &in, StatementSlot &st)
{
    const QString t = withoutBlanks(st.arguments());
    const Fields f = fields(t, 5);
    if (!f.complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    RunInfo r;
    if (!readRunInfoOf(in, in.compileSimple(f.parts[0]), &r))
        return;
    const research::SInfoLog header(r.info.header());
    // Conditions hold name/description pairs, so condition c uses entries 2c and 2c + 1; for
    // example c = 3 reads entries 6 and 7.
    const std::int64_t c = header.conditions();
    const CStringArrayMy &conditions = in.environment().conditions;
    const QString name = conditions.at(2 * c);
    const QString description = conditions.at(2 * c + 1);
    QString start;
    const QString wellDir = in.environment().wellDir;
    // The start offset is computed only when a description exists and the well directory is known;
    // otherwise an empty string is written.
    if (!description.isEmpty() && !wellDir.isEmpty()) {
        db::CListRes researches;
        const int i = researches.build(wellDir) ? researches.indexOf(r.input->record.researchName()) : -1;
        const QDateTime runStart = header.startTime().toDateTime();
        if (i >= 0 && researches.start(i).isValid() && runStart.isValid()) {
            // Seconds from the Research start to the Run start, formatted as hours.minutes with a
            // trailing space; d = -5400 gives "-1.30 ".
            const qint64 d = researches.start(i).secsTo(runStart);
            const qint64 a = d < 0 ? -d : d;
            start = QStringLiteral("%1%2.%3 ").arg(d < 0 ? QStringLiteral("-") : QString()).arg(a / 3600).arg((a % 3600) / 60, 2, 10, QLatin1Char('0'));
        }
    }
    putNumber(in, f.parts[1], float(c)) && putNumber(in, f.parts[2], float(header.runNumber())) && putString(in, f.parts[3], name) &&
        putString(in, f.parts[4], description) && putString(in, f.parts[5], start);
}

void getTool(Interpreter &in, StatementSlot &st)
{
    const QString stripped = withoutBlanks(st.arguments());
    const QList<QStringView> t = tokens(stripped);
    if (t.size() < 3) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    RunInfo r;
    if (!readRunInfoOf(in, in.compileSimple(t[0]), &r))
        return;
    putString(in, t[1], r.info.toolName()) && putNumber(in, t[2], float(r.info.moduleCount()));
}

void getModule(Interpreter &in, StatementSlot &st)
{
    const QString stripped = withoutBlanks(st.arguments());
    const QList<QStringView> t = tokens(stripped);
    if (t.size() < 4) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    RunInfo r;
    if (!readRunInfoOf(in, in.compileSimple(t[0]), &r))
        return;
    int m = 0;
    if (!in.evalInteger(in.compileSimple(t[1]), &m))
        return;
    // The module number is bounded by the lesser of the declared count and the number of records
    // read; m = 1 selects the first record.
    const std::int64_t count = std::min<std::int64_t>(r.info.moduleCount(), std::int64_t(r.modules.size()));
    if (m < 1 || m > count) {
        in.fail(Q7Msg::BadModuleNumber);
        return;
    }
    const research::SDesModSW module(r.modules[size_t(m - 1)]);
    putString(in, t[2], module.factoryNumber()) && putString(in, t[3], module.module().name());
}

// ---- text files -------------------------------------------------------------------

struct FileNamePrepared : Prepared {
    Failure fail;
    SimpleNum first, last;   // WRITE_STR, READ_TEXT
    SimpleNum target;        // GET_SIZE, READ_TEXT
    StrExpr text;            // WRITE_STR: the text; others: the file name
};

// The numeric target is zeroed before the file is read, so a missing or unreadable file leaves 0
// instead of a stale count.
void getSize(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<FileNamePrepared>();
    if (!p) {
        auto prep = std::make_unique<FileNamePrepared>();
        const QStringView a = st.arguments();
        const qsizetype c = a.indexOf(u',');
        if (c < 0)
            prep->fail = {Q7Msg::MissingChar, u','};
        else {
            // Text left of the first comma is the target; everything after it is the file name
            // expression.
            prep->target = in.compileNumTarget(withoutBlanks(a.left(c)));
            prep->text = in.compileString(skipBlanks(a.mid(c + 1)), kMaxLineChars);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (p->fail.id) {
        in.fail(p->fail);
        return;
    }
    float *num = nullptr;
    QString name;
    if (!in.numTarget(p->target, &num))
        return;
    *num = 0;
    if (!in.evalString(p->text, &name))
        return;
    const QString path = in.programFilePath(name);
    // programFilePath can report a failure of its own, which ends the statement.
    if (in.failed())
        return;
    QStringList lines;
    if (readTextFileLines(path, &lines))
        *num = float(lines.size());
}

// Arguments are first, last and text; the text part keeps its blanks, unlike the two numbers.
void writeStr(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<FileNamePrepared>();
    if (!p) {
        auto prep = std::make_unique<FileNamePrepared>();
        const QStringView a = st.arguments();
        const qsizetype c1 = a.indexOf(u',');
        const qsizetype c2 = c1 < 0 ? -1 : a.indexOf(u',', c1 + 1);
        if (c2 < 0)
            prep->fail = {Q7Msg::MissingChar, u','};
        else {
            prep->first = in.compileSimple(withoutBlanks(a.left(c1)));
            prep->last = in.compileSimple(withoutBlanks(a.mid(c1 + 1, c2 - c1 - 1)));
            prep->text = in.compileString(a.mid(c2 + 1), kMaxLineChars);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (p->fail.id) {
        in.fail(p->fail);
        return;
    }
    int first = 0, last = 0;
    QString text;
    if (!in.evalInteger(p->first, &first) || !in.evalInteger(p->last, &last) || !in.evalString(p->text, &text))
        return;
    limitRange(&first, &last);
    const int len = int(text.size());
    // Example: "abcdef" with first 2 and last 4 is cut to "abcd" and written from character 2 as
    // "bcd"; a last beyond the text length leaves it uncut.
    if (first <= last && last <= len)
        text.truncate(last);
    // A first beyond the text length starts at the last character, and empty text gives start 1
    // and an empty line.
    int start = std::min(first, len);
    if (start < 2)
        start = 1;
    const QString part = text.mid(start - 1);

    const QString path = in.outputTextPath();
    QFile f(path);
    // ReadWrite opens an existing file or creates a new one; the line is then appended at its end.
    if (path.isEmpty() || !f.open(QIODevice::ReadWrite)) {
        in.abandonWithMessage(msgf(Q7Msg::FileCannotBeCreated, {path}));
        return;
    }
    QByteArray bytes;
    // A new empty file gets the UTF-16LE byte-order mark so readTextFileLines decodes it as
    // UTF-16.
    if (f.size() == 0)
        bytes.append("\xFF\xFE", 2);
    const QString line = part + QStringLiteral("\r\n");
    // Each UTF-16 code unit is written low byte first; the CRLF ending matches the split in
    // readTextFileLines.
    for (QChar c : line) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    if (!f.seek(f.size()) || f.write(bytes) != bytes.size() || !f.flush())
        in.abandonWithMessage(msgf(Q7Msg::FileCannotBeCreated, {path}));
}

// Copies the current output text file to the named file and removes the output only after that
// write succeeds; empty paths or a missing output end silently.
void writeText(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<FileNamePrepared>();
    if (!p) {
        auto prep = std::make_unique<FileNamePrepared>();
        prep->text = in.compileString(skipBlanks(st.arguments()), kMaxLineChars);
        p = prep.get();
        st.prepared = std::move(prep);
    }
    QString name;
    if (!in.evalString(p->text, &name))
        return;
    const QString path = in.programFilePath(name);
    if (in.failed())
        return;
    const QString output = in.outputTextPath();
    QByteArray data;
    if (path.isEmpty() || output.isEmpty() || !QFileInfo::exists(output) || !readWholeFile(output, &data))
        return;
    if (writeFileAtomic(path, data))
        QFile::remove(output);
}

// The second part is compiled both as a numeric target and as a number; which one is used is
// chosen at run time.
struct ReadStrPrepared : Prepared {
    Failure fail;
    StrTarget str;
    SimpleNum target;    // a numeric target, when the second part is one
    SimpleNum line;      // otherwise an integer line number
    bool expression = false;
    StrExpr file;
    bool search = false;
    StrExpr searchText;
};

void readStr(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<ReadStrPrepared>();
    if (!p) {
        auto prep = std::make_unique<ReadStrPrepared>();
        const QStringView a = st.arguments();
        const Fields f = fields(a, 3);
        if (!f.complete)
            prep->fail = {Q7Msg::MissingChar, u','};
        else {
            prep->str = in.compileStrTarget(withoutBlanks(f.parts[0]));
            const QString second = withoutBlanks(f.parts[1]);
            prep->target = in.compileNumTarget(second);
            prep->line = in.compileSimple(second);
            // A third part of "$" means the line found is itself evaluated as a string expression.
            prep->expression = withoutBlanks(f.parts[2]) == u"$";
            QStringView file = skipBlanks(f.parts[3]);
            // A comma in the file part splits off the search text, so the file name expression
            // cannot contain a comma.
            const qsizetype comma = file.indexOf(u',');
            if (comma >= 0) {
                prep->search = true;
                prep->searchText = in.compileString(file.mid(comma + 1), kSearchChars);
                file = file.left(comma);
            }
            prep->file = in.compileString(file, kMaxLineChars);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (p->fail.id) {
        in.fail(p->fail);
        return;
    }
    QString *str = nullptr;
    if (!in.strTarget(p->str, &str))
        return;
    float *target = nullptr;
    std::int64_t lineNo = 0;
    if (p->target.form != SimpleNum::Form::Fail && in.numTarget(p->target, &target)) {
        // The target's current value, plus 0.5, is the line number or search start.
        lineNo = saturateCast<std::int64_t>(double(*target) + 0.5);
    } else {
        // Not a numeric target: the error is dropped and the text is a
        // line number.
        in.clearError();
        target = nullptr;
        int n = 0;
        if (!in.evalInteger(p->line, &n))
            return;
        lineNo = n;
    }
    QString search;
    // Searching needs both search text and a numeric target; with a plain line number the search
    // text is ignored.
    const bool searching = p->search && target;
    if (searching) {
        if (!in.evalString(p->searchText, &search))
            return;
        // The start value is a 0-based index, so a target of 2 begins at the third line; the
        // target stays 0 until a match sets its 1-based line number, so repeated calls continue
        // past the last match.
        lineNo = std::max<std::int64_t>(lineNo, 0);
        *target = 0;
    } else if (lineNo < 1) {
        in.fail(Q7Msg::BadLineNumber);
        return;
    }
    QString name;
    if (!in.evalString(p->file, &name))
        return;
    const QString path = in.programFilePath(name);
    if (in.failed())
        return;
    QStringList lines;
    QString found;
    if (readTextFileLines(path, &lines)) {
        if (searching) {
            for (qsizetype k = lineNo; k < lines.size(); ++k)
                if (lines[k].contains(search)) {
                    found = lines[k];
                    *target = float(k + 1);
                    break;
                }
        } else if (lineNo <= lines.size()) {
            // A line beyond the end of the file, or an unreadable file, leaves found empty instead
            // of failing.
            found = lines[qsizetype(lineNo - 1)];
        }
    }
    // Truncation happens before the optional evaluation.
    found.truncate(kMaxLineChars);
    if (p->expression) {
        QString value;
        // Compiled on every execution because the text comes from the file.
        if (!in.evalString(in.compileString(found, kMaxLineChars), &value))
            return;
        found = value;
    }
    *str = found;
}

// The name lookup runs on every execution, before the cached preparation is used.
void readText(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<FileNamePrepared>();
    const QStringView a = st.arguments();
    const Fields f = fields(a, 4);
    const qsizetype c = a.indexOf(u',');
    const VarId *v = in.findName(withoutBlanks(c < 0 ? a : a.left(c)));
    if (!v || v->kind != Kind::String || !v->array) {
        in.fail(Q7Msg::NotStringArray);
        return;
    }
    const int array = v->index;
    // Checked after the array test, so a wrong name reports NotStringArray even when commas are
    // missing.
    if (!f.complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    if (!p) {
        auto prep = std::make_unique<FileNamePrepared>();
        prep->target = in.compileNumTarget(withoutBlanks(f.parts[1]));
        prep->first = in.compileSimple(withoutBlanks(f.parts[2]));
        prep->last = in.compileSimple(withoutBlanks(f.parts[3]));
        prep->text = in.compileString(skipBlanks(f.parts[4]), kMaxLineChars);
        p = prep.get();
        st.prepared = std::move(prep);
    }
    float *num = nullptr;
    // The count target is zeroed first, so a failed read leaves 0.
    if (!in.numTarget(p->target, &num))
        return;
    *num = 0;
    int first = 0, last = 0;
    QString name;
    if (!in.evalInteger(p->first, &first) || !in.evalInteger(p->last, &last) || !in.evalString(p->text, &name))
        return;
    limitRange(&first, &last);
    const QString path = in.programFilePath(name);
    if (in.failed())
        return;
    QStringList lines;
    if (!readTextFileLines(path, &lines))
        return;
    std::vector<QString> &arr = in.stringArray(array);
    // The array only grows; elements past the line count keep their old values.
    if (arr.size() < size_t(lines.size()))
        arr.assign(size_t(lines.size()), QString());
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString &line = lines[k];
        QString value;
        if (!line.isEmpty()) {
            // With first 3 and last 5, "abcdefg" gives "cde"; a line shorter than first gives an
            // empty string, and a last below first takes the whole line up to kMaxLineChars.
            if (last >= first) {
                const QString cut = line.left(254);
                value = cut.size() < first ? QString() : cut.mid(first - 1, last - first + 1);
            } else {
                value = line.left(kMaxLineChars);
            }
        }
        arr[size_t(k)] = value;
    }
    *num = float(lines.size());
}

// ---- sound --------------------------------------------------------------------------

struct SoundPrepared : Prepared {
    struct Pair {
        SimpleNum frequency, duration;
    };
    std::vector<Pair> pairs;
    // Checked only after every compiled pair has been evaluated.
    Failure fail;   // a frequency without its comma, after the pairs before it
};

void sound(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<SoundPrepared>();
    if (!p) {
        auto prep = std::make_unique<SoundPrepared>();
        const QString t = withoutBlanks(st.arguments());
        qsizetype from = 0;
        // "440,5,880,10" gives the pairs (440,5) and (880,10); "440,5,880" gives one pair and then
        // a missing-comma failure.
        while (int(prep->pairs.size()) < kMaxSoundPairs) {
            const qsizetype c = t.indexOf(u',', from);
            if (c < 0) {
                prep->fail = {Q7Msg::MissingChar, u','};
                break;
            }
            qsizetype e = t.indexOf(u',', c + 1);
            if (e < 0)
                e = t.size();
            prep->pairs.push_back({in.compileSimple(QStringView(t).mid(from, c - from)),
                                   in.compileSimple(QStringView(t).mid(c + 1, e - c - 1))});
            from = e + 1;
            if (from >= t.size())
                break;
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    struct Tone {
        int hertz, ms;
    };
    std::vector<Tone> tones;
    for (const SoundPrepared::Pair &pair : p->pairs) {
        float f = 0;
        int d = 0;
        // All pairs are evaluated before any tone plays, so an evaluation error or a missing comma
        // plays nothing.
        if (!in.evalSimple(pair.frequency, &f) || !in.evalInteger(pair.duration, &d))
            return;
        const int hertz = int(std::clamp<std::int64_t>(saturateCast<std::int64_t>(f), kMinTone, kMaxTone));
        // Each duration unit is 54.945 ms, so 10 gives about 549 ms and 92 or more reaches the
        // 5000 ms cap.
        const int ms = int(std::clamp<std::int64_t>(saturateCast<std::int64_t>(double(d) * 54.945), 0, kMaxToneMs));
        tones.push_back({hertz, ms});
    }
    if (p->fail.id) {
        in.fail(p->fail);
        return;
    }
    for (const Tone &tone : tones) {
        in.host().tone(tone.hertz, tone.ms);
        // Each tone is followed by a sleep of the same length, and a stop during it ends the
        // statement.
        if (!in.sleepUnlessStopped(tone.ms))
            return;
    }
}

} // namespace

// Registers each handler of this file under its Stmt value.
void installFileStatements()
{
    setStatementHandler(Stmt::PutBufw, putBufW);
    setStatementHandler(Stmt::PutBuf, putBuf);
    setStatementHandler(Stmt::GetInfoLog, getInfoLog);
    setStatementHandler(Stmt::GetRegime, getRegime);
    setStatementHandler(Stmt::GetTool, getTool);
    setStatementHandler(Stmt::GetModule, getModule);
    setStatementHandler(Stmt::GetSize, getSize);
    setStatementHandler(Stmt::WriteStr, writeStr);
    setStatementHandler(Stmt::WriteText, writeText);
    setStatementHandler(Stmt::ReadStr, readStr);
    setStatementHandler(Stmt::ReadText, readText);
    setStatementHandler(Stmt::Sound, sound);
}

} // namespace kvelt::q7lang
