#pragma once
// The part of a polarisation curve a Tafel fit uses about Ecorr, in one pass over its points (after ordering each
// branch by its distance from Ecorr):
//   - a point of a branch that lies far off its neighbours (log10 |I| more than loneDecades, plus the branch's own
//     step, from the median of its own and its two neighbours' on each side along the branch, the three nearest at a
//     branch's ends) is left out: a reading a decade off, as an autoranging potentiostat writes one where it changes
//     range. A bend, a step or a plateau moves that median with it; a single row does not. The branch's own step is
//     the median change of log10 |I| from one point to the next: at a branch's end the median lies a step inward, so
//     a scan in coarse steps (half a decade a step) would lose its last point without it. Only points at least
//     `inner` from Ecorr are judged (nearer, the current passes through zero and its log swings by decades). There, a
//     point whose current is 0 (a cell read as no number, or a value below what a float holds) or of the other
//     branch's sign has a log10 |I| of minus infinity, far off any neighbours of the branch's sign: left out the
//     same way; a run of such points, where most of the five are, is no part of the branch (and not left out);
//   - then a run of up to three points off the course of the branch, with the current back on that course after it
//     (a metastable pit's current transient, three rows 10, 30 and 10 times the Tafel current), is left out too: all
//     of the run's points lie more than that tolerance on the same side of the line through the points just before
//     and just after it, and the points before and after those lie on that line within it. A current that stays
//     off its line (a breakaway, a bend, a passivation peak that falls to a plateau) has no such course after it;
//   - with a window (outer finite): only points inner..outer from Ecorr are taken, and each branch ends where its
//     local Tafel slope (the least-squares slope of log10 |I| against the potential over slopeSpan about a point)
//     falls below `bend` of the steepest within slopeSpan of the inner end (a limiting current's plateau or a
//     passive film bends it there) or rises above that steepest divided by `bend` (the current breaks away upward:
//     pitting, or another reaction, adds to it). The slopes slide along the branch with running sums.
// A branch: the points on its side of Ecorr whose current has its sign (anodic: above Ecorr and positive). A point
// whose potential or current is not finite (no reading) is in no branch and never kept.
#include <limits>
#include <vector>

namespace TafelRegion {

struct Settings
{
    double ecorr = 0;
    double inner = 0;
    double outer = std::numeric_limits<double>::infinity(); // not finite: no window, every point kept but lone ones
    double slopeSpan = 0.04;
    double bend = 0.7;
    double loneDecades = 0.5;
};

// How a branch of the window ends: at the window's outer end, where it bends off its Tafel line towards a plateau,
// or where it breaks away upward.
enum class End { Outer, Bends, Rises };

struct Result
{
    std::vector<int> kept;    // the positions in `rows` kept, in their order
    int leftOut = 0;          // points left out as far off their neighbours, transient ones included
    int transient = 0;        // of those, the points of runs off the branch's course and back
    double anodicEnd = std::numeric_limits<double>::quiet_NaN();   // V from Ecorr where the branch ends (outer
    double cathodicEnd = std::numeric_limits<double>::quiet_NaN(); // when it does not bend); NaN without a window
    End anodicHow = End::Outer;
    End cathodicHow = End::Outer;
    double anodicLargest = 0;   // the largest |I| of each branch's points kept (0: none), for how many decades
    double cathodicLargest = 0; // of current its Tafel line spans
    // V from Ecorr that each side of the window spans (NaN without a window or a point kept on that side): where the
    // branch ends early, there; else outer where points lie beyond it, else the farthest point kept (a scan cut
    // short of outer)
    double anodicReach = std::numeric_limits<double>::quiet_NaN();
    double cathodicReach = std::numeric_limits<double>::quiet_NaN();
};

// rows: the indices into potentials and currents to consider, in order (each 0 <= k < size, checked by the caller).
Result of(const std::vector<float>& potentials, const std::vector<float>& currents, const std::vector<int>& rows,
          const Settings& settings);

} // namespace TafelRegion
