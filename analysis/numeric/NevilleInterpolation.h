#pragma once
// The value at x of the polynomial through all given points, by Neville's algorithm starting from the
// point nearest to x.
#include <optional>
#include <span>

namespace NevilleInterpolation {

// nullopt when two points share an x (a zero denominator) or there are no points; x and y of equal length.
std::optional<double> interpolate(std::span<const double> x, std::span<const double> y, double at);

} // namespace NevilleInterpolation
