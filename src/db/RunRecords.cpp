// The records of the Run file: the curve descriptor SCrvW and the Run
// information SRunInfoW, with the conversions from their legacy ANSI forms.

#include "db/RunFile.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/Numbers.h"

#include <algorithm>

namespace kvelt::db {

namespace {

constexpr FieldSpec kCurveLayout[] = {
    {"mnemonic", SCrvW::kMnemonic, 2 * SCrvW::kMnemonicUnits, FieldKind::Utf16},
    {"name", SCrvW::kName, 2 * SCrvW::kNameUnits, FieldKind::Utf16},
    {"flags", SCrvW::kFlags, 4, FieldKind::U32},
    {"count", SCrvW::kCount, 4, FieldKind::I32},
    {"top", SCrvW::kTop, 4, FieldKind::I32},
    {"bottom", SCrvW::kBottom, 4, FieldKind::I32},
    {"offset", SCrvW::kOffset, 4, FieldKind::I32},
    {"step", SCrvW::kStep, 4, FieldKind::U32},
    {"minimum", SCrvW::kMinimum, 4, FieldKind::I32},
    {"maximum", SCrvW::kMaximum, 4, FieldKind::I32},
    {"reserved", SCrvW::kReserved, SCrvW::kHeadSize - SCrvW::kReserved, FieldKind::Reserved},
    {"valuesSlot", SCrvW::kValuesSlot, 4, FieldKind::Reserved},
};
static_assert(layoutCovers(kCurveLayout, SCrvW::kSize));

constexpr FieldSpec kRunInfoLayout[] = {
    {"runHeader", SRunInfoW::kHeader, SRunInfoW::kHeaderSize, FieldKind::Hex},
    {"curveCount", SRunInfoW::kCurveCount, 4, FieldKind::U32},
    {"firstFrameTime", SRunInfoW::kFirstFrameTime, 4, FieldKind::I32},
    {"lastFrameTime", SRunInfoW::kLastFrameTime, 4, FieldKind::I32},
    {"top", SRunInfoW::kTop, 4, FieldKind::I32},
    {"bottom", SRunInfoW::kBottom, 4, FieldKind::I32},
    {"averageVelocity", SRunInfoW::kVelocity, 4, FieldKind::I32},
    {"reserved", SRunInfoW::kReserved, SRunInfoW::kToolIndex - SRunInfoW::kReserved, FieldKind::Reserved},
    {"toolIndex", SRunInfoW::kToolIndex, 4, FieldKind::I32},
    {"toolName", SRunInfoW::kToolName, 2 * SRunInfoW::kToolNameUnits, FieldKind::Utf16},
    {"moduleCount", SRunInfoW::kModuleCount, 4, FieldKind::U32},
};
static_assert(layoutCovers(kRunInfoLayout, SRunInfoW::kSize));

constexpr int kNumbersSize = SCrvW::kReserved - SCrvW::kCount;
static_assert(SCrvA::kMaximum + 4 - SCrvA::kCount == kNumbersSize);
static_assert(SRunInfoA::kToolName + SRunInfoA::kToolNameSize == SRunInfoA::kModuleCount);

QString legacyText(const QByteArray &a, int at, int size)
{
    // Decodes exactly size bytes at at, keeping only the text before the first NUL (all of it if
    // there is none).
    return decodeCp1251(QByteArrayView(a.constData() + at, size)).section(QChar(0), 0, 0);
}

} // namespace

// Truncates or zero-pads to exactly kHeadSize, so the replace keeps m_raw's size unchanged.
void SCrvW::setHead(const QByteArray &head)
{
    QByteArray h = head.left(kHeadSize);
    h.resize(kHeadSize, '\0');
    m_raw.replace(0, kHeadSize, h);
}

void SCrvW::keepPlacementOf(const SCrvW &other)
{
    // Copies only count, top, bottom and step; name, flags, minimum and maximum stay this record's
    // own.
    setCount(other.count());
    setTop(other.top());
    setBottom(other.bottom());
    setStep(other.step());
}

SCrvW SCrvW::storedWith(std::int64_t n) const
{
    SCrvW d = *this;
    d.setCount(std::int32_t(n));
    // bottom = top + (n - 1) * step in 64-bit, e.g. top 1000, step 10, n 5 gives 1040. For n below
    // 1, bottom is left as it was.
    if (n >= 1) // keep the descriptor consistent with its values
        d.setBottom(std::int32_t(std::int64_t(top()) + (n - 1) * std::int64_t(step())));
    // The copy no longer claims a values slot; the original is unchanged.
    d.setValuesSlot(0);
    return d;
}

SCrvW SCrvW::fromLegacy(const QByteArray &a)
{
    SCrvW c;
    c.setMnemonic(legacyText(a, SCrvA::kMnemonic, SCrvA::kMnemonicSize));
    c.setName(legacyText(a, SCrvA::kName, SCrvA::kNameSize));
    // Only the bits of kFlagsKept survive the conversion.
    c.setFlags(getU32(a, SCrvA::kFlags) & SCrvA::kFlagsKept);
    // The legacy numbers from count through maximum are copied byte for byte; the static_assert
    // above ties their length to the current span.
    c.m_raw.replace(kCount, kNumbersSize, a.mid(SCrvA::kCount, kNumbersSize));
    return c;
}

std::span<const FieldSpec> SCrvW::layout() { return kCurveLayout; }

void DbCurve::updateFromValues()
{
    // The count saturates at INT32_MAX for larger vectors.
    const auto n = clampCast<std::int32_t>(values.size());
    desc.setCount(n);
    // For 0 values, bottom equals top; otherwise the last value's depth is clamped into 32 bits.
    const std::int64_t bottom = n > 0 ? std::int64_t(desc.top()) + std::int64_t(n - 1) * desc.step() : desc.top();
    desc.setBottom(std::int32_t(std::clamp<std::int64_t>(bottom, INT32_MIN, INT32_MAX)));
    std::int32_t lo = 0, hi = 0;
    if (!values.empty()) {
        // Starting from the first value keeps all-negative data right; e.g. {3, -2, 7} gives min
        // -2 and max 7. Empty data gives 0 and 0.
        lo = hi = values.front();
        for (std::int32_t v : values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    desc.setMinValue(lo);
    desc.setMaxValue(hi);
}

void SRunInfoW::setHeader(const QByteArray &h)
{
    QByteArray head = h.left(kHeaderSize);
    head.resize(kHeaderSize, '\0');
    m_raw.replace(kHeader, kHeaderSize, head);
}

std::int64_t SRunInfoW::durationSeconds() const
{
    // Frame times tick 20 a second; e.g. 100 to 700 is 30 s, truncated toward zero.
    return (std::int64_t(lastFrameTime()) - std::int64_t(firstFrameTime())) / 20;
}

SRunInfoW SRunInfoW::fromLegacy(const QByteArray &legacy)
{
    SRunInfoW info;
    // Everything before the tool index is copied verbatim, so the legacy and current records share
    // those offsets.
    info.m_raw.replace(0, SRunInfoA::kToolIndex, legacy.left(SRunInfoA::kToolIndex));
    info.setToolIndex(getI32(legacy, SRunInfoA::kToolIndex));
    info.setToolName(legacyText(legacy, SRunInfoA::kToolName, SRunInfoA::kToolNameSize));
    return info;
}

std::span<const FieldSpec> SRunInfoW::layout() { return kRunInfoLayout; }

std::int32_t averageVelocity(std::int32_t top, std::int32_t bottom, std::int32_t firstFrame, std::int32_t lastFrame, int direction)
{
    const std::int64_t dt = std::int64_t(lastFrame) - std::int64_t(firstFrame);
    if (dt == 0)
        return 0;
    // Multiplying before dividing keeps precision, and 64-bit avoids overflow. With cm and 1/20 s
    // ticks, 720 turns cm per tick into m/h; direction sets the sign, and 0 gives 0.
    const std::int64_t v = (std::int64_t(bottom) - std::int64_t(top)) * 720 / dt * direction;
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace kvelt::db
