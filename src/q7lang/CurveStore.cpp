/*
 * Keeps each slot's curve either in memory, while the total value bytes stay within the budget
 * given to reset, or in a file in the run's folder under the name registered with setFileName. put
 * replaces whatever the slot held through drop, which gives back the memory count and deletes the
 * old file. get copies the curve from memory or reads and parses its file, while peek reaches only
 * in-memory curves. m_used counts 4 bytes per value of in-memory curves only. reset must run
 * before setFileName and put, which ignore slots outside the places it creates.
 */
#include "q7lang/CurveStore.h"

#include "base/AtomicFile.h"
#include "base/Bytes.h"
#include "base/FileFormat.h"
#include "base/Paths.h"

#include <QFile>

namespace kvelt::q7lang {

void CurveStore::reset(const QString &folder, std::int64_t budgetBytes, int places)
{
    clear();
    m_folder = folder;
    m_budget = budgetBytes;
    // A negative place count gives no places, so every slot is then rejected.
    m_places.assign(size_t(std::max(places, 0)), Place{});
}

void CurveStore::setFileName(int slot, const QString &fileName)
{
    if (slot >= 0 && size_t(slot) < m_places.size())
        m_places[size_t(slot)].fileName = fileName;
}

QString CurveStore::filePath(int slot) const
{
    if (slot < 0 || size_t(slot) >= m_places.size())
        return {};
    return joinPath(m_folder, m_places[size_t(slot)].fileName);
}

void CurveStore::drop(Place &p)
{
    if (p.inMemory) {
        // Gives back the 4 bytes per value that put counted, so m_used stays the in-memory total.
        m_used -= std::int64_t(p.curve.values.size()) * 4;
        p.curve = db::DbCurve{};
        p.inMemory = false;
    }
    if (p.onDisk) {
        QFile::remove(joinPath(m_folder, p.fileName));
        p.onDisk = false;
    }
    p.assigned = false;
}

bool CurveStore::put(int slot, db::DbCurve &&curve)
{
    if (slot < 0 || size_t(slot) >= m_places.size())
        return false;
    Place &p = m_places[size_t(slot)];
    // The old curve is dropped before the budget test, so a replacement can reuse its memory:
    // budget 1000 with 800 used by this slot leaves 0 after drop, and 250 new values (1000 bytes)
    // then fit.
    drop(p);
    const std::int64_t bytes = std::int64_t(curve.values.size()) * 4;
    if (m_used + bytes <= m_budget) {
        p.curve = std::move(curve);
        p.inMemory = true;
        p.assigned = true;
        m_used += bytes;
        return true;
    }
    // Over budget, the curve goes to its file. With no folder or a failed write the place stays
    // unassigned, because drop has already cleared it.
    if (m_folder.isEmpty() || !writeFileAtomic(joinPath(m_folder, p.fileName), fileBytes(curve)))
        return false;
    p.onDisk = true;
    p.assigned = true;
    return true;
}

bool CurveStore::get(int slot, db::DbCurve *out) const
{
    if (!assigned(slot))
        return false;
    const Place &p = m_places[size_t(slot)];
    if (p.inMemory) {
        *out = p.curve;
        return true;
    }
    QByteArray data;
    if (!readWholeFile(joinPath(m_folder, p.fileName), &data))
        return false;
    return parseFile(data, out);
}

const db::DbCurve *CurveStore::peek(int slot) const
{
    if (!assigned(slot))
        return nullptr;
    const Place &p = m_places[size_t(slot)];
    return p.inMemory ? &p.curve : nullptr;
}

void CurveStore::clear()
{
    for (Place &p : m_places)
        drop(p);
    m_places.clear();
    m_used = 0;
}

QByteArray CurveStore::fileBytes(const db::DbCurve &curve)
{
    ByteWriter w;
    w.bytes(curve.desc.head());
    writeSeparator(w);
    for (std::int32_t v : curve.values)
        w.i32(v);
    writeSeparator(w);
    return w.take();
}

bool CurveStore::parseFile(const QByteArray &data, db::DbCurve *out)
{
    ByteReader r(data);
    db::DbCurve c;
    const QByteArray head = r.bytes(db::SCrvW::kHeadSize);
    if (!r.ok() || !readSeparator(r))
        return false;
    c.desc.setHead(head);
    const std::int64_t n = c.desc.count();
    // The count read from the head is checked against the bytes left (the values plus the 4-byte
    // closing marker) before resizing.
    if (n < 0 || !r.has(n * 4 + 4))
        return false;
    c.values.resize(size_t(n));
    for (std::int32_t &v : c.values)
        v = r.i32();
    if (!readSeparator(r))
        return false;
    *out = std::move(c);
    return true;
}

} // namespace kvelt::q7lang
