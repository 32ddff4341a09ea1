/*
 * Decides whether one curve of a Run fits a program input, by its mnemonic and name against a
 * wanted type and name pattern.
 */
#include "db/InputCurveFilter.h"

#include "app/refs/CurveNames.h"

namespace kvelt::db {

bool curveFitsInput(const QString &mnemonic, const QString &name, const QString &type, const QString &pattern,
                    const CurveNamesTable &names)
{
    // An empty type accepts any mnemonic.
    if (!type.isEmpty() && mnemonic != type)
        return false;
    if (pattern == QLatin1String("*"))
        return true;
    const SCurveName *entry = names.find(type.isEmpty() ? mnemonic : type);
    return entry && name == entry->name + pattern;
}

} // namespace kvelt::db
