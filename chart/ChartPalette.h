#pragma once
#include <QString>
#include <array>

// The named palettes from which traces take their marker colours: 16 colours (0x00BBGGRR) each. A name that
// is not known gives "Zelvan Default".
namespace ChartPalette {

using Colors = std::array<qint32, 16>;
Colors colors(const QString& name);

} // namespace ChartPalette
