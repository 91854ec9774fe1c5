#include "ChartPalette.h"

#include <QList>
#include <utility>

namespace {

struct NamedPalette
{
    const char* name;
    std::array<unsigned, 16> rgb;
};

// Colours that stay apart on white paper and on screen; each palette keeps its first eight colours far
// from each other, since a trace's Y2 curve takes the colour eight places on.
const NamedPalette Palettes[] = {
    {"Zelvan Default",
     {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x008080, 0xFF8000, 0x800080, 0x804000, 0x000000, 0x000080,
      0x00C0C0, 0x808000, 0x800000, 0x808080, 0x4040C0, 0xC00060}},
    {"Gray Scale",
     {0x000000, 0x404040, 0x606060, 0x808080, 0x202020, 0x505050, 0x707070, 0x909090, 0x101010, 0x303030,
      0x585858, 0x787878, 0x989898, 0xA8A8A8, 0xB8B8B8, 0xC8C8C8}},
    {"Aquamarine",
     {0x007F7F, 0x00A0A0, 0x20B2AA, 0x008B8B, 0x2E8B57, 0x3CB371, 0x66CDAA, 0x0080A0, 0x004040, 0x006060,
      0x40E0D0, 0x48D1CC, 0x5F9EA0, 0x4682B4, 0x008060, 0x00C0A0}},
    {"Light Pastels",
     {0x7FA7FF, 0xFF9F9F, 0x8FD98F, 0xE59FE5, 0x7FD0D0, 0xFFC07F, 0xB39FE5, 0xD9B38C, 0xA0A0A0, 0x9FB3E5,
      0xE5E57F, 0xFFB3D9, 0xB3E5B3, 0xC0C0FF, 0xFFD0A0, 0xA0D0FF}},
    {"Dark Pastels",
     {0x3F5FA0, 0xA04848, 0x408040, 0x904890, 0x307878, 0xB07030, 0x604890, 0x806040, 0x505050, 0x405880,
      0x808030, 0xA05078, 0x508050, 0x5050A0, 0xA06840, 0x407090}},
    {"Fall",
     {0x8B4513, 0xB22222, 0xDAA520, 0x556B2F, 0xCD853F, 0x800000, 0xD2691E, 0x6B8E23, 0xA0522D, 0xFF8C00,
      0x8B0000, 0xB8860B, 0x704214, 0xC04000, 0x806000, 0x604020}},
    {"Spring",
     {0x32CD32, 0xFF69B4, 0x1E90FF, 0xFFD700, 0x9ACD32, 0xBA55D3, 0x00CED1, 0xFF7F50, 0x228B22, 0xDA70D6,
      0x4169E1, 0xF0C000, 0x3CB371, 0xFF1493, 0x6495ED, 0xADFF2F}},
};

} // namespace

std::optional<ChartPalette::Colors> ChartPalette::colors(const QString& name)
{
    for (const NamedPalette& palette : Palettes) {
        if (name != QLatin1String(palette.name))
            continue;
        Colors result;
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = QColor::fromRgb(palette.rgb[i]);
        return result;
    }
    return std::nullopt;
}

QStringList ChartPalette::names()
{
    QStringList result;
    for (const NamedPalette& palette : Palettes)
        result << QString::fromLatin1(palette.name);
    return result;
}
