#pragma once
// The dialog a Q7-program describes, as data: DIALOG starts a description,
// PUT_STRING, GET_NUMBER, GET_STR, CHECK, LIST and COMBO add static texts
// and input controls bound to program variables, ACTIV_DIALOG hands it to
// the host (ProgramHost::showDialog), which shows it and leaves the user's
// entries in the controls' state; the statements then store them into the
// variables. GET_NUM hands over a fixed one-field form the same way.
//
// Positions and sizes are in dialog units: 4 horizontal units are one
// average character width of the dialog's font, 8 vertical units one
// character height. layOut() turns a description into pixel rectangles for
// a given font; the window and the tests use the same arithmetic.
//
// A control refers to its variable by kind, table index and element, never
// by an address: an assignment made between the control statement and
// ACTIV_DIALOG (a string growing, say) cannot leave it pointing at storage
// that has been freed, and the reference is resolved again when the values
// are stored.

#include "q7lang/Compiled.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kvelt::q7lang {

// A rectangle in dialog units (or in pixels, for a laid-out dialog).
struct DialogRect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const DialogRect &) const = default;
};

// A static text (SStaticID).
struct StaticText {
    static constexpr int kLeftAligned = 0;
    // Right alignment with vertical centring: the titles of edit fields.
    static constexpr int kRightCentred = 0x202;

    int left = 0;     // for a right-aligned text: where its right end is
    int top = 0;
    int height = 8;   // 8 or 12
    bool bold = false, italic = false, underline = false;
    int style = kLeftAligned;
    QString text;

    bool rightAligned() const { return (style & 0x2) != 0; }
    bool centredVertically() const { return (style & 0x200) != 0; }
};

// The variable a control is bound to: a numeric or string variable, or an
// element of a numeric or string array.
struct VarRef {
    Kind kind = Kind::Number;
    int var = -1;       // index in the table of its kind and form
    int element = -1;   // array element from 0; -1 for a single variable
};

enum class ControlKind : std::uint8_t { Number = 1, String = 2, Check = 3, List = 4, Combo = 5 };

// An input control (SContrElem) with its state: what the control shows
// when the dialog opens, what the user left in it when it closes.
struct DialogControl {
    static constexpr int kFirstId = 2000;

    DialogRect rect;
    ControlKind kind = ControlKind::Number;
    int lineCount = 0;    // n of LIST and COMBO
    int comboType = 0;    // 1 simple, 2 drop-down, 3 drop-down list
    VarRef variable;
    QString caption;      // a check box's text
    QStringList lines;    // a list's or combo box's lines
    QString label;        // the title the statement gave (for a text-only host)
    int controlId = 0;    // 2000, 2001, ... in table order, set when shown

    // State: the text of an edit field or of a combo box's edit part;
    // whether a check box is checked; the selected line of a list or a
    // drop-down list (from 0, -1 none).
    QString text;
    bool checked = false;
    int selected = -1;

    // Bits 0-7 the kind, 8-15 the number of lines, 16-23 the combo type.
    std::uint32_t kindWord() const;
    // Whether the control's value is a number (number field, check box,
    // list, drop-down list) or a text (string field, editable combo box).
    bool storesNumber() const;
    bool selectsLine() const { return kind == ControlKind::List || (kind == ControlKind::Combo && comboType == 3); }
    bool editsText() const
    {
        return kind == ControlKind::Number || kind == ControlKind::String || (kind == ControlKind::Combo && comboType != 3);
    }
    // Sets the state shown at opening from the variable's value.
    void showNumber(float value);
    void showString(const QString &value);
    // Fills the control from one line of text, as a host without windows
    // does: an edit field (or a combo box's edit part) takes the text; a
    // check box is checked by "1", "yes", "y", "x" or "on" and cleared by
    // "0", "no", "n" or "off"; a list or drop-down list takes the number of
    // a line from 0 (-1: none) or the text of one of its lines. An empty
    // line leaves a check box or list as it is shown. False (and nothing
    // changed) for an answer the control cannot take.
    bool enter(const QString &answer);
    // The control's state as a line of text (the form enter() takes).
    QString stateText() const;
    // The value stored into the variable after OK: the leading decimal
    // number of a number field's text (0 when there is none), 1 or 0 for a
    // check box, the selected line (from 0, -1 none) of a list.
    float storedNumber() const;
    QString storedString() const { return text; }
};

struct ProgramDialog {
    enum class Form : std::uint8_t {
        // The controls of a program, OK and Cancel placed below them.
        Described,
        // The GET_NUM form: one text, one number field, fixed size; OK is
        // refused until the field holds a valid number.
        NumberQuestion
    } form = Form::Described;

    QString title;
    std::vector<StaticText> texts;
    std::vector<DialogControl> controls;

    bool isEmpty() const { return texts.empty() && controls.empty(); }
    void clear() { *this = ProgramDialog{}; }

    // The GET_NUM form (caption "Operator GET_NUM") for a text and the
    // initial number.
    static ProgramDialog numberQuestion(const QString &text, float initial);
    // For the NumberQuestion form: the number the field holds, or nothing
    // when it holds no valid number (OK is refused then).
    std::optional<float> enteredNumber() const;
};

// ---- dialog units and pixels -----------------------------------------------

// The dialog font's character size in pixels: the average width of the
// letters A-Z a-z and the height of a line.
struct DialogFontMetrics {
    int averageCharWidth = 6;
    int charHeight = 13;
};

// Dialog units to pixels, rounded half away from zero.
int duToPixelsX(int du, const DialogFontMetrics &m);
int duToPixelsY(int du, const DialogFontMetrics &m);
DialogRect duToPixels(const DialogRect &r, const DialogFontMetrics &m);

// Where everything goes, in pixels of the client area.
struct DialogLayout {
    std::vector<DialogRect> texts;      // one per static text
    std::vector<DialogRect> controls;   // one per control
    DialogRect ok, cancel;
    int clientWidth = 0, clientHeight = 0;
};

// The pixel width of a static text in its font variant.
using TextWidth = std::function<int(const StaticText &)>;

// Lays a dialog out. A described dialog is the template (112 x 20 units,
// OK at 4,4 and Cancel at 60,4, each 48 x 12) grown by the texts and
// controls: the right margin equals the left one, OK and Cancel move below
// everything to the right edge. It never gets narrower than the template,
// so the buttons always stay inside. The GET_NUM form has its fixed size
// (272 x 49 units) and places.
DialogLayout layOut(const ProgramDialog &dialog, const DialogFontMetrics &m, const TextWidth &textWidth);

// "%g" of a number, without the locale.
QString formatGeneral(double v);

} // namespace kvelt::q7lang
