#include "SavitzkyGolay.h"

#include "LinearSolvers.h"

#include <algorithm>

namespace SavitzkyGolay {

std::optional<std::vector<double>> coefficients(int nl, int nr, int order, int ld)
{
    if (order < 1 || nl < 0 || nr < 0 || nl + nr < order || ld < 0 || ld > order)
        return std::nullopt;
    const int size = order + 1;
    // Normal matrix of the window's powers: A_ij = Σ_k k^(i+j), 0^0 = 1.
    std::vector<double> powerSums(size_t(2 * order + 1), 0.0);
    for (int k = -nl; k <= nr; ++k) {
        double power = 1;
        for (double& sum : powerSums) {
            sum += power;
            power *= k;
        }
    }
    std::vector<double> a(size_t(size * size));
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            a[size_t(i * size + j)] = powerSums[size_t(i + j)];
    std::vector<int> index;
    if (!LinearSolvers::luDecompose(a, size, index))
        return std::nullopt;
    std::vector<double> b(size_t(size), 0.0);
    b[size_t(ld)] = 1;
    LinearSolvers::luSolve(a, size, index, b);

    std::vector<double> c(size_t(nl + nr + 1));
    for (int k = -nl; k <= nr; ++k) {
        double sum = b[0];
        double power = 1;
        for (int j = 1; j < size; ++j) {
            power *= k;
            sum += b[size_t(j)] * power;
        }
        c[size_t(k + nl)] = sum;
    }
    return c;
}

namespace {

// Output j (nl <= j < n - nr) is Σ_k weights[k]·values[j - nl + k], summed in k order. The sums run a
// block of outputs at a time, one weight after the other, so that the inner loop is a plain scaled add
// over neighbouring values; store(first, sums, size) takes each block, outputs nl + first onwards. False
// (and nothing stored) when the weights do not fit nl and nr or the values are fewer than the weights.
template <typename Store>
bool weightedSums(std::span<const double> values, std::span<const double> weights, int nl, int nr, Store store)
{
    const size_t n = values.size();
    const size_t width = weights.size();
    if (width == 0 || size_t(nl) + size_t(nr) + 1 != width || n < width)
        return false;
    constexpr size_t Block = 1024;
    const size_t count = n - width + 1;
    for (size_t first = 0; first < count; first += Block) {
        const size_t size = std::min(Block, count - first);
        double sums[Block] = {};
        for (size_t k = 0; k < width; ++k) {
            const double w = weights[k];
            const double* window = values.data() + first + k;
            for (size_t i = 0; i < size; ++i)
                sums[i] += w * window[i];
        }
        store(first, sums, size);
    }
    return true;
}

} // namespace

std::vector<double> apply(std::span<const double> values, std::span<const double> weights, int nl, int nr)
{
    std::vector<double> out(values.begin(), values.end());
    weightedSums(values, weights, nl, nr, [&](size_t first, const double* sums, size_t size) {
        std::copy(sums, sums + size, out.data() + nl + first);
    });
    return out;
}

void applyToColumn(std::span<const double> values, std::span<const double> weights, int nl, int nr, float* cells,
                   size_t stride)
{
    weightedSums(values, weights, nl, nr, [&](size_t first, const double* sums, size_t size) {
        float* target = cells + (size_t(nl) + first) * stride;
        for (size_t i = 0; i < size; ++i)
            target[i * stride] = float(sums[i]);
    });
}

} // namespace SavitzkyGolay
