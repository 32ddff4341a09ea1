/*
 * Implements the file-backed float buffers. load reads a file of exactly Cells × 4 bytes, or else
 * writes a zero-filled file. save writes every cell back atomically to the remembered path.
 * Out-of-range indexes read 0 or are ignored.
 */
#include "app/ProgramBuffer.h"
#include "base/AtomicFile.h"
#include "base/Bytes.h"

#include <QFileInfo>

namespace kvelt {

template <int Cells>
bool CellBufferFile<Cells>::load(const QString &path)
{
    m_path = path;
    // The cells are zeroed first, so a rejected file leaves zeros rather than earlier values.
    m_cells.fill(0.0f);
    QByteArray data;
    const QFileInfo fi(path);
    // The size is checked both before and after reading, so a file that changes size in between is
    // not used.
    if (fi.isFile() && fi.size() == kFileSize && readWholeFile(path, &data) && data.size() == kFileSize) {
        ByteReader r(data);
        for (float &c : m_cells)
            c = r.f32();
        return true;
    }
    // A missing or wrongly sized file is overwritten with zeros, and load returns the result of
    // that write.
    return save();
}

template <int Cells>
bool CellBufferFile<Cells>::save() const
{
    if (m_path.isEmpty())
        return false;
    ByteWriter w;
    for (float c : m_cells)
        w.f32(c);
    return writeFileAtomic(m_path, w.data());
}

template <int Cells>
void CellBufferFile<Cells>::reset()
{
    m_path.clear();
    m_cells.fill(0.0f);
}

template <int Cells>
float CellBufferFile<Cells>::value(int index) const
{
    if (index < 0 || index >= kCells)
        return 0.0f;
    return m_cells[size_t(index)];
}

template <int Cells>
void CellBufferFile<Cells>::store(int index, float v)
{
    if (index < 0 || index >= kCells)
        return;
    m_cells[size_t(index)] = v;
}

template class CellBufferFile<1000>;
template class CellBufferFile<500>;

} // namespace kvelt
