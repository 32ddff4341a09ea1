/*
 * Solves a square linear system in place by forward elimination with row swaps, then back
 * substitution into a scratch vector copied to x only at the end.
 */
#include "base/LinearSolver.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace kvelt {

bool solveLinear(std::span<double> a, int r, std::span<double> x)
{
    if (r <= 0 || x.size() < std::size_t(r) || a.size() < std::size_t(r) * std::size_t(r + 1))
        return false;
    const std::size_t w = std::size_t(r) + 1;
    auto at = [&](int row, int col) -> double & { return a[std::size_t(row) * w + std::size_t(col)]; };

    for (int i = 0; i < r; ++i) {
        int p = i;
        for (int j = i + 1; j < r; ++j)
            if (std::fabs(at(j, i)) > std::fabs(at(p, i)))
                p = j;
        const double pivot = at(p, i);
        if (pivot == 0.0)
            return false;
        if (p != i)
            for (int c = i; c <= r; ++c)
                std::swap(at(p, c), at(i, c));
        // Each pivot row is divided by its pivot, leaving an implied 1 on the diagonal; columns up
        // to i are not updated, as back substitution reads only entries right of the diagonal and
        // the last column.
        for (int c = i + 1; c <= r; ++c)
            at(i, c) /= pivot;
        for (int j = i + 1; j < r; ++j) {
            const double f = at(j, i);
            for (int c = i + 1; c <= r; ++c)
                at(j, c) -= f * at(i, c);
        }
    }
    std::vector<double> sol(std::size_t(r), 0.0);
    // Example: rows 2 1 | 5 and 1 3 | 10 reduce to x0 + 0.5 x1 = 2.5 and x1 = 3, so x1 = 3 and x0
    // = 1.
    for (int i = r - 1; i >= 0; --i) {
        double v = at(i, r);
        for (int j = i + 1; j < r; ++j)
            v -= at(i, j) * sol[std::size_t(j)];
        sol[std::size_t(i)] = v;
    }
    for (int i = 0; i < r; ++i)
        x[std::size_t(i)] = sol[std::size_t(i)];
    return true;
}

} // namespace kvelt
