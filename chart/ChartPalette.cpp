#include "ChartPalette.h"

namespace ChartPalette {

Colors colors(const QString& name)
{
    // Strong, well separated colours first; the second eight pair with the first as Y2 colours.
    static const Colors zelvanDefault = {0xFF0000, 0x0000FF, 0x008000, 0xC000C0, 0x0080FF, 0x808000, 0x004080,
                                         0x800000, 0x000080, 0x008080, 0x800080, 0xB48246, 0x006400, 0x3C14DC,
                                         0x8B8B00, 0x000000};
    static const Colors grey = {0x000000, 0x404040, 0x606060, 0x808080, 0x202020, 0x505050, 0x707070, 0x909090,
                                0x101010, 0x303030, 0x484848, 0x686868, 0x181818, 0x383838, 0x585858, 0x787878};
    if (name.compare(QLatin1String("Zelvan Grey"), Qt::CaseInsensitive) == 0)
        return grey;
    return zelvanDefault;
}

} // namespace ChartPalette
