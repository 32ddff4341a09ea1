#pragma once
// Little-endian byte reader and writer for the fixed binary records of the
// system. Every record is read and written field by field through these two
// classes, never by copying a struct.
//
// The reader never reads past its data: a read beyond the end sets the
// failure flag and yields zeros, so a damaged file cannot make a caller read
// garbage. Callers check ok() (or remaining()) before trusting counts.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kvelt {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(const QByteArray &data, qsizetype start = 0);
    ByteReader(const char *data, qsizetype size);

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos >= m_size; }
    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_size; }
    qsizetype remaining() const { return m_ok && m_pos < m_size ? m_size - m_pos : 0; }
    // True when n more bytes are available (n computed by the caller in 64 bits).
    bool has(std::int64_t n) const { return m_ok && n >= 0 && n <= std::int64_t(remaining()); }

    void seek(qsizetype pos);
    void skip(std::int64_t n);
    void fail() { m_ok = false; }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    std::int8_t i8() { return std::int8_t(u8()); }
    std::int16_t i16() { return std::int16_t(u16()); }
    std::int32_t i32() { return std::int32_t(u32()); }
    std::int64_t i64() { return std::int64_t(u64()); }
    float f32();
    double f64();

    QByteArray bytes(std::int64_t n);
    // A fixed array of `units` UTF-16 code units; the text ends at the first
    // NUL or at the array's end, whichever comes first.
    QString utf16(int units);
    // A fixed single-byte array in Windows-1251 (the legacy ANSI texts).
    QString cp1251(int size);
    // A fixed single-byte array in CP866 (legacy OEM texts).
    QString cp866(int size);

private:
    const char *take(std::int64_t n);
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

class ByteWriter {
public:
    ByteWriter() = default;
    // Writes into an existing buffer starting at `pos`, growing it when needed.
    // Used to overwrite the known fields of a record while keeping the
    // reserved bytes around them.
    explicit ByteWriter(QByteArray *target, qsizetype pos = 0);

    const QByteArray &data() const { return *m_buf; }
    QByteArray take();
    qsizetype pos() const { return m_pos; }
    void seek(qsizetype pos) { m_pos = pos; }

    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    void i8(std::int8_t v) { u8(std::uint8_t(v)); }
    void i16(std::int16_t v) { u16(std::uint16_t(v)); }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void i64(std::int64_t v) { u64(std::uint64_t(v)); }
    void f32(float v);
    void f64(double v);
    void bytes(const QByteArray &b);
    void bytes(const char *p, qsizetype n);
    void zeros(qsizetype n);
    // A fixed array of `units` UTF-16 code units: the text is cut to
    // units - 1 so a NUL always ends it, the rest is zero-filled.
    void utf16(const QString &s, int units);
    void cp1251(const QString &s, int size);
    void cp866(const QString &s, int size);

private:
    void put(const char *p, qsizetype n);
    QByteArray m_own;
    QByteArray *m_buf = &m_own;
    qsizetype m_pos = 0;
};

// Reads and writes of single values at an offset of a byte array (the record
// accessors). Out-of-range reads give 0; writes grow the array.
std::uint32_t getU32(const QByteArray &b, qsizetype off);
std::int32_t getI32(const QByteArray &b, qsizetype off);
std::uint16_t getU16(const QByteArray &b, qsizetype off);
float getF32(const QByteArray &b, qsizetype off);
void setU32(QByteArray &b, qsizetype off, std::uint32_t v);
void setI32(QByteArray &b, qsizetype off, std::int32_t v);
void setU16(QByteArray &b, qsizetype off, std::uint16_t v);
void setF32(QByteArray &b, qsizetype off, float v);
QString getUtf16(const QByteArray &b, qsizetype off, int units);
void setUtf16(QByteArray &b, qsizetype off, const QString &s, int units);

// Bit field helpers on 32-bit words: bits lo..hi inclusive.
constexpr std::uint32_t bitsOf(std::uint32_t w, int lo, int hi)
{
    const std::uint32_t mask = hi - lo >= 31 ? 0xFFFFFFFFu : ((1u << (hi - lo + 1)) - 1u);
    return (w >> lo) & mask;
}
constexpr std::uint32_t withBits(std::uint32_t w, int lo, int hi, std::uint32_t v)
{
    const std::uint32_t mask = hi - lo >= 31 ? 0xFFFFFFFFu : ((1u << (hi - lo + 1)) - 1u);
    return (w & ~(mask << lo)) | ((v & mask) << lo);
}

} // namespace kvelt
