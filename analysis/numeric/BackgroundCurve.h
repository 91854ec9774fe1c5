#pragma once
// A background curve cut into three segments at two turning rows (typically a blank cyclic scan), and its
// subtraction, interpolated at each x, from a curve cut the same way.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace BackgroundCurve {

// One run of a curve in one direction, with a search index over its x values.
class Segment
{
public:
    Segment() = default;
    Segment(std::vector<float> x, std::vector<float> y);

    size_t size() const { return m_x.size(); }
    bool empty() const { return m_x.empty(); }
    bool ascending() const { return m_ascending; } // second x greater than the first
    std::span<const float> x() const { return m_x; }
    std::span<const float> y() const { return m_y; }

    // The point of least |x − x_j|, the first one on ties; distance in double precision.
    struct Hit
    {
        size_t index = 0;
        double distance = 0;
    };
    std::optional<Hit> nearest(float x) const;

    // The same by scanning every point (kept as the measure of the search).
    std::optional<Hit> nearestByScan(float x) const;

private:
    std::vector<float> m_x, m_y;
    bool m_ascending = false;
    std::vector<size_t> m_order;     // indices sorted by (x, index)
    std::vector<size_t> m_runFirst;  // per sorted position: the sorted position where its run of equal x starts
};

// Cuts x and y (equal length) at rows vertex1 and vertex2 (0 ≤ vertex1 ≤ vertex2 ≤ n).
std::array<Segment, 3> cut(std::span<const float> x, std::span<const float> y, int vertex1, int vertex2);

// The background segment and point nearest to x for data segment s (0, 1, 2) running ascending or not:
// the outer segment of the same side first (or the middle one when the outer runs the other way), then the
// other outer segment, which wins only when strictly nearer; an exact hit ends the search.
struct Match
{
    int segment = -1;
    size_t index = 0;
};
std::optional<Match> findNearest(const std::array<Segment, 3>& background, float x, int dataSegment, bool ascending);

// The value at x of the four background points around index (fewer when the segment is shorter):
// a point's own y on an exact hit, 0 when two of the points share an x.
double valueNear(const Segment& segment, size_t index, float x);

// Each y minus the background at its x; the data are cut at their own vertices. Fails (with a reason) when
// a data segment of one point has no direction or no background segment runs in a data segment's direction.
struct Outcome
{
    std::vector<float> y;
    std::string failure; // empty on success
};
Outcome subtract(const std::array<Segment, 3>& background, std::span<const float> x, std::span<const float> y,
                 int vertex1, int vertex2);

} // namespace BackgroundCurve
