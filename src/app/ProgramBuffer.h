#pragma once
// CQ7PrgBuf: the program buffer of the Q7-programs, 1000 float32 cells
// numbered 0..999, kept in the file "Q7.buf" of the program data folder
// (exactly 4000 bytes, little-endian). Loaded at start: a file of any other
// size, or none, is replaced by a zero-filled 4000-byte file and the buffer
// starts at zero. Written back whole when the program ends.

#include <QString>
#include <array>

namespace kvelt {

class CQ7PrgBuf {
public:
    static constexpr int kCells = 1000;
    static constexpr int kFileSize = kCells * 4;

    // Reads `path`; replaces a missing or wrongly sized file with zeros.
    // False only when the replacement file cannot be written (the buffer is
    // then zero and usable all the same).
    bool load(const QString &path);
    // Writes the whole buffer back (atomic replace); false on failure.
    bool save() const;
    bool isLoaded() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // A read outside 0..999 gives 0; a store there is ignored.
    float value(int index) const;
    void store(int index, float v);
    void clear() { m_cells.fill(0.0f); }

private:
    std::array<float, kCells> m_cells{};
    QString m_path;
};

} // namespace kvelt
