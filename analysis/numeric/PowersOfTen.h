#pragma once
// The power-of-two tables of ten that number texts are scaled and normalised with: 10^(2^i) and
// 10^-(2^i), i = 0..8.
#include <array>

namespace NumberText::PowersOfTen {

inline constexpr int Count = 9;
inline constexpr std::array<double, Count> Up{1e1, 1e2, 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256};
inline constexpr std::array<double, Count> Down{1e-1, 1e-2, 1e-4, 1e-8, 1e-16, 1e-32, 1e-64, 1e-128, 1e-256};

} // namespace NumberText::PowersOfTen
