/*
 * Takes off the straight line through the end points, zero-pads the rest to a power of two, damps
 * its real spectrum by 1 − (width·j/m)² and adds the line back after the inverse transform. With
 * both ends at zero, the padded sequence has no jump where it wraps around.
 */
#include "FftSmoothing.h"

#include "FourierTransform.h"

#include <algorithm>

namespace FftSmoothing {

std::optional<std::vector<double>> smooth(std::span<const double> values, int width)
{
    const size_t n = values.size();
    if (n < 2 || width < 0)
        return std::nullopt;
    size_t m = 2;
    // The length m is at least n + 2·width: n = 100 with width 5 gives m = 128.
    while (m < n + 2 * size_t(width))
        m *= 2;

    const double first = values.front();
    const double last = values.back();
    auto line = [&](size_t j) { // j from 0
        return (double(n - 1 - j) * first + double(j) * last) / double(n - 1);
    };
    std::vector<double> work(m, 0.0);
    for (size_t j = 0; j < n; ++j)
        work[j] = values[j] - line(j);

    std::vector<FourierTransform::Complex> spectrum = FourierTransform::realForward(work);
    const size_t half = m / 2;
    const double scale = double(width) / double(m);
    bool cut = false;
    for (size_t j = 1; j < half; ++j) {
        // For m = 128 and width 5, scale is 5/128, so the factors reach 0 from j = 26 onward.
        const double factor = cut ? 0.0 : std::max(0.0, 1.0 - scale * scale * double(j) * double(j));
        cut = factor == 0;
        spectrum[j] *= factor;
    }
    // At the Nyquist bin j = m/2, scale·j is width/2, which gives the 0.25·width² here.
    const double nyquist = cut ? 0.0 : std::max(0.0, 1.0 - 0.25 * double(width) * double(width));
    spectrum[half] *= nyquist;
    work = FourierTransform::realInverse(spectrum);

    std::vector<double> out(n);
    for (size_t j = 0; j < n; ++j)
        out[j] = work[j] + line(j);
    return out;
}

} // namespace FftSmoothing
