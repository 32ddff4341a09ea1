/*
 * Implements the little-endian reader and writer. The reader tracks a position and a sticky ok
 * flag: its reads go through take(), which refuses requests beyond the remaining bytes, fails the
 * reader and returns null, so the typed read yields 0 or an empty value and later reads fail too.
 * The writer writes into its own buffer or a caller's array, growing it only when a write passes
 * its end. The free get/set helpers wrap a temporary reader or writer at one offset.
 */
#include "base/Bytes.h"
#include "base/CodePages.h"

#include <bit>
#include <cstring>

namespace kvelt {

ByteReader::ByteReader(const QByteArray &data, qsizetype start)
    : m_data(data.constData()), m_size(data.size()), m_pos(start)
{
    // The start position is still stored, but remaining() is 0 once the reader has failed, so no
    // read succeeds.
    if (start < 0 || start > m_size)
        m_ok = false;
}

ByteReader::ByteReader(const char *data, qsizetype size) : m_data(data), m_size(size) {}

void ByteReader::seek(qsizetype pos)
{
    // An out-of-range seek fails the reader and keeps the old position.
    if (pos < 0 || pos > m_size)
        m_ok = false;
    else
        m_pos = pos;
}

void ByteReader::skip(std::int64_t n)
{
    if (!has(n))
        m_ok = false;
    else
        m_pos += qsizetype(n);
}

const char *ByteReader::take(std::int64_t n)
{
    if (!has(n)) {
        m_ok = false;
        return nullptr;
    }
    const char *p = m_data + m_pos;
    m_pos += qsizetype(n);
    return p;
}

std::uint8_t ByteReader::u8()
{
    const char *p = take(1);
    return p ? std::uint8_t(p[0]) : 0;
}

std::uint16_t ByteReader::u16()
{
    const auto *p = reinterpret_cast<const unsigned char *>(take(2));
    // Low byte first: bytes 0x34 0x12 give 0x1234.
    return p ? std::uint16_t(p[0] | (p[1] << 8)) : 0;
}

std::uint32_t ByteReader::u32()
{
    const auto *p = reinterpret_cast<const unsigned char *>(take(4));
    return p ? std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
                   | (std::uint32_t(p[3]) << 24)
             : 0;
}

std::uint64_t ByteReader::u64()
{
    const std::uint64_t lo = u32();
    const std::uint64_t hi = u32();
    return lo | (hi << 32);
}

float ByteReader::f32() { return std::bit_cast<float>(u32()); }
double ByteReader::f64() { return std::bit_cast<double>(u64()); }

QByteArray ByteReader::bytes(std::int64_t n)
{
    const char *p = take(n);
    return p ? QByteArray(p, qsizetype(n)) : QByteArray();
}

QString ByteReader::utf16(int units)
{
    // The whole array is consumed even when a NUL ends the text early, so the position lands after
    // the field.
    const char *p = take(std::int64_t(units) * 2);
    if (!p)
        return {};
    QString s;
    s.reserve(units);
    for (int i = 0; i < units; ++i) {
        const char16_t c = char16_t(std::uint8_t(p[2 * i]) | (std::uint8_t(p[2 * i + 1]) << 8));
        if (c == 0)
            break;
        s.append(QChar(c));
    }
    return s;
}

QString ByteReader::cp1251(int size)
{
    const char *p = take(size);
    if (!p)
        return {};
    // qstrnlen stops at the first NUL but never scans past size bytes.
    return decodeCp1251(QByteArrayView(p, qstrnlen(p, size)));
}

QString ByteReader::cp866(int size)
{
    const char *p = take(size);
    if (!p)
        return {};
    return decodeCp866(QByteArrayView(p, qstrnlen(p, size)));
}

ByteWriter::ByteWriter(QByteArray *target, qsizetype pos) : m_buf(target), m_pos(pos) {}

QByteArray ByteWriter::take()
{
    QByteArray out = *m_buf;
    // Only the writer's own buffer is emptied; a caller's array keeps its contents.
    if (m_buf == &m_own)
        m_own.clear();
    m_pos = 0;
    return out;
}

void ByteWriter::put(const char *p, qsizetype n)
{
    // Writing inside the existing bytes overwrites them in place; a start past the end zero-fills
    // the gap.
    if (m_pos + n > m_buf->size())
        m_buf->resize(m_pos + n, '\0');
    if (n > 0)
        std::memcpy(m_buf->data() + m_pos, p, size_t(n));
    m_pos += n;
}

void ByteWriter::u8(std::uint8_t v) { put(reinterpret_cast<const char *>(&v), 1); }

void ByteWriter::u16(std::uint16_t v)
{
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    put(b, 2);
}

void ByteWriter::u32(std::uint32_t v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    put(b, 4);
}

void ByteWriter::u64(std::uint64_t v)
{
    u32(std::uint32_t(v));
    u32(std::uint32_t(v >> 32));
}

void ByteWriter::f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
void ByteWriter::f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
void ByteWriter::bytes(const QByteArray &b) { put(b.constData(), b.size()); }
void ByteWriter::bytes(const char *p, qsizetype n) { put(p, n); }

void ByteWriter::zeros(qsizetype n)
{
    if (n <= 0)
        return;
    const QByteArray z(n, '\0');
    put(z.constData(), n);
}

void ByteWriter::utf16(const QString &s, int units)
{
    if (units <= 0)
        return;
    const int n = int(std::min<qsizetype>(s.size(), units - 1));
    for (int i = 0; i < n; ++i)
        u16(s.at(i).unicode());
    // n text units plus units - n zero units always make the field exactly units * 2 bytes long.
    zeros(qsizetype(units - n) * 2);
}

void ByteWriter::cp1251(const QString &s, int size)
{
    if (size <= 0)
        return;
    // Example: size 8 and a 10-character text keep 7 encoded bytes and add one zero, 8 bytes in
    // all.
    QByteArray b = encodeCp1251(s).left(size - 1);
    bytes(b);
    zeros(size - b.size());
}

void ByteWriter::cp866(const QString &s, int size)
{
    if (size <= 0)
        return;
    QByteArray b = encodeCp866(s).left(size - 1);
    bytes(b);
    zeros(size - b.size());
}

std::uint32_t getU32(const QByteArray &b, qsizetype off)
{
    // A reader placed past the end has failed, so the result is 0.
    ByteReader r(b, off);
    return r.u32();
}
std::int32_t getI32(const QByteArray &b, qsizetype off) { return std::int32_t(getU32(b, off)); }
std::uint16_t getU16(const QByteArray &b, qsizetype off)
{
    ByteReader r(b, off);
    return r.u16();
}
float getF32(const QByteArray &b, qsizetype off) { return std::bit_cast<float>(getU32(b, off)); }
void setU32(QByteArray &b, qsizetype off, std::uint32_t v) { ByteWriter(&b, off).u32(v); }
void setI32(QByteArray &b, qsizetype off, std::int32_t v) { ByteWriter(&b, off).i32(v); }
void setU16(QByteArray &b, qsizetype off, std::uint16_t v) { ByteWriter(&b, off).u16(v); }
void setF32(QByteArray &b, qsizetype off, float v) { ByteWriter(&b, off).f32(v); }
QString getUtf16(const QByteArray &b, qsizetype off, int units)
{
    ByteReader r(b, off);
    return r.utf16(units);
}
void setUtf16(QByteArray &b, qsizetype off, const QString &s, int units) { ByteWriter(&b, off).utf16(s, units); }

} // namespace kvelt
