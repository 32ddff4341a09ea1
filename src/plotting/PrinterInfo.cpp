/*
 * Binds the 624-byte Printer Info record to its named field layout, repairs out-of-range values
 * and moves the record to and from the per-user settings store. Loading always ends with clamp, so
 * a loaded record never has a line thickness or copy count of zero.
 */
#include "plotting/PrinterInfo.h"

#include "base/SettingsStore.h"

namespace kvelt::plotting {

namespace {

// Offset, byte size and kind of each field in record order; the compile-time check below ties the
// table to kSize.
constexpr FieldSpec kLayout[] = {
    {"curveThickness", PrinterInfo::kCurveThickness, 4, FieldKind::U32},
    {"gridThickness", PrinterInfo::kGridThickness, 4, FieldKind::U32},
    {"kept8", PrinterInfo::kKept8, 4, FieldKind::Hex},
    {"leftMarginMm", PrinterInfo::kLeftMargin, 4, FieldKind::U32},
    {"widthMm", PrinterInfo::kWidth, 4, FieldKind::U32},
    {"blackAndWhite", PrinterInfo::kBlackAndWhite, 4, FieldKind::U32},
    {"copies", PrinterInfo::kCopies, 4, FieldKind::U32},
    {"distanceMm", PrinterInfo::kDistance, 4, FieldKind::U32},
    {"flags", PrinterInfo::kFlags, 4, FieldKind::Hex},
    {"logo", PrinterInfo::kLogo, 2 * PrinterInfo::kLogoUnits, FieldKind::Utf16},
    {"kept556", PrinterInfo::kKept556, 68, FieldKind::Reserved},
};
static_assert(layoutCovers(kLayout, PrinterInfo::kSize));

} // namespace

std::span<const FieldSpec> PrinterInfo::layout() { return kLayout; }

void PrinterInfo::clamp()
{
    // Each field is repaired on its own, so one bad value leaves the others as stored.
    if (word(kCurveThickness) == 0 || word(kCurveThickness) > 15)
        setCurveThickness(5);
    if (word(kGridThickness) == 0 || word(kGridThickness) > 11)
        setGridThickness(3);
    if (word(kCopies) == 0 || word(kCopies) > 20)
        setCopies(1);
    if (word(kDistance) > 100)
        setDistanceMm(100);
    if (word(kBlackAndWhite) > 1)
        setBlackAndWhite(true);
    // The style occupies bits 5-7 of the flags word, so values 5..7 can occur; they reset to
    // solid.
    if (gridStyle() > 4)
        setGridStyle(0);
}

PrinterInfo loadPrinterInfo()
{
    PrinterInfo info;
    QByteArray raw;
    // When the read fails the default record stays, and clamp turns its zeros into curve thickness
    // 5, grid thickness 3 and one copy.
    if (SettingsStore::instance().readRecord(SettingsRoot::User, QString::fromLatin1(kPrinterInfoName), PrinterInfo::kSize, &raw))
        info.setRaw(raw);
    info.clamp();
    return info;
}

bool savePrinterInfo(const PrinterInfo &info)
{
    return SettingsStore::instance().write(SettingsRoot::User, QString::fromLatin1(kPrinterInfoName), info.raw());
}

} // namespace kvelt::plotting
