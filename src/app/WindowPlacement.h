#pragma once
// The stored placement of a window ("Window Placement" of the main window,
// and the placements other windows keep): a 44-byte record written field by
// field.
//
//   offset size field
//   0      4    length of the record (44)
//   4      4    flags (2: restore to maximized after minimized)
//   8      4    show state (1 normal, 2 minimized, 3 maximized)
//   12     8    minimized position x, y (-1 when unused)
//   20     8    maximized position x, y (-1 when unused)
//   28     16   normal rectangle: left, top, right, bottom

#include "base/RecordLayout.h"

#include <QByteArray>
#include <QRect>
#include <optional>

namespace kvelt {

inline constexpr FieldSpec kWindowPlacementLayout[] = {
    {"length", 0, 4, FieldKind::U32},
    {"flags", 4, 4, FieldKind::U32},
    {"showCmd", 8, 4, FieldKind::U32},
    {"minPositionX", 12, 4, FieldKind::I32},
    {"minPositionY", 16, 4, FieldKind::I32},
    {"maxPositionX", 20, 4, FieldKind::I32},
    {"maxPositionY", 24, 4, FieldKind::I32},
    {"normalLeft", 28, 4, FieldKind::I32},
    {"normalTop", 32, 4, FieldKind::I32},
    {"normalRight", 36, 4, FieldKind::I32},
    {"normalBottom", 40, 4, FieldKind::I32},
};
inline constexpr int kWindowPlacementSize = 44;
static_assert(layoutCovers(kWindowPlacementLayout, kWindowPlacementSize));

struct WindowPlacement {
    enum Show : quint32 { Normal = 1, Minimized = 2, Maximized = 3 };
    enum : quint32 { RestoreToMaximized = 2 };
    quint32 flags = 0;
    quint32 showCmd = Normal;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    QRect normal;  // frame rectangle of the restored window

    bool maximized() const
    {
        return showCmd == Maximized || ((showCmd == Minimized || showCmd == 6 || showCmd == 7) && (flags & RestoreToMaximized));
    }

    QByteArray toBytes() const;
    // nullopt unless the record has 44 bytes, says so in its length field and
    // has a non-empty normal rectangle.
    static std::optional<WindowPlacement> fromBytes(const QByteArray &raw);

    // Reads and writes a per-user settings value of this layout.
    static std::optional<WindowPlacement> load(const QString &valueName);
    bool save(const QString &valueName) const;
};

} // namespace kvelt
