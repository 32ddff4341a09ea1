#pragma once
// Which curves of a Run a program may take as an input curve: the filter of
// the curves dialog's program-input mode, shared with the headless runners.

#include <QString>

namespace kvelt {
class CurveNamesTable;
}

namespace kvelt::db {

// With a type, the curve's mnemonic must equal it; unless the pattern is
// "*", the curve's name must equal the name the curve-type reference gives
// the type (the given one, or else the curve's own mnemonic) followed by
// the pattern. A type the reference does not hold names no curve.
bool curveFitsInput(const QString &mnemonic, const QString &name, const QString &type, const QString &pattern,
                    const CurveNamesTable &names);

} // namespace kvelt::db
