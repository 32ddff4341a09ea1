// The processing method table as data: names, short names, help
// paragraphs, parameter slots with their defaults and the functions.
#include "processing/MethodKit.h"
#include "processing/Methods.h"

#include <QStringList>
#include <array>

namespace kvelt::processing {

namespace {

using namespace methods;
namespace P = Param;

// Builds one parameter slot. Rows list only their meaningful slots, and the remaining entries of
// the five-slot array keep the ParamSlot defaults (name 0, value 0.0f), so only the first
// paramCount slots of a row carry meaning.
constexpr ParamSlot S(std::uint32_t name, float value) { return {name, value}; }

// Parameter names in Russian and English.
constexpr const char *kParamNames[Param::Count][2] = {
    {"база", "basis"},
    {"от", "from"},
    {"до", "to"},
    {"выброс", "burst"},
    {"на глубину", "on depth"},
    {"коэффициент", "coefficient"},
    {"смещение", "offset"},
    {"ограничение", "limitation"},
    {"минимум", "minimum"},
    {"максимум", "maximum"},
    {"min/max", "min/max"},
    {"в полосе", "in a band"},
    {"заменитель", "substitute"},
    {"степень", "degree"},
    {"основание", "base"},
    {"добавка", "additive"},
    {"через", "every"},
    {"значение", "value"},
    {"степень", "degree"},
    {"начальн. знач.", "initial value"},
    {"какая", "what"},
    {"интервал", "interval"},
    {"ноль", "zero"},
    {"единица", "one"},
    {"подъем", "lifting"},
    {"спуск", "descent"},
    {"число точек", "number of dots"},
};

// The 9999.9 of the "to" defaults is a single-precision value.
constexpr float kTo = 9999.9f;

const MethodDescriptor kTable[kMethodCount] = {
    // ---- group 1: one-curve methods ----
    {"Усреднение", "Averaging", "усрд", "AVRG",
     "Каждая точка заменяется средним арифметическим значений в окне базы с центром в этой точке "
     "(база в метрах, 10 точек на метр; у краёв кривой окно дополняется крайним значением).",
     "Every point is replaced by the arithmetic mean of the values in a window of the basis centred "
     "on it (basis in metres, 10 points per metre; at the ends the window repeats the end value).",
     {S(P::Basis, 1.0f)}, 1, averaging},
    {"Сглаживание", "Smoothing", "сглж", "SMTH",
     "Каждая точка заменяется средним значений окна базы без его наименьшего и наибольшего значения; "
     "при базе 3 точки это медиана трёх соседних точек.",
     "Every point is replaced by the mean of the window of the basis without its least and its "
     "greatest value; with a basis of 3 points this is the median of three neighbours.",
     {S(P::Basis, 1.0f)}, 1, smoothing},
    {"Фильтр 1", "Filter 1", "фил1", "FLT1",
     "Удаляет выбросы: окно базы, в котором разность соседних точек превышает выброс вверх и вниз "
     "с центром всплеска в середине окна, заменяется прямой между значениями по краям окна.",
     "Removes bursts: a window of the basis in which neighbouring points differ by more than the burst "
     "upwards and downwards around its centre is replaced by the straight line between its outer neighbours.",
     {S(P::Burst, 1.0f), S(P::Basis, 0.6f)}, 2, filter1},
    {"Фильтр 2", "Filter 2", "фил2", "FLT2",
     "Каскад рекурсивных медианных фильтров: аномалии протяжённостью не более заданной (в метрах) "
     "исчезают, кривая приобретает ступенчатую форму.",
     "A cascade of recursive median filters: anomalies no longer than the given length (metres) "
     "vanish and the curve becomes step-shaped.",
     {S(P::Burst, 0.4f)}, 1, filter2},
    {"Градиент 1", "Gradient 1", "грд1", "GRD1",
     "Производная по глубине на метр по центру и концам окна базы.",
     "Derivative per metre of depth from the centre and the ends of the window of the basis.",
     {S(P::Basis, 1.0f)}, 1, gradient1},
    {"Градиент 2", "Gradient 2", "грд2", "GRD2",
     "Производная в центре интерполяционного многочлена, проведённого через все точки окна базы.",
     "Derivative at the centre of the interpolation polynomial through every point of the window of the basis.",
     {S(P::Basis, 1.0f)}, 1, gradient2},
    {"Смещение по глубине", "Depth offset", "смещ", "OFFS",
     "Сдвигает кривую по глубине на заданное число метров, округлённое до шага кривой.",
     "Shifts the curve in depth by the given metres, rounded to the curve's step.",
     {S(P::OnDepth, 0.0f)}, 1, depthOffset},
    {"Интерполяция", "Interpolation", "интр", "IPLN",
     "Заменяет точки между глубинами \"от\" и \"до\" прямой между значениями на этих глубинах.",
     "Replaces the points between the depths \"from\" and \"to\" by the straight line between the values at these depths.",
     {S(P::From, 0.0f), S(P::To, 0.0f)}, 2, interpolation},
    {"Линейное преобразование", "Linear transformation", "лнпр", "LTRN",
     "Каждое значение умножается на коэффициент, и к нему прибавляется смещение.",
     "Every value is multiplied by the coefficient and the offset is added.",
     {S(P::Coefficient, 1.0f), S(P::Offset, 0.0f)}, 2, linearTransformation},
    {"Обратная величина", "Inverse value", "обрт", "INVV",
     "Каждое значение заменяется коэффициентом, делённым на него, с ограничением по модулю.",
     "Every value becomes the coefficient divided by it, limited in absolute value.",
     {S(P::Coefficient, 1.0f), S(P::Limitation, 1000.0f)}, 2, inverseValue},
    {"Плавающий масштаб", "Floating scale", "плмс", "FLSC",
     "Части кривой выше максимума и ниже минимума сжимаются с заданным коэффициентом.",
     "The parts of the curve above the maximum and below the minimum are compressed by the coefficient.",
     {S(P::Coefficient, 0.1f), S(P::Minimum, -100.0f), S(P::Maximum, 100.0f)}, 3, floatingScale},
    {"Вырезание интервала", "Spacing cut", "вырз", "SCUT",
     "Оставляет от кривой только интервал глубин от \"от\" до \"до\".",
     "Keeps only the depth interval from \"from\" to \"to\" of the curve.",
     {S(P::From, 0.0f), S(P::To, kTo)}, 2, spacingCut},
    {"Логическая функция", "Logic function", "лфун", "LFUN",
     "Значения в полосе от минимума до максимума становятся 1 (при \"в полосе\" не 0) или 0, остальные - наоборот.",
     "Values in the band from the minimum to the maximum become 1 (\"in a band\" nonzero) or 0, the others the opposite.",
     {S(P::InBand, 0.0f), S(P::Minimum, -100.0f), S(P::Maximum, 100.0f)}, 3, logicFunction},
    {"Полулогическая функция", "Semi-logical function", "плфн", "SLFN",
     "При \"в полосе\" не 0 кривая ограничивается полосой от минимума до максимума; при 0 значения в полосе становятся нулём.",
     "With \"in a band\" nonzero the curve is clipped to the band from the minimum to the maximum; with 0 the values in the band become zero.",
     {S(P::InBand, 1.0f), S(P::Minimum, -100.0f), S(P::Maximum, 100.0f)}, 3, semiLogicalFunction},
    {"Модуль", "Module", "модл", "MODL",
     "Каждое значение заменяется его абсолютной величиной.",
     "Every value is replaced by its absolute value.",
     {}, 0, module},
    {"Огибающая", "Envelope", "огиб", "ENVL",
     "Строит огибающую по максимумам (min/max не 0) или по минимумам (0) кривой.",
     "Builds the envelope through the maxima (min/max nonzero) or through the minima (0) of the curve.",
     {S(P::MinMax, 1.0f)}, 1, envelope},
    {"Нормирование", "Normalization", "норм", "NORM",
     "Переводит кривую в диапазон от 0 до коэффициента (не меньше 1).",
     "Maps the curve onto the range from 0 to the coefficient (at least 1).",
     {S(P::Coefficient, 1.0f)}, 1, normalization},
    {"Корень квадратный", "Square root", "корн", "SQRT",
     "Квадратный корень из каждого значения; отрицательные значения заменяются заменителем.",
     "Square root of every value; negative values are replaced by the substitute.",
     {S(P::Substitute, 0.0f)}, 1, squareRoot},
    {"Возведение в степень", "Raised to power", "степ", "POWR",
     "Каждое значение возводится в степень, результат ограничивается по модулю.",
     "Every value is raised to the power; the result is limited in absolute value.",
     {S(P::Degree, 2.0f), S(P::Limitation, 1000.0f)}, 2, raisedToPower},
    {"Логарифм", "Logarithm", "логр", "LOGR",
     "Логарифм каждого значения по основанию (больше 0, не 1), с ограничением по модулю.",
     "Logarithm of every value to the base (above 0, not 1), limited in absolute value.",
     {S(P::Base, 10.0f), S(P::Limitation, 1000.0f)}, 2, logarithm},
    {"Логарифм натуральный", "Natural logarithm", "логн", "LOGN",
     "Натуральный логарифм каждого значения с ограничением по модулю.",
     "Natural logarithm of every value, limited in absolute value.",
     {S(P::Limitation, 1000.0f)}, 1, naturalLogarithm},
    {"Показательная функция", "Exponential function", "покз", "EXPF",
     "Основание (больше 0), возведённое в степень значения, с ограничением по модулю.",
     "The base (above 0) raised to the power of every value, limited in absolute value.",
     {S(P::Base, 10.0f), S(P::Limitation, 1000.0f)}, 2, exponentialFunction},
    {"Экспонента", "Exponent", "эксп", "EXP_",
     "Экспонента каждого значения с ограничением по модулю.",
     "The exponential of every value, limited in absolute value.",
     {S(P::Limitation, 1000.0f)}, 1, exponent},
    {"Синус", "Sinus", "син_", "SIN_",
     "Синус каждого значения в градусах (значения ограничиваются от -90 до 90).",
     "Sine of every value in degrees (values are clamped to -90...90).",
     {}, 0, sinus},
    {"Косинус", "Cosine", "кос_", "COS_",
     "Косинус каждого значения в градусах (значения ограничиваются от -90 до 90).",
     "Cosine of every value in degrees (values are clamped to -90...90).",
     {}, 0, cosine},
    {"Арксинус", "Arcsine", "асин", "ASIN",
     "Арксинус каждого значения (ограниченного от -1 до 1) в градусах.",
     "Arcsine of every value (clamped to -1...1) in degrees.",
     {}, 0, arcsine},
    {"Арккосинус", "Arccosine", "акос", "ACOS",
     "Арккосинус каждого значения (ограниченного от -1 до 1) в градусах, от 0 до 180.",
     "Arccosine of every value (clamped to -1...1) in degrees, 0...180.",
     {}, 0, arccosine},
    {"Пила", "Saw", "пила", "SAW_",
     "К каждой точке, номер которой кратен (через + 1), прибавляется добавка.",
     "The additive is added to every point whose number is a multiple of (every + 1).",
     {S(P::Additive, 1.0f), S(P::Every, 1.0f)}, 2, saw},
    {"Перфорация", "Perforation", "перф", "PERF",
     "Строит кривую интервалов перфорации текущего исследования: значение в интервалах, 0 вне их, с запасом 50 м сверху и снизу.",
     "Builds the curve of the perforation intervals of the current Research: the value inside them, 0 elsewhere, with 50 m above and below.",
     {S(P::Value, 1.0f)}, 1, perforation},
    {"Проведение прямой", "Draw straight line", "прям", "SLIN",
     "Заменяет кривую прямой: значение = коэффициент * глубина в метрах + смещение.",
     "Replaces the curve by a straight line: value = coefficient * depth in metres + offset.",
     {S(P::Coefficient, 1.0f), S(P::Offset, 0.0f)}, 2, drawStraightLine},
    {"МНК степенной базис", "LSM a power basis", "мнкс", "LSMP",
     "Заменяет кривую многочленом заданной степени, подобранным методом наименьших квадратов по интервалу от \"от\" до \"до\".",
     "Replaces the curve by the polynomial of the given degree fitted by least squares over the interval from \"from\" to \"to\".",
     {S(P::FitDegree, 1.0f), S(P::From, 0.0f), S(P::To, kTo)}, 3, lsmPowerBasis},
    {"МНК полиномы Чебышева", "LSM Chebyshev polynomials", "мнкч", "LSMC",
     "То же, что МНК степенной базис, но через ортогональные многочлены на точках интервала (устойчиво при больших степенях).",
     "As the power-basis fit, but through orthogonal polynomials on the points of the interval (stable for higher degrees).",
     {S(P::FitDegree, 1.0f), S(P::From, 0.0f), S(P::To, kTo)}, 3, lsmChebyshev},
    {"Поиск сбоев аппаратуры", "Search for hardware failures", "сбой", "SFHF",
     "Строит кривую \"сбоев\": 1 в окнах с выбросами (как в \"Фильтр 1\"), 0 в остальных точках; её использует \"Устранение сбоев\".",
     "Builds a \"failures\" curve: 1 in windows holding bursts (as in Filter 1), 0 elsewhere; Troubleshooting uses it.",
     {S(P::Burst, 1.0f), S(P::Basis, 0.6f)}, 2, searchFailures},
    {"Интегрирование", "Integration", "интг", "INTG",
     "Интеграл кривой по глубине в метрах (метод трапеций) от начального значения.",
     "Integral of the curve over depth in metres (trapezoid rule) from the initial value.",
     {S(P::InitialValue, 0.0f)}, 1, integration},
    {"Удлинение кривой", "Curve elongation", "удлн", "ELNG",
     "Продлевает кривую до глубин \"от\" и \"до\", заполняя новые точки значением; кривая не укорачивается.",
     "Extends the curve to the depths \"from\" and \"to\", filling the new points with the value; the curve is never shortened.",
     {S(P::Value, 0.0f), S(P::From, 0.0f), S(P::To, kTo)}, 3, curveElongation},
    {"Построение модели", "Model building", "модк", "MODL",
     "Строит модель-трапецию из участков заданной длины в метрах: ноль, подъём, единица, спуск, ноль (для \"Коэффиц. взаим. коррел.\").",
     "Builds a trapezoid model from sections of the given lengths in metres: zero, lifting, one, descent, zero (for the cross-correlation coefficient).",
     {S(P::Zero, 0.0f), S(P::Lifting, 0.0f), S(P::One, 0.0f), S(P::Descent, 0.0f), S(P::Zero, 0.0f)}, 5, modelBuilding},
    {"Вставка константы", "Insert constant", "вств", "INSC",
     "Точки от \"от\" до \"до\" включительно получают значение.",
     "The points from \"from\" to \"to\" inclusive get the value.",
     {S(P::Value, 0.0f), S(P::From, 0.0f), S(P::To, kTo)}, 3, insertConstant},
    // ---- group 2: two-curve methods ----
    {"Сшивка кривых", "Sew Curves", "сшив", "SEWC",
     "Вставляет интервал второй кривой от \"от\" до \"до\" в первую или продолжает ею первую; на общем участке побеждает вторая.",
     "Inserts the interval from \"from\" to \"to\" of the second curve into the first or continues the first with it; where they overlap the second wins.",
     {S(P::From, 0.0f), S(P::To, kTo)}, 2, sewCurves},
    {"Арифметические операции", "Arithmetic operations", "ариф", "ARTH",
     "На общем интервале глубин: 1 - сумма, 2 - разность, 3 - произведение, 4 - частное кривых, с ограничением по модулю.",
     "Over the common depth interval: 1 sum, 2 difference, 3 product, 4 quotient of the curves, limited in absolute value.",
     {S(P::What, 2.0f), S(P::Limitation, 1000.0f)}, 2, arithmetic},
    {"Корреляция 1", "Correlation 1", "кор1", "COR1",
     "Увязка по глубине: сдвигает первую кривую в пределах интервала так, чтобы её вторые разности лучше всего совпали со второй кривой.",
     "Depth matching: shifts the first curve within the interval so that its second differences best match those of the second curve.",
     {S(P::Interval, 10.0f), S(P::From, 0.0f), S(P::To, kTo)}, 3, correlation1},
    {"Корреляция 2", "Correlation 2", "кор2", "COR2",
     "Увязка по глубине по наибольшему коэффициенту корреляции первой и второй кривой.",
     "Depth matching by the greatest correlation coefficient of the first and the second curve.",
     {S(P::Interval, 10.0f), S(P::From, 0.0f), S(P::To, kTo)}, 3, correlation2},
    {"Корреляция произведен.", "Correlation by product", "корп", "CORP",
     "Увязка по глубине по наибольшей сумме произведений значений первой и второй кривой.",
     "Depth matching by the greatest sum of products of the values of the first and the second curve.",
     {S(P::Interval, 10.0f), S(P::From, 0.0f), S(P::To, kTo)}, 3, correlationByProduct},
    {"Корреляц. зависимость", "correlation dependence", "корз", "CORD",
     "Кривая коэффициентов корреляции двух кривых в скользящем окне базы.",
     "Curve of the correlation coefficients of the two curves in a sliding window of the basis.",
     {S(P::Basis, 5.0f), S(P::From, 0.0f), S(P::To, kTo)}, 3, correlationDependence},
    {"Коэффиц. взаим. коррел.", "Cross-correlation coeff.", "ковк", "CCCF",
     "Кривая коэффициентов корреляции первой кривой с моделью (вторая кривая), скользящей вдоль неё; максимумы - там, где кривая похожа на модель.",
     "Curve of the correlation coefficients of the first curve with the model (second curve) slid along it; the peaks are where the curve looks like the model.",
     {S(P::From, 0.0f), S(P::To, kTo)}, 2, crossCorrelation},
    {"Устранение сбоев", "Troubleshooting", "устр", "TRBS",
     "Заменяет прямой участки первой кривой, отмеченные во второй кривой \"сбоев\" (минимум которой равен 0).",
     "Replaces by straight lines the parts of the first curve that the second, \"failures\", curve (minimum 0) marks.",
     {S(P::From, 0.0f), S(P::To, kTo)}, 2, troubleshooting},
};

// "   Format:  $AVRG( , 1.0)" and a blank line before the paragraph; a
// two-curve method shows one more ", " for its second curve.
QString composeHelp(const MethodDescriptor &d, bool twoCurve, Language lang)
{
    // Any language other than English takes the Russian label and help paragraph.
    const bool en = lang == Language::English;
    // The opening depends on the group. A one-curve method starts with "( " and a two-curve method
    // with "( , ", so each parameter's own leading ", " leaves one empty place per curve. For
    // example, Module with no parameters gives "$MODL( )", and Sew Curves gives "$SEWC( , , 0.0,
    // 9999.9)".
    QString line = QStringLiteral("   ") + (en ? QStringLiteral("Format:  $") : QStringLiteral("Формат:  $")) + d.shortName(lang)
                   + (twoCurve ? QStringLiteral("( , ") : QStringLiteral("( "));
    // Each default is printed with exactly one decimal. The 0.6f basis of Filter 1 shows as "0.6",
    // and kTo (about 9999.900390625 as a double) rounds to "9999.9". A default needing more
    // decimals would be shown rounded.
    for (std::uint32_t i = 0; i < d.paramCount; ++i)
        line += QStringLiteral(", ") + QString::number(double(d.params[i].defaultValue), 'f', 1);
    // The closing bracket follows the last default, or the opening "( " when paramCount is 0.
    line += QLatin1Char(')');
    // The help paragraphs are stored as UTF-8 bytes, so they are decoded here. Decoding as Latin-1
    // would garble the Cyrillic text.
    return line + QStringLiteral("\n\n") + QString::fromUtf8(en ? d.helpEn : d.helpRu);
}

} // namespace

// Looks up a parameter label by its Param index. The table stores a Russian label in column 0 and
// an English label in column 1.
QString paramName(std::uint32_t nameIndex, Language lang)
{
    // Indices from Param::Count (27) upward have no row, so they return an empty string instead of
    // reading past the array.
    if (nameIndex >= Param::Count)
        return {};
    // English selects column 1, and any other language value falls back to the Russian column 0.
    return QString::fromUtf8(kParamNames[nameIndex][lang == Language::English ? 1 : 0]);
}

// The method functions read their arguments through this instead of indexing call.params directly.
// A record with fewer values than the method expects then yields 0.0f for the missing ones.
float MethodArgs::param(int i) const
{
    // The i >= 0 test comes first so that a negative i never reaches the size_t conversion, where
    // it would become a huge index. For example, param(-1) and param(3) on a two-value record both
    // return 0.0f.
    return i >= 0 && std::size_t(i) < call.params.size() ? call.params[std::size_t(i)] : 0.0f;
}

// Decodes the stored UTF-8 name. English picks nameEn and every other language picks nameRu.
QString MethodDescriptor::name(Language lang) const { return QString::fromUtf8(lang == Language::English ? nameEn : nameRu); }
// Returns the short name used after "$" in a call. It is not unique, so it cannot serve as a key
// back to a single row.
QString MethodDescriptor::shortName(Language lang) const { return QString::fromUtf8(lang == Language::English ? shortEn : shortRu); }

// Builds the help text from this row's own data. The one input not stored in the row, whether the
// method takes a second curve, is derived from the row's position in kTable.
QString MethodDescriptor::help(Language lang) const
{
    // The row is this descriptor's offset from the start of kTable. For example, the
    // Troubleshooting row gives 44.
    const int row = int(this - kTable);
    // Only offsets 0..44 are treated as table rows.
    const bool inTable = row >= 0 && row < kMethodCount;
    // Rows from kOneCurveMethods (37) on are two-curve methods and get the extra ", " placeholder.
    // Any offset that fails the range check is formatted as a one-curve method.
    return composeHelp(*this, inTable && row >= kOneCurveMethods, lang);
}

// Exposes all kMethodCount rows in table order. The array has static storage, so the span stays
// valid for the whole program run.
std::span<const MethodDescriptor> methodTable() { return kTable; }

// Converts a flat table row into a group and an in-group index. Rows are not range-checked, so
// callers should pass 0..44.
MethodId methodOfRow(int row)
{
    // Rows below 37 keep their number within group 1, and later rows are renumbered from 0. For
    // example, row 40 becomes group 2, index 3 (Correlation 2). An out-of-range row yields an id
    // that rowOfMethod maps back to -1: a negative row gives a negative group-1 index, and row 50
    // gives group-2 index 13.
    return row < kOneCurveMethods ? MethodId{kGroupOneCurve, row} : MethodId{kGroupTwoCurve, row - kOneCurveMethods};
}

// Inverse of methodOfRow, and the single range check used by methodDescriptor and methodName.
int rowOfMethod(MethodId id)
{
    // A group-1 index is already its row number.
    if (id.group == kGroupOneCurve && id.index >= 0 && id.index < kOneCurveMethods)
        return id.index;
    // Group-2 rows sit after the 37 group-1 rows. For example, group 2, index 0 (Sew Curves) maps
    // to row 37.
    if (id.group == kGroupTwoCurve && id.index >= 0 && id.index < kTwoCurveMethods)
        return kOneCurveMethods + id.index;
    // Unknown groups and indices that are negative or past their group's count all end up here.
    return -1;
}

// The returned pointer refers into the static table, so callers never own or free it.
const MethodDescriptor *methodDescriptor(MethodId id)
{
    // rowOfMethod performs all validation, so no second range check is needed here.
    const int row = rowOfMethod(id);
    // A failed lookup returns nullptr instead of a pointer to a placeholder row.
    return row < 0 ? nullptr : &kTable[row];
}

// Returns the method's display name in the requested language.
QString methodName(MethodId id, Language lang)
{
    // The name comes from the descriptor lookup, so an id outside the table gets no row.
    const MethodDescriptor *d = methodDescriptor(id);
    // An id outside the table yields an empty QString instead of a null dereference, so callers
    // can test isEmpty().
    return d ? d->name(lang) : QString();
}

} // namespace kvelt::processing
