// Analysis of cyclic voltammograms. The first page shows every cycle of the file overlaid (current against
// potential) beside the first cycle's grid; a page per further cycle and the page "Set-up" follow. The layout
// functions are the shared module Layout.
//
// Menu "Voltammetry", in this order (QC command k runs the k-th):
//   1. Subtract Background (miCVBackground): removes the double-layer charging current Cdl*A*dE/dt from every
//      cycle. The charging current is the mean current, taken with the sign of each row's sweep direction, over
//      the part of the voltammogram selected on the chart (a curve portion, or an X region of potentials on the
//      first cycle), else over the first cycle's potentials from the script option "BaselineLow" to
//      "BaselineHigh" (V). Without either it is found where the first cycle's current is capacitive: half the
//      difference of the rising and the falling sweep in a window of potentials where both are flat and their
//      mean (the faradaic part) is small, else the start of the first sweep (its first 5 % of the window) when
//      the current there is flat and has the sign of the sweep. A charging current that is not positive, or a
//      cycle without such a region, is refused with the reason: nothing is subtracted then. The background-free
//      cycles are the tables "<cycle>Corrected". A segment between turns with fewer than four points (a run
//      stopped just after a vertex) cannot be fitted: it is left out of its cycle's corrected table, and the
//      notice says so. The row at a turn takes the charging current of the sweep whose current it continues, so
//      that the corrected current makes no step there.
//   2. Smooth (miCVSmooth): Savitzky-Golay smoothing (quadratic, 11 points) of every cycle's current, of the
//      background-free cycles when there are some; the tables "<cycle>Smoothed".
//   3. Find Peaks (miCVPeaks): per cycle the anodic peak (the largest maximum of a rising sweep) and the
//      cathodic peak (the smallest minimum of a falling sweep), each refined by a parabola through the 7 points
//      about it (fewer about a narrow peak, whose parabola through 7 lies below its highest point), their
//      separation and the half-wave potential, on the most processed current there is (smoothed, else
//      background-free, else as measured). A peak stands clear of the noise: the current falls
//      from it on both sides within its sweep by at least 20 times the measured current's noise about it, so
//      the first or last point of a sweep (or of the potentials searched) is never one. Each height is measured
//      from the peak's base, the current its sweep would carry there without it: the charging current with the
//      sweep's sign (0 on background-free cycles, and where the first cycle has no double-layer region), plus
//      the decaying tail of the opposite peak before the turn, extrapolated as a Cottrell decay (for a record
//      that starts in a peak's tail, the tail at the start of the sweep). A cycle without a peak of a kind gets
//      none, nor a separation; with no peak in any cycle the command refuses. The peaks are sought within the
//      potentials selected on the chart (an X region, or the potentials a curve portion spans), else within
//      the script options "PeakLow" to "PeakHigh" (V) where set, else over the whole cycle.
// On a staircase (the potential held in steps, the current sampled several times a step; its potential repeated
// exactly, or as measured, wobbling about each step; told by the two groups of its changes from row to row, so that
// no one row decides: StaircaseShare) the current is judged per step, as the mean of its rows: the current's fall
// within each step, the same in every step, is no noise. A row whose potential or current is no reading (not
// finite, or beyond a cell's range) is left out of every command, and the notice says so.
// A lone point far off its neighbours (a range-change glitch, a spike of one or two rows, narrower than any
// electrochemical peak: LoneSteps) is left out of the peaks, their bases and the charging current, and the notice
// names it; Smooth first sets it to the current its neighbours give. Not told: a real peak only a row or two wide
// (taken for a spike), three or more adjacent rows off together (taken for a peak).
// The script options "BaselineFraction", "SmoothPoints" and "PeakPoints" change the 5 % (also the width of the
// window where both sweeps are flat), the 5 points on each side of the smoothing and the 3 points on each side of
// a peak. Points disabled on the chart or in a grid are
// left out of the charging current and of the peak search.
// Each command needs a voltammogram, a potential that sweeps and turns; a record of another kind (a potential
// step, a galvanostatic record: a current held in steps while the potential departs from a ramp) is refused with
// what it holds (notAVoltammogram).
// Results: the tables "CVPeaks" (one row per cycle with a peak; NaN for what was not found) and "CVBackground" of
// the document's objects, shown in grids on the page "Results", with the notes "CVPeaksBase" (what the peaks'
// heights are measured from: the zero level of their bases) below the peaks' grid; the peaks are marked on the
// cycles' chart, each with a dotted line from its base, and the first cycle's are in its title.

const Commands = [
    { id: 'miCVBackground', caption: 'Subtract &Background', help: 2201, run: subtractBackground },
    { id: 'miCVSmooth', caption: '&Smooth', help: 2202, run: smooth },
    { id: 'miCVPeaks', caption: 'Find &Peaks', help: 2203, run: findPeaks },
];
const MenuHelp = 2200;
const HelpPage = 'CyclicVoltammetryAnalysis.html';
const X = 2, Y = 3; // the potential and current columns of a cycle
// A potential departs from a ramp (Layout.rampCourse) as a galvanostatic record's does by more than this share of a
// sweep's range where its current is held in steps, by more than FarRampDeviation whatever its current does.
const HeldRampDeviation = 0.0005, FarRampDeviation = 0.02;
// A sweep turns where its potential goes back by more than this many of its typical changes between rows.
const TurnSteps = 1.5;
// The defaults of the script options (Script Options in the settings) that the commands read.
const SmoothPoints = 5;        // "SmoothPoints": on each side of a point
const PeakPoints = 3;          // "PeakPoints": on each side of a peak's parabola
const BaselineFraction = 0.05; // "BaselineFraction": of the potential window, for the charging current

// A record is a staircase (the potential held in steps, the current sampled several times a step) where its changes
// from row to row fall into two groups: small ones, within StepShare of its step height (a potential held on its
// step; most instruments record it as measured, wobbling about the step by a few tenths of a millivolt), in at
// least StaircaseShare of them, and large ones about the step height, with few between (at most GapShare as many
// as the small ones). With k rows a step (k - 1) / k of the changes are small: a half at 2 rows a step, less the
// few rows whose wobble or a glitch takes them past a third of the step, so that no one row decides. A sweep of one
// row a step has no small changes unless its potential's noise outgrows its step, and then as many between. The
// step height is the median of the changes above StepShare of the change that only 1 - StepQuantile of the changes
// exceed (the steps of a staircase of up to 200 rows a step); a step begins where the potential departs from the
// mean of its step's rows so far by more than half the step height.
const StaircaseShare = 0.35, StepShare = 1 / 3, StepQuantile = 0.995, GapShare = 1 / 3;
// A lone point far off its neighbours (a range-change glitch, a spike) is no current of the cell: its current
// departs from the one a cubic through its two neighbours on each side gives it by more than LoneSteps times the
// largest change between those neighbours (across a pair two thirds of it, as its neighbours either side lie three
// rows apart; a real peak, however sharp, takes its neighbours with it), and by more than LoneNoise times the noise:
// the noise about it, and the one the second differences two and three points away on each side give (a lone point
// leaves them as they are). Against the noise about it, a point a factor off its cubic's current (of the same sign)
// is judged on the log scale too, its departure taken as the logarithm of that factor times the current: a point
// read a tenth of its current departs by 0.9 times it, within 20 times the noise where the current lies within 22
// times the noise of zero, but by a decade. On the steep flank of a narrow peak, where the change between neighbours
// is as large as a glitch's departure, a point whose current lies more than LoneRatio times off (or below a
// LoneRatio-th of) the cubic through its neighbours' logarithms, the five of one sign, and by more than
// LoneRatioSteps times the largest change between them, is lone too: a real peak sampled every half of its width
// lies within a factor of 2 of it, and the rows beside two rows a decade off a factor of 3.2 (the root of 10). Two
// adjacent points off the same way (or, where the current crosses zero between them, both further from zero or both
// nearer, as a range change moves them) are judged alike, by the cubic through the two neighbours on each side of
// the pair: a spike of a row or two at a step of a few millivolts is narrower than any electrochemical peak (the
// narrowest, of stripping or adsorption, are 10 mV wide or more) and is no peak to fit. Where the current crosses
// zero about two adjacent points (their neighbours not of one sign, so that no log scale tells), the one nearer
// zero departs by less than the change between their neighbours allows: two points that both lie more than
// LoneRatio times off (or below a LoneRatio-th of) their cubic's currents, by one factor as a range change moves
// them, each clear of the noise, are lone too. Only points whose four
// neighbours count and follow each other in time are judged, through a turn too (the current runs on in time where
// the potential turns; its charging current turns with a step, which lies within the change between neighbours); a
// point beside two that lie further off the other way waits for them (it only mirrors them in its own cubic). Where
// one cycle runs on into the next in time (runsOn), the rows of each are the neighbours of the other's end rows. The
// first two points of a record's first cycle and the last two of its last have no two neighbours on one side: they
// are not judged alone; a pair that holds one of them is lone where both lie one factor beyond LoneRatio off the
// straight line through the six points beside it (a start's transient falls from point to point, off by no one
// factor), and a point whose cubic holds them is lone only where it lies off the cubic through the four points on
// its other side too. The first and last three points of a cycle are no peak. ZelvanTable.LoneCandidates
// judges a table's rows so in compiled code, but for the noise about each.
const LoneNoise = 20, LoneSteps = 10, LoneRatio = 4, LoneRatioSteps = 0.5;

// The columns of a cycle the script reads (Layout.requireColumns): the potential in V, the current in A.
const Columns = [{ name: 'Pt', units: '#' }, { name: 'T', units: 's' }, { name: 'Vf', units: 'V' },
                 { name: 'Im', units: 'A' }];

const Menu = {
    caption: '&Voltammetry', id: 'mnuVoltammetry', helpId: MenuHelp, commands: Commands, helpPage: HelpPage,
    columns: Columns,
};

function Main(doc, qcNumber = 0) {
    Layout.start(doc, qcNumber, Menu, layOut);
}

function MenuHandler(name, files = null) {
    Layout.handleMenu(name, files, Commands, overlay);
}

function layOut(doc) {
    Layout.layOutWithChart(doc, {
        tag: 'CVChart',
        title: 'Cyclic Voltammogram',
        traces: (table, items) => Layout.tables(items).filter(t => t.object.Columns > Y)
            .map(c => ({ table: c.object, x: X, y: Y, legend: c.name })),
        axes: { x: { title: 'Potential (V)' }, y: { title: 'Current (A)' } },
        pageTraces: table => (table.object.Columns > Y ? [{ table: table.object, x: X, y: Y }] : []),
    });
}

// A row whose potential or current is not a finite number within a cell's range (Layout.CellLimit, a 32-bit float:
// an export's overflow such as 1e39 is read as infinite, a "nan" cell as not a number) holds no reading: it is left
// out of every command, as though the instrument had not written it, and the notice says how many rows and names
// the first UnreadNamed. (Within a cell's range a value is a reading, however far out: the potential of a record
// with one row at 3e38 V does not sweep, and the record is refused for that.)
const UnreadNamed = 3;

// The cycles of the document's own file as read: [{ name, object }], each with the rows that hold no reading left
// out (readable); a cycle none of whose rows holds one is left out whole. The array's `left` ({ count, named })
// counts the rows left out and names the first (unreadText).
function cycles(doc) {
    const list = [], left = { count: 0, named: [] };
    for (const t of Layout.tables(Layout.ownFileObjects(doc)).filter(t => t.object.Columns > Y)) {
        const cycle = readable(t);
        if (cycle.left) {
            left.count += cycle.left.length;
            for (let j = 0; j < cycle.left.length && left.named.length < UnreadNamed; ++j)
                left.named.push(cycle.name + ' data row ' + (cycle.left[j] + 1));
        }
        if (cycle.object.Rows)
            list.push(cycle);
    }
    for (let k = 1; k < list.length; ++k)
        if (runsOn(list[k - 1].object, list[k].object)) {
            list[k].before = list[k - 1];
            list[k - 1].after = list[k];
        }
    list.left = left;
    return list;
}

// Whether cycle table b runs on from a in time, as the cycles of one record do: b's first row follows a's last
// within RunOnSteps times the larger time step about the joint (a record whose time starts again with each cycle,
// or that paused between them, does not).
const RunOnSteps = 1.5;
function runsOn(a, b) {
    if (a.Rows < 2 || b.Rows < 2)
        return false;
    const t1 = a.Row(a.Rows - 2)[1], t2 = a.Row(a.Rows - 1)[1], t3 = b.Row(0)[1], t4 = b.Row(1)[1];
    const step = Math.max(t2 - t1, t4 - t3), gap = t3 - t2;
    return gap > 0 && gap <= RunOnSteps * step;
}

// A cycle ({ name, object }) as read: itself where every row holds a reading (asked of compiled code, which counts
// a column's finite values and finds its range: ZelvanTable.Course; the courses are kept with the cycle, for
// Layout.columnCourse and the staircase test to read again), else { name, object (a copy of its readable rows),
// original (the table), kept (the rows of the table in the copy), left (the rows left out) }.
function readable(cycle) {
    const table = cycle.object, rows = table.Rows;
    const reads = c => c.rows === rows && c.highest < Layout.CellLimit && c.lowest > -Layout.CellLimit;
    const courses = {};
    courses[X] = table.Course(X);
    courses[Y] = table.Course(Y);
    if (!rows || (reads(courses[X]) && reads(courses[Y]))) {
        cycle.courses = courses;
        return cycle;
    }
    const e = table.Column(X), i = table.Column(Y), kept = [], left = [];
    const limit = Layout.CellLimit;
    for (let k = 0; k < rows; ++k) {
        const ek = e[k], ik = i[k]; // comparisons, not a call per row (the engine interprets scripts)
        if (ek < limit && ek > -limit && ik < limit && ik > -limit)
            kept.push(k);
        else
            left.push(k);
    }
    return { name: cycle.name, object: rowsOf(table, kept, cycle.name), original: table, kept: kept, left: left };
}

// What the notice says of the rows that hold no reading (cycles(): left), or nothing.
function unreadText(list) {
    const left = list.left;
    return left.count ? '; ' + Layout.noReadingText(left.count, 'potential or current', left.named) : '';
}

// Why a command cannot run where no row of any cycle holds a reading, or nothing.
function unreadable(list) {
    return !list.length && list.left.count ? 'no row of the file holds a potential and a current that are finite ' +
                                             'numbers within a cell\'s range' + unreadText(list) : '';
}

// The commands need a voltammogram: a potential that sweeps and turns (Layout.columnCourse, over the cycles in
// their order). A galvanostatic record's potential sweeps and turns too; it is told by what its potential and
// current do together: the current held in steps of alternating sign while the potential departs from a ramp
// (Layout.rampCourse) by more than HeldRampDeviation, or a potential that departs from a ramp in time by more than
// FarRampDeviation whatever the current does. A voltammogram's potential is a ramp (to 0.001 % with 1 mV of
// noise; a pause at a vertex is left out), a galvanostatic record's departs by tenths of a percent of its range
// even over a narrow range of charge. Empty when the record is a voltammogram (or the cycles hold no row), else
// what it holds instead.
function notAVoltammogram(list) {
    const e = Layout.columnCourse(list, X);
    if (!e.rows)
        return '';
    if (!e.sweeps || !e.turnsBack)
        return Layout.potentialText(e) + ': this is not a voltammogram, whose potential sweeps and turns';
    const ramp = Layout.rampCourse(list, 1, X);
    const i = Layout.columnCourse(list, Y);
    const held = i.heldInSteps && i.bothSigns;
    if (!(ramp.rampDeviation > (held ? HeldRampDeviation : FarRampDeviation) && (held || ramp.inTime)))
        return '';
    const off = Layout.number(100 * ramp.rampDeviation) + ' % of its range';
    const how = ramp.inTime ? 'not as a ramp in time (a sweep departs from its line by ' + off + ')'
                            : 'in uneven steps from row to row (a sweep departs from even steps by ' + off +
                                  '; its time does not advance with its rows)';
    return Layout.potentialText(e) + ', ' + how + (held ? ', and ' + Layout.currentText(i) : '') +
           ': this is not a voltammogram, whose potential ' +
           (ramp.inTime ? 'follows a ramp in time' : 'sweeps at a steady rate');
}

// The most processed table of a cycle there is: smoothed, background-free, or as measured.
function processed(doc, cycle, steps) {
    for (const suffix of steps) {
        const t = Layout.object(doc, cycle.name + suffix);
        if (t)
            return t;
    }
    return cycle.object;
}

function cvChart(doc) {
    return Layout.pageObject(doc.Pages().Item(1), 'CVChart');
}

// Shows the processed tables of every cycle ([{ name, table }]) on the chart in place of the earlier processed ones.
function showProcessed(doc, tables, legend) {
    const c = cvChart(doc);
    if (!c)
        return;
    for (let k = c.Traces.Count; k >= 1; --k)
        if (c.Traces.Item(k).Category === 4096)
            c.Traces.Remove(k);
    for (const t of tables)
        Layout.addTrace(c, { table: t.table, x: X, y: Y, category: 4096, legend: t.name + ' ' + legend });
    c.Refresh();
}

// The rows where the sweep turns: [first turn, second turn] (the row count when there is none). A turn is the
// row of the extreme the potential then goes back from by more than TurnSteps of its step height (stepHeight: the
// steps of a sweep, or of a staircase), so that the noise of a potential held at a vertex, or wobbling about a
// staircase's step as measured, makes no turn.
function turns(e) {
    return turnsOf(e).rows;
}

// The turns of a potential: { rows (turns()), first (the direction of its first sweep: +1 rising, -1 falling) }. The
// first sweep goes the way the potential first departs from its first row's by more than StepShare of its step
// height: not the way it wobbles on its first step.
function turnsOf(e) {
    const height = stepHeight(e), back = TurnSteps * height, within = StepShare * height;
    const found = [];
    let direction = 0, extreme = 0, first = 0;
    for (let k = 1; k < e.length && found.length < 2; ++k) {
        if (direction === 0) {
            const d = e[k] - e[0];
            direction = d > within ? 1 : d < -within ? -1 : 0;
            first = direction;
            extreme = k;
        } else if (direction * (e[k] - e[extreme]) >= 0) {
            extreme = k;
        } else if (direction * (e[extreme] - e[k]) > back) {
            found.push(extreme);
            direction = -direction;
            extreme = k;
        }
    }
    while (found.length < 2)
        found.push(e.length);
    return { rows: found, first: first < 0 ? -1 : 1 };
}

// The n-th smallest of the values (0: the smallest), found by selection in place: plain loops, linear on average,
// without the call per comparison that a sort makes (the engine interprets scripts; a call costs more than a row).
function nthSmallest(values, n) {
    let lo = 0, hi = values.length - 1;
    while (lo < hi) {
        const pivot = values[(lo + hi) >> 1];
        let a = lo, b = hi;
        while (a <= b) {
            while (values[a] < pivot)
                ++a;
            while (values[b] > pivot)
                --b;
            if (a <= b) {
                const swap = values[a];
                values[a] = values[b];
                values[b] = swap;
                ++a;
                --b;
            }
        }
        if (n <= b)
            hi = b;
        else if (n >= a)
            lo = a;
        else
            return values[n];
    }
    return values[n];
}

function setupValue(doc, name, fallback) {
    return Layout.value(Layout.ownFileObjects(doc), name, fallback);
}

// The scan rate (V/s): the set-up's SCANRATE, else the potential swept per time passed over the cycle's rows
// where the potential moves, where its time tells (Layout.timeTells); on a staircase (stepsOf), whose potential is
// held between its steps, from step to step (staircaseRate); else 0, unknown.
function scanRate(doc, table) {
    const set = setupValue(doc, 'SCANRATE', 0) / 1000;
    if (set > 0)
        return set;
    if (!Layout.timeTells([{ object: table }], 1))
        return 0; // its time cannot tell (a column of zeros, whole seconds at a fast scan)
    const t = table.Column(1), e = table.Column(X);
    const steps = stepsOf(e);
    if (steps.staircase)
        return staircaseRate(t, e, stepStarts(e, steps.height));
    let swept = 0, passed = 0;
    const limit = Layout.CellLimit; // once, not a lookup per row
    for (let k = 1; k < t.length; ++k)
        if (t[k] > t[k - 1] && t[k] - t[k - 1] < limit && e[k] !== e[k - 1]) { // not over a pause at a vertex, nor
                                                                            // a time that is no reading
            swept += Math.abs(e[k] - e[k - 1]);
            passed += t[k] - t[k - 1];
        }
    return passed > 0 ? swept / passed : 0;
}

// The scan rate of a staircase (t, e: its time and potential; first: the first row of each step, stepStarts) from
// step to step: the median over its steps of the change of the mean potential of a step's rows to the next's per
// time between their first rows (the time the potential is held counts; a pause at a vertex is one step of many; the
// mean, not one row, so that the potential's wobble about its steps averages out).
function staircaseRate(t, e, first) {
    const rates = [], limit = Layout.CellLimit, n = e.length;
    const mean = j => {
        const from = first[j], to = j + 1 < first.length ? first[j + 1] : n;
        let moved = 0;
        for (let k = from; k < to; ++k)
            moved += e[k] - e[from];
        return e[from] + moved / (to - from);
    };
    let before = first.length ? mean(0) : 0;
    for (let j = 1; j < first.length; ++j) {
        const now = mean(j), dt = t[first[j]] - t[first[j - 1]];
        if (dt > 0 && dt < limit)
            rates.push(Math.abs(now - before) / dt);
        before = now;
    }
    return rates.length ? nthSmallest(rates, rates.length >> 1) : 0;
}

// The sweep direction at each row: +1 while the potential rises, -1 while it falls: that of the sweep the row is in
// (a turn's row ends the sweep before it), so that rows where the potential holds (a staircase's step sampled
// several times, a pause) and a noisy potential's steps back take their sweep's.
function directions(e) {
    const d = new Array(e.length);
    for (const s of sweepsOf(e))
        d.fill(s.direction, s.from, s.to);
    return d;
}

// The sweeps of a cycle: runs of rows of one sweep direction [{ from, to, direction }] (rows from..to-1; a turn's
// row ends the sweep before it).
function sweepsOf(e) {
    const course = turnsOf(e), [v1, v2] = course.rows, first = course.first;
    return [{ from: 0, to: v1 + 1, direction: first }, { from: v1 + 1, to: v2 + 1, direction: -first },
            { from: v2 + 1, to: e.length, direction: first }]
        .map(s => ({ from: s.from, to: Math.min(s.to, e.length), direction: s.direction })).filter(s => s.to > s.from);
}

// How far a double-layer region may be from flat: the faradaic part and the change across the region, each at
// most this fraction of the charging current.
const Flatness = 0.25;

// The least-squares line through the current against the potential at these rows: { mean, change } with change
// its rise across the rows' potentials.
function line(e, i, rows) {
    const n = rows.length;
    let se = 0, si = 0, lowest = Infinity, highest = -Infinity;
    for (const k of rows) {
        se += e[k];
        si += i[k];
        if (e[k] < lowest)
            lowest = e[k];
        if (e[k] > highest)
            highest = e[k];
    }
    const me = se / n, mi = si / n;
    let see = 0, sei = 0;
    for (const k of rows) {
        see += (e[k] - me) * (e[k] - me);
        sei += (e[k] - me) * (i[k] - mi);
    }
    return { mean: mi, change: see > 0 ? sei / see * (highest - lowest) : 0 };
}

// The charging current of a rising sweep from these rows of a cycle, where its current is capacitive:
// { value, points, score, where }, or { reason } where it is not. Rows of both sweeps give half the difference
// of the rising and the falling sweep's mean current, and their mean (the faradaic part) must be small beside
// it; rows of one sweep give its mean current with the sweep's sign. Each sweep's current must be flat: its
// change across the rows (a sweep of four rows or more) small beside the charging current. columns: the cycle's
// columns (cycleColumns), read once for all the windows asked of one cycle.
function capacitive(columns, rows, where) {
    const { e, i, d } = columns;
    const rising = [], falling = [];
    for (const k of rows)
        (d[k] > 0 ? rising : falling).push(k);
    const sweeps = [rising, falling].filter(r => r.length);
    if (!sweeps.length)
        return { reason: where + ' holds no point' };
    const lines = sweeps.map(r => line(e, i, r));
    const signs = sweeps.map(r => d[r[0]]);
    const value = lines.reduce((sum, l, k) => sum + l.mean * signs[k], 0) / lines.length;
    const text = ' over ' + where + ' (' + rows.length + ' points)';
    if (!(value > 0))
        return { reason: 'the charging current' + text + ' is ' + Layout.number(value) + ' A, not positive' };
    let worst = lines.length === 2 ? Math.abs(lines[0].mean + lines[1].mean) / 2 : 0;
    if (worst > Flatness * value)
        return { reason: 'the sweeps' + text + ' do not mirror each other: their mean current, ' +
                         Layout.number(worst) + ' A, is faradaic' };
    for (let k = 0; k < lines.length; ++k)
        if (sweeps[k].length >= 4) {
            const change = Math.abs(lines[k].change);
            if (change > Flatness * value)
                return { reason: 'the current' + text + ' is not flat: it changes by ' +
                                 Layout.number(100 * change / value) + ' % of the charging current' };
            worst = Math.max(worst, change);
        }
    return { value: value, points: rows.length, score: worst / value, where: where };
}

// The columns of a cycle the charging current is read from: { e, i, d } (d: the sweep direction of each row).
function cycleColumns(table) {
    const e = table.Column(X);
    return { e: e, i: table.Column(Y), d: directions(e) };
}

// The charging current where both sweeps of the cycle are capacitive, in the window of potentials of this
// width where they are flattest: { value, points, where }, or null. rows: the rows that may count (enabled); a
// plain pass over them per window (a fixed number of windows, 2 / BaselineFraction, each half a window on from
// the one before: counted, so that the loop ends whatever the potentials and the width are).
function bothSweepsFlat(cycle, columns, width, rows) {
    const { e, d } = columns;
    const [lowest, highest] = Layout.extent(e);
    const windows = width > 0 ? Math.floor(2 * (highest - lowest + 1e-12) / width) : 0;
    let best = null;
    for (let w = 0, from = lowest; w < windows && from + width <= highest + 1e-12; ++w, from += width / 2) {
        const inside = [];
        let up = 0;
        for (const k of rows)
            if (e[k] >= from && e[k] <= from + width) {
                inside.push(k);
                up += d[k] > 0 ? 1 : 0;
            }
        if (up < 4 || inside.length - up < 4)
            continue;
        const found = capacitive(columns, inside, 'both sweeps of ' + cycle.name + ' from ' + Layout.number(from) +
                                                  ' to ' + Layout.number(from + width) + ' V');
        if (found.value > 0 && (!best || found.score < best.score)) {
            best = found;
            best.window = [from, from + width];
        }
    }
    return best;
}

// Of these rows (increasing), those at the start of the cycle's first sweep, within this width of potentials of
// its first row.
function firstSweepRows(e, rows, width) {
    let end = 0;
    while (end < e.length && Math.abs(e[end] - e[0]) <= width)
        ++end;
    return rows.filter(k => k < end);
}

// The charging current of a rising sweep: { value, points, where } over the rows selected on the chart, else
// over the potentials of the script options "BaselineLow" to "BaselineHigh" on the first cycle, else where the
// first cycle's current is capacitive (both sweeps flat, else the start of its first sweep); { error } when the
// current there is not capacitive or the first cycle has no such region.
function chargingCurrent(doc, list) {
    const selection = Layout.chartSelection(cvChart(doc), 1);
    if (selection && selection.table.Columns > Y) {
        const { table, rows } = readSelection(selection, list);
        const steady = steadyRows(table);
        const chosen = capacitive(steady.columns, rows.filter(k => !steady.lone(k)),
                                  Layout.windowText(selection, '') +
                                  (selection.trace.LegendText ? ' of ' + selection.trace.LegendText : ''));
        return chosen.value > 0 ? withLone(chosen, steady, rows) : { error: chosen.reason };
    }
    return unselectedChargingCurrent(doc, list[0]);
}

// The rows selected on the chart (Layout.chartSelection) as rows of the table read: { table, rows }. A measured
// cycle's trace shows the table as the file holds it; where rows of it hold no reading (readable), the selection's
// rows are taken in the copy of its readable rows.
function readSelection(selection, list) {
    const cycle = list.find(c => c.original === selection.table);
    if (!cycle)
        return { table: selection.table, rows: selection.rows };
    const at = new Array(cycle.original.Rows);
    cycle.kept.forEach((k, j) => {
        at[k] = j;
    });
    return { table: cycle.object, rows: selection.rows.map(k => at[k]).filter(j => j !== undefined) };
}

// The rows of a table that count for its charging current: { columns (cycleColumns), rows (enabled, none of a lone
// point far off its neighbours: lonePoints), lone(k) (whether row k is of one) }.
function steadyRows(table) {
    const columns = cycleColumns(table);
    const enabled = table.EnabledColumn();
    const found = judged({ object: table }, table, columns);
    const flags = found.lone.flags;
    const lone = k => flags[pointOf(found.p, k)] === true;
    const rows = [];
    for (let k = 0; k < columns.e.length; ++k)
        if (enabled[k] !== false && !(found.lone.count && lone(k)))
            rows.push(k);
    return { columns: columns, rows: rows, lone: lone, count: found.lone.count };
}

// A charging current found with how many of the rows it was chosen from were of lone points, left out (leftOut).
function withLone(found, steady, rows) {
    found.leftOut = steady.count ? rows.filter(k => steady.lone(k)).length : 0;
    return found;
}

// The charging current of the first cycle without a selection on the chart: over the script options' window,
// else where its current is capacitive; { error } as above.
function unselectedChargingCurrent(doc, first) {
    const low = Layout.option(doc, 'BaselineLow', NaN), high = Layout.option(doc, 'BaselineHigh', NaN);
    const steady = steadyRows(first.object);
    const e = steady.columns.e;
    const all = Layout.enabledRows(first.object);
    if (isFinite(low) && isFinite(high)) {
        const inside = k => e[k] >= Math.min(low, high) && e[k] <= Math.max(low, high);
        const chosen = capacitive(steady.columns, steady.rows.filter(inside),
                                  first.name + ' from ' + Layout.number(low) + ' to ' + Layout.number(high) + ' V');
        return chosen.value > 0 ? withLone(chosen, steady, all.filter(inside)) : { error: chosen.reason };
    }
    const [lowest, highest] = Layout.extent(e);
    const fraction = Layout.option(doc, 'BaselineFraction', BaselineFraction);
    const width = (highest - lowest) * fraction;
    const flat = bothSweepsFlat(first, steady.columns, width, steady.rows);
    if (flat) {
        const from = flat.window[0], to = flat.window[1];
        return withLone(flat, steady, all.filter(k => e[k] >= from && e[k] <= to));
    }
    const start = capacitive(steady.columns, firstSweepRows(e, steady.rows, width),
                             'the first ' + Math.round(fraction * 10000) / 100 + ' % of the first sweep of ' + first.name);
    if (start.value > 0)
        return withLone(start, steady, firstSweepRows(e, all, width));
    return { error: 'no double-layer region in ' + first.name + ': ' + start.reason + ', and nowhere are both of ' +
                    'its sweeps flat' };
}

// The rows of a table as a new table of this tag, those disabled disabled still.
function rowsOf(table, rows, tag) {
    const copy = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    copy.Init(tag, table.Prompt, table.Columns, table.ColumnTags(), table.ColumnPrompts(), table.ColumnUnits());
    const columns = [];
    for (let c = 0; c < table.Columns; ++c)
        columns.push(Layout.pick(table.Column(c), rows));
    if (rows.length)
        copy.AddArray(columns);
    const enabled = table.EnabledColumn();
    rows.forEach((k, j) => {
        if (enabled[k] === false)
            copy.Enabled(j, false);
    });
    return copy;
}

// Fewest points of a segment between turns that the background subtraction can fit.
const SegmentPoints = 4;

// The segments of a cycle for the background subtraction: { starts: [V1, V2], directions } with rows 0..V1-1,
// V1..V2-1 and V2..n-1 and the sweep direction of each row. The row at a turn (turnRows: the rows of turns(e))
// ends the sweep before it, unless its current continues the sweep after it (lies nearer the current of the row
// after it than that of the row before it) and the sweep before keeps SegmentPoints rows without it: then it
// begins the sweep after it. So the charging current, taken with the sign of each row's sweep, makes no step at
// the turn that the current does not make.
function segments(e, i, turnRows) {
    const n = e.length, d = directions(e);
    let from = 0;
    const starts = turnRows.map(v => {
        let start = Math.min(v + 1, n);
        if (v > 0 && v + 1 < n && v - from >= SegmentPoints && Math.abs(i[v] - i[v + 1]) < Math.abs(i[v] - i[v - 1])) {
            start = v;
            d[v] = -d[v];
        }
        from = start;
        return start;
    });
    return { starts: starts, directions: d };
}

function subtractBackground(doc) {
    const list = cycles(doc);
    if (!list.length)
        return Layout.notDone(doc, 'Background: ' + (unreadable(list) || 'no cycle in the file'));
    const record = notAVoltammogram(list);
    if (record)
        return Layout.notDone(doc, 'Background not subtracted: ' + record);
    const charging = chargingCurrent(doc, list);
    if (charging.error)
        return Layout.notDone(doc, 'Background not subtracted: ' + charging.error + '. Select the double-layer ' +
                                   'region on the chart, or set the script options BaselineLow and BaselineHigh (V)');
    const rate = scanRate(doc, list[0].object);
    if (!(rate > 0))
        return Layout.notDone(doc, 'Background not subtracted: the scan rate of ' + list[0].name + ' is unknown (the ' +
                                   'set-up has no SCANRATE and its time does not advance from row to row)');
    const setArea = setupValue(doc, 'AREA', 1);
    const area = setArea > 0 ? setArea : 1; // a set-up without a usable area: per electrode, as for 1 cm^2
    const corrected = [], leftOut = [];
    for (const cycle of list) {
        let table = cycle.object;
        let ce = table.Column(X);
        let [v1, v2] = turns(ce);
        // The segments are rows 0..V1-1, V1..V2-1 and V2..n-1; a short first or last one is left out.
        const n = ce.length;
        let V1 = Math.min(v1 + 1, n), V2 = Math.min(v2 + 1, n);
        const lengths = [V1, V2 - V1, n - V2];
        const short = lengths.map(l => l > 0 && l < SegmentPoints);
        if (short[1] || (short[0] && short[2]) || n - (short[0] ? V1 : 0) - (short[2] ? n - V2 : 0) < SegmentPoints) {
            leftOut.push(cycle.name + ' (a segment of ' + Math.min(...lengths.filter(l => l > 0)) + ' points)');
            continue;
        }
        if (short[0] || short[2]) {
            const from = short[0] ? V1 : 0, to = short[2] ? V2 : n;
            const keep = [];
            for (let k = from; k < to; ++k)
                keep.push(k);
            short.forEach((s, k) => {
                if (s)
                    leftOut.push(cycle.name + ' segment ' + (k + 1) + ' (' + lengths[k] + ' points)');
            });
            table = rowsOf(table, keep, cycle.name);
            ce = table.Column(X);
            [v1, v2] = turns(ce);
            V1 = Math.min(v1 + 1, ce.length);
            V2 = Math.min(v2 + 1, ce.length);
        }
        // The background scan: the charging current with the sign of each row's sweep.
        const cut = segments(ce, table.Column(Y), [v1, v2]);
        [V1, V2] = cut.starts;
        const background = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
        background.Init('Background', 'Charging current', 2, ['E', 'I'], ['Potential', 'Current'], ['V', 'A']);
        background.AddArray([ce, cut.directions.map(d => d * charging.value)]);
        const subtract = CreateObject('ZelvanAnalysisUtilities.ZelvanBackgroundSubtract');
        let result;
        try {
            subtract.SetBackground(background, 0, 1, V1, V2);
            result = subtract.Subtract(table, X, Y, V1, V2);
        } catch (error) {
            leftOut.push(cycle.name + ' (' + error.message + ')');
            continue;
        }
        corrected.push({ name: cycle.name, table: Layout.keepTable(doc, result, cycle.name + 'Corrected') });
        removeStale(doc, cycle.name + 'Smoothed');
    }
    if (!corrected.length)
        return Layout.notDone(doc, 'Background: no cycle could be corrected; left out: ' + leftOut.join(', '));
    const cdl = charging.value / (area * rate);
    const results = Layout.resultTable(doc, 'CVBackground', 'Charging Background', [
        { tag: 'Ic', prompt: 'Charging Current', units: 'A' },
        { tag: 'Cdl', prompt: 'Cdl', units: 'F/cm^2' },
        { tag: 'Points', prompt: 'Points', units: '#' },
    ], [[charging.value, cdl, charging.points]]);
    showProcessed(doc, corrected, 'background subtracted');
    showResults(doc, results, 'CVBackgroundGrid', 4);
    doc.Notify = 'Background: charging current = ' + Layout.number(charging.value) + ' A, Cdl = ' +
                 Layout.number(cdl) + ' F/cm^2 from ' + charging.where + ' (' + charging.points + ' points' +
                 (charging.leftOut ? '; ' + charging.leftOut + (charging.leftOut > 1 ? ' points far off their'
                                                                         : ' point far off its') + ' neighbours left out'
                                   : '') + ')' +
                 (leftOut.length ? '; left out, too short to fit: ' + leftOut.join(', ') : '') + unreadText(list);
}

// A processed table made from an earlier state no longer applies.
function removeStale(doc, key) {
    const objects = doc.Objects();
    if (objects.Exists(key))
        objects.Remove(key);
}

function smooth(doc) {
    const list = cycles(doc);
    const record = list.length ? notAVoltammogram(list) : unreadable(list);
    if (record)
        return Layout.notDone(doc, 'Smooth: ' + record);
    const filter = CreateObject('ZelvanAnalysisUtilities.ZelvanSGFilter');
    const side = Math.max(1, Math.round(Layout.option(doc, 'SmoothPoints', SmoothPoints)));
    const smoothed = [];
    let mended = 0;
    for (const cycle of list) {
        const source = mendLone(cycle, processed(doc, cycle, ['Corrected']));
        mended += source.mended;
        const result = filter.Smooth(source.table, Y, 2, 2 * side + 1, side, side, 0);
        smoothed.push({ name: cycle.name, table: Layout.keepTable(doc, result, cycle.name + 'Smoothed') });
    }
    if (!smoothed.length)
        return Layout.notDone(doc, 'Smooth: no cycle in the file');
    showProcessed(doc, smoothed, 'smoothed');
    doc.Notify = 'Smoothed ' + smoothed.length + ' cycles (Savitzky-Golay, quadratic, ' + (2 * side + 1) + ' points)' +
                 (mended ? '; ' + mended + (mended > 1 ? ' points far off their' : ' point far off its') + ' neighbours first ' +
                               'set to the current their neighbours give' : '') + unreadText(list);
}

// A cycle's table with its lone points (lonePoints, judged with the measured cycle's noise) set to the current their
// neighbours give, so that smoothing does not spread a glitch over its neighbours: { table, mended (points) }.
function mendLone(cycle, table) {
    // a table that is no staircase and has no row to judge further is read no further
    const course = table === cycle.object && cycle.courses ? cycle.courses[X] : table.Course(X);
    if (!(mayBeStaircase(course) && stepsOf(table.Column(X)).staircase) &&
        !loneCandidates(table, cycle).rows.length)
        return { table: table, mended: 0 };
    const found = judged(cycle, table), p = found.p, lone = found.lone;
    if (!lone.count)
        return { table: table, mended: 0 };
    const columns = [];
    for (let c = 0; c < table.Columns; ++c)
        columns.push(table.Column(c));
    // every row of a lone step of a staircase
    columns[Y] = columns[Y].map((v, k) => (lone.flags[pointOf(p, k)] ? lone.expected[pointOf(p, k)] : v));
    const copy = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    copy.Init(cycle.name, table.Prompt, table.Columns, table.ColumnTags(), table.ColumnPrompts(), table.ColumnUnits());
    copy.AddArray(columns);
    return { table: copy, mended: lone.count };
}

// How far a peak's fitted height may lie below its highest point: this many times the noise about it (the highest
// of the few points at a peak's top lies up to about three standard deviations of the noise above the current
// there). A parabola through more points than a narrow peak spans (a stripping peak 20 mV wide sampled every 10 mV)
// lies far below its top; it is fitted through fewer points, down to the three about the highest, whose parabola
// reaches at least to it. A lone point (lonePoints) among them keeps its place and is left out of the fit, as
// though it lay on the parabola through the others: reaching over further points on one side instead moves the
// vertex of a broad top. Where that leaves fewer than two points on a side of the peak (one, about a parabola of
// one point on each side), so that the parabola would be extrapolated to its vertex, the lone point enters at the
// current of the parabola through the points about the peak twice as far and one further on each side, the lone
// ones left out (the cubic through its own two neighbours on each side doubles their noise: the two rows before the
// anodic top of the shipped voltammogram so given moved its vertex by 4.2 mV, the wider parabola's by 0.6 mV).
const PeakFitNoise = 3;

// A peak of this kind (+1 anodic, -1 cathodic) at point k refined: the vertex of the parabola through the points
// about it (side of those that count on each side; lone: lonePoints, whose points keep their places), through
// fewer where that vertex lies below the point by more than PeakFitNoise times the noise there; the point itself
// where even the parabola through one point on each side does. [x, y, side fitted (0: the point itself)]. (One
// fewer on each side at a time; from a side wider than 8 points, half as many: a few fits whatever the option
// PeakPoints asks.)
function refine(e, i, k, side, counts, kind, noise, lone) {
    for (let fitted = Math.min(side, e.length); fitted >= 1; fitted = fitted > 8 ? fitted >> 1 : fitted - 1) {
        const [x, y] = vertex(e, i, k, fitted, counts, lone);
        if (kind * (y - i[k]) >= -PeakFitNoise * noise)
            return [x, y, fitted];
    }
    return [e[k], i[k], 0];
}

// The vertex of the parabola through the points about point k (side of those that count on each side, the lone
// points among them left out in their places, or given the currents of the points about them: PeakFitNoise): [x, y].
function vertex(e, i, k, side, counts, lone = { count: 0 }) {
    let near = pointsAbout(k, side, e.length, counts);
    let current = j => i[j];
    if (lone.count) {
        const kept = near.filter(j => lone.flags[j] !== true);
        const before = kept.filter(j => j < k).length, least = Math.min(2, side);
        if (before >= least && kept.length - 1 - before >= least) {
            near = kept;
        } else if (kept.length < near.length) {
            const wide = pointsAbout(k, 2 * side + 1, e.length, counts).filter(j => lone.flags[j] !== true);
            const about = parabola(e, j => i[j], k, wide);
            current = j => (lone.flags[j] !== true ? i[j] : about ? about.at(e[j]) : lone.expected[j]);
        }
    }
    const fit = parabola(e, current, k, near);
    if (!fit || fit.c === 0)
        return [e[k], i[k]];
    const u = -fit.b / (2 * fit.c);
    if (Math.abs(u) > Math.abs(e[near[near.length - 1]] - e[near[0]]))
        return [e[k], i[k]];
    return [e[k] + u, fit.at(e[k] + u)];
}

// The least-squares parabola i = a + b*u + c*u^2, u = e - e[k], through the points `rows` (current(j) at each):
// { b, c, at (its current at a potential) }; null where there are fewer than 3 points or they fix none.
function parabola(e, current, k, rows) {
    if (rows.length < 3)
        return null;
    const s = [0, 0, 0, 0, 0], t = [0, 0, 0];
    for (const j of rows) {
        const u = e[j] - e[k];
        let p = 1;
        for (let m = 0; m < 5; ++m) {
            s[m] += p;
            if (m < 3)
                t[m] += p * current(j);
            p *= u;
        }
    }
    const coef = solve3([[s[0], s[1], s[2]], [s[1], s[2], s[3]], [s[2], s[3], s[4]]], t);
    if (!coef)
        return null;
    const [a, b, c] = coef;
    return { b: b, c: c, at: x => a + b * (x - e[k]) + c * (x - e[k]) * (x - e[k]) };
}

// Point k and up to side points on each side of it of n that count (counts(j)), in order.
function pointsAbout(k, side, n, counts) {
    const near = [k];
    for (let j = k - 1; j >= 0 && near.length <= side; --j)
        if (counts(j))
            near.unshift(j);
    const left = near.length;
    for (let j = k + 1; j < n && near.length < left + side; ++j)
        if (counts(j))
            near.push(j);
    return near;
}

// Solves a 3 x 3 system by Cramer's rule; null when it is singular.
function solve3(m, r) {
    const det = a => a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    const d = det(m);
    if (!d)
        return null;
    return [0, 1, 2].map(c => det(m.map((row, j) => row.map((v, k) => (k === c ? r[j] : v)))) / d);
}

// The potentials the peaks are sought within: { lower, upper, where }, from the selection on the chart (an X
// region, or the potentials of a curve portion), else the script options "PeakLow" and "PeakHigh".
function peakWindow(doc) {
    const selection = Layout.chartSelection(cvChart(doc), 1);
    if (selection && selection.kind === 'x')
        return { lower: selection.lower, upper: selection.upper, where: Layout.windowText(selection, '') };
    if (selection && selection.kind === 'portion' && selection.rows.length) {
        const limit = Layout.CellLimit;
        const e = Layout.pick(selection.table.Column(selection.trace.XColumn), selection.rows)
            .filter(v => v < limit && v > -limit); // not a potential that is no reading (readable)
        const [lower, upper] = Layout.extent(e);
        return { lower: lower, upper: upper, where: Layout.windowText(selection, '') };
    }
    const lower = Layout.option(doc, 'PeakLow', -Infinity), upper = Layout.option(doc, 'PeakHigh', Infinity);
    return { lower: lower, upper: upper,
             where: isFinite(lower) || isFinite(upper) ? Layout.number(lower) + ' to ' + Layout.number(upper) + ' V'
                                                        : 'the whole cycle' };
}

// How far a peak stands clear of the noise: its prominence (the current's fall from the peak on both sides within
// its sweep, before the current passes the peak again) at least this many times the noise about it. Pure noise of
// a few hundred points reaches about 8.
const PeakNoise = 20;
// The rows on either side of a row over which the noise about it is taken.
const NoiseRows = 15;

// The changes of a potential from row to row, their magnitudes (n - 1 of them for n rows).
function changesOf(e) {
    const n = e.length, changes = new Array(n > 1 ? n - 1 : 0);
    for (let k = 1; k < n; ++k) {
        const d = e[k] - e[k - 1];
        changes[k - 1] = d < 0 ? -d : d;
    }
    return changes;
}

// The change between rows that only 1 - StepQuantile of the changes of a potential exceed (its steps, for the
// turns; StaircaseShare); 0 for fewer than two rows.
function stepHeight(e) {
    const changes = changesOf(e);
    return changes.length ? nthSmallest(changes, Math.floor(StepQuantile * (changes.length - 1))) : 0;
}

// A potential's steps (StaircaseShare): { height (the step height), staircase (whether its changes fall into the
// two groups of a staircase) }. The step height is read only where enough changes are small beside the largest
// ones to make a staircase: the plain pass of a sweep costs what it did.
function stepsOf(e) {
    const changes = changesOf(e), n = changes.length;
    if (!n)
        return { height: 0, staircase: false };
    const top = nthSmallest(changes, Math.floor(StepQuantile * (n - 1)));
    const least = StaircaseShare * n, near = StepShare * top; // once, not a lookup per row
    let below = 0;
    for (let k = 0; k < n; ++k)
        if (changes[k] <= near)
            ++below;
    if (below < least) // the small changes lie within a third of a height no larger than top
        return { height: top, staircase: false };
    const large = [];
    for (let k = 0; k < n; ++k)
        if (changes[k] > near)
            large.push(changes[k]);
    const height = large.length ? nthSmallest(large, large.length >> 1) : top;
    const small = StepShare * height, big = (1 - StepShare) * height;
    let held = 0, between = 0;
    for (let k = 0; k < n; ++k) {
        const c = changes[k];
        if (c <= small)
            ++held;
        else if (c < big)
            ++between;
    }
    return { height: height, staircase: height > 0 && held >= least && between <= GapShare * held };
}

// The first row of each step of a staircase's potential (height: stepsOf): a step begins where the potential
// departs from the mean of its step's rows so far by more than half the step height, so that neither its wobble
// nor one row off its step splits a step.
function stepStarts(e, height) {
    const n = e.length, half = height / 2, first = [];
    let start = 0, moved = 0, rows = 0; // the step's first potential, its rows' departure from it
    for (let k = 0; k < n; ++k) {
        const d = rows ? e[k] - start - moved / rows : 0;
        if (!rows || d > half || d < -half) {
            first.push(k);
            start = e[k];
            moved = 0;
            rows = 0;
        }
        moved += e[k] - start;
        ++rows;
    }
    return first;
}

// Whether a potential may be a staircase (stepsOf), from its course (ZelvanTable.Course, compiled: no row read in
// script). On a staircase at least StaircaseShare of the N changes from row to row lie within StepShare of the step
// height, which is never above the largest change L, and the rest at most L: the way the potential travels is at
// most L N (1 - StaircaseShare (1 - StepShare)). A sweep whose rows all move by about its step travels further, and
// is told from a staircase without reading its rows or selecting its step height (a cost per command over every
// row of a long record).
function mayBeStaircase(course) {
    const n = course.rows - 1;
    return n > 0 && course.path <= course.largestChange * n * (1 - StaircaseShare * (1 - StepShare)) * (1 + 1e-6);
}

// The points a cycle's current is judged on (the noise, lone points, the peaks): its rows; on a staircase, one point
// per step of the potential (stepStarts), at the mean potential and current of its enabled rows (of all its rows
// where none is). Within a step the current falls after each step of the potential, the same in every step: a
// regular saw-tooth from row to row that is no noise, and that the step's mean does not carry. { e, i, enabled,
// first, of, staircase }: the points' potential, current and whether they count (not false), and on a staircase
// the first row of each point and the point of each row (null where the points are the rows: firstRow, pointOf).
// enabledOf() gives the rows' enabled column, read where it is needed (the rows' own: when first asked).
function pointsOf(e, i, enabledOf) {
    const n = e.length;
    const steps = stepsOf(e);
    if (!steps.staircase) {
        let enabled = null;
        return { e: e, i: i, get enabled() { return enabled || (enabled = enabledOf()); }, first: null, of: null,
                 staircase: false };
    }
    const enabled = enabledOf();
    const first = stepStarts(e, steps.height);
    const p = { e: [], i: [], enabled: [], first: first, of: new Array(n), staircase: true };
    // per step: the current of all its rows and of its enabled ones, and their potential's departure from its first
    // row's (exactly repeated potentials keep it as it is)
    for (let j = 0; j < first.length; ++j) {
        const from = first[j], to = j + 1 < first.length ? first[j + 1] : n, start = e[from];
        let all = 0, counted = 0, on = 0, moved = 0, movedOn = 0;
        for (let k = from; k < to; ++k) {
            p.of[k] = j;
            all += i[k];
            moved += e[k] - start;
            if (enabled[k] !== false) {
                counted += i[k];
                movedOn += e[k] - start;
                ++on;
            }
        }
        const rows = to - from;
        p.e.push(start + (on ? movedOn / on : moved / rows));
        p.i.push(on ? counted / on : all / rows);
        p.enabled.push(on > 0);
    }
    return p;
}

// The first row of point j, and the point of row k (pointsOf).
function firstRow(p, j) {
    return p.first ? p.first[j] : j;
}
function pointOf(p, k) {
    return p.of ? p.of[k] : k;
}

// The noise of a current about each point (e, i: the points' potential and current; sweeps: sweepsOf(e)): the
// median absolute second difference within NoiseRows points of it in its sweep, as the standard deviation of white
// noise that gives it. A function of the point, each point's noise found when first asked (most never are: the
// median of a window per point of a long record would cost more than the rest of a command).
function localNoise(e, i, sweeps) {
    const n = e.length;
    const sweepOf = k => {
        let s = 0;
        while (s + 1 < sweeps.length && k >= sweeps[s].to)
            ++s;
        return s;
    };
    const d2 = new Array(n), known = new Array(n);
    const second = m => {
        if (d2[m] === undefined)
            d2[m] = m >= 1 && m + 1 < n && sweepOf(m - 1) === sweepOf(m + 1)
                ? Math.abs(i[m - 1] - 2 * i[m] + i[m + 1]) : NaN;
        return d2[m];
    };
    return k => {
        if (known[k] === undefined) {
            const near = []; // sorted as it fills (a few values: no call per comparison)
            for (let m = k > NoiseRows ? k - NoiseRows : 0; m <= k + NoiseRows && m < n; ++m) {
                const v = second(m);
                if (v !== v)
                    continue;
                let at = near.length;
                near.push(v);
                while (at > 0 && near[at - 1] > v) {
                    near[at] = near[at - 1];
                    --at;
                }
                near[at] = v;
            }
            const median = near.length ? (near[(near.length - 1) >> 1] + near[near.length >> 1]) / 2 : 0;
            known[k] = 1.4826 * median / Math.sqrt(6);
        }
        return known[k];
    };
}

// How a cycle's table (measured or processed; columns: its potential and current, where read already) is judged: { p (pointsOf), sweeps() (of its points, found when
// asked), noise (about each point: the measured cycle's, at the rows matched by time where the processed table left
// rows out), lone (lonePoints) }.
function judged(cycle, table, columns = { e: table.Column(X), i: table.Column(Y) }) {
    const p = pointsOf(columns.e, columns.i, () => table.EnabledColumn());
    let sweeps = null;
    const sweepsOfPoints = () => sweeps || (sweeps = sweepsOf(p.e));
    const measured = cycle.object;
    const own = table === measured;
    let noise = null;
    const measuredNoise = () => {
        if (!noise) {
            const m = own ? p : pointsOf(measured.Column(X), measured.Column(Y), () => measured.EnabledColumn());
            const pointNoise = localNoise(m.e, m.i, own ? sweepsOfPoints() : sweepsOf(m.e));
            // the measured row of each row of the table
            let row = null;
            if (!own && table.Rows !== measured.Rows) {
                const times = measured.Column(1), t = table.Column(1);
                row = [];
                let q = 0;
                for (let k = 0; k < t.length; ++k) {
                    while (q + 1 < times.length && times[q + 1] <= t[k])
                        ++q;
                    row.push(q);
                }
            }
            noise = own ? pointNoise : j => pointNoise(pointOf(m, row ? row[firstRow(p, j)] : firstRow(p, j)));
        }
        return noise;
    };
    const pointNoise = j => measuredNoise()(j);
    return { p: p, sweeps: sweepsOfPoints, noise: pointNoise, lone: lonePoints(p, pointNoise, table, cycle) };
}

// The rows of a table that may be lone points (ZelvanTable.LoneCandidates with the limits above, in the order of
// their time): { rows, expected }. Where the table is the measured cycle's own (cycle: as cycles gives it, with the
// cycles it runs on from and into), their last and first rows are the neighbours of its first and last; a
// processed table's current (a background subtracted) jumps where its cycle meets the next, and is judged alone.
function loneCandidates(table, cycle = {}) {
    const neighbour = c => (c && table === cycle.object ? c.object : null);
    return table.LoneCandidates(1, Y, LoneSteps, LoneNoise, LoneRatio, LoneRatioSteps, neighbour(cycle.before),
                                neighbour(cycle.after));
}

// The lone points of a cycle (p: pointsOf, noise: about each point; table: the table, whose rows are the points
// where it is no staircase; a staircase's steps are judged as a table of their own; cycle: its cycle, for
// loneCandidates): { flags (true at a lone point), expected (the current its neighbours give a lone point), count }.
function lonePoints(p, noise, table, cycle) {
    const flags = [], expected = [];
    let count = 0;
    const found = p.staircase ? loneCandidates(pointsTable(p)) : loneCandidates(table, cycle);
    for (let j = 0; j < found.rows.length; ++j) {
        const k = found.rows[j], fit = found.expected[j], off = p.i[k] - fit, limit = LoneNoise * noise(k);
        // a factor off, as a range change writes, is judged on the log scale too (LoneNoise)
        const ratio = p.i[k] / fit, logOff = ratio > 0 ? Math.abs(Math.log(ratio)) * Math.abs(fit) : 0;
        if ((off < 0 ? -off : off) > limit || logOff > limit) {
            flags[k] = true;
            expected[k] = fit;
            ++count;
        }
    }
    return { flags: flags, expected: expected, count: count };
}

// A staircase's points (pointsOf) as a table of their order (the time column), potential (column X) and current
// (Y), those that do not count disabled.
function pointsTable(p) {
    const n = p.e.length, zeros = new Array(n).fill(0), order = zeros.map((v, k) => k);
    const points = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    points.Init('Points', 'Steps', 4, ['Pt', 'T', 'Vf', 'Im'], ['Point', 'Time', 'Potential', 'Current'],
                ['#', 's', 'V', 'A']);
    if (n)
        points.AddArray([zeros, order, p.e, p.i]);
    for (let k = 0; k < n; ++k)
        if (!p.enabled[k])
            points.Enabled(k, false);
    return points;
}

// The peak of this kind (+1 anodic: a maximum of a rising sweep; -1 cathodic: a minimum of a falling sweep) among
// the rows (increasing) of a sweep that stands clear of the noise: the row, or -1. The first and last rows are no
// peak: the current falls on one side of them only; nor are the rows before `from` or from `to` on (those of a
// cycle that may hold a glitch no neighbours tell: lonePoints).
function peakOfSweep(i, rows, kind, noise, from = 0, to = Infinity) {
    const n = rows.length;
    const v = new Array(n);
    for (let j = 0; j < n; ++j)
        v[j] = kind * i[rows[j]];
    // The lowest current on each side of each row before the current passes it (the row's own where none is
    // lower), one pass each way: a stack of the rows not yet passed, each with the lowest current between it and
    // the row below it on the stack.
    const lowest = (from, to, step) => {
        const low = new Array(n), stack = new Array(n), between = new Array(n);
        let top = 0; // the stack's height (no call per row: the engine interprets scripts)
        for (let j = from; j !== to; j += step) {
            const value = v[j];
            let least = value;
            while (top > 0 && v[stack[top - 1]] <= value) {
                --top;
                const popped = v[stack[top]] < between[top] ? v[stack[top]] : between[top];
                if (popped < least)
                    least = popped;
            }
            low[j] = least;
            stack[top] = j;
            between[top] = least;
            ++top;
        }
        return low;
    };
    const before = lowest(0, n, 1), after = lowest(n - 1, -1, -1);
    let best = -1;
    for (let j = 1; j + 1 < n; ++j) {
        const k = rows[j];
        if (v[j] < v[j - 1] || v[j] < v[j + 1] || (best >= 0 && v[j] <= kind * i[best]) || k < from || k >= to)
            continue;
        const fall = v[j] - Math.max(before[j], after[j]);
        if (fall > PeakNoise * noise(k))
            best = k;
    }
    return best;
}

// The least-squares line y = a + b x: [a, b], or null.
function fitLine(x, y) {
    const n = x.length;
    if (n < 2)
        return null;
    let sx = 0, sy = 0;
    for (let k = 0; k < n; ++k) {
        sx += x[k];
        sy += y[k];
    }
    const mx = sx / n, my = sy / n;
    let sxx = 0, sxy = 0;
    for (let k = 0; k < n; ++k) {
        sxx += (x[k] - mx) * (x[k] - mx);
        sxy += (x[k] - mx) * (y[k] - my);
    }
    return sxx > 0 ? [my - sxy / sxx * mx, sxy / sxx] : null;
}

// The current of a decaying diffusion tail at potential swept s: the tail's points [{ s, i, noise }] (current above
// the zero level, potential swept since a fixed point) follow a Cottrell decay i = c / sqrt(s - s0), a line in
// 1/i^2; null where they change sign or do not decay clear of the noise (the mean current of the first half above
// that of the second by more than PeakNoise times the noise of that difference).
function tailAt(points, s) {
    const n = points.length, half = n >> 1;
    if (n < 4)
        return null;
    const sign = Math.sign(points[0].i);
    let early = 0, late = 0, noise = 0;
    const x = new Array(n), y = new Array(n);
    for (let k = 0; k < n; ++k) {
        const p = points[k];
        if (!(sign > 0 ? p.i > 0 : sign < 0 ? p.i < 0 : p.i === 0))
            return null; // the tail changes sign
        if (k < half)
            early += p.i;
        else
            late += p.i;
        noise += p.noise * p.noise;
        x[k] = p.s;
        y[k] = 1 / (p.i * p.i);
    }
    const drop = sign * (early / half - late / (n - half));
    const spread = Math.sqrt(noise / n * (1 / half + 1 / (n - half)));
    if (!(drop > PeakNoise * spread))
        return null;
    const fit = fitLine(x, y);
    if (!fit || !(fit[1] > 0))
        return null;
    const v = fit[0] + fit[1] * s;
    return v > 0 ? sign / Math.sqrt(v) : null;
}

// The peaks of every cycle, in the record's order: per cycle { cycle, table, anodic, cathodic }, each peak
// { row, sweep, kind, e, i, base } (and what its base is found from: level, sweeps, points, table) or null. A peak's base is the current its sweep would carry there without
// it: the sweep's zero level (the charging current with the sweep's sign, 0 on a background-free cycle) plus the
// diffusion tail that runs under it, extrapolated as a Cottrell decay: the tail of the opposite peak on the sweep
// before the turn (the one before the turn in the cycle before, for the first sweep of a cycle), from halfway
// between that peak and the turn; for a peak without one, the current from the start of its own sweep to
// halfway to the peak where it decays clear of the noise (a record that starts in a peak's tail).
function cyclePeaks(doc, list, window, zero) {
    const side = Math.max(1, Math.round(Layout.option(doc, 'PeakPoints', PeakPoints)));
    const found = [];
    for (const cycle of list) {
        const table = processed(doc, cycle, ['Smoothed', 'Corrected']);
        const judgement = judged(cycle, table);
        const { p, noise } = judgement, sweeps = judgement.sweeps(), flags = judgement.lone.flags;
        const e = p.e, i = p.i, on = p.enabled;
        const enabled = k => on[k] !== false; // a lone point keeps its place in a peak's parabola (refine)
        const corrected = Boolean(Layout.object(doc, cycle.name + 'Corrected'));
        const level = d => (corrected ? 0 : d * zero.value);
        const lone = [];
        flags.forEach((flag, k) => lone.push(firstRow(p, k)));
        const entry = { cycle: cycle, table: table, anodic: null, cathodic: null, staircase: p.staircase, lone: lone };
        const lower = window.lower, upper = window.upper;
        for (const kind of [1, -1]) {
            let best = null;
            sweeps.forEach((s, n) => {
                if (s.direction !== kind)
                    return;
                const rows = [];
                for (let k = s.from; k < s.to; ++k)
                    if (on[k] !== false && flags[k] !== true && e[k] >= lower && e[k] <= upper)
                        rows.push(k);
                const k = peakOfSweep(i, rows, kind, noise, 3, e.length - 3);
                if (k >= 0 && (!best || kind * i[k] > kind * i[best.row]))
                    best = { row: k, sweep: n, kind: kind };
            });
            if (best) {
                [best.e, best.i, best.side] = refine(e, i, best.row, side, enabled, kind, noise(best.row),
                                                     judgement.lone);
                best.narrow = best.side < Math.min(side, e.length);
                best.level = level(kind);
                best.sweeps = sweeps;
                best.points = (from, to, origin, direction) => {
                    const points = [];
                    for (let k = from; k < to; ++k)
                        if (on[k] !== false && flags[k] !== true)
                            points.push({ s: direction * (e[k] - origin), i: i[k] - level(kind), noise: noise(k) });
                    return points;
                };
                best.potentials = e;
            }
            entry[kind > 0 ? 'anodic' : 'cathodic'] = best;
        }
        found.push(entry);
    }
    found.forEach((entry, c) => {
        for (const peak of [entry.anodic, entry.cathodic])
            if (peak)
                peak.base = peak.level + tailUnder(peak, entry, c > 0 ? found[c - 1] : null);
    });
    return found;
}

// The diffusion tail under a peak (current above the zero level), 0 where there is none.
function tailUnder(peak, entry, before) {
    const e = peak.potentials;
    const sweep = peak.sweeps[peak.sweep];
    const start = e[sweep.from], direction = sweep.direction;
    // The opposite peak on the sweep before the turn: in this cycle, else the last sweep of the cycle before.
    let prior = null;
    const opposite = p => (p && p.kind === -peak.kind ? p : null);
    if (peak.sweep > 0) {
        const p = opposite(peak.kind > 0 ? entry.cathodic : entry.anodic);
        prior = p && p.sweep === peak.sweep - 1 ? p : null;
    } else if (before) {
        const p = opposite(peak.kind > 0 ? before.cathodic : before.anodic);
        prior = p && p.sweep === p.sweeps.length - 1 && p.sweeps[p.sweep].direction === -direction ? p : null;
    }
    let tail;
    if (prior) {
        // potential swept from the turn, negative before it
        const pe = prior.potentials, ps = prior.sweeps[prior.sweep];
        const turn = pe[ps.to - 1];
        let from = ps.to - 1;
        while (from > prior.row && Math.abs(pe[from - 1] - turn) < Math.abs(prior.e - turn) / 2)
            --from;
        const at = Math.abs(start - turn) + direction * (peak.e - start);
        tail = tailAt(prior.points(from, ps.to, turn, -direction), at);
    } else {
        let to = sweep.from;
        while (to < peak.row && Math.abs(e[to] - start) < Math.abs(peak.e - start) / 2)
            ++to;
        tail = tailAt(peak.points(sweep.from, to, start, direction), direction * (peak.e - start));
    }
    return tail === null ? 0 : tail;
}

function findPeaks(doc) {
    const c = cvChart(doc);
    if (c)
        c.Peaks.Clear();
    const window = peakWindow(doc);
    const list = cycles(doc);
    const record = list.length ? notAVoltammogram(list) : unreadable(list);
    if (record)
        return Layout.notDone(doc, 'Peaks: ' + record);
    if (!list.some(cycle => {
        const table = processed(doc, cycle, ['Smoothed', 'Corrected']), e = table.Column(X);
        return Layout.enabledRows(table).some(k => e[k] >= window.lower && e[k] <= window.upper);
    }))
        return Layout.notDone(doc, 'Peaks: no points within ' + window.where);
    // The zero level of the measured cycles: the charging current where the first cycle is capacitive, else 0.
    let zero = { value: 0, where: '' };
    if (list.some(cycle => !Layout.object(doc, cycle.name + 'Corrected'))) {
        const charging = unselectedChargingCurrent(doc, list[0]);
        zero = charging.error
            ? { value: 0, where: '0 A (' + charging.error + ')' }
            : { value: charging.value, where: 'the charging current, ' + Layout.number(charging.value) + ' A from ' +
                                              charging.where };
    }
    const found = cyclePeaks(doc, list, window, zero);
    const rows = [], missing = [];
    found.forEach((entry, n) => {
        const a = entry.anodic, b = entry.cathodic;
        if (!a)
            missing.push('no anodic peak in ' + entry.cycle.name);
        if (!b)
            missing.push('no cathodic peak in ' + entry.cycle.name);
        if (!a && !b)
            return;
        const both = a && b;
        rows.push([n + 1, a ? a.e : NaN, a ? a.i - a.base : NaN, b ? b.e : NaN, b ? b.i - b.base : NaN,
                   both ? a.e - b.e : NaN, both ? (a.e + b.e) / 2 : NaN]);
        if (c)
            for (const [peak, name] of [[a, 'Epa '], [b, 'Epc ']])
                if (peak)
                    c.Peaks.Add(peak.e, peak.i, peak.base).Label = name + entry.cycle.name;
    });
    if (!rows.length)
        return Layout.notDone(doc, 'Peaks: no peak within ' + window.where + ' stands clear of the noise (' +
                                   missing.join(', ') + ')');
    const results = Layout.resultTable(doc, 'CVPeaks', 'Peaks', [
        { tag: 'Cycle', prompt: 'Cycle', units: '#' },
        { tag: 'Epa', prompt: 'Epa', units: 'V' },
        { tag: 'Ipa', prompt: 'Ipa', units: 'A' },
        { tag: 'Epc', prompt: 'Epc', units: 'V' },
        { tag: 'Ipc', prompt: 'Ipc', units: 'A' },
        { tag: 'DeltaEp', prompt: 'Delta Ep', units: 'V' },
        { tag: 'EHalf', prompt: 'E 1/2', units: 'V' },
    ], rows);
    const texts = rows.map(peaksText);
    if (c) {
        c.Title = peaksTitle(rows[0]);
        c.Refresh();
    }
    showResults(doc, results, 'CVPeaksGrid', 5);
    showPeaksBase(doc, zero.where || '0 A (the cycles are background-free)');
    // Every cycle's peaks, as the table holds them: a headless run has no other reader.
    doc.Notify = 'Peaks sought within ' + window.where + ': ' + texts.join('; ') +
                 (missing.length ? '; ' + missing.join(', ') : '') +
                 (zero.where ? '; zero level of the bases: ' + zero.where : '') + judgedText(found) + unreadText(list);
}

// How the peaks' currents were judged, where it is not row by row: per step of a staircase's potential, the lone
// points left out (lonePoints), named by their first column (Pt), and the narrow peaks fitted through fewer points
// (refine).
function judgedText(found) {
    const steps = found.filter(entry => entry.staircase).map(entry => entry.cycle.name);
    const lone = [];
    for (const entry of found)
        if (entry.lone.length) {
            const pt = entry.table.Column(0);
            lone.push(entry.cycle.name + ' point ' + entry.lone.map(k => pt[k]).join(', '));
        }
    const count = found.reduce((sum, entry) => sum + entry.lone.length, 0);
    const narrow = [];
    for (const entry of found)
        for (const [peak, kind] of [[entry.anodic, 'anodic'], [entry.cathodic, 'cathodic']])
            if (peak && peak.narrow)
                narrow.push('the ' + kind + ' peak of ' + entry.cycle.name +
                            (peak.side ? ' through ' + (2 * peak.side + 1) + ' points' : ' at its highest point'));
    return (steps.length ? '; the current of ' + steps.join(', ') + ' taken per step of its potential (a staircase)'
                          : '') +
           (count ? '; left out, far off ' + (count > 1 ? 'their' : 'its') + ' neighbours: ' + count + (count > 1 ? ' points (' : ' point (') +
                        lone.join('; ') + ')'
                  : '') +
           (narrow.length ? '; narrower than the parabola\'s points, fitted through fewer: ' + narrow.join(', ') : '');
}

// A row of the peaks' table as text: what of it was found.
function peaksText(r) {
    const parts = [];
    if (isFinite(r[1]))
        parts.push('Epa = ' + Layout.number(r[1]) + ' V', 'Ipa = ' + Layout.number(r[2]) + ' A');
    if (isFinite(r[3]))
        parts.push('Epc = ' + Layout.number(r[3]) + ' V', 'Ipc = ' + Layout.number(r[4]) + ' A');
    if (isFinite(r[5]))
        parts.push('Delta Ep = ' + Layout.number(r[5] * 1000) + ' mV', 'E 1/2 = ' + Layout.number(r[6]) + ' V');
    return 'cycle ' + r[0] + ' ' + parts.join(', ');
}

// The chart's title: the first cycle's peaks.
function peaksTitle(r) {
    const parts = [];
    if (isFinite(r[1]))
        parts.push('Epa = ' + Layout.number(r[1]) + ' V');
    if (isFinite(r[3]))
        parts.push('Epc = ' + Layout.number(r[3]) + ' V');
    if (isFinite(r[5]))
        parts.push('Delta Ep = ' + Layout.number(r[5] * 1000) + ' mV');
    return 'Cycle ' + r[0] + ': ' + parts.join(', ');
}

function showResults(doc, table, tag, quadrant) {
    Layout.showGrid(Layout.page(doc, 'Results', 'Results'), table, tag, quadrant);
}

// What the peaks' heights are measured from, in notes below the peaks' grid on the page "Results" (the lower
// left; the charging background's grid takes the lower right), printed whole in the report.
function showPeaksBase(doc, zeroLevel) {
    const page = Layout.page(doc, 'Results', 'Results');
    Layout.showNotes(doc, page, 'CVPeaksBase', 'Peak heights',
                     'Each peak height is measured from the peak\'s base: the zero level of the bases, plus the ' +
                     'decaying tail of the opposite peak before the turn where one runs under it.\n' +
                     'Zero level of the bases: ' + zeroLevel, 3);
    // A page laid out before the notes had the background's grid over the whole lower row.
    const background = page.Objects.Exists('CVBackgroundGrid') ? page.Objects.Item('CVBackgroundGrid') : null;
    if (background && background.Quadrant === 8) {
        background.Quadrant = 4;
        page.QuadrantVerticalPercentage = page.QuadrantVerticalPercentage; // lays the page out again
    }
}

// The cycles of further voltammograms overlaid on the chart.
function overlay(doc, files) {
    Layout.overlayFiles(doc, files, cvChart(doc),
                        t => t.object.Columns > Y ? { table: t.object, x: X, y: Y, category: 512 } : null);
}
