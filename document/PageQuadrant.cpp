/*
 * Computes, in twips, where each of a page's nine places and its foot lie in the document window,
 * and converts between twips and pixels. A foot first shortens the window height, so every place
 * is then laid out above it.
 */
#include "PageQuadrant.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float FootGap = 100; // twips between the foot and the places above it
}

float footHeight(float sh)
{
    // Example: a window 10000 twips high gives 2000; 5000 gives 1000, raised to 1300; 20000 gives
    // 4000, lowered to 2600.
    return std::clamp(sh / 5, 1300.0f, 2600.0f);
}

std::optional<QuadrantRect> quadrantGeometry(int quadrant, float sw, float sh, float h, float v, float foot)
{
    // Example: a foot of 2000 in a window 10000 high leaves the places 10000 - 2100 = 7900 twips.
    if (foot > 0)
        sh -= foot + FootGap;
    // Example: with sh 7900 and v 0.5, the upper row is 3800 high and the lower row starts at
    // 4000, which leaves 200 twips between the rows.
    const float upperHeight = sh * v - 150;
    const float lowerTop = sh * v + 50;
    const float lowerHeight = (1 - v) * sh - 746;
    const float leftWidth = sw * h - 150;
    const float rightLeft = sw * h + 50;
    const float rightWidth = (1 - h) * sw - 430;
    const float fullHeight = sh - 796;
    const float fullWidth = sw - 480;
    switch (quadrant) {
    case QUAD1: return QuadrantRect{100, 100, upperHeight, leftWidth};
    case QUAD2: return QuadrantRect{100, rightLeft, upperHeight, rightWidth};
    case QUAD3: return QuadrantRect{lowerTop, 100, lowerHeight, leftWidth};
    case QUAD4: return QuadrantRect{lowerTop, rightLeft, lowerHeight, rightWidth};
    case QUAD12: return QuadrantRect{100, 100, upperHeight, fullWidth};
    case QUAD13: return QuadrantRect{100, 100, fullHeight, (sw - 150) * h};
    case QUAD24: return QuadrantRect{100, sw * h + 100, fullHeight, rightWidth};
    case QUAD34: return QuadrantRect{lowerTop, 100, lowerHeight, fullWidth};
    case QUADALL: return QuadrantRect{100, 100, fullHeight, fullWidth};
    default: return std::nullopt;
    }
}

QuadrantRect footGeometry(float sw, float sh, float foot)
{
    return QuadrantRect{sh - 696 - foot, 100, foot, sw - 480};
}

float validSplitFraction(double value)
{
    // The negated test also sends NaN to 0.5, because both comparisons are false for it.
    if (!(value >= 0.0 && value <= 1.0))
        return 0.5f;
    return float(value);
}

int twipsToPixels(double twips, double dotsPerInch)
{
    return int(std::lround(twips * dotsPerInch / 1440.0));
}

double pixelsToTwips(int pixels, double dotsPerInch)
{
    // A resolution of zero or below gives 0 instead of dividing by it.
    return dotsPerInch > 0 ? pixels * 1440.0 / dotsPerInch : 0.0;
}
