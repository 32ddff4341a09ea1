/*
 * Decodes fixed binary records field by field for dumps. fieldToJson reads one field at base plus
 * its offset through ByteReader and maps its kind to a JSON value. layoutToJson gathers these
 * under the field names, and layoutToText writes a name = value line per field, printing integer
 * kinds itself and falling back on the JSON value for the rest.
 */
#include "base/RecordLayout.h"
#include "base/Bytes.h"
#include "base/CodePages.h"
#include "base/Numbers.h"

#include <QJsonDocument>

namespace kvelt {

QJsonValue fieldToJson(const QByteArray &raw, const FieldSpec &f, qsizetype base)
{
    ByteReader r(raw, base + f.offset);
    switch (f.kind) {
    case FieldKind::U8: return int(r.u8());
    case FieldKind::U16: return int(r.u16());
    // Widened to qint64, so U32 values above INT32_MAX stay positive.
    case FieldKind::U32: return qint64(r.u32());
    case FieldKind::I32: return r.i32();
    case FieldKind::I16: return int(r.i16());
    // Written as decimal text, because a JSON number is a double and cannot hold every 64-bit
    // value exactly.
    case FieldKind::U64: return QString::number(r.u64());
    case FieldKind::I64: return qint64(r.i64());
    case FieldKind::F32: return double(r.f32());
    case FieldKind::F64: return r.f64();
    // Utf16 sizes are in bytes; half gives the count of code units.
    case FieldKind::Utf16: return r.utf16(int(f.size / 2));
    case FieldKind::Cp1251: return r.cp1251(int(f.size));
    case FieldKind::Hex:
    case FieldKind::Reserved: return QString::fromLatin1(r.bytes(f.size).toHex());
    }
    return {};
}

QJsonObject layoutToJson(const QByteArray &raw, std::span<const FieldSpec> fields, qsizetype base)
{
    QJsonObject o;
    for (const FieldSpec &f : fields)
        o.insert(QString::fromLatin1(f.name), fieldToJson(raw, f, base));
    return o;
}

QString layoutToText(const QByteArray &raw, std::span<const FieldSpec> fields, qsizetype base, const QString &indent)
{
    QString out;
    for (const FieldSpec &f : fields) {
        const QJsonValue v = fieldToJson(raw, f, base);
        QString text;
        ByteReader r(raw, base + f.offset);
        // Integer fields as integers ("top = 100000", never "1e+05").
        switch (f.kind) {
        case FieldKind::U8: text = QString::number(r.u8()); break;
        case FieldKind::U16: text = QString::number(r.u16()); break;
        case FieldKind::U32: text = QString::number(r.u32()); break;
        case FieldKind::I32: text = QString::number(r.i32()); break;
        case FieldKind::I16: text = QString::number(r.i16()); break;
        case FieldKind::U64: text = QString::number(r.u64()); break;
        case FieldKind::I64: text = QString::number(r.i64()); break;
        default: break;
        }
        // Strings are quoted and doubles printed in shortest form; anything else is shown as the
        // compact JSON of the object {"v": value}.
        if (text.isEmpty()) {
            if (v.isString())
                text = QLatin1Char('"') + v.toString() + QLatin1Char('"');
            else if (v.isDouble())
                text = formatShortest(v.toDouble());
            else
                text = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), v}}).toJson(QJsonDocument::Compact));
        }
        out += indent + QString::fromLatin1(f.name) + QStringLiteral(" = ") + text + QLatin1Char('\n');
    }
    return out;
}

} // namespace kvelt
