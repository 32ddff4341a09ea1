#pragma once
// The curves of a run's curve variables and curve array elements.
//
// Each assigned curve is kept in memory while the run's curves stay within
// a memory budget; a curve that would exceed it goes to its temporary curve
// file in the run's temporary folder:
//   variable X         CRV_X.tmp
//   element X[i]       CRV_X-<i-1 in three digits>.tmp
// (a variable name holds letters, digits and '_' only, so a variable
// "X_000" and the element X[1] never share a file). A temporary curve file
// holds the first 168 bytes of the curve descriptor SCrvW, the marker
// 0xFADAFADA, one int32 per point (the count of the descriptor) and the
// marker again.
//
// clear() deletes every file of the run; the run's folder itself is removed
// by its owner.

#include "db/RunFile.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kvelt::q7lang {

class CurveStore {
public:
    // A curve place: a variable, or element `element` (from 0) of an array.
    struct Key {
        int slot = -1;        // index of the place, given by the owner
    };

    // `folder`: the run's temporary folder; `budgetBytes`: memory for values.
    void reset(const QString &folder, std::int64_t budgetBytes, int places);
    // Registers the file name of place `slot` (before the run).
    void setFileName(int slot, const QString &fileName);

    bool assigned(int slot) const { return slot >= 0 && size_t(slot) < m_places.size() && m_places[size_t(slot)].assigned; }
    // Stores a curve; false when its file could not be written (the place is
    // then not assigned).
    bool put(int slot, db::DbCurve &&curve);
    // A copy of the curve; false when its file could not be read.
    bool get(int slot, db::DbCurve *out) const;
    // Read-only access without a copy, for a curve kept in memory; nullptr
    // when it is in a file.
    const db::DbCurve *peek(int slot) const;
    // Deletes every file of the run and forgets the curves.
    void clear();
    std::int64_t memoryUsed() const { return m_used; }
    QString filePath(int slot) const;

    // The file form of a curve, and its reader (both markers checked, the
    // count checked against the bytes that follow before anything is
    // allocated).
    static QByteArray fileBytes(const db::DbCurve &curve);
    static bool parseFile(const QByteArray &data, db::DbCurve *out);

private:
    struct Place {
        QString fileName;
        bool assigned = false;
        bool inMemory = false;
        bool onDisk = false;
        db::DbCurve curve;
    };
    void drop(Place &p);

    QString m_folder;
    std::int64_t m_budget = 0;
    std::int64_t m_used = 0;
    std::vector<Place> m_places;
};

} // namespace kvelt::q7lang
