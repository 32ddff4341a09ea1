#pragma once
// Layout tables of the fixed binary records: one row per field (name,
// offset, size, kind). Records keep their raw bytes, so reserved bytes and
// unknown bits survive byte for byte; the table drives the field accessors'
// documentation, the compile-time size checks and the JSON dumps of
// kvelt-cli.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <cstdint>
#include <span>

namespace kvelt {

enum class FieldKind : std::uint8_t {
    U8, U16, U32, I32, I16, U64, I64, F32, F64,
    Utf16,     // fixed UTF-16 array, size in bytes
    Cp1251,    // fixed single-byte array (legacy ANSI)
    Hex,       // raw bytes shown as hex
    Reserved,  // kept byte for byte, shown as hex
};

struct FieldSpec {
    const char *name;
    std::uint32_t offset;
    std::uint32_t size;
    FieldKind kind;
};

// True when the fields follow each other without gap or overlap and end
// exactly at `total` (used in static_assert next to each table).
constexpr bool layoutCovers(std::span<const FieldSpec> fields, std::uint32_t total)
{
    std::uint32_t at = 0;
    for (const FieldSpec &f : fields) {
        if (f.offset != at)
            return false;
        at += f.size;
    }
    return at == total;
}

QJsonValue fieldToJson(const QByteArray &raw, const FieldSpec &f, qsizetype base = 0);
// Every field of the table decoded from raw (at `base`), in table order
// (the object keeps insertion order only in the text produced by
// layoutToJsonText).
QJsonObject layoutToJson(const QByteArray &raw, std::span<const FieldSpec> fields, qsizetype base = 0);
// "name = value" lines in table order, for the text form of dumps.
QString layoutToText(const QByteArray &raw, std::span<const FieldSpec> fields, qsizetype base = 0, const QString &indent = {});

} // namespace kvelt
