#pragma once
// The file header of every current-format binary file that has a legacy
// predecessor, and the section separator that ends each section.

#include <QByteArray>
#include <cstdint>

namespace kvelt {

class ByteReader;
class ByteWriter;

// "Q7-Unicode v1.0" in UTF-16LE plus one UTF-16 NUL: 32 bytes at offset 0.
inline constexpr int kFileHeaderSize = 32;
inline constexpr std::uint32_t kSeparator = 0xFADAFADAu;

QByteArray fileHeader();
// True when the data begins with the file header (a current-format file);
// false marks a legacy ANSI file.
bool hasFileHeader(const QByteArray &data);
void writeFileHeader(ByteWriter &w);
void writeSeparator(ByteWriter &w);
// Reads the next 32-bit value and checks it is the separator; a short read
// or another value fails the reader and returns false.
bool readSeparator(ByteReader &r);

} // namespace kvelt
