/*
 * Builds and checks the current-format file header and writes and reads the section separator.
 */
#include "base/FileFormat.h"
#include "base/Bytes.h"

namespace kvelt {

QByteArray fileHeader()
{
    QByteArray h;
    ByteWriter w(&h);
    // 15 characters in 16 units: 15 text units plus one NUL unit, 32 bytes.
    w.utf16(QStringLiteral("Q7-Unicode v1.0"), 16);
    return h;
}

bool hasFileHeader(const QByteArray &data)
{
    // Built once and reused for every check.
    static const QByteArray header = fileHeader();
    return data.size() >= kFileHeaderSize && data.startsWith(header);
}

void writeFileHeader(ByteWriter &w) { w.bytes(fileHeader()); }

void writeSeparator(ByteWriter &w) { w.u32(kSeparator); }

bool readSeparator(ByteReader &r)
{
    if (!r.has(4)) {
        r.fail();
        return false;
    }
    if (r.u32() != kSeparator) {
        r.fail();
        return false;
    }
    return true;
}

} // namespace kvelt
