#pragma once
// Low-pass smoothing through the Fourier transform with a parabolic window, after the straight line
// through the first and last points has been taken off (and before it is put back).
#include <optional>
#include <span>
#include <vector>

namespace FftSmoothing {

// The smoothed sequence for a window of about `width` points; nullopt for fewer than two values or a
// negative width. Width 0 returns the values unchanged (to rounding).
std::optional<std::vector<double>> smooth(std::span<const double> values, int width);

} // namespace FftSmoothing
