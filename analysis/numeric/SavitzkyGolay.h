#pragma once
// Savitzky-Golay smoothing: the least-squares polynomial coefficients of a window of nl points to the
// left and nr to the right, and their weighted sum over a sequence.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace SavitzkyGolay {

// c_k for k = -nl..nr (element k + nl): the weights that give the ld-th coefficient of the local
// polynomial of the given order. nullopt for arguments outside order ≥ 1, nl + nr ≥ order, nl, nr ≥ 0,
// 0 ≤ ld ≤ order, or a singular system.
std::optional<std::vector<double>> coefficients(int nl, int nr, int order, int ld);

// g_j = Σ_{k=-nl..nr} c_k·f_(j+k) for j = nl..n-nr-1; the first nl and last nr values pass unchanged.
// The sum is taken directly over the window, for any window shape.
std::vector<double> apply(std::span<const double> values, std::span<const double> weights, int nl, int nr);

// apply on a column of 32-bit floats in place, cells[j * stride] for j < n, the sums taken over the values
// as doubles (the same results as apply on them); the first nl and last nr cells are left as they are.
void applyToColumn(float* cells, size_t stride, size_t n, std::span<const double> weights, int nl, int nr);

} // namespace SavitzkyGolay
