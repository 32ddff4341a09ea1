#pragma once
// The number buffers of the Q7-programs: float32 cells kept whole in a file
// of exactly cells x 4 bytes (little-endian).
//   CQ7PrgBuf   1000 cells, "Q7.buf" of the program data folder; loaded at
//               start, written back when the program ends.
//   CWelPrgBuf  500 cells, "Q7.buf" of a well folder; loaded at its first use
//               by a Q7-program run, written back when the run ends.
// Loading a file of any other size, or none, replaces it by a zero-filled
// file of the right size and the buffer starts at zero.

#include <QString>
#include <array>

namespace kvelt {

template <int Cells>
class CellBufferFile {
public:
    static constexpr int kCells = Cells;
    static constexpr int kFileSize = Cells * 4;

    // Reads `path`; replaces a missing or wrongly sized file with zeros.
    // False only when the replacement file cannot be written (the buffer is
    // then zero and usable all the same).
    bool load(const QString &path);
    // Writes the whole buffer back (atomic replace); false on failure.
    bool save() const;
    bool isLoaded() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // Forgets the file (the cells become zero).
    void reset();

    // A read outside 0..Cells-1 gives 0; a store there is ignored.
    float value(int index) const;
    void store(int index, float v);
    void clear() { m_cells.fill(0.0f); }

private:
    std::array<float, Cells> m_cells{};
    QString m_path;
};

using CQ7PrgBuf = CellBufferFile<1000>;
using CWelPrgBuf = CellBufferFile<500>;

extern template class CellBufferFile<1000>;
extern template class CellBufferFile<500>;

} // namespace kvelt
