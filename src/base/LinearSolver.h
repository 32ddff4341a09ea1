#pragma once
// The linear solver shared by the least-squares fits of curve processing and
// by graduation: Gaussian elimination with partial pivoting on an augmented
// matrix, in double precision.

#include <span>

namespace kvelt {

// `augmented` holds r rows of r + 1 columns in row-major order (the last
// column is the right-hand side); it is used as work space. For each column
// the pivot is the entry of greatest absolute value among the remaining
// rows (a later row wins only when strictly greater). Returns false, with
// `x` untouched, when a pivot is 0 or the sizes do not fit; otherwise the r
// solution values are written to `x` (a zero solution is a success).
bool solveLinear(std::span<double> augmented, int r, std::span<double> x);

} // namespace kvelt
