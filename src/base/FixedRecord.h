#pragma once
// A fixed-size binary record that keeps its raw bytes: fields are read and
// written in place through the getU32/setU32 family, so reserved bytes and
// unknown bits survive a load and a save byte for byte. Derived records add
// named accessors and a FieldSpec layout table checked with layoutCovers().

#include "base/Bytes.h"

#include <QByteArray>

namespace kvelt {

template <int N>
class FixedRecord {
public:
    static constexpr int kSize = N;

    FixedRecord() : m_raw(N, '\0') {}
    // Takes exactly N bytes (shorter data is zero-padded, longer is cut).
    explicit FixedRecord(const QByteArray &raw) : m_raw(raw.left(N)) { m_raw.resize(N, '\0'); }

    const QByteArray &raw() const { return m_raw; }
    // Reads N bytes; false (and the reader failed) when they are not there.
    bool read(ByteReader &r)
    {
        if (!r.has(N)) {
            r.fail();
            return false;
        }
        m_raw = r.bytes(N);
        return true;
    }
    void write(ByteWriter &w) const { w.bytes(m_raw); }

    std::uint32_t word(int off) const { return getU32(m_raw, off); }
    void setWord(int off, std::uint32_t v) { setU32(m_raw, off, v); }
    std::uint32_t bits(int off, int lo, int hi) const { return bitsOf(word(off), lo, hi); }
    void setBits(int off, int lo, int hi, std::uint32_t v) { setWord(off, withBits(word(off), lo, hi, v)); }
    QString text(int off, int units) const { return getUtf16(m_raw, off, units); }
    void setText(int off, int units, const QString &s) { setUtf16(m_raw, off, s, units); }
    void zero(int off, int n) { std::fill(m_raw.begin() + off, m_raw.begin() + off + n, '\0'); }

    bool operator==(const FixedRecord &o) const { return m_raw == o.m_raw; }

protected:
    QByteArray m_raw;
};

} // namespace kvelt
