#pragma once
// Small dense solvers on row-major n×n matrices of doubles: Gauss-Jordan elimination with full pivoting
// (the fits' normal equations) and Crout LU decomposition with implicit row scaling.
#include <span>
#include <vector>

namespace LinearSolvers {

enum class GaussJordanStatus {
    Solved,
    PivotReused, // a column chosen as pivot twice
    ZeroPivot,   // a pivot exactly 0
};

// Solves a·x = b in place (b becomes x; a is destroyed). Full pivoting: the element of largest magnitude
// among unused rows and columns, a later equal one replacing an earlier one.
GaussJordanStatus gaussJordan(std::span<double> a, std::span<double> b, int n);

// Crout LU decomposition of a (n×n) with implicit row scaling and partial pivoting, the later row
// winning ties; a zero pivot becomes 1e-20. False for a row of zeros. index receives the row order.
bool luDecompose(std::span<double> a, int n, std::vector<int>& index);

// Solves with the factors of luDecompose: b becomes x.
void luSolve(std::span<const double> lu, int n, const std::vector<int>& index, std::span<double> b);

} // namespace LinearSolvers
