#pragma once
#include <vector>

// The rows of a column that may hold lone values far off their neighbours (a range-change glitch, a spike of one
// or two rows), in one pass of compiled code, for the analysis scripts to judge against the noise they know:
// a run of one row, or of two adjacent rows off the same way (or, where the value crosses zero between them, both
// further from zero or both nearer, as one factor moves them), whose values depart from the cubic through the two
// neighbours on each side of the run (the potential moving one way through them all, all of them enabled)
//   - by more than `steps` times the largest change between those neighbours (across the run too: across a pair,
//     whose neighbours either side lie three rows apart, two thirds of it, as across a single row), and by more
//     than `noise` times 1.4826 / sqrt(6) times the largest absolute second difference two and three rows from
//     the run on each side (which a lone run leaves as they are); or
//   - where all of them are of one sign and `ratio` is not 0: by more than a factor `ratio` from the cubic
//     through the neighbours' logarithms (a decade off on the steep flank of a narrow peak, where the change
//     between neighbours is as large as the departure), and by more than `ratioSteps` times the largest change
//     between those neighbours (a current that falls to its floor within a row keeps its course); or
//   - for a pair where they are not of one sign (a current crossing zero about it) and `ratio` is not 0: where
//     both rows lie more than a factor `ratio` off (or below a `ratio`-th of) their cubic's values, by one factor
//     within 1.5 (a range change's), each row standing clear of the noise above and departing by more than it.
// A real peak, however narrow, takes its neighbours with it: on a log scale its top lies within a factor of 2 of
// their cubic where it is sampled every half of its width. Single rows are judged first, then pairs (LoneRows::of);
// a single row beside a pair that lies further off, or whose departure accounts for the row's, waits for the pair
// (it only mirrors it). The first and last two rows have no two neighbours on one side and are not judged alone; a
// pair that holds one of them is lone where `ratio` is not 0 and both its rows lie one factor beyond `ratio` off the
// straight line through the six rows beside it on the table's inner side, as above (rows read low may lie within
// the noise there: no floor lies between the line's rows); a run whose cubic holds them is lone only where it also
// lies off, the same way, the cubic through the four rows on its other side.
struct LoneRows
{
    struct Limits
    {
        double steps = 10;
        double noise = 20;
        double ratio = 0; // 0: no judgement on a log scale
        double ratioSteps = 0.5;
    };

    std::vector<int> rows;        // increasing
    std::vector<double> expected; // the cubic's value at each

    // e, i: the potential and the value of each row; enabled: whether each row counts.
    static LoneRows of(const std::vector<double>& e, const std::vector<double>& i, const std::vector<bool>& enabled,
                       const Limits& limits);
};
