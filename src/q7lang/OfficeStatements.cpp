// The Word and Excel statements of Q7-programs. One report document and one
// workbook at most are open at a time; they are written into the working
// well's folder by WD_SAVE_&_CLOSE and XD_SAVE_&_CLOSE, and a run that ends
// with one still open leaves no file (the run's cleanup quits it unsaved).
//
// A call of the Office layer that fails where the statement names no
// message of its own ends the program with 56498 (Word) or 56574 (Excel).
#include "q7lang/OfficeStatements.h"

#include "q7lang/Interpreter.h"
#include "q7lang/ProgramText.h"
#include "q7lang/Q7Texts.h"

#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "office/Excel.h"
#include "office/OfficeFiles.h"
#include "office/OfficeTexts.h"
#include "office/Word.h"

namespace kvelt::q7lang {

namespace {

namespace wd = office::word::wd;
namespace xl = office::excel::xl;
namespace OfficeMsg = office::OfficeMsg;

// Implements the Word and Excel statements of Q7 programs as handlers that drive the office layer.
// On the first run of its line, each handler turns its argument text into a Prepared object kept
// in the StatementSlot: Parts cuts the text at commas, and OptNum holds an optional number. On
// every run the handler evaluates those forms, then makes its office calls inside wordCalls or
// excelCalls, which turn an office::Failure into an interpreter error. The open application,
// document and table live in WordState and ExcelState, which Interpreter::familyState creates on
// first use; endOfRun quits them unsaved. A family's other statements fail until its Create
// succeeds, and SaveClose quits, so later statements need a new Create.
constexpr int kMaxFileName = 200;
// These limits are the maxLength given to compileString: file and font names 200, typed text 4095,
// cell texts, legends and titles 255, sheet names 250, the paragraph alignment 63, and chart cell
// references 31.
constexpr int kMaxTypedText = 4095;
constexpr int kMaxCellText = 255;
constexpr int kMaxSheetName = 250;
constexpr int kMaxAlignment = 63;
constexpr int kMaxChartCell = 31;
// Converts the centimetre indents of WD_SET_PRGR to points: an indent of 2 becomes 2 × 28.35 =
// 56.7.
constexpr double kPointsPerCm = 28.35;

// ---- argument texts ------------------------------------------------------------

// An argument text cut at its commas: part(k) is the text between the k-th
// comma and the next (from 0), rest(k) the text after the k-th comma to the
// end of the line.
class Parts {
public:
    // Records every comma position once, so part and rest are plain slices. For "a,b,,c" the
    // commas are at 1, 3 and 4: part(0) is "a", part(2) is empty, part(3) is "c", and rest(1) is
    // "b,,c". part(k) and rest(k) are valid only for k up to commas(), which callers check first.
    explicit Parts(QStringView text) : m_text(text)
    {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == u',')
                m_commas.push_back(i);
    }
    int commas() const { return int(m_commas.size()); }
    QStringView part(int k) const
    {
        const qsizetype from = k == 0 ? 0 : m_commas[size_t(k - 1)] + 1;
        const qsizetype to = k < commas() ? m_commas[size_t(k)] : m_text.size();
        return m_text.mid(from, to - from);
    }
    QStringView rest(int k) const { return m_text.mid(k == 0 ? 0 : m_commas[size_t(k - 1)] + 1); }

private:
    // This is only a view, so the string it points into must outlive the Parts object. That is why
    // callers that strip blanks first keep the result in a named QString.
    QStringView m_text;
    std::vector<qsizetype> m_commas;
};

// An optional number or integer: an empty parameter leaves its setting alone.
struct OptNum {
    // False when the parameter text is empty. evalOpt and evalOptInt then succeed without writing,
    // so the caller's initial value stays and the matching office setting is not touched.
    bool given = false;
    SimpleNum n;
};

OptNum optNum(const Interpreter &in, QStringView text)
{
    OptNum o;
    o.given = !text.isEmpty();
    if (o.given)
        o.n = in.compileSimple(text);
    return o;
}

// Succeeds at once for an absent parameter; otherwise the result is whatever evaluating the number
// gives, with its error set on failure.
bool evalOpt(Interpreter &in, const OptNum &o, float *out)
{
    return !o.given || in.evalSimple(o.n, out);
}

bool evalOptInt(Interpreter &in, const OptNum &o, int *out)
{
    return !o.given || in.evalInteger(o.n, out);
}

// A number rounded by adding 0.5 and truncating.
int roundedUp(float v) { return saturateCast<int>(double(v) + 0.5); }

// The file a document is saved as: the name in the working well's folder
// ('\' separates the folders of a Research or Run of the well) with the
// layer's suffix. Empty when the name names nothing or climbs out of the
// well.
QString documentPath(const QString &well, const QString &name, const char *suffix)
{
    // pathBelow returns an empty path for an empty well, a name climbing out with "..", or a name
    // that names nothing. The suffix is added only to a non-empty path, so empty still means no
    // file.
    const QString path = pathBelow(well, name);
    return path.isEmpty() ? path : path + QLatin1String(suffix);
}

// The path as shown in the could-not-save message when the name gives none.
QString shownPath(const QString &well, const QString &name, const char *suffix)
{
    // Used only for the could-not-save message. It joins the name as written, with '\' turned into
    // '/', so the message shows a path even where documentPath refused one.
    QString n = name;
    n.replace(u'\\', u'/');
    return joinPath(well, n) + QLatin1String(suffix);
}

// A string statement's argument: leading blanks skipped, at most `max`
// characters.
struct StringPrepared : Prepared {
    StrExpr text;
};

bool evalStringArgument(Interpreter &in, StatementSlot &st, int max, QString *out)
{
    auto *p = st.preparedAs<StringPrepared>();
    // Compiles the argument on the first run of the line and stores it in the slot; later runs
    // reuse it. p stays valid after the move because only the ownership of the object moves.
    if (!p) {
        auto prep = std::make_unique<StringPrepared>();
        prep->text = in.compileString(skipBlanks(st.arguments()), max);
        p = prep.get();
        st.prepared = std::move(prep);
    }
    return in.evalString(p->text, out);
}

// ---- Word ------------------------------------------------------------------------

namespace word = office::word;

// The Word family's state for one run. app is set from a successful start in WD_CREATE until
// quit(). table is set from WD_TABLE until WD_END_TABLE; meanwhile tableFormat and tableFont hold
// the paragraph format and font that WD_CELL applies to the text it types.
struct WordState : Interpreter::FamilyState {
    std::unique_ptr<word::Application> app;
    // Points at the document added by WD_CREATE. It is set only after documents().add() succeeds,
    // so it stays null if that call failed while app was already kept.
    word::Document *document = nullptr;
    std::optional<word::Table> table;
    // Taken from the selection when the table is created, then replaced by WD_SET_PRGR and
    // WD_SET_FONT for as long as the table is open.
    word::ParagraphFormat tableFormat;
    word::Font tableFont;

    void closeTable() { table.reset(); }
    // Quits the application without saving; nothing is open afterwards.
    void quit()
    {
        if (app) {
            // A failure while quitting is swallowed, so the members below are still cleared and
            // the state always ends with nothing open.
            try {
                if (document)
                    document->setSaved(true);
                app->quit(wd::DoNotSaveChanges);
            } catch (const office::Failure &) {
            }
        }
        table.reset();
        document = nullptr;
        app.reset();
    }
    void endOfRun(Interpreter &) override { quit(); }
};

// familyState creates the WordState on first use, so a missing app, not a missing state, is what
// means no document is open.
WordState &wordState(Interpreter &in) { return in.familyState<WordState>(Interpreter::WordFamily); }

// The open document's state, or null (error 56402 set) without one.
WordState *openDocument(Interpreter &in)
{
    WordState &w = wordState(in);
    if (!w.app) {
        in.fail(OfficeMsg::WordNoDocument);
        return nullptr;
    }
    return &w;
}

// The open document with its table, or null (56402 or 56405 set).
WordState *openTable(Interpreter &in)
{
    WordState *w = openDocument(in);
    if (w && !w->table) {
        in.fail(OfficeMsg::WordNoTable);
        return nullptr;
    }
    return w;
}

// Runs a Word statement's calls; a failure of the layer ends the program.
template <class F>
void wordCalls(Interpreter &in, F calls)
{
    try {
        // Only office::Failure is caught. A handler can catch a failure first in an inner try, to
        // show its own message instead of ending with the Word error.
        calls();
    } catch (const office::Failure &) {
        in.fail(OfficeMsg::WordError);
    }
}

void wdCreate(Interpreter &in, StatementSlot &)
{
    // Without a working well, requireWell sets its error, and nothing is started.
    if (in.requireWell().isEmpty())
        return;
    WordState &w = wordState(in);
    // A second WD_CREATE while a document is open is an error; the open document is not replaced.
    if (w.app) {
        in.fail(OfficeMsg::WordDocumentOpen);
        return;
    }
    std::unique_ptr<word::Application> app = word::Application::start(in.runFolder());
    if (!app) {
        in.fail(OfficeMsg::WordNotStarted);
        return;
    }
    // app is kept before the document is added. If the add fails, endOfRun can still quit the
    // application, and document stays null.
    w.app = std::move(app);
    w.table.reset();
    wordCalls(in, [&] {
        word::Document &d = w.app->documents().add();
        d.activate();
        w.document = &d;
    });
}

void wdSaveClose(Interpreter &in, StatementSlot &st)
{
    // The file name is evaluated only when a document is open; otherwise the missing-document
    // error stands.
    WordState *w = openDocument(in);
    QString name;
    if (!w || !evalStringArgument(in, st, kMaxFileName, &name))
        return;
    const QString well = in.environment().wellDir;
    // A name R1\rep in well W becomes the file rep in folder R1 of W, with the Word suffix. An
    // empty path skips saveAs: the inner throw goes straight to the not-saved message.
    const QString path = documentPath(well, name, office::kWordSuffix);
    wordCalls(in, [&] {
        word::Document &d = w->app->activeDocument();
        d.setAutoHyphenation(true);
        // A failed save is caught here, not by wordCalls. The document is marked saved and the
        // message names the path, but no error is set, so the program goes on.
        try {
            if (path.isEmpty())
                throw office::Failure(QStringLiteral("no file name"));
            d.saveAs(path, wd::FormatDocument);
        } catch (const office::Failure &) {
            d.setSaved(true);
            in.host().message(msgf(OfficeMsg::WordNotSaved, {path.isEmpty() ? shownPath(well, name, office::kWordSuffix) : path}),
                              MsgIcon::Error);
        }
    });
    // Runs whether the save succeeded or not, and even after a Word error, so after
    // WD_SAVE_&_CLOSE nothing is open.
    w->quit();
}

void wdTypeText(Interpreter &in, StatementSlot &st)
{
    WordState *w = openDocument(in);
    QString text;
    if (!w || !evalStringArgument(in, st, kMaxTypedText, &text))
        return;
    // Types the text at the current selection, with whatever font and paragraph format the
    // selection has.
    wordCalls(in, [&] { w->app->selection().typeText(text); });
}

void wdNewPrgr(Interpreter &in, StatementSlot &)
{
    // Starts a new paragraph at the selection.
    if (WordState *w = openDocument(in))
        wordCalls(in, [&] { w->app->selection().typeParagraph(); });
}

struct SetPrgrPrepared : Prepared {
    bool complete = false;
    bool hasAlignment = false;
    StrExpr alignment;
    OptNum left, right, first, before, after, spacing;
};

void wdSetPrgr(Interpreter &in, StatementSlot &st)
{
    WordState *w = openDocument(in);
    if (!w)
        return;
    auto *p = st.preparedAs<SetPrgrPrepared>();
    if (!p) {
        auto prep = std::make_unique<SetPrgrPrepared>();
        // Blanks are removed from the whole argument before it is cut at commas, so blanks inside
        // the alignment text go too. t must stay alive while parts views it.
        const QString t = withoutBlanks(st.arguments());
        const Parts parts(t);
        // Seven parts need six commas. Spacing takes rest(6), so any further commas stay inside
        // the spacing text.
        if (parts.commas() >= 6) {
            prep->complete = true;
            prep->hasAlignment = !parts.part(0).isEmpty();
            prep->alignment = in.compileString(parts.part(0), kMaxAlignment);
            prep->left = optNum(in, parts.part(1));
            prep->right = optNum(in, parts.part(2));
            prep->first = optNum(in, parts.part(3));
            prep->before = optNum(in, parts.part(4));
            prep->after = optNum(in, parts.part(5));
            prep->spacing = optNum(in, parts.rest(6));
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    // An incomplete argument is prepared once but reported on every run of the line.
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    QString alignment;
    float left = 0, right = 0, first = 0, before = 0, after = 0, spacing = 0;
    // All parts are evaluated before any office call, so a failing parameter leaves the paragraph
    // format unchanged.
    if ((p->hasAlignment && !in.evalString(p->alignment, &alignment)) || !evalOpt(in, p->left, &left) ||
        !evalOpt(in, p->right, &right) || !evalOpt(in, p->first, &first) || !evalOpt(in, p->before, &before) ||
        !evalOpt(in, p->after, &after) || !evalOpt(in, p->spacing, &spacing))
        return;
    wordCalls(in, [&] {
        word::ParagraphFormat f = w->app->selection().paragraphFormat();
        if (p->hasAlignment) {
            int a = wd::AlignLeft;
            // Only a single letter counts, in either case: C centres, R right-aligns, W justifies,
            // and any other text, "Right" included, aligns left.
            if (alignment.size() == 1) {
                const char16_t c = QChar(alignment[0]).toUpper().unicode();
                a = c == u'C' ? wd::AlignCenter : c == u'R' ? wd::AlignRight : c == u'W' ? wd::AlignJustify : wd::AlignLeft;
            }
            f.setAlignment(a);
        }
        if (p->left.given)
            f.setLeftIndent(double(left) * kPointsPerCm);
        if (p->right.given)
            f.setRightIndent(double(right) * kPointsPerCm);
        if (p->first.given)
            f.setFirstLineIndent(double(first) * kPointsPerCm);
        if (p->before.given)
            f.setSpaceBefore(before);
        if (p->after.given)
            f.setSpaceAfter(after);
        if (p->spacing.given) {
            // 1, 1.5 and 2 use the preset spacings. Any other value becomes a multiple of 12
            // points: 1.25 gives 15.
            if (spacing == 1.0f)
                f.space1();
            else if (spacing == 1.5f)
                f.space15();
            else if (spacing == 2.0f)
                f.space2();
            else {
                f.setLineSpacingRule(wd::LineSpaceMultiple);
                f.setLineSpacing(double(spacing) * 12);
            }
        }
        // While a table is open, the new format is also copied into tableFormat, so later WD_CELL
        // texts use it.
        if (w->table)
            w->tableFormat = f.duplicate();
    });
}

struct SetFontPrepared : Prepared {
    bool complete = false;
    StrExpr name;
    OptNum size, italic, bold, underline, index, effect;
    bool hasColor = false;
    Expr color;
};

void wdSetFont(Interpreter &in, StatementSlot &st)
{
    WordState *w = openDocument(in);
    if (!w)
        return;
    auto *p = st.preparedAs<SetFontPrepared>();
    if (!p) {
        auto prep = std::make_unique<SetFontPrepared>();
        // Unlike WD_SET_PRGR, the argument keeps its blanks. The font name only has leading blanks
        // skipped, and a colour part made only of blanks counts as absent.
        const Parts parts(st.arguments());
        // Eight parts need seven commas. The colour takes rest(7) and is a full expression, not a
        // simple number.
        if (parts.commas() >= 7) {
            prep->complete = true;
            prep->name = in.compileString(skipBlanks(parts.part(0)), kMaxFileName);
            prep->size = optNum(in, parts.part(1));
            prep->italic = optNum(in, parts.part(2));
            prep->bold = optNum(in, parts.part(3));
            prep->underline = optNum(in, parts.part(4));
            prep->index = optNum(in, parts.part(5));
            prep->effect = optNum(in, parts.part(6));
            const QStringView color = parts.rest(7);
            prep->hasColor = !withoutBlanks(color).isEmpty();
            if (prep->hasColor)
                prep->color = in.compileExpr(color);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    QString name;
    float size = 0, italic = 0, bold = 0, underline = 0, index = 0, effect = 0;
    if (!in.evalString(p->name, &name) || !evalOpt(in, p->size, &size) || !evalOpt(in, p->italic, &italic) ||
        !evalOpt(in, p->bold, &bold) || !evalOpt(in, p->underline, &underline) || !evalOpt(in, p->index, &index) ||
        !evalOpt(in, p->effect, &effect))
        return;
    // The colour must evaluate to a number; a string or curve is a type mismatch. The number is
    // rounded to an int with saturation.
    int color = 0;
    if (p->hasColor) {
        Value v;
        if (!in.evalExpr(p->color, &v))
            return;
        if (v.kind != Kind::Number) {
            in.fail(Q7Msg::TypeMismatch);
            return;
        }
        color = roundSaturate<int>(v.number);
    }
    wordCalls(in, [&] {
        word::Font f = w->app->selection().font();
        // An empty evaluated name leaves the font name unchanged.
        if (!name.isEmpty())
            f.setName(name);
        if (p->size.given)
            f.setSize(size);
        if (p->italic.given)
            f.setItalic(italic != 0);
        if (p->bold.given)
            f.setBold(bold != 0);
        if (p->underline.given) {
            try {
                f.setUnderline(roundedUp(underline));
            } catch (const office::Failure &) {
                // An underline kind the document does not know changes nothing.
            }
        }
        // roundedUp(1.6) is 2, which sets subscript. Any value other than 1 or 2 clears both
        // superscript and subscript.
        if (p->index.given) {
            const int i = roundedUp(index);
            f.setSuperscript(i == 1);
            f.setSubscript(i == 2);
        }
        // 1 sets outline, 2 emboss and 3 engrave; any other value clears all three.
        if (p->effect.given) {
            const int e = roundedUp(effect);
            f.setOutline(e == 1);
            f.setEmboss(e == 2);
            f.setEngrave(e == 3);
        }
        if (p->hasColor)
            f.setColor(color);
        // While a table is open, the font is also copied into tableFont for later WD_CELL texts.
        if (w->table)
            w->tableFont = f.duplicate();
    });
}

struct TablePrepared : Prepared {
    bool complete = false;
    SimpleNum rows, columns;
};

void wdTable(Interpreter &in, StatementSlot &st)
{
    WordState *w = openDocument(in);
    if (!w)
        return;
    // Only one table can be open at a time. This check comes before the argument is even prepared.
    if (w->table) {
        in.fail(OfficeMsg::WordTableOpen);
        return;
    }
    auto *p = st.preparedAs<TablePrepared>();
    if (!p) {
        auto prep = std::make_unique<TablePrepared>();
        const QString t = withoutBlanks(st.arguments());
        const Parts parts(t);
        // Rows are part(0) and columns rest(1), so a third comma leaves its text in the columns
        // part.
        if (parts.commas() >= 1) {
            prep->complete = true;
            prep->rows = in.compileSimple(parts.part(0));
            prep->columns = in.compileSimple(parts.rest(1));
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    int rows = 0, columns = 0;
    if (!in.evalInteger(p->rows, &rows) || !in.evalInteger(p->columns, &columns))
        return;
    // The table is inserted at the selection's range. The selection's paragraph format and font
    // become the defaults WD_CELL uses.
    wordCalls(in, [&] {
        word::Document &d = w->app->activeDocument();
        word::Selection &s = d.selection();
        const word::Range at = s.range();
        word::Table table = d.tables().add(at, rows, columns);
        // The table is stored only after add() succeeds, so a failed WD_TABLE leaves no table
        // open.
        w->table = table;
        w->tableFormat = s.paragraphFormat().duplicate();
        w->tableFont = s.font().duplicate();
    });
}

void wdEndTable(Interpreter &in, StatementSlot &)
{
    WordState *w = openTable(in);
    if (!w)
        return;
    wordCalls(in, [&] {
        // Moves the selection to the document's last line, then lets the table fit its columns to
        // their content.
        w->app->selection().goTo(wd::GoToLine, wd::GoToLast);
        w->table->setAllowAutoFit(true);
        w->table->autoFitBehavior(wd::AutoFitContent);
    });
    // Runs even if the calls above failed, so a failed WD_END_TABLE still lets a new WD_TABLE
    // begin.
    w->closeTable();
}

void wdAddRow(Interpreter &in, StatementSlot &)
{
    // Inserts one row below the row of the selection.
    if (WordState *w = openTable(in))
        wordCalls(in, [&] { w->app->selection().insertRowsBelow(1); });
}

// WD_CELL row, column, text, fill, borders, type, width, colour: each part
// up to its comma, the colour the rest; the parts after the text are read
// without blanks.
struct CellPrepared : Prepared {
    int commas = 0;   // commas of the statement, up to the 7 it can use
    SimpleNum row, column;
    StrExpr text;
    bool hasText = false;
    OptNum fill;
    QString borders;  // the borders text (blanks removed), evaluated as a string
    StrExpr bordersText;
    OptNum type, width, color;
};

void wdCell(Interpreter &in, StatementSlot &st)
{
    WordState *w = openTable(in);
    if (!w)
        return;
    auto *p = st.preparedAs<CellPrepared>();
    if (!p) {
        auto prep = std::make_unique<CellPrepared>();
        const QStringView a = st.arguments();
        const Parts head(a);
        // The first three parts are cut from the raw text, so the cell text keeps its blanks. Row
        // and column have their blanks removed.
        prep->commas = std::min(head.commas(), 7);
        if (prep->commas >= 1)
            prep->row = in.compileSimple(withoutBlanks(head.part(0)));
        if (prep->commas >= 2)
            prep->column = in.compileSimple(withoutBlanks(head.part(1)));
        if (prep->commas >= 3) {
            prep->hasText = !head.part(2).isEmpty();
            prep->text = in.compileString(head.part(2), kMaxCellText);
            // Everything after the third comma is read blank-free and recounted. For "1,2,Hi,5"
            // commas stays 3, so only the fill applies; "1,2,Hi,5,TB,1,2,0" reaches 7.
            const QString tail = withoutBlanks(head.rest(3));
            const Parts parts(tail);
            prep->commas = 3 + std::min(parts.commas(), 4);
            prep->fill = optNum(in, parts.part(0));
            if (parts.commas() >= 1)
                prep->borders = parts.part(1).toString();
            // Compiled even when the borders text is empty; it is evaluated only when that text is
            // non-empty.
            prep->bordersText = in.compileString(prep->borders, kMaxCellText);
            if (parts.commas() >= 2)
                prep->type = optNum(in, parts.part(2));
            if (parts.commas() >= 3)
                prep->width = optNum(in, parts.part(3));
            if (parts.commas() >= 4)
                prep->color = optNum(in, parts.rest(4));
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    // Each comma is checked only when its part is reached, so earlier parts have already been
    // applied. With 4 commas and borders "T", the text and fill are applied, then missingComma(5)
    // fails.
    auto missingComma = [&](int needed) {
        if (p->commas >= needed)
            return false;
        in.fail(Q7Msg::MissingChar, u',');
        return true;
    };
    int row = 0, column = 0;
    if (missingComma(1) || !in.evalInteger(p->row, &row) || missingComma(2) || !in.evalInteger(p->column, &column))
        return;
    const word::Table table = *w->table;
    // The row and column are 1-based and checked against the table's current counts, which
    // WD_ADD_ROW can raise.
    if (row < 1 || row > table.rows().count() || column < 1 || column > table.columns().count()) {
        in.fail(OfficeMsg::WordInvalidCell);
        return;
    }
    word::Cell cell = table.cell(row, column);
    // 1. The text, in the table's font and paragraph format.
    QString text;
    if (missingComma(3) || (p->hasText && !in.evalString(p->text, &text)))
        return;
    // Empty text types nothing. The table font is set before typing, and the table's paragraph
    // format is applied after.
    if (!text.isEmpty())
        wordCalls(in, [&] {
            cell.select();
            word::Selection &s = w->app->selection();
            s.setFont(w->tableFont);
            s.typeText(text);
            s.setParagraphFormat(w->tableFormat);
        });
    // wordCalls reports nothing back, so failed() is how a Word error here stops the later steps.
    if (in.failed())
        return;
    // 2. The fill.
    int fill = 0;
    if (!evalOptInt(in, p->fill, &fill))
        return;
    if (p->fill.given)
        wordCalls(in, [&] { cell.shading().setBackgroundPatternColor(fill); });
    // With fewer than four commas the statement ends after the fill, without an error.
    if (in.failed() || p->commas < 4)
        return;
    // 3. The borders.
    QString borders;
    if (!p->borders.isEmpty() && !in.evalString(p->bordersText, &borders))
        return;
    // A borders text that evaluates to empty ends the statement with no border changes.
    if (borders.isEmpty())
        return;
    int type = 0, width = 0, color = 0;
    if (missingComma(5) || !evalOptInt(in, p->type, &type) || missingComma(6) || !evalOptInt(in, p->width, &width) ||
        missingComma(7) || !evalOptInt(in, p->color, &color))
        return;
    // "A" alone, in either case, selects all four sides. Otherwise each of T, L, B and R found
    // anywhere in the text selects its side: "tb" gives top and bottom, and "AT" gives only top.
    const bool all = borders.compare(u"A", Qt::CaseInsensitive) == 0;
    static constexpr struct {
        char16_t letter;
        int side;
    } sides[] = {{u'T', wd::BorderTop}, {u'L', wd::BorderLeft}, {u'B', wd::BorderBottom}, {u'R', wd::BorderRight}};
    const word::Borders cellBorders = cell.borders();
    for (const auto &side : sides) {
        if (!all && !borders.contains(QChar(side.letter), Qt::CaseInsensitive))
            continue;
        word::Border border = cellBorders.item(side.side);
        // A value the border does not take leaves that setting as it was.
        auto put = [](auto &&call) {
            try {
                call();
            } catch (const office::Failure &) {
            }
        };
        if (p->type.given)
            put([&] { border.setLineStyle(type); });
        if (p->width.given)
            put([&] { border.setLineWidth(width); });
        if (p->color.given)
            put([&] { border.setColor(color); });
    }
}

// ---- Excel -----------------------------------------------------------------------

namespace excel = office::excel;

// The Excel family's state: app is set from a successful start in XD_CREATE until quit().
struct ExcelState : Interpreter::FamilyState {
    std::unique_ptr<excel::Application> app;

    // Quits the application without saving; nothing is open afterwards.
    void quit()
    {
        // hasQuit() skips an application that has already quit. A failure while marking the
        // workbook saved is swallowed before quitting.
        if (app && !app->hasQuit()) {
            try {
                app->activeWorkbook().setSaved(true);
            } catch (const office::Failure &) {
            }
            app->quit();
        }
        app.reset();
    }
    void endOfRun(Interpreter &) override { quit(); }
};

ExcelState &excelState(Interpreter &in) { return in.familyState<ExcelState>(Interpreter::ExcelFamily); }

ExcelState *openWorkbook(Interpreter &in)
{
    ExcelState &x = excelState(in);
    if (!x.app) {
        in.fail(OfficeMsg::ExcelNoWorkbook);
        return nullptr;
    }
    return &x;
}

// Runs Excel calls; a failure of the layer is error `id`.
template <class F>
void excelCalls(Interpreter &in, int id, F calls)
{
    // Unlike wordCalls, each Excel statement names its own error for a failure of the layer.
    try {
        calls();
    } catch (const office::Failure &) {
        in.fail(id);
    }
}

void xdCreate(Interpreter &in, StatementSlot &st)
{
    // Without a working well, requireWell sets its error, and nothing is started.
    if (in.requireWell().isEmpty())
        return;
    ExcelState &x = excelState(in);
    if (x.app) {
        in.fail(OfficeMsg::ExcelWorkbookOpen);
        return;
    }
    std::unique_ptr<excel::Application> app = excel::Application::start(in.runFolder());
    if (!app) {
        in.fail(OfficeMsg::ExcelNotStarted);
        return;
    }
    x.app = std::move(app);
    // App is kept before the workbook is added, so endOfRun can quit it even if these calls fail.
    excelCalls(in, OfficeMsg::ExcelError, [&] {
        excel::Workbook &book = x.app->workbooks().add();
        book.activate();
        // A new workbook has three sheets: the program starts with one.
        excel::Worksheets sheets = book.worksheets();
        // Both sheets are fetched before either is removed; removing sheet 2 first would make the
        // old third sheet number 2.
        excel::Worksheet &second = sheets.item(2);
        excel::Worksheet &third = sheets.item(3);
        second.remove();
        third.remove();
    });
    QString name;
    // The sheet name is evaluated only after the workbook is ready. If that evaluation fails, the
    // workbook stays open. An empty name keeps the first sheet's default name.
    if (in.failed() || !evalStringArgument(in, st, kMaxSheetName, &name) || name.isEmpty())
        return;
    excelCalls(in, OfficeMsg::ExcelError, [&] { x.app->activeWorkbook().worksheets().item(1).setName(name); });
}

void xdSaveClose(Interpreter &in, StatementSlot &st)
{
    ExcelState *x = openWorkbook(in);
    QString name;
    if (!x || !evalStringArgument(in, st, kMaxFileName, &name))
        return;
    const QString well = in.environment().wellDir;
    const QString path = documentPath(well, name, office::kExcelSuffix);
    // The workbook replaces a file of that name as a whole (written aside,
    // then renamed), so a failed save keeps the older file.
    excelCalls(in, OfficeMsg::ExcelError, [&] {
        excel::Workbook &book = x->app->activeWorkbook();
        // The first sheet is made active before saving.
        book.worksheets().item(1).activate();
        try {
            if (path.isEmpty())
                throw office::Failure(QStringLiteral("no file name"));
            book.saveAs(path, xl::WorkbookNormal);
        } catch (const office::Failure &) {
            // As in WD_SAVE_&_CLOSE, a failed save only shows the not-saved message, without
            // setting an error.
            book.setSaved(true);
            in.host().message(msgf(OfficeMsg::ExcelNotSaved, {path.isEmpty() ? shownPath(well, name, office::kExcelSuffix) : path}),
                              MsgIcon::Error);
        }
    });
    // Runs whether or not the save succeeded, so nothing stays open after XD_SAVE_&_CLOSE.
    x->quit();
}

void xdSheet(Interpreter &in, StatementSlot &st)
{
    ExcelState *x = openWorkbook(in);
    QString name;
    if (!x || !evalStringArgument(in, st, kMaxSheetName, &name))
        return;
    // The new sheet is placed after the active sheet (the second argument). A failure here is the
    // new-sheet error, and an empty name keeps the default name.
    excelCalls(in, OfficeMsg::ExcelNewSheet, [&] {
        excel::Workbook &book = x->app->activeWorkbook();
        excel::Worksheet &added = book.worksheets().add(nullptr, &x->app->activeSheet());
        if (!name.isEmpty())
            added.setName(name);
    });
}

struct CellOutPrepared : Prepared {
    bool complete = false;
    StrExpr cell, value;
};

void xdCellOut(Interpreter &in, StatementSlot &st)
{
    ExcelState *x = openWorkbook(in);
    if (!x)
        return;
    auto *p = st.preparedAs<CellOutPrepared>();
    if (!p) {
        auto prep = std::make_unique<CellOutPrepared>();
        const QStringView a = st.arguments();
        // Only the first comma splits, so the value may hold commas: "B2,=SUM(A1,A2)" gives the
        // cell "B2" and the value "=SUM(A1,A2)".
        const qsizetype comma = a.indexOf(u',');
        if (comma >= 0) {
            prep->complete = true;
            prep->cell = in.compileString(a.left(comma), kMaxCellText);
            prep->value = in.compileString(a.mid(comma + 1), kMaxCellText);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    QString cell, value;
    if (!in.evalString(p->cell, &cell) || !in.evalString(p->value, &value))
        return;
    // Blanks are removed from the evaluated cell reference but not from the value.
    cell = withoutBlanks(cell);
    // The value is written as the cell's formula, so a text beginning with '=' is calculated.
    excelCalls(in, OfficeMsg::ExcelCellOutput, [&] { x->app->activeSheet().range(cell, cell).setFormula(value); });
}

struct ChartPrepared : Prepared {
    bool complete = false;
    StrExpr cells[4];        // data top-left, bottom-right, chart top-left, bottom-right
    SimpleNum type;
    StrExpr legend, trend;
    StrExpr xTitle, yTitle, title;
};

void xdChart(Interpreter &in, StatementSlot &st)
{
    ExcelState *x = openWorkbook(in);
    if (!x)
        return;
    auto *p = st.preparedAs<ChartPrepared>();
    if (!p) {
        auto prep = std::make_unique<ChartPrepared>();
        const Parts parts(st.arguments());
        // Ten parts need nine commas. The title takes rest(9), so it may contain commas.
        if (parts.commas() >= 9) {
            prep->complete = true;
            for (int k = 0; k < 4; ++k)
                prep->cells[k] = in.compileString(parts.part(k), kMaxChartCell);
            prep->type = in.compileSimple(withoutBlanks(parts.part(4)));
            prep->legend = in.compileString(parts.part(5), kMaxCellText);
            prep->trend = in.compileString(parts.part(6), kMaxCellText);
            prep->xTitle = in.compileString(parts.part(7), kMaxCellText);
            prep->yTitle = in.compileString(parts.part(8), kMaxCellText);
            prep->title = in.compileString(parts.rest(9), kMaxCellText);
        }
        p = prep.get();
        st.prepared = std::move(prep);
    }
    if (!p->complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return;
    }
    QString cells[4], legend, trend, xTitle, yTitle, title;
    int type = 0;
    // Each cell reference has its blanks removed after evaluation.
    for (int k = 0; k < 4; ++k) {
        if (!in.evalString(p->cells[k], &cells[k]))
            return;
        cells[k] = withoutBlanks(cells[k]);
    }
    if (!in.evalInteger(p->type, &type) || !in.evalString(p->legend, &legend) || !in.evalString(p->trend, &trend))
        return;
    legend = withoutBlanks(legend);
    trend = withoutBlanks(trend);
    // Out-of-range types are clamped: -3 becomes 0, which gives XYScatterSmooth. 4 gives
    // XYScatter, and 1 to 3 give the chart types that follow XYScatterSmooth in the layer's
    // numbering.
    type = std::clamp(type, 0, 4);
    const int chartType = type == 4 ? xl::XYScatter : xl::XYScatterSmooth + type;

    int legendPosition = 0;
    // Only a single letter L, T, R or B places the legend. Any other text leaves 0, which removes
    // the legend below.
    if (legend.size() == 1) {
        const char16_t c = QChar(legend[0]).toUpper().unicode();
        legendPosition = c == u'L' ? xl::LegendLeft : c == u'T' ? xl::LegendTop : c == u'R' ? xl::LegendRight : c == u'B' ? xl::LegendBottom : 0;
    }
    // "T" adds a linear trendline to series 1, and "TE2" adds one with its equation to series 2.
    // The text after T and E is compiled on every run, not prepared.
    const bool withTrend = trend.startsWith(u'T', Qt::CaseInsensitive);
    bool withEquation = false;
    int series = 1;
    if (withTrend) {
        QStringView rest = QStringView(trend).mid(1);
        if (rest.startsWith(u'E', Qt::CaseInsensitive)) {
            withEquation = true;
            rest = rest.mid(1);
        }
        if (!rest.isEmpty() && !in.evalInteger(in.compileSimple(rest), &series))
            return;
    }
    if (!in.evalString(p->xTitle, &xTitle) || !in.evalString(p->yTitle, &yTitle) || !in.evalString(p->title, &title))
        return;

    excelCalls(in, OfficeMsg::ExcelChart, [&] {
        excel::Worksheet &sheet = x->app->activeSheet();
        const excel::Range data = sheet.range(cells[0], cells[1]);
        const excel::Range place = sheet.range(cells[2], cells[3]);
        // The chart is placed over the rectangle that the second range covers on the sheet.
        excel::Chart chart = sheet.chartObjects().add(place.left(), place.top(), place.width(), place.height()).chart();
        chart.setChartType(chartType);
        chart.setHasTitle(true);
        excel::ChartTitle chartTitle = chart.chartTitle();
        chart.setSourceData(data);
        chart.setPlotBy(xl::Columns);
        chartTitle.setCaption(title);
        excel::Axis xAxis = chart.axes(xl::Category, xl::Primary);
        excel::Axis yAxis = chart.axes(xl::Value, xl::Primary);
        xAxis.setHasMajorGridlines(true);
        xAxis.setHasTitle(true);
        yAxis.setHasTitle(true);
        xAxis.axisTitle().setText(xTitle);
        yAxis.axisTitle().setText(yTitle);
        if (legendPosition)
            chart.legend().setPosition(legendPosition);
        else
            chart.setHasLegend(false);
        chart.plotArea().interior().setColorIndex(2);
        // Without the trend letter, no trendline is added and series is not used.
        if (withTrend)
            chart.seriesCollection(series).trendlines().add(xl::Linear).setDisplayEquation(withEquation);
    });
}

} // namespace

// Fills the Word and Excel entries of the statement registry. It must run before any program does,
// since the registry is read-only while programs run.
void installOfficeStatements()
{
    setWordHandler(WordStmt::Create, wdCreate);
    setWordHandler(WordStmt::SaveClose, wdSaveClose);
    setWordHandler(WordStmt::TypeText, wdTypeText);
    setWordHandler(WordStmt::NewPrgr, wdNewPrgr);
    setWordHandler(WordStmt::SetPrgr, wdSetPrgr);
    setWordHandler(WordStmt::SetFont, wdSetFont);
    setWordHandler(WordStmt::Table, wdTable);
    setWordHandler(WordStmt::EndTable, wdEndTable);
    setWordHandler(WordStmt::Cell, wdCell);
    setWordHandler(WordStmt::AddRow, wdAddRow);
    setExcelHandler(ExcelStmt::Create, xdCreate);
    setExcelHandler(ExcelStmt::SaveClose, xdSaveClose);
    setExcelHandler(ExcelStmt::Sheet, xdSheet);
    setExcelHandler(ExcelStmt::CellOut, xdCellOut);
    setExcelHandler(ExcelStmt::Chart, xdChart);
}

} // namespace kvelt::q7lang
