/*
 * Finds curve types by mnemonic with a linear scan of the entry vector. From the found entry it
 * returns the name, LAS text or default scale. When no entry matches, it returns the unknown-curve
 * text or the default scale of 100 instead.
 */
#include "app/refs/CurveNames.h"
#include "app/refs/ReferenceData.h"
#include "base/Messages.h"

namespace kvelt {

QString unknownCurveText() { return msg(RefsMsg::UnknownCurve); }

int CurveNamesTable::indexOf(QStringView mnemonic) const
{
    // A scan in file order, so when mnemonics repeat the first entry is returned and later ones
    // are never reached.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].mnemonic == mnemonic)
            return int(i);
    return -1;
}

const SCurveName *CurveNamesTable::find(QStringView mnemonic) const
{
    const int i = indexOf(mnemonic);
    // The pointer refers into m_entries, so clear() or setEntries() invalidates it.
    return i < 0 ? nullptr : &m_entries[size_t(i)];
}

QString CurveNamesTable::nameOf(QStringView mnemonic) const
{
    const SCurveName *e = find(mnemonic);
    return e ? e->name : unknownCurveText();
}

QString CurveNamesTable::lasTextOf(QStringView mnemonic) const
{
    const SCurveName *e = find(mnemonic);
    return e ? e->lasText : unknownCurveText();
}

std::int32_t CurveNamesTable::defaultScaleOf(QStringView mnemonic) const
{
    const SCurveName *e = find(mnemonic);
    return e ? e->scale : kUnknownCurveScale;
}

QStringList CurveNamesTable::choiceTexts() const
{
    QStringList out;
    out.reserve(qsizetype(m_entries.size()));
    for (const SCurveName &e : m_entries)
        out.append(e.choiceText());
    return out;
}

} // namespace kvelt
