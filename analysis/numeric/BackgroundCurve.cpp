/*
 * Cuts a background curve into three segments at two turning rows. For each data point it finds
 * the nearest background x in a segment running the same direction and subtracts the background
 * value interpolated there. Each Segment builds, once, its positions sorted by (x, index) and the
 * start of each run of equal x, so nearest can binary-search and then walk outwards; nearestByScan
 * does the same by a linear pass. subtract calls findNearest and then valueNear for every point,
 * cutting the data at the data's own vertices.
 */
#include "BackgroundCurve.h"

#include "NevilleInterpolation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace BackgroundCurve {

namespace {

double distanceOf(float a, float b) { return std::fabs(double(a) - double(b)); }

// The lower distance wins, and an equal distance goes to the lower original index, which gives the
// first point on ties.
bool better(const Segment::Hit& candidate, const std::optional<Segment::Hit>& best)
{
    return !best || candidate.distance < best->distance
        || (candidate.distance == best->distance && candidate.index < best->index);
}

} // namespace

Segment::Segment(std::vector<float> x, std::vector<float> y)
    : m_x(std::move(x)), m_y(std::move(y)), m_ascending(m_x.size() >= 2 && m_x[1] > m_x[0])
{
    m_order.resize(m_x.size());
    std::iota(m_order.begin(), m_order.end(), size_t(0));
    // Not-a-number values sort last, so the order stays a strict weak one.
    std::stable_sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) {
        return m_x[a] < m_x[b] || (!std::isnan(m_x[a]) && std::isnan(m_x[b]));
    });
    // stable_sort keeps equal x in index order, so each run of equal x starts with its smallest
    // index. For x = {3, 1, 3, 2}, the order is {1, 3, 0, 2} and runFirst is {0, 1, 2, 2}.
    m_runFirst.resize(m_order.size());
    for (size_t p = 0; p < m_order.size(); ++p)
        m_runFirst[p] = (p > 0 && m_x[m_order[p]] == m_x[m_order[p - 1]]) ? m_runFirst[p - 1] : p;
}

std::optional<Segment::Hit> Segment::nearest(float x) const
{
    // A NaN target compares unequal to everything, so the scan is used; it returns index 0 with a
    // NaN distance. Both searches return nothing on an empty segment.
    if (std::isnan(x))
        return nearestByScan(x);
    // First sorted position whose x is not below the target; the nearest values lie on either side of it.
    const auto it = std::lower_bound(m_order.begin(), m_order.end(), x,
                                     [&](size_t i, float target) { return m_x[i] < target; });
    const size_t split = size_t(it - m_order.begin());
    std::optional<Hit> best;
    // Walk outwards run by run while the distance can still tie the best (rounding may make neighbouring
    // values equally near).
    for (size_t p = split; p < m_order.size();) {
        const Hit hit{m_order[p], distanceOf(x, m_x[m_order[p]])};
        // Past this point the sorted x only moves away from the target, so a strictly larger
        // distance ends the walk.
        if (best && hit.distance > best->distance)
            break;
        if (better(hit, best))
            best = hit;
        const float value = m_x[m_order[p]];
        while (p < m_order.size() && m_x[m_order[p]] == value)
            ++p; // the rest of this run has larger indices
    }
    // Going down, each step jumps to the first position of the previous run, so that run's
    // smallest index is the one compared.
    for (size_t p = split; p > 0;) {
        const size_t first = m_runFirst[p - 1];
        const Hit hit{m_order[first], distanceOf(x, m_x[m_order[first]])};
        if (best && hit.distance > best->distance)
            break;
        if (better(hit, best))
            best = hit;
        p = first;
    }
    return best;
}

std::optional<Segment::Hit> Segment::nearestByScan(float x) const
{
    std::optional<Hit> best;
    for (size_t j = 0; j < m_x.size(); ++j) {
        const Hit hit{j, distanceOf(x, m_x[j])};
        if (!best || hit.distance < best->distance)
            best = hit;
    }
    return best;
}

std::array<Segment, 3> cut(std::span<const float> x, std::span<const float> y, int vertex1, int vertex2)
{
    // Segment s covers rows bounds[s] up to bounds[s+1]. With 10 rows and vertices 4 and 7 that is
    // rows 0–3, 4–6 and 7–9; equal vertices leave the middle segment empty.
    const std::array<size_t, 4> bounds{0, size_t(vertex1), size_t(vertex2), x.size()};
    std::array<Segment, 3> segments;
    for (size_t s = 0; s < 3; ++s)
        segments[s] = Segment(std::vector<float>(x.begin() + long(bounds[s]), x.begin() + long(bounds[s + 1])),
                              std::vector<float>(y.begin() + long(bounds[s]), y.begin() + long(bounds[s + 1])));
    return segments;
}

std::optional<Match> findNearest(const std::array<Segment, 3>& background, float x, int dataSegment, bool ascending)
{
    const int primary = dataSegment == 2 ? 2 : 0;
    const int other = dataSegment == 2 ? 0 : 2;
    auto runs = [&](int s) { return !background[size_t(s)].empty() && background[size_t(s)].ascending() == ascending; };

    std::optional<Match> match;
    double bestDistance = 0;
    // Data segments 0 and 1 look first in background segment 0, and data segment 2 looks first in
    // segment 2. The middle background segment is used only when that outer one is empty or runs
    // the other way. runs() requires a non-empty segment, so nearest yields a hit.
    int first = runs(primary) ? primary : runs(1) ? 1 : -1;
    if (first >= 0) {
        const auto hit = background[size_t(first)].nearest(x);
        match = Match{first, hit->index};
        bestDistance = hit->distance;
        if (hit->distance == 0)
            return match;
    }
    if (runs(other)) {
        const auto hit = background[size_t(other)].nearest(x);
        // The other outer segment must be strictly nearer to win, so equal distances stay with the
        // first choice. When no segment runs this way, the result is empty.
        if (!match || hit->distance < bestDistance)
            match = Match{other, hit->index};
    }
    return match;
}

double valueNear(const Segment& segment, size_t index, float x)
{
    const size_t count = segment.size();
    const size_t window = std::min<size_t>(4, count);
    // The window of up to four points sits around index where it fits. With 10 points, index 5
    // uses points 3–6, index 0 or 1 uses 0–3, and index 8 or 9 uses 6–9.
    size_t start;
    if (index <= 1)
        start = 0;
    else if (index + 2 < count)
        start = index - 2;
    else
        start = count - window;
    std::array<double, 4> xs{}, ys{};
    for (size_t k = 0; k < window; ++k) {
        xs[k] = segment.x()[start + k];
        ys[k] = segment.y()[start + k];
        if (segment.x()[start + k] == x)
            return ys[k];
    }
    const auto value = NevilleInterpolation::interpolate(std::span(xs).first(window), std::span(ys).first(window), x);
    return value ? *value : 0.0;
}

Outcome subtract(const std::array<Segment, 3>& background, std::span<const float> x, std::span<const float> y,
                 int vertex1, int vertex2)
{
    Outcome out;
    out.y.assign(y.begin(), y.end());
    const std::array<size_t, 4> bounds{0, size_t(vertex1), size_t(vertex2), x.size()};
    for (int s = 0; s < 3; ++s) {
        const size_t begin = bounds[size_t(s)], end = bounds[size_t(s) + 1];
        if (begin == end)
            continue;
        if (end - begin < 2) {
            out.failure = "Data segment " + std::to_string(s + 1) + " has a single point.";
            return out;
        }
        // A data segment's direction comes from its first two points. On a failure return, the
        // rows before the failing one are already subtracted in out.y.
        const bool ascending = x[begin + 1] > x[begin];
        for (size_t i = begin; i < end; ++i) {
            const auto match = findNearest(background, x[i], s, ascending);
            if (!match) {
                out.failure = "No background segment runs in the direction of data segment " + std::to_string(s + 1) + ".";
                return out;
            }
            const double b = valueNear(background[size_t(match->segment)], match->index, x[i]);
            out.y[i] = static_cast<float>(double(y[i]) - b);
        }
    }
    return out;
}

} // namespace BackgroundCurve
