/*
 * Implements the grid arithmetic: snapping to 16-pixel cells, rectangle tests, node and
 * wire-handle numbering, and three-segment wire routes with the bounding boxes used for overlap
 * and hit tests.
 */
#include "Geometry.h"

#include <cmath>

namespace Geometry {

float SnapToGrid(float v)
{
    return std::floor(v / Cell + 0.5f) * Cell;
}

float LargerOf(float a, float b) { return a > b ? a : b; }
float SmallerOf(float a, float b) { return a >= b ? b : a; }

bool PointInRect(float px, float py, float x1, float y1, float x2, float y2)
{
    const float xmin = SmallerOf(x1, x2), xmax = LargerOf(x1, x2);
    const float ymin = SmallerOf(y1, y2), ymax = LargerOf(y1, y2);
    // Offsets are measured from the minimum corner, so a point exactly on any border counts as
    // inside.
    if (px - xmin < 0 || py - ymin < 0)
        return false;
    return px - xmin <= xmax - xmin && py - ymin <= ymax - ymin;
}

int MakeNodeId(int row, int column) { return row * 256 + column; }
// Handles come in pairs from 1: handles 1 and 2 belong to wire 1, and handles 3 and 4 to wire 2;
// for example t = 4 gives (4 + 1) / 2 = 2.
int WireOfTerminal(int t) { return (t + 1) / 2; }
int WireEnd1(int w) { return 2 * w - 1; }
int WireEnd2(int w) { return 2 * w; }

Route RouteBetween(float x1, float y1, float x2, float y2)
{
    // M is the x of the vertical middle segment; the four bounding-box fields start at zero and
    // are filled in below.
    Route r{x1, y1, x2, y2, x1 + (x2 - x1) / 2, 0, 0, 0, 0};
    r.MaxX = x1 > x2 ? x1 : x2;
    r.MinX = x1 > x2 ? x2 : x1;
    r.MaxY = y1 > y2 ? y1 : y2;
    r.MinY = y1 > y2 ? y2 : y1;
    return r;
}

bool BoxesOverlap(const Route& a, const Route& b)
{
    return a.MaxX >= b.MinX && b.MaxX >= a.MinX && a.MaxY >= b.MinY && b.MaxY >= a.MinY;
}

bool PointOnWire(float x, float y, float l1, float t1, float l2, float t2)
{
    const float m = l1 + (l2 - l1) / 2;
    // Each zone reaches 4 pixels either side of one segment: the first horizontal from l1 + 4 to
    // m, the vertical at m from t1 to t2, and the last horizontal from m to l2 + 4.
    return PointInRect(x, y, l1 + 4, t1 - 4, m + 4, t1 + 4) || PointInRect(x, y, m - 4, t1 - 4, m + 4, t2 + 4)
        || PointInRect(x, y, m - 4, t2 - 4, l2 + 4, t2 + 4);
}

} // namespace Geometry
