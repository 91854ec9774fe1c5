#include "TafelRegion.h"

#include <algorithm>
#include <cmath>

namespace TafelRegion {

namespace {

// The longest run of points off the branch's course and back that is left out rather than taken for a break.
constexpr size_t MaxRun = 3;
constexpr double NoCurrent = -std::numeric_limits<double>::infinity();

struct Point
{
    int position; // in rows
    double eta;   // distance from Ecorr, positive on the branch's side
    double log;   // log10 |I|; NoCurrent where the current is 0 or of the other branch's sign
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
        if (!(eta > 0) || !std::isfinite(current) || !std::isfinite(eta))
            continue;
        const bool judged = eta >= s.inner - 1e-6, own = side * current > 0;
        if ((!own && !judged) || (windowed && (!judged || eta > s.outer + 1e-6)))
            continue;
        points.push_back({int(p), eta, own ? std::log10(std::fabs(current)) : NoCurrent});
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
        if (points[j - 1].eta >= s.inner - 1e-6 && points[j].log != NoCurrent && points[j - 1].log != NoCurrent)
            steps.push_back(std::fabs(points[j].log - points[j - 1].log));
    if (steps.empty())
        return 0;
    // the lower median: of a short branch's few steps, the two beside a lone point are not the middle
    const auto middle = steps.begin() + std::ptrdiff_t((steps.size() - 1) / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

// Marks the points far off their neighbours (see the header) and removes them from the branch, with the points of no
// current of its sign that are not (a run of them, where the current is of the other sign, is no part of it).
int removeLone(std::vector<Point>& points, const Settings& s, std::vector<char>& off)
{
    const size_t n = points.size();
    if (n < 3) {
        points.erase(std::remove_if(points.begin(), points.end(), [](const Point& p) { return p.log == NoCurrent; }),
                     points.end());
        return 0;
    }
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
        const double median = near[width / 2];
        if (median != NoCurrent && std::fabs(points[j].log - median) > tolerance) {
            lone[j] = 1;
            off[size_t(points[j].position)] = 1;
            ++count;
        }
    }
    size_t to = 0;
    for (size_t j = 0; j < n; ++j)
        if (!lone[j] && points[j].log != NoCurrent)
            points[to++] = points[j];
    points.resize(to);
    return count;
}

// Marks the runs of up to MaxRun points off the branch's course and back (see the header) and removes them.
int removeTransients(std::vector<Point>& points, const Settings& s, std::vector<char>& off)
{
    const size_t n = points.size();
    const double tolerance = s.loneDecades + ownStep(points, s);
    std::vector<char> out(n, 0);
    int count = 0;
    // a run a..b-1 with two points on each side of it, all judged
    for (size_t a = 2; a + 3 < n + 1; ++a) {
        if (points[a - 2].eta < s.inner - 1e-6)
            continue;
        for (size_t b = a + 1; b <= a + MaxRun && b + 2 <= n; ++b) {
            const Point &p = points[a - 1], &q = points[b];
            if (!(q.eta > p.eta))
                break;
            const double slope = (q.log - p.log) / (q.eta - p.eta);
            const auto offCourse = [&](const Point& x) { return x.log - (p.log + slope * (x.eta - p.eta)); };
            if (std::fabs(offCourse(points[a - 2])) > tolerance || std::fabs(offCourse(points[b + 1])) > tolerance)
                continue; // the points on either side are no one course: a bend, a step, a peak
            const double first = offCourse(points[a]);
            bool run = std::fabs(first) > tolerance;
            for (size_t j = a + 1; run && j < b; ++j)
                run = std::fabs(offCourse(points[j])) > tolerance && (offCourse(points[j]) > 0) == (first > 0);
            if (!run)
                continue;
            for (size_t j = a; j < b; ++j) {
                out[j] = 1;
                off[size_t(points[j].position)] = 1;
                ++count;
            }
            a = b + 1; // the next run's two points before it lie after this one
            break;
        }
    }
    if (count) {
        size_t to = 0;
        for (size_t j = 0; j < n; ++j)
            if (!out[j])
                points[to++] = points[j];
        points.resize(to);
    }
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
        const int transient = removeTransients(points, s, off);
        r.leftOut += transient;
        r.transient += transient;
        if (windowed)
            ends[side > 0 ? 0 : 1] = regionEnd(points, s);
    }
    r.kept.reserve(rows.size());
    double farthest[2] = {-1, -1}; // of the points kept on each side
    bool beyond[2] = {false, false};  // a point with a reading beyond outer on each side
    for (size_t p = 0; p < rows.size(); ++p) {
        const double eta = double(e[size_t(rows[p])]) - s.ecorr, current = i[size_t(rows[p])];
        if (!std::isfinite(eta) || !std::isfinite(current))
            continue;
        const int side = eta > 0 ? 0 : 1;
        beyond[side] = beyond[side] || std::fabs(eta) > s.outer + 1e-6;
        if (off[p] || (windowed && (std::fabs(eta) < s.inner - 1e-6 || std::fabs(eta) > ends[side].at + 1e-6)))
            continue;
        r.kept.push_back(int(p));
        farthest[side] = std::max(farthest[side], std::fabs(eta));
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
        double reach[2];
        for (int side : {0, 1})
            reach[side] = ends[side].how != End::Outer ? ends[side].at
                        : farthest[side] < s.inner - 1e-6 ? std::numeric_limits<double>::quiet_NaN()
                        : beyond[side] ? s.outer : farthest[side];
        r.anodicReach = reach[0];
        r.cathodicReach = reach[1];
    }
    return r;
}

} // namespace TafelRegion
