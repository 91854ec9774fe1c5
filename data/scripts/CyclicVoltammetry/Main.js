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
//      about it, their separation and the half-wave potential, on the most processed current there is
//      (smoothed, else background-free, else as measured). A peak stands clear of the noise: the current falls
//      from it on both sides within its sweep by at least 20 times the measured current's noise about it, so
//      the first or last point of a sweep (or of the potentials searched) is never one. Each height is measured
//      from the peak's base, the current its sweep would carry there without it: the charging current with the
//      sweep's sign (0 on background-free cycles, and where the first cycle has no double-layer region), plus
//      the decaying tail of the opposite peak before the turn, extrapolated as a Cottrell decay (for a record
//      that starts in a peak's tail, the tail at the start of the sweep). A cycle without a peak of a kind gets
//      none, nor a separation; with no peak in any cycle the command refuses. The peaks are sought within the
//      potentials selected on the chart (an X region, or the potentials a curve portion spans), else within
//      the script options "PeakLow" to "PeakHigh" (V) where set, else over the whole cycle.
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

// The cycles of the document's own file: [{ name, object }].
function cycles(doc) {
    return Layout.tables(Layout.ownFileObjects(doc)).filter(t => t.object.Columns > Y);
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
// row of the extreme the potential then goes back from by more than TurnSteps of its typical change between rows
// (the median of the changes that are not 0), so that the noise of a potential held at a vertex makes no turn.
function turns(e) {
    const changes = [];
    for (let k = 1; k < e.length; ++k)
        if (e[k] !== e[k - 1])
            changes.push(Math.abs(e[k] - e[k - 1]));
    changes.sort((a, b) => a - b);
    const back = changes.length ? TurnSteps * changes[changes.length >> 1] : 0;
    const found = [];
    let direction = 0, extreme = 0;
    for (let k = 1; k < e.length && found.length < 2; ++k) {
        if (direction === 0) {
            direction = Math.sign(e[k] - e[0]);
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
    return found;
}

function setupValue(doc, name, fallback) {
    return Layout.value(Layout.ownFileObjects(doc), name, fallback);
}

// The scan rate (V/s): the set-up's SCANRATE, else the potential swept per time passed over the cycle's rows
// where the potential moves, where its time tells (Layout.timeTells); else 0, unknown.
function scanRate(doc, table) {
    const set = setupValue(doc, 'SCANRATE', 0) / 1000;
    if (set > 0)
        return set;
    if (!Layout.timeTells([{ object: table }], 1))
        return 0; // its time cannot tell (a column of zeros, whole seconds at a fast scan)
    const t = table.Column(1), e = table.Column(X);
    let swept = 0, passed = 0;
    for (let k = 1; k < t.length; ++k)
        if (t[k] > t[k - 1] && e[k] !== e[k - 1]) { // not over a pause at a vertex
            swept += Math.abs(e[k] - e[k - 1]);
            passed += t[k] - t[k - 1];
        }
    return passed > 0 ? swept / passed : 0;
}

// The sweep direction at each row: +1 while the potential rises, -1 while it falls (the direction of the step to
// the next row, at a turn that of the step before).
function directions(e) {
    const [v1, v2] = turns(e);
    const d = [];
    for (let k = 0; k < e.length; ++k) {
        const next = k + 1 < e.length ? e[k + 1] - e[k] : e[k] - e[k - 1];
        const before = k > 0 ? e[k] - e[k - 1] : next;
        d.push(((k === v1 || k === v2) ? before > 0 : next > 0) ? 1 : -1);
    }
    return d;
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
        lowest = Math.min(lowest, e[k]);
        highest = Math.max(highest, e[k]);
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
// change across the rows (a sweep of four rows or more) small beside the charging current.
function capacitive(table, rows, where) {
    const e = table.Column(X), i = table.Column(Y), d = directions(e);
    const sweeps = [rows.filter(k => d[k] > 0), rows.filter(k => d[k] < 0)].filter(r => r.length);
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

// The charging current where both sweeps of the cycle are capacitive, in the window of potentials of this
// width where they are flattest: { value, points, where }, or null.
function bothSweepsFlat(cycle, width) {
    const table = cycle.object;
    const e = table.Column(X), d = directions(e);
    const rows = Layout.enabledRows(table);
    const [lowest, highest] = Layout.extent(e);
    let best = null;
    for (let from = lowest; width > 0 && from + width <= highest + 1e-12; from += width / 2) {
        const inside = rows.filter(k => e[k] >= from && e[k] <= from + width);
        const up = inside.filter(k => d[k] > 0).length;
        if (up < 4 || inside.length - up < 4)
            continue;
        const found = capacitive(table, inside, 'both sweeps of ' + cycle.name + ' from ' + Layout.number(from) +
                                                ' to ' + Layout.number(from + width) + ' V');
        if (found.value > 0 && (!best || found.score < best.score))
            best = found;
    }
    return best;
}

// The rows at the start of the cycle's first sweep, within this width of potentials of its first row.
function firstSweepRows(table, width) {
    const e = table.Column(X);
    const enabled = table.EnabledColumn();
    const rows = [];
    for (let k = 0; k < e.length && Math.abs(e[k] - e[0]) <= width; ++k)
        if (enabled[k] !== false)
            rows.push(k);
    return rows;
}

// The charging current of a rising sweep: { value, points, where } over the rows selected on the chart, else
// over the potentials of the script options "BaselineLow" to "BaselineHigh" on the first cycle, else where the
// first cycle's current is capacitive (both sweeps flat, else the start of its first sweep); { error } when the
// current there is not capacitive or the first cycle has no such region.
function chargingCurrent(doc, list) {
    const selection = Layout.chartSelection(cvChart(doc), 1);
    if (selection && selection.table.Columns > Y) {
        const chosen = capacitive(selection.table, selection.rows, Layout.windowText(selection, '') +
                                  (selection.trace.LegendText ? ' of ' + selection.trace.LegendText : ''));
        return chosen.value > 0 ? chosen : { error: chosen.reason };
    }
    return unselectedChargingCurrent(doc, list[0]);
}

// The charging current of the first cycle without a selection on the chart: over the script options' window,
// else where its current is capacitive; { error } as above.
function unselectedChargingCurrent(doc, first) {
    const low = Layout.option(doc, 'BaselineLow', NaN), high = Layout.option(doc, 'BaselineHigh', NaN);
    if (isFinite(low) && isFinite(high)) {
        const e = first.object.Column(X);
        const rows = Layout.enabledRows(first.object).filter(k => e[k] >= Math.min(low, high) && e[k] <= Math.max(low, high));
        const chosen = capacitive(first.object, rows, first.name + ' from ' + Layout.number(low) + ' to ' + Layout.number(high) + ' V');
        return chosen.value > 0 ? chosen : { error: chosen.reason };
    }
    const [lowest, highest] = Layout.extent(first.object.Column(X));
    const fraction = Layout.option(doc, 'BaselineFraction', BaselineFraction);
    const width = (highest - lowest) * fraction;
    const flat = bothSweepsFlat(first, width);
    if (flat)
        return flat;
    const start = capacitive(first.object, firstSweepRows(first.object, width),
                             'the first ' + Math.round(fraction * 10000) / 100 + ' % of the first sweep of ' + first.name);
    if (start.value > 0)
        return start;
    return { error: 'no double-layer region in ' + first.name + ': ' + start.reason + ', and nowhere are both of ' +
                    'its sweeps flat' };
}

// The rows of a table as a new table of this tag.
function rowsOf(table, rows, tag) {
    const copy = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    copy.Init(tag, table.Prompt, table.Columns, table.ColumnTags(), table.ColumnPrompts(), table.ColumnUnits());
    const columns = [];
    for (let c = 0; c < table.Columns; ++c)
        columns.push(Layout.pick(table.Column(c), rows));
    if (rows.length)
        copy.AddArray(columns);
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
        return Layout.notDone(doc, 'Background: no cycle in the file');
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
                 Layout.number(cdl) + ' F/cm^2 from ' + charging.where + ' (' + charging.points + ' points)' +
                 (leftOut.length ? '; left out, too short to fit: ' + leftOut.join(', ') : '');
}

// A processed table made from an earlier state no longer applies.
function removeStale(doc, key) {
    const objects = doc.Objects();
    if (objects.Exists(key))
        objects.Remove(key);
}

function smooth(doc) {
    const list = cycles(doc);
    const record = list.length ? notAVoltammogram(list) : '';
    if (record)
        return Layout.notDone(doc, 'Smooth: ' + record);
    const filter = CreateObject('ZelvanAnalysisUtilities.ZelvanSGFilter');
    const side = Math.max(1, Math.round(Layout.option(doc, 'SmoothPoints', SmoothPoints)));
    const smoothed = [];
    for (const cycle of list) {
        const source = processed(doc, cycle, ['Corrected']);
        const result = filter.Smooth(source, Y, 2, 2 * side + 1, side, side, 0);
        smoothed.push({ name: cycle.name, table: Layout.keepTable(doc, result, cycle.name + 'Smoothed') });
    }
    if (!smoothed.length)
        return Layout.notDone(doc, 'Smooth: no cycle in the file');
    showProcessed(doc, smoothed, 'smoothed');
    doc.Notify = 'Smoothed ' + smoothed.length + ' cycles (Savitzky-Golay, quadratic, ' + (2 * side + 1) + ' points)';
}

// The vertex of the parabola through the points about row k (side of them on each side): [x, y].
function refine(e, i, k, side) {
    const lo = Math.max(0, k - side), hi = Math.min(e.length - 1, k + side);
    if (hi - lo < 2)
        return [e[k], i[k]];
    // Least squares of i = a + b*u + c*u^2 with u = e - e[k].
    const s = [0, 0, 0, 0, 0], t = [0, 0, 0];
    for (let j = lo; j <= hi; ++j) {
        const u = e[j] - e[k];
        let p = 1;
        for (let m = 0; m < 5; ++m) {
            s[m] += p;
            if (m < 3)
                t[m] += p * i[j];
            p *= u;
        }
    }
    const m = [[s[0], s[1], s[2]], [s[1], s[2], s[3]], [s[2], s[3], s[4]]];
    const coef = solve3(m, t);
    if (!coef || coef[2] === 0)
        return [e[k], i[k]];
    const u = -coef[1] / (2 * coef[2]);
    if (Math.abs(u) > Math.abs(e[hi] - e[lo]))
        return [e[k], i[k]];
    return [e[k] + u, coef[0] + coef[1] * u + coef[2] * u * u];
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
        const e = Layout.pick(selection.table.Column(selection.trace.XColumn), selection.rows);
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

// The sweeps of a cycle: runs of rows of one sweep direction [{ from, to, direction }] (rows from..to-1; a turn's
// row ends the sweep before it).
function sweepsOf(e) {
    const d = directions(e);
    const list = [];
    for (let k = 0; k < e.length; ++k) {
        if (k === 0 || d[k] !== d[k - 1])
            list.push({ from: k, to: k + 1, direction: d[k] });
        else
            list[list.length - 1].to = k + 1;
    }
    return list;
}

// The noise of the measured current about each row: the median absolute second difference within NoiseRows rows
// of it in its sweep, as the standard deviation of white noise that gives it.
function localNoise(table) {
    const e = table.Column(X), i = table.Column(Y);
    const d2 = new Array(e.length).fill(NaN);
    for (const s of sweepsOf(e))
        for (let k = s.from + 1; k + 1 < s.to; ++k)
            d2[k] = Math.abs(i[k - 1] - 2 * i[k] + i[k + 1]);
    const noise = [];
    for (let k = 0; k < e.length; ++k) {
        const near = d2.slice(Math.max(0, k - NoiseRows), k + NoiseRows + 1).filter(v => !isNaN(v));
        near.sort((a, b) => a - b);
        const median = near.length ? (near[(near.length - 1) >> 1] + near[near.length >> 1]) / 2 : 0;
        noise.push(1.4826 * median / Math.sqrt(6));
    }
    return noise;
}

// The noise of the measured cycle at each row of its processed table (the rows matched by time where the
// processed table left rows out).
function noiseOf(cycle, table) {
    const noise = localNoise(cycle.object);
    if (table === cycle.object || table.Rows === cycle.object.Rows)
        return noise;
    const measured = cycle.object.Column(1), t = table.Column(1);
    const matched = [];
    let p = 0;
    for (let k = 0; k < t.length; ++k) {
        while (p + 1 < measured.length && measured[p + 1] <= t[k])
            ++p;
        matched.push(noise[p]);
    }
    return matched;
}

// The peak of this kind (+1 anodic: a maximum of a rising sweep; -1 cathodic: a minimum of a falling sweep) among
// the rows (increasing) of a sweep that stands clear of the noise: the row, or -1. The first and last rows are no
// peak: the current falls on one side of them only.
function peakOfSweep(i, rows, kind, noise) {
    let best = -1;
    for (let j = 1; j + 1 < rows.length; ++j) {
        const k = rows[j], v = kind * i[k];
        if (v < kind * i[rows[j - 1]] || v < kind * i[rows[j + 1]] || (best >= 0 && v <= kind * i[best]))
            continue;
        let fall = Infinity;
        for (const step of [-1, 1]) {
            let lowest = v, q = j + step;
            for (; q >= 0 && q < rows.length && kind * i[rows[q]] <= v; q += step)
                lowest = Math.min(lowest, kind * i[rows[q]]);
            fall = Math.min(fall, v - lowest);
        }
        if (fall > PeakNoise * noise[k])
            best = k;
    }
    return best;
}

// The least-squares line y = a + b x: [a, b], or null.
function fitLine(x, y) {
    const n = x.length;
    if (n < 2)
        return null;
    const mx = x.reduce((s, v) => s + v, 0) / n, my = y.reduce((s, v) => s + v, 0) / n;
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
    if (points.some(p => Math.sign(p.i) !== sign))
        return null;
    const mean = (list, f) => list.reduce((sum, p) => sum + f(p), 0) / list.length;
    const early = points.slice(0, half), late = points.slice(half);
    const drop = sign * (mean(early, p => p.i) - mean(late, p => p.i));
    const spread = Math.sqrt(mean(points, p => p.noise * p.noise) * (1 / early.length + 1 / late.length));
    if (!(drop > PeakNoise * spread))
        return null;
    const fit = fitLine(points.map(p => p.s), points.map(p => 1 / (p.i * p.i)));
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
        const e = table.Column(X), i = table.Column(Y);
        const noise = noiseOf(cycle, table);
        const enabled = table.EnabledColumn();
        const usable = k => enabled[k] !== false && e[k] >= window.lower && e[k] <= window.upper;
        const sweeps = sweepsOf(e);
        const corrected = Boolean(Layout.object(doc, cycle.name + 'Corrected'));
        const level = d => (corrected ? 0 : d * zero.value);
        const entry = { cycle: cycle, table: table, anodic: null, cathodic: null };
        for (const kind of [1, -1]) {
            let best = null;
            sweeps.forEach((s, n) => {
                if (s.direction !== kind)
                    return;
                const rows = [];
                for (let k = s.from; k < s.to; ++k)
                    if (usable(k))
                        rows.push(k);
                const k = peakOfSweep(i, rows, kind, noise);
                if (k >= 0 && (!best || kind * i[k] > kind * i[best.row]))
                    best = { row: k, sweep: n, kind: kind };
            });
            if (best) {
                [best.e, best.i] = refine(e, i, best.row, side);
                best.level = level(kind);
                best.sweeps = sweeps;
                best.points = (from, to, origin, direction) => {
                    const points = [];
                    for (let k = from; k < to; ++k)
                        if (enabled[k] !== false)
                            points.push({ s: direction * (e[k] - origin), i: i[k] - level(kind), noise: noise[k] });
                    return points;
                };
                best.table = table;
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
    const e = peak.table.Column(X);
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
        const pe = prior.table.Column(X), ps = prior.sweeps[prior.sweep];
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
    const record = list.length ? notAVoltammogram(list) : '';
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
                 (zero.where ? '; zero level of the bases: ' + zero.where : '');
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
