/*
 * Two independent solvers share the same row-major layout, with n the side of the n·n span.
 * gaussJordan reduces a and b together in one routine. luDecompose leaves L below the diagonal
 * (its unit diagonal implied), U on and above it, and the row swaps in index; luSolve can then use
 * these factors for any number of right-hand sides.
 */
#include "LinearSolvers.h"

#include <cmath>
#include <utility>

namespace LinearSolvers {

GaussJordanStatus gaussJordan(std::span<double> a, std::span<double> b, int n)
{
    auto at = [&](int r, int c) -> double& { return a[size_t(r) * size_t(n) + size_t(c)]; };
    // Counts how often each column has served as pivot: 0 means still free, 1 means done, and more
    // is reported as PivotReused.
    std::vector<int> used(size_t(n), 0);
    for (int step = 0; step < n; ++step) {
        double largest = 0;
        int row = -1, column = -1;
        for (int j = 0; j < n; ++j) {
            if (used[size_t(j)] == 1)
                continue;
            for (int k = 0; k < n; ++k) {
                if (used[size_t(k)] == 0) {
                    // Since largest starts at 0, an all-zero free block still yields a pivot,
                    // which is caught below as ZeroPivot; only NaN entries leave column at −1.
                    if (std::fabs(at(j, k)) >= largest) {
                        largest = std::fabs(at(j, k));
                        row = j;
                        column = k;
                    }
                } else if (used[size_t(k)] > 1) {
                    return GaussJordanStatus::PivotReused;
                }
            }
        }
        if (column < 0)
            return GaussJordanStatus::ZeroPivot; // nothing left to pivot on (non-finite entries)
        ++used[size_t(column)];
        // Moving the pivot to the diagonal by swapping whole rows of a and b leaves the order of
        // the unknowns unchanged.
        if (row != column) {
            for (int c = 0; c < n; ++c)
                std::swap(at(row, c), at(column, c));
            std::swap(b[size_t(row)], b[size_t(column)]);
        }
        const double pivot = at(column, column);
        if (pivot == 0)
            return GaussJordanStatus::ZeroPivot;
        const double inverse = 1.0 / pivot;
        at(column, column) = 1;
        for (int c = 0; c < n; ++c)
            at(column, c) *= inverse;
        b[size_t(column)] *= inverse;
        // Eliminating above as well as below the pivot leaves b holding x after the last step,
        // with no back substitution.
        for (int r = 0; r < n; ++r) {
            if (r == column)
                continue;
            const double factor = at(r, column);
            at(r, column) = 0;
            for (int c = 0; c < n; ++c)
                at(r, c) -= at(column, c) * factor;
            b[size_t(r)] -= b[size_t(column)] * factor;
        }
    }
    return GaussJordanStatus::Solved;
}

bool luDecompose(std::span<double> a, int n, std::vector<int>& index)
{
    constexpr double Tiny = 1.0e-20;
    auto at = [&](int r, int c) -> double& { return a[size_t(r) * size_t(n) + size_t(c)]; };
    std::vector<double> scale(static_cast<size_t>(n));
    index.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        double largest = 0;
        for (int j = 0; j < n; ++j)
            largest = std::max(largest, std::fabs(at(i, j)));
        if (largest == 0)
            return false;
        // This gives a scaled pivot choice: a row [200, 1] gets scale 0.005, so its 200 competes
        // as 1.
        scale[size_t(i)] = 1.0 / largest;
    }
    for (int j = 0; j < n; ++j) {
        // Crout order for column j: the U entries above the diagonal come first, and they use only
        // earlier columns.
        for (int i = 0; i < j; ++i) {
            double sum = at(i, j);
            for (int k = 0; k < i; ++k)
                sum -= at(i, k) * at(k, j);
            at(i, j) = sum;
        }
        double largest = 0;
        int pivotRow = j;
        for (int i = j; i < n; ++i) {
            double sum = at(i, j);
            for (int k = 0; k < j; ++k)
                sum -= at(i, k) * at(k, j);
            at(i, j) = sum;
            const double figure = scale[size_t(i)] * std::fabs(sum);
            if (figure >= largest) {
                largest = figure;
                pivotRow = i;
            }
        }
        if (pivotRow != j) {
            for (int k = 0; k < n; ++k)
                std::swap(at(pivotRow, k), at(j, k));
            // Row j is finished, so only the scale of the row moved down to pivotRow needs
            // keeping.
            scale[size_t(pivotRow)] = scale[size_t(j)];
        }
        // luSolve replays these swaps in the same order, row j with row index[j].
        index[size_t(j)] = pivotRow;
        if (at(j, j) == 0)
            at(j, j) = Tiny;
        if (j != n - 1) {
            const double inverse = 1.0 / at(j, j);
            for (int i = j + 1; i < n; ++i)
                at(i, j) *= inverse;
        }
    }
    return true;
}

void luSolve(std::span<const double> lu, int n, const std::vector<int>& index, std::span<double> b)
{
    auto at = [&](int r, int c) { return lu[size_t(r) * size_t(n) + size_t(c)]; };
    int firstNonZero = -1;
    // Forward substitution with L applies each recorded swap to b just before row i is used.
    // firstNonZero skips the leading zeros of the permuted b, since they add nothing to the sums.
    for (int i = 0; i < n; ++i) {
        const int p = index[size_t(i)];
        double sum = b[size_t(p)];
        b[size_t(p)] = b[size_t(i)];
        if (firstNonZero >= 0)
            for (int j = firstNonZero; j < i; ++j)
                sum -= at(i, j) * b[size_t(j)];
        else if (sum != 0)
            firstNonZero = i;
        b[size_t(i)] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[size_t(i)];
        for (int j = i + 1; j < n; ++j)
            sum -= at(i, j) * b[size_t(j)];
        b[size_t(i)] = sum / at(i, i);
    }
}

} // namespace LinearSolvers
