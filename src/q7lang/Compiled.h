#pragma once
// The prepared forms of a line's parts. The language evaluates expressions
// by rewriting their text: each sub-result replaces the text it came from
// with a token naming a stored intermediate value, until one operand is
// left. Which sub-result is computed when depends only on the text, never on
// a value, so a line is rewritten once, symbolically, when it is first
// prepared: the rewriting records its steps (the operations in the order
// the text rewriting would do them, with their operands already looked up)
// and a run replays them. Errors that the text alone decides (unknown names,
// missing brackets, constants out of range) are recorded as failing steps
// at the place where the rewriting would meet them, so a run reports the
// same error at the same moment, after the same side effects.

#include "processing/CallRecord.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kvelt::q7lang {

// Kinds of values (the operand kind codes of the language).
enum class Kind : std::uint8_t { Curve = 0, Number = 1, String = 2 };

// A declared name.
struct VarId {
    Kind kind = Kind::Number;
    bool array = false;
    int index = -1;   // in the table of its kind and form
};

// An error decided by the text: the message number and, for 56333, the
// missing character.
struct Failure {
    int id = 0;
    char16_t missing = 0;
};

// A simple number: a numeric constant, a numeric variable or a numeric
// array element whose index is again a simple number. The same form serves
// the numeric target (a variable or element, never a constant).
struct SimpleNum {
    enum class Form : std::uint8_t { Const, Var, Elem, Fail } form = Form::Fail;
    float value = 0.0f;
    int var = -1;                     // numeric variable or numeric array
    std::unique_ptr<SimpleNum> index; // Elem
    Failure fail;
};

// A string target: a string variable or string array element.
struct StrTarget {
    enum class Form : std::uint8_t { Var, Elem, Fail } form = Form::Fail;
    int var = -1;
    std::unique_ptr<SimpleNum> index;
    Failure fail;
};

// A curve target: a curve variable or curve array element.
struct CurveTarget {
    enum class Form : std::uint8_t { Var, Elem, Fail } form = Form::Fail;
    int var = -1;
    std::unique_ptr<SimpleNum> index;
    Failure fail;
};

// ---- full expressions ---------------------------------------------------

struct Operand {
    enum class Form : std::uint8_t {
        Const,     // value
        Slot,      // numeric intermediate `a`
        Tmp,       // intermediate curve `a` (taken when read)
        NumVar, NumElem, StrVar, StrElem, CurveVar, CurveElem,
        Input,     // A[index]
        Fail
    } form = Form::Fail;
    Kind kind = Kind::Number;   // the kind it gives (not meaningful for Fail)
    float value = 0.0f;
    int a = -1;                 // slot, curve, variable or array
    int index = -1;             // operand giving the element or input number
    Failure fail;
};

struct Op {
    enum class Code : std::uint8_t {
        Neg,       // a: operand; result into the next slot or curve
        Bin,       // oper: '/', '*', '-', '+'; a, b: operands
        Store,     // a: operand (a group's result) into the next slot or curve
        Arg,       // a: operand evaluated as an argument of the kind `expect`
        ArgArray,  // a: numeric array given by name (array-name mode)
        Call,      // fn: '#' function; its arguments are the pending ones
        Method,    // method: '$' call; its arguments are the pending ones
        Fail       // fail
    } code = Code::Fail;
    char16_t oper = 0;
    Kind expect = Kind::Number;
    int a = -1;
    int b = -1;
    int fn = -1;
    processing::MethodId method;
    int curveArgs = 0;
    int numberArgs = 0;
    Failure fail;
};

struct Expr {
    std::vector<Operand> operands;
    std::vector<Op> ops;
    int result = -1;    // the operand left at the end; -1 when a step fails first
    bool numeric = false; // nothing but numbers: a run needs no curve machinery
};

// ---- string expressions -------------------------------------------------

struct StrPiece {
    enum class Form : std::uint8_t { Text, Str, Num, Fail } form = Form::Text;
    QString text;                      // Text
    // Str: `$name[index](first,last)\width$`
    StrTarget str;
    std::unique_ptr<SimpleNum> first, last;
    int width = -1;                    // -1: as it is
    bool rightAligned = false;
    // Num: `%operand\W.D%`
    SimpleNum num;
    bool fixed = false;
    int fieldWidth = 0, decimals = 0;
    Failure fail;
};

struct StrExpr {
    std::vector<StrPiece> pieces;
    int maxLength = 255;
    // The text has no insertion: its value is `constant`.
    bool isConstant = true;
    QString constant;
};

// ---- conditions ---------------------------------------------------------

struct Condition {
    enum class Cmp : std::uint8_t { Less, Greater, Equal, GreaterEq, LessEq, NotEqual } cmp = Cmp::Equal;
    struct Side {
        bool inputState = false;   // A[i]: -1 chosen, 0 not
        SimpleNum num;             // the number, or the index of A[i]
    } left, right;
    Failure fail;                  // 56359 for a text without a comparison
};

} // namespace kvelt::q7lang
