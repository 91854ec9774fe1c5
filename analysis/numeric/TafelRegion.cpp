#include "TafelRegion.h"

#include <algorithm>
#include <cmath>

namespace TafelRegion {

namespace {

struct Point
{
    int position; // in rows
    double eta;   // distance from Ecorr, positive on the branch's side
    double log;   // log10 |I|
};

// The branch's points in order of eta: a scan sweeps one way, so they come in that order or its reverse; only the
// points of a potential that goes back and forth are sorted.
std::vector<Point> branch(const std::vector<float>& e, const std::vector<float>& i, const std::vector<int>& rows,
                          const Settings& s, int side, bool windowed)
{
    std::vector<Point> points;
    for (size_t p = 0; p < rows.size(); ++p) {
        const int k = rows[p];
        const double eta = side * (double(e[size_t(k)]) - s.ecorr), current = i[size_t(k)];
        if (!(eta > 0) || !(side * current > 0) || !std::isfinite(current) || !std::isfinite(eta))
            continue;
        if (windowed && (eta < s.inner - 1e-6 || eta > s.outer + 1e-6))
            continue;
        points.push_back({int(p), eta, std::log10(std::fabs(current))});
    }
    const auto byEta = [](const Point& a, const Point& b) { return a.eta < b.eta; };
    if (!std::is_sorted(points.begin(), points.end(), byEta)) {
        std::reverse(points.begin(), points.end());
        if (!std::is_sorted(points.begin(), points.end(), byEta))
            std::stable_sort(points.begin(), points.end(), byEta);
    }
    return points;
}

// The branch's own step: the median change of log10 |I| between neighbouring points judged (see the header).
double ownStep(const std::vector<Point>& points, const Settings& s)
{
    std::vector<double> steps;
    steps.reserve(points.size());
    for (size_t j = 1; j < points.size(); ++j)
        if (points[j - 1].eta >= s.inner - 1e-6)
            steps.push_back(std::fabs(points[j].log - points[j - 1].log));
    if (steps.empty())
        return 0;
    // the lower median: of a short branch's few steps, the two beside a lone point are not the middle
    const auto middle = steps.begin() + std::ptrdiff_t((steps.size() - 1) / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

// Marks the points far off their neighbours (see the header) and removes them from the branch.
int removeLone(std::vector<Point>& points, const Settings& s, std::vector<char>& off)
{
    const size_t n = points.size();
    if (n < 3)
        return 0;
    const double tolerance = s.loneDecades + ownStep(points, s);
    std::vector<char> lone(n, 0);
    int count = 0;
    double near[5];
    for (size_t j = 0; j < n; ++j) {
        if (points[j].eta < s.inner - 1e-6)
            continue;
        const bool inside = j >= 2 && j + 2 < n;
        const size_t from = inside ? j - 2 : j == 0 ? 0 : j == n - 1 ? n - 3 : j - 1;
        const size_t width = inside ? 5 : 3;
        for (size_t m = 0; m < width; ++m)
            near[m] = points[from + m].log;
        std::nth_element(near, near + width / 2, near + width);
        if (std::fabs(points[j].log - near[width / 2]) > tolerance) {
            lone[j] = 1;
            off[size_t(points[j].position)] = 1;
            ++count;
        }
    }
    size_t to = 0;
    for (size_t j = 0; j < n; ++j)
        if (!lone[j])
            points[to++] = points[j];
    points.resize(to);
    return count;
}

struct Ending
{
    double at; // V from Ecorr
    End how;
};

// Where the branch's local Tafel slope falls below `bend` of its steepest near the inner end or rises above it
// divided by `bend`, or outer.
Ending regionEnd(const std::vector<Point>& points, const Settings& s)
{
    if (points.empty())
        return {s.outer, End::Outer};
    const double half = s.slopeSpan / 2;
    // sums about the first point, so that they keep their precision over a long branch
    const double x0 = points.front().eta, y0 = points.front().log;
    size_t lo = 0, hi = 0;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    const auto add = [&](const Point& p, double sign) {
        const double x = p.eta - x0, y = p.log - y0;
        n += sign;
        sx += sign * x;
        sy += sign * y;
        sxx += sign * x * x;
        sxy += sign * x * y;
    };
    double steepest = std::numeric_limits<double>::quiet_NaN();
    for (const Point& p : points) {
        while (hi < points.size() && points[hi].eta <= p.eta + half)
            add(points[hi++], 1);
        while (points[lo].eta < p.eta - half)
            add(points[lo++], -1);
        const double dxx = sxx - sx * sx / n;
        if (n < 5 || !(dxx > 1e-12 * half * half * n))
            continue;
        const double slope = (sxy - sx * sy / n) / dxx;
        if (p.eta <= s.inner + s.slopeSpan)
            steepest = std::isnan(steepest) ? slope : std::max(steepest, slope);
        else if (steepest > 0 && slope < s.bend * steepest)
            return {p.eta, End::Bends};
        else if (steepest > 0 && slope * s.bend > steepest)
            return {p.eta, End::Rises};
    }
    return {s.outer, End::Outer};
}

} // namespace

Result of(const std::vector<float>& e, const std::vector<float>& i, const std::vector<int>& rows, const Settings& s)
{
    Result r;
    const bool windowed = std::isfinite(s.outer);
    std::vector<char> off(rows.size(), 0);
    Ending ends[2] = {{s.outer, End::Outer}, {s.outer, End::Outer}};
    for (int side : {1, -1}) {
        std::vector<Point> points = branch(e, i, rows, s, side, windowed);
        r.leftOut += removeLone(points, s, off);
        if (windowed)
            ends[side > 0 ? 0 : 1] = regionEnd(points, s);
    }
    r.kept.reserve(rows.size());
    for (size_t p = 0; p < rows.size(); ++p) {
        const double eta = double(e[size_t(rows[p])]) - s.ecorr, current = i[size_t(rows[p])];
        if (off[p] || !std::isfinite(eta) || !std::isfinite(current) ||
            (windowed && (std::fabs(eta) < s.inner - 1e-6 || std::fabs(eta) > ends[eta > 0 ? 0 : 1].at + 1e-6)))
            continue;
        r.kept.push_back(int(p));
        if (eta > 0 && current > 0)
            r.anodicLargest = std::max(r.anodicLargest, current);
        else if (eta < 0 && current < 0)
            r.cathodicLargest = std::max(r.cathodicLargest, -current);
    }
    if (windowed) {
        r.anodicEnd = ends[0].at;
        r.cathodicEnd = ends[1].at;
        r.anodicHow = ends[0].how;
        r.cathodicHow = ends[1].how;
    }
    return r;
}

} // namespace TafelRegion
