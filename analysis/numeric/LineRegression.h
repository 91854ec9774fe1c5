#pragma once
// The unweighted least-squares straight line y = a + b·x through paired values.
#include <optional>
#include <span>

namespace LineRegression {

struct Line
{
    double slope = 0;     // b
    double intercept = 0; // a
    double r = 0;         // correlation coefficient
};

// b = Σ(x_i − x̄)·y_i / Σ(x_i − x̄)², a = (Σy − Σx·b)/m, r = Sxy/(√(Sxx·Syy) + 1e-20).
// nullopt when the values are empty, of unequal length, or the x values have no spread.
std::optional<Line> fit(std::span<const double> x, std::span<const double> y);

} // namespace LineRegression
