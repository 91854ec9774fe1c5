#pragma once
#include <optional>

// The nine places of an object on a page, the page's foot, and their geometry in twips. sw and sh are the
// document window's inner width and height, h and v the page's column and row split (fractions of the width and
// height). The page frame leaves 100 twips at the left and the top, ends at sw - 380 and sh - 696, and keeps 50
// twips free on each side of the split lines. The lower row (QUAD34) lies below the row split like QUAD3 and QUAD4,
// so it never overlaps the upper row. Any other code has no place.
// The foot is a strip across the whole width at the foot of a page that has one (the notices of the analyses whose
// results the page shows, placed by the page itself, never by a code): the nine places then share what lies above
// it, as in a window shorter by the foot and a gap, so that a page full of results still has room for what the
// analyses said about them.
enum PageQuadrant : int {
    QUAD1 = 1,
    QUAD2 = 2,
    QUAD3 = 3,
    QUAD4 = 4,
    QUAD12 = 5,
    QUAD13 = 6,
    QUAD24 = 7,
    QUAD34 = 8,
    QUADALL = 9,
};

struct QuadrantRect
{
    float top = 0;
    float left = 0;
    float height = 0;
    float width = 0;
};

// The place of a quadrant on a page whose foot is `foot` twips high (0: a page without a foot); nothing for a code
// outside 1 to 9. No value is clamped: a window smaller than the margins gives negative sizes.
std::optional<QuadrantRect> quadrantGeometry(int quadrant, float sw, float sh, float h, float v, float foot = 0);

// The place of a page's foot `foot` twips high: across the page's width, ending where the page frame ends.
QuadrantRect footGeometry(float sw, float sh, float foot);

// The height of a page's foot in a window sh twips high: a fifth of the window, at least five lines of
// a notice and at most ten (the text scrolls beyond), so that the places above keep most of the page.
float footHeight(float sh);

// A page split fraction as it is stored: a value outside 0 to 1 (or not a number) becomes 0.5.
float validSplitFraction(double value);

// Twips (1/1440 inch) to pixels at a given resolution in dots per inch, rounded to the nearest pixel.
int twipsToPixels(double twips, double dotsPerInch);
// Pixels to twips at a given resolution.
double pixelsToTwips(int pixels, double dotsPerInch);
