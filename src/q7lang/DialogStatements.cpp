// The dialog statements: DIALOG starts a description, PUT_STRING, GET_NUMBER,
// GET_STR, CHECK, LIST and COMBO add to it, ACTIV_DIALOG shows it through the
// host and stores the entries; TRACE and GET_NUM need no description.
//
// Parameters are read from left to right, each up to its comma (the last
// one the rest of the line): integers and targets with their blanks
// removed, texts as they stand. A parameter that must be followed by a comma
// and is not is error 56333 at the moment the reading reaches it, after the
// parameters before it have been evaluated. A statement that fails adds
// nothing to the description.
#include "q7lang/DialogStatements.h"

#include "q7lang/Interpreter.h"
#include "q7lang/ProgramDialog.h"
#include "q7lang/ProgramText.h"
#include "q7lang/Q7Texts.h"

namespace kvelt::q7lang {

namespace {

// ---- the description of a run ----------------------------------------------------

struct DialogState : Interpreter::FamilyState {
    bool declared = false;
    ProgramDialog dialog;

    void endOfRun(Interpreter &) override
    {
        dialog.clear();
        declared = false;
    }
};

DialogState &stateOf(Interpreter &in) { return in.familyState<DialogState>(Interpreter::DialogFamily); }

// ---- parameters ----------------------------------------------------------------------

// What a parameter is read as.
enum class Param : std::uint8_t {
    Integer,     // a simple number rounded half away from zero
    NumTarget,   // a numeric variable or element
    StrTarget,   // a string variable or element
    AnyTarget,   // numeric or string, decided by an earlier parameter (COMBO)
    Number,      // a simple number
    Text,        // a string expression of at most 255 characters
};

struct Field {
    Param param = Param::Integer;
    SimpleNum num;
    q7lang::StrTarget str;
    StrExpr text;
};

// The fields of a statement, prepared once per line. `fields` holds those
// followed by their comma and the last one (the rest of the line); when a
// comma is missing, `fields` ends before the parameter that lacks it.
struct Fields {
    std::vector<Field> fields;
    bool complete = false;
    QString rest;   // the text after the last comma (LIST and COMBO lines)
};

Fields prepareFields(const Interpreter &in, QStringView t, std::initializer_list<Param> params, bool restIsLines = false)
{
    Fields f;
    qsizetype from = 0;
    const int count = int(params.size());
    int i = 0;
    for (Param p : params) {
        QStringView part;
        const bool last = i == count - 1 && !restIsLines;
        if (last) {
            part = t.mid(from);
        } else {
            const qsizetype c = t.indexOf(u',', from);
            if (c < 0)
                return f;
            part = t.mid(from, c - from);
            from = c + 1;
        }
        Field field;
        field.param = p;
        switch (p) {
        case Param::Integer:
        case Param::Number:
            field.num = in.compileSimple(withoutBlanks(part));
            break;
        case Param::NumTarget:
            field.num = in.compileNumTarget(withoutBlanks(part));
            break;
        case Param::StrTarget:
            field.str = in.compileStrTarget(withoutBlanks(part));
            break;
        case Param::AnyTarget:
            field.num = in.compileNumTarget(withoutBlanks(part));
            field.str = in.compileStrTarget(withoutBlanks(part));
            break;
        case Param::Text:
            field.text = in.compileString(part, kMaxLineChars);
            break;
        }
        f.fields.push_back(std::move(field));
        ++i;
    }
    if (restIsLines)
        f.rest = t.mid(from).toString();
    f.complete = true;
    return f;
}

// The variable of a numeric target, resolved now (an element's index is
// evaluated and checked).
bool numRef(Interpreter &in, const SimpleNum &t, VarRef *out)
{
    if (t.form == SimpleNum::Form::Var) {
        *out = {Kind::Number, t.var, -1};
        return true;
    }
    if (t.form == SimpleNum::Form::Elem) {
        float iv = 0;
        int i = 0;
        if (!in.evalSimple(*t.index, &iv) || !in.checkIndex(iv, int(in.numberArray(t.var).size()), &i))
            return false;
        *out = {Kind::Number, t.var, i};
        return true;
    }
    float *unused = nullptr;
    in.numTarget(t, &unused);   // sets the target's error
    return false;
}

bool strRef(Interpreter &in, const q7lang::StrTarget &t, VarRef *out)
{
    if (t.form == q7lang::StrTarget::Form::Var) {
        *out = {Kind::String, t.var, -1};
        return true;
    }
    if (t.form == q7lang::StrTarget::Form::Elem) {
        float iv = 0;
        int i = 0;
        if (!in.evalSimple(*t.index, &iv) || !in.checkIndex(iv, int(in.stringArray(t.var).size()), &i))
            return false;
        *out = {Kind::String, t.var, i};
        return true;
    }
    QString *unused = nullptr;
    in.strTarget(t, &unused);
    return false;
}

// The storage of a bound variable now; null when the reference names
// nothing (never for a reference resolved in this run).
float *numberOf(Interpreter &in, const VarRef &r)
{
    if (r.kind != Kind::Number || r.var < 0)
        return nullptr;
    if (r.element < 0)
        return &in.number(r.var);
    std::vector<float> &arr = in.numberArray(r.var);
    return size_t(r.element) < arr.size() ? &arr[size_t(r.element)] : nullptr;
}

QString *stringOf(Interpreter &in, const VarRef &r)
{
    if (r.kind != Kind::String || r.var < 0)
        return nullptr;
    if (r.element < 0)
        return &in.string(r.var);
    std::vector<QString> &arr = in.stringArray(r.var);
    return size_t(r.element) < arr.size() ? &arr[size_t(r.element)] : nullptr;
}

// The values of the parameters, evaluated from left to right.
struct Values {
    std::vector<int> ints;      // Integer fields, in order
    std::vector<float> numbers; // Number fields
    std::vector<VarRef> refs;   // targets
    std::vector<QString> texts; // Text fields
};

// Evaluates the fields in order; 56333 where a comma is missing. For an
// AnyTarget the string form is taken when `wantString` says so for the
// values read before it.
bool evaluate(Interpreter &in, const Fields &f, Values *v, const std::function<bool(const Values &)> &wantString = {})
{
    for (const Field &field : f.fields) {
        switch (field.param) {
        case Param::Integer: {
            int i = 0;
            if (!in.evalInteger(field.num, &i))
                return false;
            v->ints.push_back(i);
            break;
        }
        case Param::Number: {
            float x = 0;
            if (!in.evalSimple(field.num, &x))
                return false;
            v->numbers.push_back(x);
            break;
        }
        case Param::NumTarget:
        case Param::StrTarget:
        case Param::AnyTarget: {
            const bool string = field.param == Param::StrTarget || (field.param == Param::AnyTarget && wantString && wantString(*v));
            VarRef r;
            if (!(string ? strRef(in, field.str, &r) : numRef(in, field.num, &r)))
                return false;
            v->refs.push_back(r);
            break;
        }
        case Param::Text: {
            QString s;
            if (!in.evalString(field.text, &s))
                return false;
            v->texts.push_back(std::move(s));
            break;
        }
        }
    }
    if (!f.complete) {
        in.fail(Q7Msg::MissingChar, u',');
        return false;
    }
    return true;
}

// A statement's fields, prepared the first time its line runs.
struct FieldsPrepared : Prepared {
    Fields fields;
    // LIST and COMBO: the lines, either a string array named alone or the
    // items separated by commas.
    int lineArray = -1;
    std::vector<StrExpr> items;
};

FieldsPrepared &prepared(Interpreter &in, StatementSlot &st, std::initializer_list<Param> params, bool lines = false)
{
    if (auto *p = st.preparedAs<FieldsPrepared>())
        return *p;
    auto prep = std::make_unique<FieldsPrepared>();
    prep->fields = prepareFields(in, st.arguments(), params, lines);
    if (lines && prep->fields.complete) {
        const QString &rest = prep->fields.rest;
        const VarId *v = rest.contains(u',') ? nullptr : in.findName(withoutBlanks(rest));
        if (v && v->kind == Kind::String && v->array) {
            prep->lineArray = v->index;
        } else {
            for (QStringView item : QStringView(rest).split(u','))
                prep->items.push_back(in.compileString(item, kMaxLineChars));
        }
    }
    FieldsPrepared &p = *prep;
    st.prepared = std::move(prep);
    return p;
}

// The position rule: values below 1 become 0.
int position(int v) { return v < 1 ? 0 : v; }

// The control statements need a declared dialog.
DialogState *declaredDialog(Interpreter &in)
{
    DialogState &s = stateOf(in);
    if (!s.declared) {
        in.fail(Q7Msg::NoDialog);
        return nullptr;
    }
    return &s;
}

// ---- DIALOG and ACTIV_DIALOG -----------------------------------------------------------

struct TextPrepared : Prepared {
    StrExpr text;
};

StrExpr &preparedText(Interpreter &in, StatementSlot &st)
{
    auto *p = st.preparedAs<TextPrepared>();
    if (!p) {
        auto prep = std::make_unique<TextPrepared>();
        prep->text = in.compileString(st.arguments(), kMaxLineChars);
        p = prep.get();
        st.prepared = std::move(prep);
    }
    return p->text;
}

void dialog(Interpreter &in, StatementSlot &st)
{
    DialogState &s = stateOf(in);
    if (s.declared) {
        in.fail(Q7Msg::DialogNesting);
        return;
    }
    QString title;
    if (!in.evalString(preparedText(in, st), &title))
        return;
    s.dialog.clear();
    s.dialog.title = title;
    s.declared = true;
}

// Sets what each control shows from its variable.
void showValues(Interpreter &in, ProgramDialog &d)
{
    for (DialogControl &c : d.controls) {
        if (const float *n = numberOf(in, c.variable))
            c.showNumber(*n);
        else if (const QString *s = stringOf(in, c.variable))
            c.showString(*s);
    }
}

// Stores what the user left in the controls into their variables.
void storeValues(Interpreter &in, const ProgramDialog &d)
{
    for (const DialogControl &c : d.controls) {
        if (c.storesNumber()) {
            if (float *n = numberOf(in, c.variable))
                *n = c.storedNumber();
        } else if (QString *s = stringOf(in, c.variable)) {
            *s = c.storedString().left(kMaxLineChars);
        }
    }
}

struct TargetPrepared : Prepared {
    bool given = false;
    SimpleNum target;
};

void activDialog(Interpreter &in, StatementSlot &st)
{
    DialogState *s = declaredDialog(in);
    if (!s)
        return;
    if (s->dialog.isEmpty()) {
        in.fail(Q7Msg::EmptyDialog);
        return;
    }
    auto *p = st.preparedAs<TargetPrepared>();
    if (!p) {
        auto prep = std::make_unique<TargetPrepared>();
        const QString t = withoutBlanks(st.arguments());
        prep->given = !t.isEmpty();
        if (prep->given)
            prep->target = in.compileNumTarget(t);
        p = prep.get();
        st.prepared = std::move(prep);
    }
    VarRef result;
    if (p->given && !numRef(in, p->target, &result))
        return;

    ProgramDialog d = std::move(s->dialog);
    s->dialog.clear();
    for (int i = 0; i < int(d.controls.size()); ++i)
        d.controls[size_t(i)].controlId = DialogControl::kFirstId + i;
    showValues(in, d);
    const bool ok = in.host().showDialog(d);
    if (ok)
        storeValues(in, d);
    s->declared = false;
    if (float *r = numberOf(in, result))
        *r = ok ? 1.0f : 0.0f;
}

// ---- static texts and controls ------------------------------------------------------------

void putString(Interpreter &in, StatementSlot &st)
{
    DialogState *s = declaredDialog(in);
    if (!s)
        return;
    const FieldsPrepared &p = prepared(in, st, {Param::Integer, Param::Integer, Param::Text, Param::Text});
    Values v;
    if (!evaluate(in, p.fields, &v))
        return;
    StaticText t;
    t.left = 4 * position(v.ints[0]);
    t.top = 8 * position(v.ints[1]);
    t.height = 8;
    const QString style = withoutBlanks(v.texts[0]);
    t.bold = style.contains(u'B', Qt::CaseInsensitive);
    t.italic = style.contains(u'I', Qt::CaseInsensitive);
    t.underline = style.contains(u'U', Qt::CaseInsensitive);
    t.style = StaticText::kLeftAligned;
    t.text = v.texts[1];
    s->dialog.texts.push_back(std::move(t));
}

// GET_NUMBER and GET_STR: an edit field with its title at its left.
void editField(Interpreter &in, StatementSlot &st, ControlKind kind)
{
    DialogState *s = declaredDialog(in);
    if (!s)
        return;
    const Param target = kind == ControlKind::Number ? Param::NumTarget : Param::StrTarget;
    const FieldsPrepared &p = prepared(in, st, {target, Param::Integer, Param::Integer, Param::Integer, Param::Text});
    Values v;
    if (!evaluate(in, p.fields, &v))
        return;
    const int length = v.ints[0], x = position(v.ints[1]), y = position(v.ints[2]);
    const QString &title = v.texts[0];
    if (!title.isEmpty()) {
        StaticText t;
        t.left = 4 * x - 4;
        t.top = 8 * y;
        t.height = 12;
        t.style = StaticText::kRightCentred;
        t.text = title;
        s->dialog.texts.push_back(std::move(t));
    }
    DialogControl c;
    c.rect = {4 * x, 8 * y, 4 * length, 12};
    c.kind = kind;
    c.variable = v.refs[0];
    c.label = title;
    s->dialog.controls.push_back(std::move(c));
}

void getNumber(Interpreter &in, StatementSlot &st) { editField(in, st, ControlKind::Number); }
void getStr(Interpreter &in, StatementSlot &st) { editField(in, st, ControlKind::String); }

void check(Interpreter &in, StatementSlot &st)
{
    DialogState *s = declaredDialog(in);
    if (!s)
        return;
    const FieldsPrepared &p = prepared(in, st, {Param::NumTarget, Param::Integer, Param::Integer, Param::Text});
    Values v;
    if (!evaluate(in, p.fields, &v))
        return;
    const int x = position(v.ints[0]), y = position(v.ints[1]);
    const QString &title = v.texts[0];
    DialogControl c;
    c.rect = {4 * x, 8 * y, 4 * int(title.size()) + 16, 10};
    c.kind = ControlKind::Check;
    c.variable = v.refs[0];
    c.caption = title;
    c.label = title;
    s->dialog.controls.push_back(std::move(c));
}

// The lines of LIST and COMBO: the first n elements of a string array named
// alone, or the first n items. A list of fewer items keeps those given.
bool listLines(Interpreter &in, const FieldsPrepared &p, int n, QStringList *lines)
{
    if (p.lineArray >= 0) {
        const std::vector<QString> &arr = in.stringArray(p.lineArray);
        if (size_t(n) > arr.size()) {
            in.fail(Q7Msg::ListTooLong);
            return false;
        }
        for (int i = 0; i < n; ++i)
            lines->append(arr[size_t(i)]);
        return true;
    }
    for (int i = 0; i < n && size_t(i) < p.items.size(); ++i) {
        QString line;
        if (!in.evalString(p.items[size_t(i)], &line))
            return false;
        lines->append(line);
    }
    return true;
}

// LIST and COMBO after their leading parameters: n, width, height, x, y,
// title and the lines (`ints` from n on).
void addList(Interpreter &in, DialogState &s, const FieldsPrepared &p, const Values &v, size_t firstInt, DialogControl c)
{
    const int n = std::max(v.ints[firstInt], 1);   // n below 2 is 1
    const int width = v.ints[firstInt + 1], height = v.ints[firstInt + 2];
    const int x = std::max(v.ints[firstInt + 3], 1);   // x below 2 is 1
    const int y = position(v.ints[firstInt + 4]);
    const QString &title = v.texts[0];
    if (!listLines(in, p, n, &c.lines))
        return;
    if (!title.isEmpty()) {
        StaticText t;
        t.left = 4 * x;
        t.top = 8 * y - 8;
        t.height = 8;
        t.text = title;
        s.dialog.texts.push_back(std::move(t));
    }
    c.rect = {4 * x, 8 * y, 4 * width, 8 * height};
    c.lineCount = n;
    c.label = title;
    s.dialog.controls.push_back(std::move(c));
}

void list(Interpreter &in, StatementSlot &st)
{
    DialogState *s = declaredDialog(in);
    if (!s)
        return;
    const FieldsPrepared &p = prepared(in, st,
                                       {Param::NumTarget, Param::Integer, Param::Integer, Param::Integer, Param::Integer,
                                        Param::Integer, Param::Text},
                                       true);
    Values v;
    if (!evaluate(in, p.fields, &v))
        return;
    DialogControl c;
    c.kind = ControlKind::List;
    c.variable = v.refs[0];
    addList(in, *s, p, v, 0, std::move(c));
}

int comboType(int given) { return std::clamp(given, 1, 3); }

void combo(Interpreter &in, StatementSlot &st)
{
    DialogState *s = declaredDialog(in);
    if (!s)
        return;
    const FieldsPrepared &p = prepared(in, st,
                                       {Param::Integer, Param::AnyTarget, Param::Integer, Param::Integer, Param::Integer,
                                        Param::Integer, Param::Integer, Param::Text},
                                       true);
    Values v;
    // Types 1 and 2 edit a text, type 3 selects a line.
    if (!evaluate(in, p.fields, &v, [](const Values &before) { return comboType(before.ints[0]) != 3; }))
        return;
    DialogControl c;
    c.kind = ControlKind::Combo;
    c.comboType = comboType(v.ints[0]);
    c.variable = v.refs[0];
    addList(in, *s, p, v, 1, std::move(c));
}

// ---- TRACE and GET_NUM ---------------------------------------------------------------------------

void trace(Interpreter &in, StatementSlot &st)
{
    QString text;
    if (in.evalString(preparedText(in, st), &text))
        in.host().message(text, MsgIcon::Information);
}

void getNum(Interpreter &in, StatementSlot &st)
{
    const FieldsPrepared &p = prepared(in, st, {Param::NumTarget, Param::Number, Param::Text});
    Values v;
    if (!evaluate(in, p.fields, &v))
        return;
    ProgramDialog d = ProgramDialog::numberQuestion(v.texts[0], v.numbers[0]);
    if (!in.host().showDialog(d))
        return;
    const std::optional<float> entered = d.enteredNumber();
    if (float *n = numberOf(in, v.refs[0]); n && entered)
        *n = *entered;
}

} // namespace

void installDialogStatements()
{
    setStatementHandler(Stmt::Dialog, dialog);
    setStatementHandler(Stmt::ActivDialog, activDialog);
    setStatementHandler(Stmt::PutString, putString);
    setStatementHandler(Stmt::GetNumber, getNumber);
    setStatementHandler(Stmt::GetStr, getStr);
    setStatementHandler(Stmt::Check, check);
    setStatementHandler(Stmt::List, list);
    setStatementHandler(Stmt::Combo, combo);
    setStatementHandler(Stmt::Trace, trace);
    setStatementHandler(Stmt::GetNum, getNum);
}

} // namespace kvelt::q7lang
