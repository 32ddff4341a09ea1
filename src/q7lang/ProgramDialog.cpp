/*
 * Holds the arithmetic behind program dialogs: how a control's state is set from a variable,
 * filled from a text answer, printed back and turned into the value stored after OK, and how a
 * description becomes pixel rectangles. A control's state is set by showNumber or showString
 * before the dialog opens. A windowless host changes it through enter, and stateText gives it back
 * in the same form. storedNumber or storedString then yield the variable's new value.
 * numberQuestion builds the fixed GET_NUM form, and enteredNumber checks its field. layOut places
 * a described dialog by growing the template around its contents. Every dialog-unit conversion
 * goes through mulDiv.
 */
#include "q7lang/ProgramDialog.h"

#include "q7lang/Q7Texts.h"

#include "base/Messages.h"
#include "base/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kvelt::q7lang {

namespace {

// The template of a described dialog and the GET_NUM form, in dialog units.
constexpr DialogRect kTemplateClient{0, 0, 112, 20};
// Offsets inside the template's button row; layOut's place() moves them down below the contents
// and right by the width the dialog grew.
constexpr DialogRect kTemplateOk{4, 4, 48, 12};
constexpr DialogRect kTemplateCancel{60, 4, 48, 12};

// The GET_NUM form uses these rectangles unchanged, whatever the length of its text.
constexpr DialogRect kQuestionClient{0, 0, 272, 49};
constexpr DialogRect kQuestionText{8, 4, 256, 24};
constexpr DialogRect kQuestionField{8, 32, 68, 12};
constexpr DialogRect kQuestionOk{168, 32, 44, 12};
constexpr DialogRect kQuestionCancel{220, 32, 44, 12};

// a * b / c rounded half away from zero, in 64 bits.
int mulDiv(int a, int b, int c)
{
    // The product of two ints always fits in 64 bits; half of c is added away from zero before the
    // division, e.g. 3 * 6 / 4: 18 + 2 = 20, / 4 = 5, and -18 - 2 = -20 gives -5.
    const std::int64_t p = std::int64_t(a) * b;
    const std::int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return clampCast<int>(q);
}

} // namespace

QString formatGeneral(double v)
{
    char buf[64];
    // to_chars does not depend on the locale, and precision 6 in general form gives printf's %g,
    // e.g. 1234567 -> "1.23457e+06", 0.5 -> "0.5".
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// ---- controls ------------------------------------------------------------------

std::uint32_t DialogControl::kindWord() const
{
    // Each part is clamped to 0..255 so it cannot spill into the next byte, e.g. a combo box (5)
    // with 5 lines of type 2 gives 0x20505.
    return std::uint32_t(kind) | (std::uint32_t(std::clamp(lineCount, 0, 255)) << 8) |
           (std::uint32_t(std::clamp(comboType, 0, 255)) << 16);
}

bool DialogControl::storesNumber() const
{
    switch (kind) {
    case ControlKind::Number:
    case ControlKind::Check:
    case ControlKind::List:
        return true;
    case ControlKind::String:
        return false;
    case ControlKind::Combo:
        // Only the drop-down list stores its line number; the other combo types store their edit
        // text.
        return comboType == 3;
    }
    // Reached only by a kind value outside the enumeration.
    return true;
}

void DialogControl::showNumber(float value)
{
    switch (kind) {
    case ControlKind::Number:
        text = formatGeneral(value);
        break;
    case ControlKind::Check:
        checked = value != 0.0f;
        break;
    case ControlKind::List:
    case ControlKind::Combo:
        if (selectsLine()) {
            // The value truncated; line 0 when it names no line.
            const double t = std::trunc(double(value));
            selected = t >= 0.0 && t < double(lines.size()) ? int(t) : 0;
            // Without lines nothing can be selected, whatever the value.
            if (lines.isEmpty())
                selected = -1;
        }
        break;
    case ControlKind::String:
        break;
    }
}

void DialogControl::showString(const QString &value)
{
    // An editable combo box starts with an empty edit part.
    if (kind == ControlKind::String)
        text = value;
}

bool DialogControl::enter(const QString &answer)
{
    // Edit fields take the answer untrimmed, blanks included.
    if (editsText()) {
        text = answer;
        return true;
    }
    const QString a = answer.trimmed();
    // Here only check boxes, lists and drop-down lists remain, and an empty answer keeps what they
    // showed.
    if (a.isEmpty())
        return true;
    if (kind == ControlKind::Check) {
        static const char *const on[] = {"1", "yes", "y", "x", "on"};
        static const char *const off[] = {"0", "no", "n", "off"};
        for (const char *w : on)
            if (a.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) {
                checked = true;
                return true;
            }
        for (const char *w : off)
            if (a.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) {
                checked = false;
                return true;
            }
        return false;
    }
    // A list: a line's number, else a line's text.
    if (const std::optional<std::int64_t> n = parseInt(a)) {
        // Accepts -1 (none) up to the last line's number; anything else leaves the selection as it
        // was.
        if (*n < -1 || *n >= lines.size())
            return false;
        selected = int(*n);
        return true;
    }
    // The lookup uses the untrimmed answer and compares case-sensitively, so a line matches only
    // by its exact text.
    const qsizetype i = lines.indexOf(answer);
    if (i < 0)
        return false;
    selected = int(i);
    return true;
}

QString DialogControl::stateText() const
{
    if (editsText())
        return text;
    if (kind == ControlKind::Check)
        return checked ? QStringLiteral("1") : QStringLiteral("0");
    // The selection as a number, which enter accepts back unchanged.
    return QString::number(selected);
}

float DialogControl::storedNumber() const
{
    switch (kind) {
    case ControlKind::Number: {
        const double v = parseLeadingDouble(text);
        // A NaN from the parse counts as no number and stores 0.
        if (std::isnan(v))
            return 0.0f;
        // Beyond a float's range: the largest float of that sign.
        return float(std::clamp(v, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())));
    }
    case ControlKind::Check:
        return checked ? 1.0f : 0.0f;
    case ControlKind::List:
    case ControlKind::Combo:
        // A selection outside the lines stores -1, as none does.
        return selected >= 0 && selected < lines.size() ? float(selected) : -1.0f;
    case ControlKind::String:
        break;
    }
    return 0.0f;
}

// ---- the GET_NUM form -------------------------------------------------------------

ProgramDialog ProgramDialog::numberQuestion(const QString &text, float initial)
{
    // The same text serves as the static text and as the label for a text-only host; the field
    // starts with the initial value as formatGeneral prints it.
    ProgramDialog d;
    d.form = Form::NumberQuestion;
    d.title = msg(Q7Msg::GetNumCaption);
    StaticText t;
    t.left = kQuestionText.left;
    t.top = kQuestionText.top;
    t.height = kQuestionText.height;
    t.text = text;
    d.texts.push_back(t);
    DialogControl c;
    c.rect = kQuestionField;
    c.kind = ControlKind::Number;
    c.showNumber(initial);
    c.label = text;
    d.controls.push_back(c);
    return d;
}

std::optional<float> ProgramDialog::enteredNumber() const
{
    if (controls.empty())
        return std::nullopt;
    const std::optional<double> v = parseDouble(controls.front().text.trimmed());
    // Unlike storedNumber, which clamps, an infinite value or one beyond a float's range is
    // rejected, so OK stays refused.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*v);
}

// ---- layout ---------------------------------------------------------------------------

int duToPixelsX(int du, const DialogFontMetrics &m) { return mulDiv(du, m.averageCharWidth, 4); }

// 8 vertical units make one character height, e.g. 12 units at height 13: 156 / 8 = 19.5, rounded
// to 20.
int duToPixelsY(int du, const DialogFontMetrics &m) { return mulDiv(du, m.charHeight, 8); }

DialogRect duToPixels(const DialogRect &r, const DialogFontMetrics &m)
{
    return {duToPixelsX(r.left, m), duToPixelsY(r.top, m), duToPixelsX(r.width, m), duToPixelsY(r.height, m)};
}

DialogLayout layOut(const ProgramDialog &dialog, const DialogFontMetrics &m, const TextWidth &textWidth)
{
    DialogLayout out;
    // Every text and every control of this form gets the same fixed rectangle.
    if (dialog.form == ProgramDialog::Form::NumberQuestion) {
        for (size_t i = 0; i < dialog.texts.size(); ++i)
            out.texts.push_back(duToPixels(kQuestionText, m));
        for (size_t i = 0; i < dialog.controls.size(); ++i)
            out.controls.push_back(duToPixels(kQuestionField, m));
        out.ok = duToPixels(kQuestionOk, m);
        out.cancel = duToPixels(kQuestionCancel, m);
        out.clientWidth = duToPixelsX(kQuestionClient.width, m);
        out.clientHeight = duToPixelsY(kQuestionClient.height, m);
        return out;
    }

    // Running extent of everything placed, in pixels.
    int right = 0, left = 10000, bottom = 0;
    // left starts at 10000 so that the first placed rectangle sets it.
    auto extend = [&](const DialogRect &r) {
        right = std::max(right, r.right());
        left = std::min(left, r.left);
        bottom = std::max(bottom, r.bottom());
    };
    for (const StaticText &t : dialog.texts) {
        const int width = std::max(0, textWidth(t));
        const int x = duToPixelsX(t.left, m);
        // A right-aligned text's left value is its right end, so the rectangle starts its measured
        // width to the left; a negative width from the callback counts as 0.
        DialogRect r{t.rightAligned() ? x - width : x, duToPixelsY(t.top, m), width, duToPixelsY(t.height, m)};
        out.texts.push_back(r);
        extend(r);
    }
    for (const DialogControl &c : dialog.controls) {
        DialogRect r = duToPixels(c.rect, m);
        // A negative length or size gives an empty control, not a reversed one.
        r.width = std::max(0, r.width);
        r.height = std::max(0, r.height);
        out.controls.push_back(r);
        extend(r);
    }
    // The right margin copies the leftmost position; contents starting left of 0 get no margin.
    const int margin = std::max(0, left);
    const DialogRect client = duToPixels(kTemplateClient, m);
    // E.g. with metrics 6 x 13 the template is 168 pixels wide; contents from 10 to 200 give 210.
    out.clientWidth = std::max(right + margin, client.width);
    // The template's height below the contents leaves room for the button row.
    out.clientHeight = bottom + client.height;
    auto place = [&](const DialogRect &du) {
        DialogRect r = duToPixels(du, m);
        // Keeps each button's distance from the right edge, e.g. client width 210: OK's 6 pixels
        // become 6 + 42 = 48.
        r.left += out.clientWidth - client.width;
        r.top += bottom;
        return r;
    };
    out.ok = place(kTemplateOk);
    out.cancel = place(kTemplateCancel);
    return out;
}

} // namespace kvelt::q7lang
