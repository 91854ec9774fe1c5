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

// Outputs are summed a block at a time, one weight after the other, so that the inner loop is a plain
// scaled add over neighbouring values.
constexpr size_t Block = 1024;

bool fits(size_t n, std::span<const double> weights, int nl, int nr)
{
    const size_t width = weights.size();
    return width != 0 && size_t(nl) + size_t(nr) + 1 == width && n >= width;
}

// sums[i] = Σ_k weights[k]·window[i + k] for i < size, summed in k order. Built for AVX2 beside the baseline
// where the compiler can: four sums at a time instead of two, the same operations in the same order for each
// sum (AVX2 has no fused multiply-add), so the same results.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
[[gnu::target_clones("avx2", "default")]]
#endif
void blockSums(const double* window, std::span<const double> weights, size_t size, double* sums)
{
    std::fill(sums, sums + size, 0.0);
    for (size_t k = 0; k < weights.size(); ++k) {
        const double w = weights[k];
        const double* x = window + k;
        for (size_t i = 0; i < size; ++i)
            sums[i] += w * x[i];
    }
}

} // namespace

// Output j (nl <= j < n - nr) is Σ_k weights[k]·values[j - nl + k], summed in k order.
std::vector<double> apply(std::span<const double> values, std::span<const double> weights, int nl, int nr)
{
    std::vector<double> out(values.begin(), values.end());
    if (!fits(values.size(), weights, nl, nr))
        return out;
    const size_t count = values.size() - weights.size() + 1;
    double sums[Block];
    for (size_t first = 0; first < count; first += Block) {
        const size_t size = std::min(Block, count - first);
        blockSums(values.data() + first, weights, size, sums);
        std::copy(sums, sums + size, out.data() + nl + first);
    }
    return out;
}

namespace {

// applyToColumn for cells Step apart (Step 0: `stride` apart), so that the common narrow tables get loops the
// compiler can vectorise.
template <size_t Step>
void applyStrided(float* cells, size_t stride, size_t n, std::span<const double> weights, int nl)
{
    const size_t step = Step != 0 ? Step : stride;
    const size_t width = weights.size();
    const size_t count = n - width + 1;
    // The inputs of a block as doubles. A block's outputs overwrite cells that the next block still reads,
    // so the inputs the two blocks share are carried over from here rather than read again.
    std::vector<double> window(Block + width - 1);
    size_t carried = 0;
    double sums[Block];
    for (size_t first = 0; first < count; first += Block) {
        const size_t size = std::min(Block, count - first);
        const size_t inputs = size + width - 1;
        const float* source = cells + first * step;
        for (size_t i = carried; i < inputs; ++i)
            window[i] = source[i * step];
        blockSums(window.data(), weights, size, sums);
        std::copy(window.begin() + ptrdiff_t(size), window.begin() + ptrdiff_t(inputs), window.begin());
        carried = inputs - size;
        float* target = cells + (size_t(nl) + first) * step;
        for (size_t i = 0; i < size; ++i)
            target[i * step] = float(sums[i]);
    }
}

} // namespace

void applyToColumn(float* cells, size_t stride, size_t n, std::span<const double> weights, int nl, int nr)
{
    if (!fits(n, weights, nl, nr))
        return;
    switch (stride) {
    case 1:
        return applyStrided<1>(cells, stride, n, weights, nl);
    case 2:
        return applyStrided<2>(cells, stride, n, weights, nl);
    case 3:
        return applyStrided<3>(cells, stride, n, weights, nl);
    case 4:
        return applyStrided<4>(cells, stride, n, weights, nl);
    default:
        return applyStrided<0>(cells, stride, n, weights, nl);
    }
}

} // namespace SavitzkyGolay
