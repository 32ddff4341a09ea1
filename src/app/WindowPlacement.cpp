/*
 * Converts a WindowPlacement to and from its fixed 44-byte record and stores it as a per-user
 * settings value. toBytes writes the fields in layout order. fromBytes checks the size twice, once
 * for the buffer and once for the length field, and rejects empty or oversized rectangles. load
 * reads a record of exactly that size through SettingsStore and passes it to fromBytes.
 */
#include "app/WindowPlacement.h"
#include "base/Bytes.h"
#include "base/SettingsStore.h"

namespace kvelt {

QByteArray WindowPlacement::toBytes() const
{
    ByteWriter w;
    w.u32(kWindowPlacementSize);
    w.u32(flags);
    w.u32(showCmd);
    w.i32(minPosition.x());
    w.i32(minPosition.y());
    w.i32(maxPosition.x());
    w.i32(maxPosition.y());
    // The rectangle's right and bottom lie outside it.
    w.i32(normal.left());
    w.i32(normal.top());
    // Right is left + width: a rectangle at (10,20) sized 300x200 is written as 10, 20, 310, 220.
    w.i32(normal.left() + normal.width());
    w.i32(normal.top() + normal.height());
    return w.take();
}

std::optional<WindowPlacement> WindowPlacement::fromBytes(const QByteArray &raw)
{
    if (raw.size() != kWindowPlacementSize)
        return std::nullopt;
    ByteReader r(raw);
    if (r.u32() != quint32(kWindowPlacementSize))
        return std::nullopt;
    WindowPlacement p;
    p.flags = r.u32();
    p.showCmd = r.u32();
    const int mx = r.i32(), my = r.i32();
    const int xx = r.i32(), xy = r.i32();
    // Read into 64-bit values so right - left cannot overflow when the stored values lie far
    // apart.
    const qint64 left = r.i32(), top = r.i32(), right = r.i32(), bottom = r.i32();
    p.minPosition = QPoint(mx, my);
    p.maxPosition = QPoint(xx, xy);
    // Zero, negative or over-100000 widths and heights are refused, so the int QRect built below
    // always holds the difference exactly.
    if (right <= left || bottom <= top || right - left > 100000 || bottom - top > 100000)
        return std::nullopt;
    p.normal = QRect(int(left), int(top), int(right - left), int(bottom - top));
    return p;
}

std::optional<WindowPlacement> WindowPlacement::load(const QString &valueName)
{
    QByteArray raw;
    if (!SettingsStore::instance().readRecord(SettingsRoot::User, valueName, kWindowPlacementSize, &raw))
        return std::nullopt;
    return fromBytes(raw);
}

bool WindowPlacement::save(const QString &valueName) const
{
    return SettingsStore::instance().write(SettingsRoot::User, valueName, toBytes());
}

} // namespace kvelt
