/*
 * Each Damage factory returns a label and a function that changes a copy of the good bytes. Each
 * check writes bytes to the format's path and runs the format's read and writeBack callbacks. It
 * then compares the pending error and the bytes left on disk, and every refusal goes through
 * expectRefused.
 */
#include "common/FormatConformance.h"
#include "base/Bytes.h"
#include "base/PendingError.h"

#include <QFileInfo>

namespace kvelt::test {

Damage truncatedTo(qsizetype size)
{
    return {"truncated", [size](QByteArray b) { return b.left(size); }};
}

Damage droppedTail(qsizetype bytes)
{
    return {"tail dropped", [bytes](QByteArray b) {
                b.chop(bytes);
                return b;
            }};
}

Damage u32At(qsizetype offset, std::uint32_t value)
{
    return {"u32 changed", [offset, value](QByteArray b) {
                setU32(b, int(offset), value);
                return b;
            }};
}

Damage i32At(qsizetype offset, std::int32_t value)
{
    return {"i32 changed", [offset, value](QByteArray b) {
                setI32(b, int(offset), value);
                return b;
            }};
}

Damage byteAt(qsizetype offset, std::uint8_t value)
{
    return {"byte changed", [offset, value](QByteArray b) {
                // An offset outside the array leaves the bytes unchanged, so such a damage yields
                // the good file itself.
                if (offset >= 0 && offset < b.size())
                    b[offset] = char(value);
                return b;
            }};
}

void expectRoundTripKeepsEveryByte(const FileFormat &f, const QByteArray &good)
{
    ASSERT_TRUE(writeFileBytes(f.path, good));
    // Cleared first so that any message printed on failure comes from this read alone.
    clearPendingError();
    ASSERT_TRUE(f.read(false)) << takePendingError().toStdString();
    ASSERT_TRUE(bool(f.writeBack));
    ASSERT_TRUE(f.writeBack()) << takePendingError().toStdString();
    EXPECT_EQ(readFileBytes(f.path), good);
    EXPECT_FALSE(QFileInfo::exists(f.path + QLatin1Char('_')));
}

namespace {

void expectRefused(const FileFormat &f, const QByteArray &bad, const char *what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(writeFileBytes(f.path, bad));
    clearPendingError();
    EXPECT_FALSE(f.read(false));
    EXPECT_EQ(takePendingError(), f.message);
    if (f.hasQuietMode) {
        EXPECT_FALSE(f.read(true));
        EXPECT_FALSE(hasPendingError()) << "a quiet read left a message";
        // Cleared so that nothing from the quiet read carries into the next check.
        clearPendingError();
    }
    EXPECT_EQ(readFileBytes(f.path), bad) << "a refused file was changed";
}

} // namespace

void expectDamagedRefused(const FileFormat &f, const QByteArray &good, const std::vector<Damage> &damages)
{
    for (const Damage &d : damages)
        expectRefused(f, d.apply(good), d.what);
}

void expectEveryTruncationRefused(const FileFormat &f, const QByteArray &good, qsizetype stride)
{
    // A stride of 0 would make the modulo below divide by zero.
    if (stride < 1)
        stride = 1;
    for (qsizetype n = 0; n < good.size(); ++n) {
        // With stride 4 and a 20-byte file, lengths 0, 4 and 8 are tried, then every length from
        // 12 through 19, because the last eight lengths are never skipped.
        if (n % stride != 0 && n < good.size() - 8)
            continue;
        const std::string what = "truncated to " + std::to_string(n);
        expectRefused(f, good.left(n), what.c_str());
    }
}

} // namespace kvelt::test
