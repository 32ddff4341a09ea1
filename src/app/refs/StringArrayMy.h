#pragma once
// CStringArrayMy: an ordered list of strings with a fallback text. Reading an
// entry by an index outside the list gives the fallback text, so an index
// stored in a record that no longer matches the reference file still shows
// something sensible ("Unknown field", ...), and an empty list is safe to
// read from.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kvelt {

class CStringArrayMy {
public:
    CStringArrayMy() = default;
    explicit CStringArrayMy(QString fallback) : m_fallback(std::move(fallback)) {}

    // The entry at `index`, or the fallback text when the index is outside
    // the list (negative, too large, or the list is empty).
    const QString &at(std::int64_t index) const
    {
        return index >= 0 && index < m_items.size() ? m_items[qsizetype(index)] : m_fallback;
    }
    const QString &operator[](std::int64_t index) const { return at(index); }
    bool contains(std::int64_t index) const { return index >= 0 && index < m_items.size(); }

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // The whole list, in file order (for filling choice lists).
    const QStringList &items() const { return m_items; }

    const QString &fallback() const { return m_fallback; }
    void setFallback(const QString &text) { m_fallback = text; }

    void append(const QString &text) { m_items.append(text); }
    // Empties the list; the fallback text stays.
    void clear() { m_items.clear(); }

private:
    QStringList m_items;
    QString m_fallback;
};

} // namespace kvelt
