#pragma once
// The drawing's grid rules, free of any window: every picture and wire end sits on a grid of 16-pixel cells.
namespace Geometry {

constexpr float Cell = 16.0f;
// Node identifiers are row * 256 + column in 16 bits: rows 0..127, columns 0..255.
constexpr int MaxRow = 127;
constexpr int MaxColumn = 255;
// The canvas holds the grid nodes the identifiers can name; controls are kept inside it.
constexpr float CanvasRight = MaxColumn * Cell;
constexpr float CanvasBottom = MaxRow * Cell;

// The nearest multiple of 16; an exact half goes up (7.9 -> 0, 8 -> 16, -8 -> 0, -8.1 -> -16).
float SnapToGrid(float v);
// a if a > b, else b; and b if a >= b, else a (on a tie both give the second value).
float LargerOf(float a, float b);
float SmallerOf(float a, float b);
// True when (px, py) lies inside or on the border of the rectangle with opposite corners (x1, y1), (x2, y2).
bool PointInRect(float px, float py, float x1, float y1, float x2, float y2);
// row * 256 + column.
int MakeNodeId(int row, int column);
// The wire of wire-end handle t, and the handles of wire w.
int WireOfTerminal(int t);
int WireEnd1(int w);
int WireEnd2(int w);

// A wire's route between its snapped ends: horizontal, vertical half-way between the ends, horizontal.
struct Route
{
    float X1, Y1, X2, Y2, M;
    float MinX, MaxX, MinY, MaxY;
};
Route RouteBetween(float x1, float y1, float x2, float y2);
bool BoxesOverlap(const Route& a, const Route& b);
// Whether a point lies in the three zones around a wire whose handles' top-left corners are (l1, t1) and
// (l2, t2); the zones are measured from the corners, not from the drawn route.
bool PointOnWire(float x, float y, float l1, float t1, float l2, float t2);

} // namespace Geometry
