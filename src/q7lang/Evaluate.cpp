// Running the prepared forms: simple numbers, targets, string expressions,
// conditions and the recorded steps of full expressions.
#include "q7lang/Functions.h"
#include "q7lang/Interpreter.h"
#include "q7lang/Q7Texts.h"

#include "base/Messages.h"
#include "base/Numbers.h"

#include <charconv>
#include <cmath>

namespace kvelt::q7lang {

namespace {

// Right-aligns the characters b..e in a field of `width`, as printf's width does. Shorter text
// gets leading blanks, and longer text is kept whole.
QString padLeft(const char *b, const char *e, int width)
{
    QString s = QString::fromLatin1(b, e - b);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), u' '));
    return s;
}

// printf "%9g" without the locale.
QString formatGeneral9(double v)
{
    char buf[64];
    // General format with 6 significant digits is %g's default precision. For example, 0.5 gives
    // "0.5", padded to "      0.5", and 1234567 gives "1.23457e+06", which is longer than 9 and so
    // gets no padding.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return padLeft(buf, r.ptr, 9);
}

// printf "%*.*f" without the locale (a negative precision is the default 6).
QString formatFixedWidth(double v, int width, int decimals)
{
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals < 0 ? 6 : decimals);
    // When the digits do not fit the buffer (for example with a very large precision), the result
    // is only blanks of the field width.
    if (r.ec != std::errc())
        return padLeft(buf, buf, width);
    return padLeft(buf, r.ptr, width);
}

} // namespace

// ---------------------------------------------------------------- simple forms

bool Interpreter::checkIndex(float v, int size, int *index)
{
    // Rounds by adding 0.5 and turns the 1-based value into a 0-based index. For example, 2.6
    // gives r 3.1 and index 2. With size 3, values from 0.5 up to below 3.5 are accepted. The
    // negated comparisons also reject NaN, and a size of 0 rejects everything.
    const double r = double(v) + 0.5;
    if (!(r >= 1.0) || !(r < double(size) + 1.0)) {
        fail(Q7Msg::IndexOutOfBounds);
        return false;
    }
    *index = int(r) - 1;
    return true;
}

bool Interpreter::evalSimple(const SimpleNum &n, float *out)
{
    // Const and Var read without checks, because the variable indices come from compilation. Elem
    // evaluates its index recursively and checks it against the array's current size. Fail reports
    // the error recorded when the form was compiled.
    switch (n.form) {
    case SimpleNum::Form::Const:
        *out = n.value;
        return true;
    case SimpleNum::Form::Var:
        *out = m_numbers[size_t(n.var)];
        return true;
    case SimpleNum::Form::Elem: {
        float iv = 0;
        int i = 0;
        const std::vector<float> &arr = m_numArrays[size_t(n.var)];
        if (!evalSimple(*n.index, &iv) || !checkIndex(iv, int(arr.size()), &i))
            return false;
        *out = arr[size_t(i)];
        return true;
    }
    case SimpleNum::Form::Fail:
        break;
    }
    fail(n.fail);
    return false;
}

bool Interpreter::evalInteger(const SimpleNum &n, int *out)
{
    float v = 0;
    if (!evalSimple(n, &v))
        return false;
    *out = roundSaturate<int>(v);
    return true;
}

bool Interpreter::numTarget(const SimpleNum &t, float **out)
{
    // Returns a pointer into the interpreter's tables, which stays valid only while that table
    // keeps its size. A constant cannot be assigned to, so it is reported as UnknownName.
    switch (t.form) {
    case SimpleNum::Form::Var:
        *out = &m_numbers[size_t(t.var)];
        return true;
    case SimpleNum::Form::Elem: {
        float iv = 0;
        int i = 0;
        std::vector<float> &arr = m_numArrays[size_t(t.var)];
        if (!evalSimple(*t.index, &iv) || !checkIndex(iv, int(arr.size()), &i))
            return false;
        *out = &arr[size_t(i)];
        return true;
    }
    case SimpleNum::Form::Const:
        fail(Q7Msg::UnknownName);
        return false;
    case SimpleNum::Form::Fail:
        break;
    }
    fail(t.fail);
    return false;
}

bool Interpreter::strTarget(const StrTarget &t, QString **out)
{
    switch (t.form) {
    case StrTarget::Form::Var:
        *out = &m_strings[size_t(t.var)];
        return true;
    case StrTarget::Form::Elem: {
        float iv = 0;
        int i = 0;
        std::vector<QString> &arr = m_strArrays[size_t(t.var)];
        if (!evalSimple(*t.index, &iv) || !checkIndex(iv, int(arr.size()), &i))
            return false;
        *out = &arr[size_t(i)];
        return true;
    }
    case StrTarget::Form::Fail:
        break;
    }
    fail(t.fail);
    return false;
}

// ---------------------------------------------------------------- strings

bool Interpreter::insertString(const StrPiece &p, QString *out)
{
    QString *src = nullptr;
    if (!strTarget(p.str, &src))
        return false;
    // Works on a copy, so cutting and padding never change the source variable.
    QString text = *src;
    if (p.first) {
        int first = 0, last = 0;
        if (!evalInteger(*p.first, &first) || !evalInteger(*p.last, &last))
            return false;
        const int len = int(text.size());
        // Both bounds are clamped to 1..len before the cut. For example, "ABCDE" with first 0 and
        // last 9 becomes 1..5, the whole text, and "ABCDE" with 4 and 2 gives an empty string. An
        // empty source stays empty.
        first = std::min(std::max(first, 1), len);
        last = std::min(std::max(last, 1), len);
        text = len == 0 || last < first ? QString() : text.mid(first - 1, last - first + 1);
    }
    // A negative width leaves the text as it is. Otherwise longer text is cut to the width, and
    // shorter text is padded with blanks on the left when right-aligned or on the right otherwise.
    if (p.width >= 0) {
        if (text.size() > p.width)
            text.truncate(p.width);
        else if (p.rightAligned)
            text.prepend(QString(p.width - text.size(), u' '));
        else
            text.append(QString(p.width - text.size(), u' '));
    }
    out->append(text);
    return true;
}

bool Interpreter::insertNumber(const StrPiece &p, QString *out)
{
    float v = 0;
    if (!evalSimple(p.num, &v))
        return false;
    // The fixed form takes the piece's field width and decimals (a negative count gives 6); any
    // other number is written in the %9g form.
    out->append(p.fixed ? formatFixedWidth(v, p.fieldWidth, p.decimals) : formatGeneral9(v));
    return true;
}

bool Interpreter::evalString(const StrExpr &e, QString *out)
{
    // A constant string is returned at once, without the maxLength cut applied below.
    if (e.isConstant) {
        *out = e.constant;
        return true;
    }
    QString s;
    for (const StrPiece &p : e.pieces) {
        switch (p.form) {
        case StrPiece::Form::Text:
            s += p.text;
            break;
        case StrPiece::Form::Str:
            if (!insertString(p, &s))
                return false;
            break;
        case StrPiece::Form::Num:
            if (!insertNumber(p, &s))
                return false;
            break;
        case StrPiece::Form::Fail:
            fail(p.fail);
            return false;
        }
    }
    // The cut to maxLength comes only after all pieces are joined; a shorter result is left
    // unchanged.
    s.truncate(e.maxLength);
    *out = std::move(s);
    return true;
}

// ---------------------------------------------------------------- conditions

bool Interpreter::evalCondition(const Condition &c, bool *out)
{
    // An error found when the condition was compiled is reported only now, when the condition
    // runs.
    if (c.fail.id) {
        fail(c.fail);
        return false;
    }
    auto side = [&](const Condition::Side &s, float *v) {
        // An input-state side takes its number as a 1-based input index and yields -1 for a set
        // input and 0 otherwise, so it compares like any number.
        if (!s.inputState)
            return evalSimple(s.num, v);
        float iv = 0;
        int i = 0;
        if (!evalSimple(s.num, &iv) || !checkIndex(iv, inputCount(), &i))
            return false;
        *v = m_inputs[size_t(i)] ? -1.0f : 0.0f;
        return true;
    };
    float l = 0, r = 0;
    if (!side(c.left, &l) || !side(c.right, &r))
        return false;
    switch (c.cmp) {
    case Condition::Cmp::Less: *out = l < r; break;
    case Condition::Cmp::Greater: *out = l > r; break;
    case Condition::Cmp::Equal: *out = l == r; break;
    case Condition::Cmp::GreaterEq: *out = l >= r; break;
    case Condition::Cmp::LessEq: *out = l <= r; break;
    case Condition::Cmp::NotEqual: *out = l != r; break;
    }
    return true;
}

// ---------------------------------------------------------------- expressions

bool Interpreter::evalNumberOperand(const Expr &e, int id, float *out)
{
    // A fast path for the three plain number forms that builds no Value. A Slot beyond the slots
    // pushed so far falls through to UnknownName, and every other form goes through evalOperand
    // and must turn out a number.
    const Operand &o = e.operands[size_t(id)];
    switch (o.form) {
    case Operand::Form::Const:
        *out = o.value;
        return true;
    case Operand::Form::Slot:
        if (size_t(o.a) >= m_slots.size())
            break;
        *out = m_slots[size_t(o.a)];
        return true;
    case Operand::Form::NumVar:
        *out = m_numbers[size_t(o.a)];
        return true;
    default: {
        Value v;
        if (!evalOperand(e, id, &v))
            return false;
        if (v.kind != Kind::Number) {
            fail(Q7Msg::TypeMismatch);
            return false;
        }
        *out = v.number;
        return true;
    }
    }
    fail(Q7Msg::UnknownName);
    return false;
}

bool Interpreter::evalOperand(const Expr &e, int id, Value *out)
{
    const Operand &o = e.operands[size_t(id)];
    // The Value's kind is the compiled kind of the operand, set before any evaluation.
    out->kind = o.kind;
    auto index = [&](int size, int *i) {
        float v = 0;
        return evalNumberOperand(e, o.index, &v) && checkIndex(v, size, i);
    };
    switch (o.form) {
    case Operand::Form::Const:
        out->number = o.value;
        return true;
    case Operand::Form::Slot:
    case Operand::Form::NumVar:
        return evalNumberOperand(e, id, &out->number);
    case Operand::Form::Tmp:
        if (size_t(o.a) < m_tmpCurves.size() && m_tmpCurves[size_t(o.a)]) {
            // A temporary curve is moved out, so each one can be used once only; a second use
            // finds it empty and fails with UnknownName.
            out->curve = std::move(m_tmpCurves[size_t(o.a)]);
            return true;
        }
        break;
    case Operand::Form::NumElem: {
        const std::vector<float> &arr = m_numArrays[size_t(o.a)];
        int i = 0;
        if (!index(int(arr.size()), &i))
            return false;
        out->number = arr[size_t(i)];
        return true;
    }
    case Operand::Form::StrVar:
        out->string = &m_strings[size_t(o.a)];
        return true;
    case Operand::Form::StrElem: {
        std::vector<QString> &arr = m_strArrays[size_t(o.a)];
        int i = 0;
        if (!index(int(arr.size()), &i))
            return false;
        out->string = &arr[size_t(i)];
        return true;
    }
    case Operand::Form::CurveVar:
    case Operand::Form::CurveElem: {
        int element = -1;
        if (o.form == Operand::Form::CurveElem && !index(m_curveArraySizes[size_t(o.a)], &element))
            return false;
        // Maps the variable, or the element with its checked index, to its curve slot; element
        // stays -1 for a variable.
        const int slot = curveSlot(VarId{Kind::Curve, o.form == Operand::Form::CurveElem, o.a}, element);
        out->curve = std::make_unique<db::DbCurve>();
        return loadCurve(slot, out->curve.get());
    }
    case Operand::Form::Input: {
        int i = 0;
        if (!index(inputCount(), &i))
            return false;
        // An input that was never set is refused before any reading; readInputCurve takes the
        // 1-based input number.
        if (!m_inputs[size_t(i)]) {
            fail(Q7Msg::InputUninitialized);
            return false;
        }
        out->curve = std::make_unique<db::DbCurve>();
        out->input = true;
        return readInputCurve(i + 1, out->curve.get());
    }
    case Operand::Form::Fail:
        fail(o.fail);
        return false;
    }
    fail(Q7Msg::UnknownName);
    return false;
}

bool Interpreter::evalExpr(const Expr &e, Value *out)
{
    // The recorded ops work on three stacks: number results go to m_slots, curve results to
    // m_tmpCurves and call arguments to m_args. Operands refer to slots and temporaries by
    // position, so all three must start empty for each expression. The steps stop at the first
    // failure.
    m_slots.clear();
    m_tmpCurves.clear();
    m_args.clear();
    bool ok = true;
    for (const Op &op : e.ops) {
        switch (op.code) {
        case Op::Code::Neg:
            ok = evalNegation(e, op);
            break;
        case Op::Code::Bin:
            ok = evalBinary(e, op);
            break;
        case Op::Code::Store: {
            Value v;
            ok = evalOperand(e, op.a, &v);
            if (!ok)
                break;
            if (v.kind == Kind::Number)
                m_slots.push_back(v.number);
            else if (v.kind == Kind::Curve)
                m_tmpCurves.push_back(std::move(v.curve));
            else {
                fail(Q7Msg::TypeMismatch);
                ok = false;
            }
            break;
        }
        case Op::Code::Arg: {
            Value v;
            ok = evalOperand(e, op.a, &v);
            if (ok && v.kind != op.expect) {
                fail(Q7Msg::TypeMismatch);
                ok = false;
            }
            if (ok)
                m_args.push_back(std::move(v));
            break;
        }
        case Op::Code::ArgArray: {
            Value v;
            v.kind = Kind::Number;
            // evalCall turns this number back into the array for functions in array mode.
            v.number = float(op.a);   // the array's index in its table
            m_args.push_back(std::move(v));
            break;
        }
        case Op::Code::Call:
            ok = evalCall(op);
            break;
        case Op::Code::Method:
            ok = evalMethod(op);
            break;
        case Op::Code::Fail:
            fail(op.fail);
            ok = false;
            break;
        }
        if (!ok)
            break;
    }
    if (ok) {
        // A negative result index means no result operand was recorded.
        if (e.result < 0) {
            fail(Q7Msg::UnknownName);
            ok = false;
        } else {
            ok = evalOperand(e, e.result, out);
        }
    }
    // Intermediate curves left over are dropped with the statement.
    m_tmpCurves.clear();
    // Also releases the curves held by the arguments of a step that failed midway.
    m_args.clear();
    return ok;
}

bool Interpreter::evalNegation(const Expr &e, const Op &op)
{
    Value v;
    if (!evalOperand(e, op.a, &v))
        return false;
    if (v.kind == Kind::Number) {
        m_slots.push_back(-v.number);
        return true;
    }
    if (v.kind == Kind::String) {
        fail(Q7Msg::TypeMismatch);
        return false;
    }
    // Negates a curve through LinearTransformation with scale -1 and offset 0, the parameter order
    // arithmetic also uses. The curve is changed in place and then pushed as a new temporary.
    const float params[2] = {-1.0f, 0.0f};
    if (!runMethod(ArithmeticMethod::LinearTransformation, params, *v.curve, nullptr))
        return false;
    m_tmpCurves.push_back(std::move(v.curve));
    return true;
}

bool Interpreter::evalBinary(const Expr &e, const Op &op)
{
    const Operand &a = e.operands[size_t(op.a)];
    const Operand &b = e.operands[size_t(op.b)];
    // Two number operands take this path, which moves no curves. A zero divisor is refused, and
    // any operator other than '/', '*' and '-' adds.
    if (a.form != Operand::Form::Fail && b.form != Operand::Form::Fail && a.kind == Kind::Number && b.kind == Kind::Number) {
        float l = 0, r = 0;
        if (!evalNumberOperand(e, op.a, &l) || !evalNumberOperand(e, op.b, &r))
            return false;
        float v = 0;
        switch (op.oper) {
        case u'/':
            if (r == 0.0f) {
                fail(Q7Msg::DivisionByZero);
                return false;
            }
            v = l / r;
            break;
        case u'*': v = l * r; break;
        case u'-': v = l - r; break;
        default: v = l + r; break;
        }
        m_slots.push_back(v);
        return true;
    }
    Value l, r;
    if (!evalOperand(e, op.a, &l) || !evalOperand(e, op.b, &r))
        return false;
    if (l.kind == Kind::String || r.kind == Kind::String) {
        fail(Q7Msg::TypeMismatch);
        return false;
    }
    return arithmetic(op.oper, l, r);
}

// Curve arithmetic through the processing methods.
bool Interpreter::arithmetic(char16_t oper, Value &l, Value &r)
{
    using namespace ArithmeticMethod;
    if (l.kind == Kind::Number && r.kind == Kind::Number) {
        // Not reached: numbers take the fast path.
        m_slots.push_back(oper == u'+' ? l.number + r.number : oper == u'-' ? l.number - r.number : oper == u'*' ? l.number * r.number : l.number / r.number);
        return true;
    }
    if (l.kind == Kind::Curve && r.kind == Kind::Curve) {
        // Curve with curve: code 1 to 4 stands for +, -, *, /, with Limiter as the second
        // parameter. The result is written into the left curve, which becomes the temporary.
        const float code = oper == u'+' ? 1.0f : oper == u'-' ? 2.0f : oper == u'*' ? 3.0f : 4.0f;
        const float params[2] = {code, Limiter};
        if (!runMethod(Arithmetic, params, *l.curve, r.curve.get()))
            return false;
        m_tmpCurves.push_back(std::move(l.curve));
        return true;
    }
    // Curve with number is a linear transformation {scale, offset}: x+c is {1,c}, x-c is {1,-c},
    // x*c is {c,0} and x/c is {1/c,0}. For example, x/4 gives scale 0.25. A zero divisor is
    // refused before the division.
    if (l.kind == Kind::Curve) {
        const float c = r.number;
        float params[2] = {1.0f, 0.0f};
        switch (oper) {
        case u'+': params[1] = c; break;
        case u'-': params[1] = -c; break;
        case u'*': params[0] = c; break;
        default:
            if (c == 0.0f) {
                fail(Q7Msg::DivisionByZero);
                return false;
            }
            params[0] = 1.0f / c;
            break;
        }
        if (!runMethod(LinearTransformation, params, *l.curve, nullptr))
            return false;
        m_tmpCurves.push_back(std::move(l.curve));
        return true;
    }
    // Number with curve: c+x is {1,c}, c-x is {-1,c} and c*x is {c,0}, while c/x goes through
    // InverseValue with c and Limiter. The right curve is changed and pushed.
    const float c = l.number;
    if (oper == u'/') {
        const float params[2] = {c, Limiter};
        if (!runMethod(InverseValue, params, *r.curve, nullptr))
            return false;
    } else {
        float params[2] = {1.0f, 0.0f};
        if (oper == u'+')
            params[1] = c;
        else if (oper == u'-')
            params[0] = -1.0f, params[1] = c;
        else
            params[0] = c;
        if (!runMethod(LinearTransformation, params, *r.curve, nullptr))
            return false;
    }
    m_tmpCurves.push_back(std::move(r.curve));
    return true;
}

bool Interpreter::runMethod(processing::MethodId id, std::span<const float> params, db::DbCurve &curve, const db::DbCurve *second)
{
    // Here a refusal goes to abandonWithMessage, unlike evalMethod, which shows the message and
    // then fails with MethodFailed.
    const int refusal = methods().apply(id, params, curve, second, methodContext());
    if (refusal == 0)
        return true;
    abandonWithMessage(msg(refusal));
    return false;
}

bool Interpreter::evalMethod(const Op &op)
{
    // The method's arguments are the last curveArgs+numberArgs entries of m_args, curves first.
    // The first curve is taken out and changed in place, a second one is only read, and the result
    // is pushed as a temporary. For example, 2 curves and 1 number with 5 entries give base 2,
    // curves at 2 and 3, and the number at 4.
    const size_t count = size_t(op.curveArgs + op.numberArgs);
    if (m_args.size() < count) {
        fail(Q7Msg::MissingParameter);
        return false;
    }
    const size_t base = m_args.size() - count;
    std::vector<float> params;
    params.reserve(size_t(op.numberArgs));
    for (int i = 0; i < op.numberArgs; ++i)
        params.push_back(m_args[base + size_t(op.curveArgs + i)].number);
    std::unique_ptr<db::DbCurve> curve = std::move(m_args[base].curve);
    const db::DbCurve *second = op.curveArgs > 1 ? m_args[base + 1].curve.get() : nullptr;
    const int refusal = methods().apply(op.method, params, *curve, second, methodContext());
    // The arguments are popped even on refusal, leaving m_args as it was before them.
    m_args.resize(base);
    if (refusal != 0) {
        m_host.message(msg(refusal), MsgIcon::Error);
        fail(Q7Msg::MethodFailed);
        return false;
    }
    m_tmpCurves.push_back(std::move(curve));
    return true;
}

bool Interpreter::evalCall(const Op &op)
{
    // Uses the same stack layout as evalMethod, with the last argumentCount entries taken as
    // curves, then numbers, then strings. The curves are only lent to the function through
    // pointers.
    const SFuncDesc &d = functionTable()[size_t(op.fn)];
    const size_t count = size_t(d.argumentCount());
    if (m_args.size() < count) {
        fail(Q7Msg::MissingParameter);
        return false;
    }
    size_t k = m_args.size() - count;
    const size_t base = k;
    FuncArgs fa;
    for (int i = 0; i < d.curveArgs(); ++i, ++k)
        (i == 0 ? fa.curve1 : fa.curve2) = m_args[k].curve.get();
    for (int i = 0; i < d.numberArgs(); ++i, ++k) {
        // In array mode the first number argument is the table index pushed by ArgArray.
        if (i == 0 && d.arrayMode())
            fa.array = &m_numArrays[size_t(m_args[k].number)];
        else
            fa.numbers[i] = m_args[k].number;
    }
    for (int i = 0; i < d.stringArgs(); ++i, ++k)
        fa.string = m_args[k].string;
    const float v = d.function(*this, fa);
    m_args.resize(base);
    // A function reports errors through the interpreter's failure state, not through its return
    // value, so failed() is checked before the result is pushed to m_slots.
    if (failed())
        return false;
    m_slots.push_back(v);
    return true;
}

} // namespace kvelt::q7lang
