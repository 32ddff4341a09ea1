// Preparing a line's parts: simple numbers, targets, string expressions,
// conditions and full expressions (the symbolic run of the text rewriting).
#include "q7lang/Functions.h"
#include "q7lang/Interpreter.h"
#include "q7lang/ProgramText.h"
#include "q7lang/Q7Texts.h"

#include "base/Numbers.h"

#include <cfloat>
#include <cmath>

namespace kvelt::q7lang {

namespace {

// Prefix of the tokens that stand for numeric sub-results. The slot number follows in decimal. The
// prefix is neither a digit, a minus nor an operator, so flat reads a token and its digits as one
// operand.
constexpr char16_t kNumToken = 0x00FA;    // a numeric intermediate
constexpr char16_t kCurveToken = 0x00DA;  // an intermediate curve

// A leading digit or minus always selects the constant path, so text such as "-a" is never read as
// a negated variable by the simple forms.
bool startsNumber(QStringView t) { return !t.isEmpty() && ((t[0] >= u'0' && t[0] <= u'9') || t[0] == u'-'); }
// These four characters are the only operand boundaries flat knows. Brackets and token prefixes
// are not among them.
bool isOperator(QChar c) { return c == u'+' || c == u'-' || c == u'*' || c == u'/'; }

// The position of the bracket that closes the one at `open`, counting
// nesting of the same pair; -1 when there is none.
qsizetype matching(QStringView t, qsizetype open, char16_t o, char16_t c)
{
    // The scan starts at `open` itself, so when t[open] is `o` the depth is already 1 after the
    // first step. Example: "a[b[1]]" with open 1 reaches depth 2 at position 3, returns to 1 at 5
    // and to 0 at 6, so the result is 6.
    int depth = 0;
    for (qsizetype i = open; i < t.size(); ++i) {
        if (t[i] == o)
            ++depth;
        else if (t[i] == c && --depth == 0)
            return i;
    }
    // Reached when the brackets never balance, including when t[open] is not `o` and no closing
    // bracket brings the depth to zero.
    return -1;
}

// Splits call arguments at the commas outside brackets.
QList<QStringView> splitArguments(QStringView t)
{
    // All three bracket kinds share one depth counter. Example: "x,f[a,b],3" gives "x", "f[a,b]"
    // and "3". Pieces keep any blanks they contain.
    QList<QStringView> out;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
        else if (c == u')' || c == u']' || c == u'}')
            --depth;
        else if (c == u',' && depth <= 0) {
            out.append(t.mid(start, i - start));
            start = i + 1;
        }
    }
    // The text after the last comma is always appended, so n top-level commas give n+1 pieces.
    // Empty text gives one empty piece, and a trailing comma gives an empty last piece.
    out.append(t.mid(start));
    return out;
}

// `missing` stays zero unless the error concerns a missing character.
Failure failure(int id, char16_t missing = 0) { return Failure{id, missing}; }

// A numeric constant: as much of a decimal number as the text holds
// (nothing gives 0); beyond the range of a single-precision number is 56334.
bool constantOf(QStringView t, float *out, Failure *f)
{
    // The parse can report a double overflow. A value that fits a double but not a float, such as
    // 1e39, is refused too, because its magnitude exceeds FLT_MAX.
    bool range = false;
    const double v = parseLeadingDouble(t, &range);
    if (range || std::fabs(v) > double(FLT_MAX)) {
        *f = failure(Q7Msg::ConstantOverflow);
        return false;
    }
    *out = float(v);
    return true;
}

} // namespace

// ---------------------------------------------------------------- simple forms

SimpleNum Interpreter::compileSimple(QStringView t) const
{
    // `n` starts in Form::Fail. Each early return leaves it there with `fail` set, and the failure
    // is reported when the number is evaluated.
    SimpleNum n;
    if (startsNumber(t)) {
        if (constantOf(t, &n.value, &n.fail))
            n.form = SimpleNum::Form::Const;
        return n;
    }
    // Only the first '[' marks an element and the name is the text before it. Any text after the
    // matching ']' is ignored, so "a[1]x" compiles as a[1].
    const qsizetype open = t.indexOf(u'[');
    if (open >= 0) {
        const qsizetype close = matching(t, open, u'[', u']');
        if (close < 0) {
            n.fail = failure(Q7Msg::MissingChar, u']');
            return n;
        }
        const VarId *v = findName(t.left(open));
        if (!v) {
            n.fail = failure(Q7Msg::UnknownName);
            return n;
        }
        if (v->kind != Kind::Number || !v->array) {
            n.fail = failure(Q7Msg::TypeMismatch);
            return n;
        }
        n.form = SimpleNum::Form::Elem;
        n.var = v->index;
        // The index is compiled recursively, so a[b[2]] works. A failure inside the index stays in
        // the index and surfaces only when it is evaluated.
        n.index = std::make_unique<SimpleNum>(compileSimple(t.mid(open + 1, close - open - 1)));
        return n;
    }
    // Without a bracket the whole text must be a declared name.
    const VarId *v = findName(t);
    if (!v) {
        n.fail = failure(Q7Msg::UnknownName);
        return n;
    }
    // A plain name must be a numeric scalar. An array named without an index is a type mismatch,
    // not an unknown name.
    if (v->kind != Kind::Number || v->array) {
        n.fail = failure(Q7Msg::TypeMismatch);
        return n;
    }
    n.form = SimpleNum::Form::Var;
    n.var = v->index;
    return n;
}

SimpleNum Interpreter::compileNumTarget(QStringView t) const
{
    // A target may never be a constant. Text starting with a digit or minus is reported as an
    // unknown name before compileSimple could accept it as a constant.
    if (t.isEmpty() || startsNumber(t)) {
        SimpleNum n;
        n.fail = failure(Q7Msg::UnknownName);
        return n;
    }
    return compileSimple(t);
}

namespace {

// The common form of string and curve targets.
template <class Target>
Target compileTarget(const Interpreter &in, QStringView t, Kind kind)
{
    Target out;
    const qsizetype open = t.indexOf(u'[');
    // This check comes before any bracket matching, so "A[" without a closing bracket still
    // reports an input on the left side.
    if (kind == Kind::Curve && t.startsWith(u"A[")) {
        out.fail = failure(Q7Msg::InputOnLeft);
        return out;
    }
    if (open >= 0) {
        const qsizetype close = matching(t, open, u'[', u']');
        if (close < 0) {
            out.fail = failure(Q7Msg::MissingChar, u']');
            return out;
        }
        const VarId *v = in.findName(t.left(open));
        if (!v) {
            out.fail = failure(Q7Msg::UnknownName);
            return out;
        }
        // The declared kind must equal the target's kind exactly. A numeric array cannot serve as
        // a string or curve target.
        if (v->kind != kind || !v->array) {
            out.fail = failure(Q7Msg::TypeMismatch);
            return out;
        }
        out.form = Target::Form::Elem;
        out.var = v->index;
        // Whatever the target's kind, the index is always a numeric simple number.
        out.index = std::make_unique<SimpleNum>(in.compileSimple(t.mid(open + 1, close - open - 1)));
        return out;
    }
    const VarId *v = in.findName(t);
    if (!v) {
        out.fail = failure(Q7Msg::UnknownName);
        return out;
    }
    if (v->kind != kind || v->array) {
        out.fail = failure(Q7Msg::TypeMismatch);
        return out;
    }
    out.form = Target::Form::Var;
    out.var = v->index;
    return out;
}

} // namespace

StrTarget Interpreter::compileStrTarget(QStringView t) const { return compileTarget<StrTarget>(*this, t, Kind::String); }

CurveTarget Interpreter::compileCurveTarget(QStringView t) const { return compileTarget<CurveTarget>(*this, t, Kind::Curve); }

// ---------------------------------------------------------------- string expressions

StrExpr Interpreter::compileString(QStringView text, int maxLength) const
{
    StrExpr e;
    e.maxLength = maxLength;
    // Everything from the first backslash-zero pair on is dropped before parsing, even inside an
    // unfinished insertion.
    const qsizetype zero = text.indexOf(u"\\0");
    if (zero >= 0)
        text = text.left(zero);
    // Plain characters collect here and become one Text piece when an insertion or the end of the
    // text flushes them.
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            StrPiece p;
            p.form = StrPiece::Form::Text;
            p.text = literal;
            e.pieces.push_back(std::move(p));
            literal.clear();
        }
    };
    // Callers break right after `fail`, so the Fail piece is the last one. Pieces before it still
    // run before the failure is reported.
    auto fail = [&](Failure f) {
        flush();
        StrPiece p;
        p.form = StrPiece::Form::Fail;
        p.fail = f;
        e.pieces.push_back(std::move(p));
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'$' && c != u'%') {
            literal.append(c);
            ++i;
            continue;
        }
        // A doubled "$$" or "%%" yields one literal character and opens no insertion.
        if (i + 1 < text.size() && text[i + 1] == c) {
            literal.append(c);
            i += 2;
            continue;
        }
        // An insertion ends at the next occurrence of the same character, with no nesting. In
        // "$a%b$" the inner text is "a%b".
        const qsizetype close = text.indexOf(c, i + 1);
        if (close < 0) {
            fail(failure(Q7Msg::MissingChar, c.unicode()));
            break;
        }
        const QStringView inner = text.mid(i + 1, close - i - 1);
        i = close + 1;
        StrPiece p;
        // Only the last backslash splits off the format suffix. The head before it is the operand
        // or name.
        const qsizetype slash = inner.lastIndexOf(u'\\');
        const QStringView head = slash >= 0 ? inner.left(slash) : inner;
        if (c == u'$') {
            p.form = StrPiece::Form::Str;
            if (slash >= 0) {
                const QStringView tail = inner.mid(slash + 1);
                p.rightAligned = !tail.isEmpty() && isBlank(tail[0]);
                p.width = int(std::clamp<std::int64_t>(parseLeadingInt(withoutBlanks(tail)), 0, maxLength));
            }
            const QString h = withoutBlanks(head);
            QStringView name = h;
            // A parenthesised pair after the name gives the first and last positions as simple
            // numbers. Both ')' and ',' are required, and each missing one ends the compilation
            // with its own MissingChar piece.
            const qsizetype paren = h.indexOf(u'(');
            if (paren >= 0) {
                name = QStringView(h).left(paren);
                const qsizetype closeParen = h.indexOf(u')', paren);
                if (closeParen < 0) {
                    fail(failure(Q7Msg::MissingChar, u')'));
                    break;
                }
                const QStringView pair = QStringView(h).mid(paren + 1, closeParen - paren - 1);
                const qsizetype comma = pair.indexOf(u',');
                if (comma < 0) {
                    fail(failure(Q7Msg::MissingChar, u','));
                    break;
                }
                p.first = std::make_unique<SimpleNum>(compileSimple(pair.left(comma)));
                p.last = std::make_unique<SimpleNum>(compileSimple(pair.mid(comma + 1)));
            }
            // The name part may itself be a string array element, as in "$s[2](1,3)$".
            p.str = compileStrTarget(name);
        } else {
            p.form = StrPiece::Form::Num;
            if (slash >= 0) {
                // "%x\8.2%" gives wd 8.2, a field width of 8 (clamped to 1..70, so "\0.3" gives
                // 1), and decimals from the fractional part times ten plus 0.5.
                const double wd = parseLeadingDouble(withoutBlanks(inner.mid(slash + 1)));
                const double whole = std::trunc(wd);
                p.fixed = true;
                p.fieldWidth = int(std::clamp(whole, 1.0, 70.0));
                p.decimals = saturateCast<int>((wd - whole) * 10.0 + 0.5);
            }
            // Without a backslash `fixed` stays false and the number keeps the default form.
            p.num = compileSimple(withoutBlanks(head));
        }
        flush();
        e.pieces.push_back(std::move(p));
    }
    flush();
    // Any piece other than Text clears isConstant, a Fail piece included.
    for (const StrPiece &p : e.pieces)
        if (p.form != StrPiece::Form::Text)
            e.isConstant = false;
    // A text without insertions is joined and cut to maxLength here, so a run needs no evaluation
    // for it.
    if (e.isConstant) {
        for (const StrPiece &p : e.pieces)
            e.constant += p.text;
        e.constant.truncate(maxLength);
    }
    return e;
}

// ---------------------------------------------------------------- conditions

Condition Interpreter::compileCondition(QStringView text) const
{
    Condition c;
    // The operators are searched for in the blank-stripped text, and the sides are taken from that
    // same text.
    const QString t = withoutBlanks(text);
    // Table order decides, not position in the text. In "a<=b<<c", "<<" is found first, so the
    // left side is "a<=b" and compiles as whatever compileSimple makes of it.
    static const struct {
        const char16_t *text;
        Condition::Cmp cmp;
    } kOps[] = {{u"<<", Condition::Cmp::Less},    {u">>", Condition::Cmp::Greater},  {u"==", Condition::Cmp::Equal},
                {u">=", Condition::Cmp::GreaterEq}, {u"<=", Condition::Cmp::LessEq}, {u"<>", Condition::Cmp::NotEqual}};
    qsizetype pos = -1;
    for (const auto &op : kOps) {
        pos = t.indexOf(QStringView(op.text));
        if (pos >= 0) {
            c.cmp = op.cmp;
            break;
        }
    }
    // Empty text or text without any of the six operators fails as a whole, and no side is
    // compiled.
    if (t.isEmpty() || pos < 0) {
        c.fail = failure(Q7Msg::UnknownCondition);
        return c;
    }
    auto side = [&](QStringView s, Condition::Side *out) {
        // "A[i]" on either side reads the state of input i. The match starts at position 1, the
        // '[' itself, and the index is the text between "A[" and its ']'.
        if (s.startsWith(u"A[")) {
            out->inputState = true;
            const qsizetype close = matching(s, 1, u'[', u']');
            if (close < 0)
                out->num.fail = failure(Q7Msg::MissingChar, u']');
            else
                out->num = compileSimple(s.mid(2, close - 2));
        } else {
            out->num = compileSimple(s);
        }
    };
    side(QStringView(t).left(pos), &c.left);
    // Every operator is two characters long, so the right side starts two characters after the
    // operator's position.
    side(QStringView(t).mid(pos + 2), &c.right);
    return c;
}

// ---------------------------------------------------------------- full expressions

// The symbolic run of the text rewriting: the text is rewritten exactly as
// the language does it, with tokens for the sub-results, and each step is
// recorded instead of computed. The token numbers are those the rewriting
// gives, so a token typed into the program is checked against the
// intermediate values in use at that moment.
class ExprCompiler {
public:
    // Holds references to the interpreter, used only for lookups, and to the Expr being filled.
    // Operands and ops are appended in the order the rewriting meets them.
    ExprCompiler(const Interpreter &in, Expr &out) : m_in(in), m_e(out) {}

    // Returns the index of the final operand in m_e.operands, or -1 once any step has stopped the
    // rewriting.
    int expression(QString t);

private:
    struct Call {
        QString name, inner;
        qsizetype length = 0;
    };
    // The name and arguments of the call at `p`, its nested calls done.
    bool callText(QString &t, qsizetype p, char16_t open, char16_t close, Call *call);
    // Rewrites the '$' call at `p` into a curve token in `t`.
    bool methodCall(QString &t, qsizetype p);
    // Rewrites the '#' call at `p` into a numeric token in `t`.
    bool functionCall(QString &t, qsizetype p);
    int flat(QString t);
    int operand(QStringView t);
    // Operand ids are positions in m_e.operands, and the ops refer to operands by these ids.
    int addOperand(Operand o)
    {
        m_e.operands.push_back(std::move(o));
        return int(m_e.operands.size()) - 1;
    }
    // After a Fail op m_stop makes every later call return -1. Nothing past the failure is
    // recorded, matching a run that stops at that point.
    void emitFail(Failure f)
    {
        Op op;
        op.code = Op::Code::Fail;
        op.fail = f;
        m_e.ops.push_back(op);
        m_stop = true;
    }
    // The kind an operand gives; false when evaluating it fails for sure.
    bool kindOf(int id, Kind *k) const
    {
        // A Fail operand gives no kind, which produce then treats as a step that fails when run.
        const Operand &o = m_e.operands[size_t(id)];
        if (o.form == Operand::Form::Fail)
            return false;
        *k = o.kind;
        return true;
    }
    // Records a step whose result is a value of `kind` and returns the
    // token that replaces its text.
    QString produce(const Op &op, std::optional<Kind> kind)
    {
        m_e.ops.push_back(op);
        // Numbers and curves are counted separately. The first numeric step yields the numeric
        // prefix plus "0", and the first curve step yields the curve prefix plus "0".
        if (!kind || *kind == Kind::String) {
            m_stop = true;   // the step fails when it runs
            return {};
        }
        if (*kind == Kind::Number)
            return QChar(kNumToken) + QString::number(m_numbers++);
        // Each new curve starts untaken, and operand marks it taken on its first read.
        m_curveTaken.push_back(false);
        return QChar(kCurveToken) + QString::number(m_curvesMade++);
    }
    bool argument(QStringView piece, Kind expect);

    const Interpreter &m_in;
    Expr &m_e;
    // Numeric slots made so far. A typed numeric token must name one below this count.
    int m_numbers = 0;
    int m_curvesMade = 0;
    // One flag per curve made. A curve token may be read only once.
    std::vector<bool> m_curveTaken;
    // Set by any step that fails for sure. It makes expression, flat and the loops above them
    // stop.
    bool m_stop = false;
};

int ExprCompiler::expression(QString t)
{
    // After a stop the caller still gets -1, so it records nothing further.
    if (m_stop)
        return -1;
    qsizetype p;
    // The order is fixed: every '$' method call first, then every '#' function call, then
    // parentheses, then the operators in flat. Each loop searches again from the start because a
    // rewrite changes positions.
    while ((p = t.indexOf(u'$')) >= 0)
        if (!methodCall(t, p))
            return -1;
    while ((p = t.indexOf(u'#')) >= 0)
        if (!functionCall(t, p))
            return -1;
    // The first '(' is taken and its group compiled recursively, which handles nesting. Example:
    // "(a+b)*c" records a Bin op for a+b, a Store into the next slot, then "token*c" in flat.
    while ((p = t.indexOf(u'(')) >= 0) {
        const qsizetype q = matching(t, p, u'(', u')');
        if (q < 0) {
            emitFail(failure(Q7Msg::MissingChar, u')'));
            return -1;
        }
        // The group's contents are compiled by a recursive call, so groups nested inside it are
        // handled there.
        const int r = expression(t.mid(p + 1, q - p - 1));
        if (r < 0)
            return -1;
        Op op;
        op.code = Op::Code::Store;
        op.a = r;
        Kind k;
        // A group's result is copied into a fresh intermediate, so the token replacing the group
        // always names a new slot or curve.
        const QString token = produce(op, kindOf(r, &k) ? std::optional<Kind>(k) : std::nullopt);
        if (m_stop)
            return -1;
        t.replace(p, q - p + 1, token);
    }
    return flat(std::move(t));
}

bool ExprCompiler::argument(QStringView piece, Kind expect)
{
    // Empty pieces include those missing because the call gave too few commas.
    if (piece.isEmpty()) {
        emitFail(failure(Q7Msg::MissingParameter));
        return false;
    }
    // An argument is a full expression. Its ops are recorded before the Arg op that consumes it.
    const int r = expression(piece.toString());
    if (r < 0)
        return false;
    Op op;
    op.code = Op::Code::Arg;
    op.a = r;
    op.expect = expect;
    m_e.ops.push_back(op);
    Kind k;
    // On a kind mismatch the Arg op carrying `expect` is already recorded, so the run meets the
    // mismatch at this step. Compilation stops without a separate Fail op.
    if (!kindOf(r, &k) || k != expect) {
        m_stop = true;
        return false;
    }
    return true;
}

bool ExprCompiler::callText(QString &t, qsizetype p, char16_t open, char16_t close, Call *call)
{
    // The opening bracket is searched from the character after the marker, and the name is
    // everything in between. Example: "$Smooth{c,3}" gives name "Smooth", inner "c,3" and length
    // 12.
    const qsizetype b = t.indexOf(QChar(open), p + 1);
    if (b < 0) {
        emitFail(failure(Q7Msg::MissingChar, open));
        return false;
    }
    const qsizetype e = matching(t, b, open, close);
    if (e < 0) {
        emitFail(failure(Q7Msg::MissingChar, close));
        return false;
    }
    call->name = t.mid(p + 1, b - p - 1);
    call->inner = t.mid(b + 1, e - b - 1);
    call->length = e - p + 1;
    // Calls of the same kind inside the arguments go first.
    const char16_t marker = t[p].unicode();
    qsizetype q;
    while ((q = call->inner.indexOf(QChar(marker))) >= 0)
        if (!(marker == u'$' ? methodCall(call->inner, q) : functionCall(call->inner, q)))
            return false;
    return true;
}

bool ExprCompiler::methodCall(QString &t, qsizetype p)
{
    Call call;
    if (!callText(t, p, u'{', u'}', &call))
        return false;
    const QString &name = call.name;
    const QString &inner = call.inner;
    // A name that is not a known method fails with UnknownMethod.
    const std::optional<processing::MethodId> id = m_in.methods().find(name);
    if (!id) {
        emitFail(failure(Q7Msg::UnknownMethod));
        return false;
    }
    const QList<QStringView> pieces = splitArguments(inner);
    // Two-curve methods take two curve arguments and all others take one, followed by
    // parameterCount numbers. Pieces beyond these are never looked at.
    const int curves = id->group == processing::kGroupTwoCurve ? 2 : 1;
    const int params = m_in.methods().parameterCount(*id);
    int k = 0;
    for (int i = 0; i < curves; ++i, ++k)
        if (!argument(k < pieces.size() ? pieces[k] : QStringView(), Kind::Curve))
            return false;
    for (int i = 0; i < params; ++i, ++k)
        if (!argument(k < pieces.size() ? pieces[k] : QStringView(), Kind::Number))
            return false;
    Op op;
    op.code = Op::Code::Method;
    op.method = *id;
    op.curveArgs = curves;
    op.numberArgs = params;
    // A method always yields a curve, so its token is always a curve token.
    const QString token = produce(op, Kind::Curve);
    t.replace(p, call.length, token);
    return true;
}

bool ExprCompiler::functionCall(QString &t, qsizetype p)
{
    Call call;
    if (!callText(t, p, u'[', u']', &call))
        return false;
    const QString &name = call.name;
    const QString &inner = call.inner;
    const int fn = findFunction(name);
    if (fn < 0) {
        emitFail(failure(Q7Msg::UnknownFunction));
        return false;
    }
    // Arguments are consumed in the order curves, numbers, strings, each from the next piece.
    const SFuncDesc &d = functionTable()[size_t(fn)];
    const QList<QStringView> pieces = splitArguments(inner);
    int k = 0;
    auto piece = [&](int i) { return i < pieces.size() ? pieces[i] : QStringView(); };
    for (int i = 0; i < d.curveArgs(); ++i, ++k)
        if (!argument(piece(k), Kind::Curve))
            return false;
    for (int i = 0; i < d.numberArgs(); ++i, ++k) {
        // In array mode the first numeric argument is a bare array name. It is recorded as
        // ArgArray with the array's index, and no expression is compiled for it.
        if (i == 0 && d.arrayMode()) {
            const QStringView s = piece(k);
            if (s.isEmpty()) {
                emitFail(failure(Q7Msg::MissingParameter));
                return false;
            }
            const VarId *v = m_in.findName(s);
            // A missing name, a non-numeric one or a scalar all report UnknownName.
            if (!v || v->kind != Kind::Number || !v->array) {
                emitFail(failure(Q7Msg::UnknownName));
                return false;
            }
            Op op;
            op.code = Op::Code::ArgArray;
            op.a = v->index;
            m_e.ops.push_back(op);
            continue;
        }
        if (!argument(piece(k), Kind::Number))
            return false;
    }
    for (int i = 0; i < d.stringArgs(); ++i, ++k)
        if (!argument(piece(k), Kind::String))
            return false;
    Op op;
    op.code = Op::Code::Call;
    op.fn = fn;
    // A '#' function always yields a number.
    const QString token = produce(op, Kind::Number);
    t.replace(p, call.length, token);
    return true;
}

int ExprCompiler::flat(QString t)
{
    if (m_stop)
        return -1;
    // A leading minus negates only the first operand, up to the next operator. "-a*b" becomes
    // (-a)*b. In "--a" the operand is empty, so its failure stops the rewriting.
    if (t.startsWith(u'-')) {
        qsizetype end = 1;
        while (end < t.size() && !isOperator(t[end]))
            ++end;
        Op op;
        op.code = Op::Code::Neg;
        op.a = operand(QStringView(t).mid(1, end - 1));
        Kind k;
        const QString token = produce(op, kindOf(op.a, &k) ? std::optional<Kind>(k) : std::nullopt);
        if (m_stop)
            return -1;
        t.replace(0, end, token);
    }
    // The operators are taken in a fixed order, each leftmost first: every '/', then '*', then
    // '-', then '+'. "a*b/c" becomes a*(b/c), and "a+b-c" becomes a+(b-c).
    for (const char16_t oper : {u'/', u'*', u'-', u'+'}) {
        qsizetype pos;
        while ((pos = t.indexOf(QChar(oper))) >= 0) {
            // The operands run outward from the operator to the nearest other operator or to the
            // end of the text. Tokens contain no operators, so they stay whole.
            qsizetype ls = pos;
            while (ls > 0 && !isOperator(t[ls - 1]))
                --ls;
            qsizetype re = pos + 1;
            while (re < t.size() && !isOperator(t[re]))
                ++re;
            Op op;
            op.code = Op::Code::Bin;
            op.oper = oper;
            op.a = operand(QStringView(t).mid(ls, pos - ls));
            op.b = operand(QStringView(t).mid(pos + 1, re - pos - 1));
            Kind ka, kb;
            std::optional<Kind> k;
            // Two numbers give a number and any curve gives a curve. A string or a failed operand
            // gives no kind, so produce stops the rewriting.
            if (kindOf(op.a, &ka) && kindOf(op.b, &kb) && ka != Kind::String && kb != Kind::String)
                k = ka == Kind::Number && kb == Kind::Number ? Kind::Number : Kind::Curve;
            const QString token = produce(op, k);
            if (m_stop)
                return -1;
            t.replace(ls, re - ls, token);
        }
    }
    // With every operator rewritten, the text is a single operand.
    return operand(t);
}

int ExprCompiler::operand(QStringView t)
{
    Operand o;
    auto fail = [&](Failure f) {
        o.form = Operand::Form::Fail;
        o.fail = f;
        return addOperand(std::move(o));
    };
    // An empty operand, as in "a+" or "a++b", is reported as an unknown name.
    if (t.isEmpty())
        return fail(failure(Q7Msg::UnknownName));
    if (startsNumber(t)) {
        if (!constantOf(t, &o.value, &o.fail))
            return fail(o.fail);
        o.form = Operand::Form::Const;
        o.kind = Kind::Number;
        return addOperand(std::move(o));
    }
    // A token may also be typed into the program. It is accepted only if it names an intermediate
    // already made at this point of the rewriting.
    if (t[0] == kNumToken || t[0] == kCurveToken) {
        const std::int64_t n = parseLeadingInt(t.mid(1));
        if (t[0] == kNumToken) {
            if (n < 0 || n >= m_numbers)
                return fail(failure(Q7Msg::UnknownName));
            o.form = Operand::Form::Slot;
            o.kind = Kind::Number;
        } else {
            // A curve intermediate is consumed by its read. A second reference to the same curve
            // token fails.
            if (n < 0 || n >= m_curvesMade || m_curveTaken[size_t(n)])
                return fail(failure(Q7Msg::UnknownName));
            m_curveTaken[size_t(n)] = true;
            o.form = Operand::Form::Tmp;
            o.kind = Kind::Curve;
        }
        o.a = int(n);
        return addOperand(std::move(o));
    }
    const qsizetype open = t.indexOf(u'[');
    if (open >= 0) {
        const qsizetype close = matching(t, open, u'[', u']');
        if (close < 0)
            return fail(failure(Q7Msg::MissingChar, u']'));
        const QStringView name = t.left(open);
        const QStringView index = t.mid(open + 1, close - open - 1);
        // "A[...]" is the input curve, and only its index operand is compiled.
        if (name == u"A") {
            o.form = Operand::Form::Input;
            o.kind = Kind::Curve;
        } else {
            const VarId *v = m_in.findName(name);
            // An indexed name may be an array of any kind, and its kind decides the element form.
            if (!v || !v->array)
                return fail(failure(Q7Msg::UnknownName));
            o.form = v->kind == Kind::Number ? Operand::Form::NumElem
                   : v->kind == Kind::String ? Operand::Form::StrElem
                                              : Operand::Form::CurveElem;
            o.kind = v->kind;
            o.a = v->index;
        }
        // The index is a single operand, not an expression. It is added first, so its id is lower
        // than the element's.
        const int indexId = operand(index);
        o.index = indexId;
        return addOperand(std::move(o));
    }
    const VarId *v = m_in.findName(t);
    // A name without brackets must be a scalar.
    if (!v || v->array)
        return fail(failure(Q7Msg::UnknownName));
    o.form = v->kind == Kind::Number ? Operand::Form::NumVar
           : v->kind == Kind::String ? Operand::Form::StrVar
                                      : Operand::Form::CurveVar;
    o.kind = v->kind;
    o.a = v->index;
    return addOperand(std::move(o));
}

Expr Interpreter::compileExpr(QStringView text) const
{
    Expr e;
    ExprCompiler c(*this, e);
    // The rewriting runs on the text with blanks removed.
    e.result = c.expression(withoutBlanks(text));
    // Failed operands do not clear `numeric`. Any curve or string operand does, and so does any
    // method call or array-name argument.
    e.numeric = true;
    for (const Operand &o : e.operands)
        if (o.form != Operand::Form::Fail && o.kind != Kind::Number)
            e.numeric = false;
    for (const Op &op : e.ops)
        if (op.code == Op::Code::Method || op.code == Op::Code::ArgArray)
            e.numeric = false;
    return e;
}

} // namespace kvelt::q7lang
