// Analysis of chronoamperometry (a potential step). The first page shows the current against time beside the
// table's grid; the page "Set-up" follows. The layout functions are the shared module Layout.
//
// Menu "Chronoamperometry", in this order (QC command k runs the k-th):
//   1. Cottrell Analysis (miChronoCottrell): the current against t^-1/2 after the step (the step at the set-up's
//      pre-step time TPRESTEP, else at the last row before the first whose potential departs from the first
//      row's by more than half the potential's range, or before the rows on its way there: noise on a held
//      potential is no step) up to a second step
//      (a double step's return: the last row before the potential departs from its level after the step by more
//      than half the step's height for more than two rows: OddRows), and the line fitted through it: its slope is
//      n*F*A*C*sqrt(D/pi), from which C*sqrt(D) follows for n = 1 and the set-up's area. The line is fitted over the
//      part of the transient selected on the chart (an X region of times or a curve portion), else over the times
//      from the script option "CottrellStart" to "CottrellEnd" (s after the step; by default from the step to the
//      second step or the end); the plot shows every point of the step.
//      Points disabled on the chart or in the grid are left out of the fit, and so are rows whose time or current
//      is not a finite number within a cell's range (the summary says how many; the step is searched on the rows
//      whose potential is one) and, without a selection, the rows logged while the potential settled to the
//      step's level (the summary says how many). One or two rows whose potential is off its level, the rows either
//      side on it (OddRows), and a row whose current is far off its neighbours (LoneSteps), are left out of the step
//      search, the plot and the fit, and the summary names them. The command needs the potential held after the
//      step, up to a second step, and a time that advances; a record whose potential moves on after it (a sweep), or
//      whose time stays, is refused with what it holds.
// Results: the table "CottrellResults" of the document's objects (slope, intercept, r, C*sqrt(D)) and the plot
// "CottrellPlot", shown on the page "Cottrell" with a chart of the plot, the fitted line and the slope in its
// title.

const Commands = [
    { id: 'miChronoCottrell', caption: '&Cottrell Analysis', help: 2301, run: cottrell },
];
const MenuHelp = 2300;
const HelpPage = 'ChronoamperometryAnalysis.html';
const T = 1, V = 2, I = 3; // the time, potential and current columns
const Faraday = 96485.33212;

// The columns of the transient the script reads (Layout.requireColumns): the potential in V, the current in A.
const Columns = [{ name: 'Pt', units: '#' }, { name: 'T', units: 's' }, { name: 'Vf', units: 'V' },
                 { name: 'Im', units: 'A' }];

const Menu = {
    caption: 'C&hronoamperometry', id: 'mnuChronoamperometry', helpId: MenuHelp, commands: Commands, helpPage: HelpPage,
    columns: Columns,
};

function Main(doc, qcNumber = 0) {
    Layout.start(doc, qcNumber, Menu, layOut);
}

function MenuHandler(name, files = null) {
    Layout.handleMenu(name, files, Commands, null);
}

function layOut(doc) {
    Layout.layOutWithChart(doc, {
        tag: 'ChronoChart',
        traces: table => table.object.Columns > I ? [{ table: table.object, x: T, y: I }] : [],
        axes: { x: { title: 'Time (s)' }, y: { title: 'Current (A)' } },
    });
}

// A step of the potential: a departure from its level by more than this share of the change that counts (the
// potential's range for the first step, the first step's height for the second).
const StepShare = 0.5;
// The first row from `from` on whose potential departs from `level` by more than `by`, or v.length. A potential
// that is no reading (not finite) departs from nothing. (Comparisons rather than Math.abs: a call per row costs
// the engine more than the rest of the loop.)
function departure(v, from, level, by) {
    const limit = Layout.CellLimit; // a value beyond it, or not a number, is no reading
    let k = from;
    for (; k < v.length; ++k) {
        const d = v[k] - level;
        if ((d > by || d < -by) && v[k] < limit && v[k] > -limit)
            break;
    }
    return k;
}

// A Cottrell analysis needs the potential held after the step, up to a second step: there it moves by at most
// HeldFraction of the step (the change of its mean from before the step to after it), or by at most HeldNoise
// (V).
const HeldFraction = 0.25, HeldNoise = 0.01, SettleStep = HeldNoise;

// A potentiostat brings the potential to a step's level over a few rows (its rise, or a row logged half-way up):
// those rows are no part of the transient at the step's potential, and judged with it they would make a held step
// look like one that is not held, or like a second step, and the step's time one of them. A row is on the way when
// the potential moves on from it in the step's direction by more than SettleStep (V, what a held potential may
// stray: HeldNoise) to the next row; it has settled at the first row that is not. Without the set-up's step time the
// step is at the last row before the first on the way. The rows on the way are left out of the fit (the plot shows
// them), and the summary says how many. A rise is short: at most SettleRows rows on the way, however seldom the
// record is logged (a rise over 3 rows logged every 0.1 s), or more within SettleShare of the time from the step to
// the record's end (a rise logged every millisecond). A potential still moving on after both is not settling but
// sweeping (a ramp to a level, or a sweep): it is judged as it is, and refused.
const SettleShare = 0.01, SettleRows = 5;

// The rows on the potential's way from the level `from` to the step's (see above), about the step's first row
// `first` (the first to depart from `from` by half the potential's range, or the first after the set-up's step
// time `prestep`): { begin, settled }, the first row on the way (the step's first row; `first` with a prestep) and
// the row at which the potential has settled; both `first` where it does not settle in time.
function wayToLevel(t, v, from, first, prestep) {
    const direction = Math.sign(v[first] - from);
    const moves = k => (v[k + 1] - v[k]) * direction > SettleStep;
    let begin = first;
    while (!isFinite(prestep) && begin > 1 && moves(begin - 2))
        --begin;
    let end = t.length - 1;
    while (end > first && !(Math.abs(t[end]) < Layout.CellLimit))
        --end; // the record's last time that is a reading
    const at = isFinite(prestep) ? prestep : t[begin - 1];
    const latest = at + SettleShare * (t[end] - at);
    const short = k => t[k] <= latest || k - begin <= SettleRows; // whether row k may still be on the way
    let settled = first;
    while (settled + 1 < v.length && moves(settled))
        if (!short(++settled))
            return { begin: first, settled: first };
    return short(first) ? { begin, settled } : { begin: first, settled: first };
}

// A row or two whose potential is off its level while the rows either side agree (a glitch of the reading, an
// instrument's spike) is no step, no settling and no potential of the transient: such rows (at most OddRows
// readings in a row) are left out of the step search and the fit and named. A second step, or the first, is a
// departure held for more rows.
const OddRows = 2;

// The rows from k on (k departs from `level` by more than `by`) when they are an odd run: at most OddRows readings
// that depart, then one that does not, or the record's end; null where the departure is held.
function oddRun(v, k, level, by) {
    const limit = Layout.CellLimit, rows = [];
    for (; k < v.length; ++k) {
        if (!(v[k] < limit && v[k] > -limit))
            continue;
        const d = v[k] - level;
        if (!(d > by || d < -by))
            return rows;
        if (rows.length === OddRows)
            return null;
        rows.push(k);
    }
    return rows;
}

// The first row from `from` on that departs from `level` by more than `by` and is no odd run (see oddRun), or
// v.length; the odd runs passed are added to `odd` and read as no reading from then on (NaN in v).
function heldDeparture(v, from, level, by, odd) {
    let k = departure(v, from, level, by);
    for (let run; k < v.length && (run = oddRun(v, k, level, by)); k = departure(v, k, level, by)) {
        for (const r of run)
            v[r] = NaN;
        odd.push(...run);
    }
    return k;
}

// The course of the potential v over the rows whose time t lies after < t <= until, as ZelvanTable.Course gives it
// ({ rows, lowest, highest, mean }), read here where the odd rows (NaN in v) must be left out.
function readingsCourse(t, v, after, until) {
    let rows = 0, sum = 0, lowest = Infinity, highest = -Infinity;
    const limit = Layout.CellLimit;
    for (let k = 0; k < v.length; ++k) {
        const x = v[k];
        if (t[k] > after && t[k] <= until && x < limit && x > -limit) {
            ++rows;
            sum += x;
            lowest = x < lowest ? x : lowest;
            highest = x > highest ? x : highest;
        }
    }
    return { rows, lowest, highest, mean: rows ? sum / rows : NaN };
}

// The potential step: { at, until, settled, odd } (s), the time of the step (the set-up's TPRESTEP, else the last
// row before the potential departs from its first value on its way to the step's level, one that departs by half
// its range; 0 where it never does), of the second step (the last row before the potential leaves its level after
// the step for more than OddRows rows, to depart by half the step's height, from the first row to the step's level;
// Infinity where it stays) and of the last row on the way to the level (at where it stepped in one row); the odd
// rows (see OddRows: their indices, read as NaN in v from then on); and, where it stays or where odd rows were left
// out, after: the course of the potential after it settled (up to the second step). whole: the course of the
// potential (Layout.columnCourse, which reads its range in compiled code); the rows are searched only up to the
// steps, and after the first step only where the compiled course of the rows after it leaves the step's level.
function stepTimes(items, curve, t, v, whole) {
    const prestep = Layout.value(items, 'TPRESTEP', NaN);
    let start = 0;
    while (start < v.length && !(Math.abs(v[start]) < Layout.CellLimit))
        ++start;
    const odd = [];
    let first = t.length;
    if (isFinite(prestep)) {
        first = 0;
        while (first < t.length && !(t[first] > prestep))
            ++first;
    } else if (start < v.length) {
        first = heldDeparture(v, start + 1, v[start], StepShare * (whole.highest - whole.lowest), odd);
        if (odd.length) { // an odd row may be the potential's extreme: the step is sought again on the range without it
            const range = readingsCourse(t, v, -Infinity, Infinity);
            first = heldDeparture(v, start + 1, v[start], StepShare * (range.highest - range.lowest), odd);
        }
    }
    if (first >= v.length || !(first > 0)) {
        const at = isFinite(prestep) ? prestep : 0;
        return { at, until: Infinity, settled: at, odd };
    }
    const way = wayToLevel(t, v, v[start], first, prestep);
    const at = isFinite(prestep) ? prestep : t[way.begin - 1];
    const settled = way.settled > way.begin ? t[way.settled - 1] : at;
    const level = v[way.settled], height = Math.abs(level - v[start]);
    // A row off the level by more than the potential may stray (see HeldFraction) is sought only where one is.
    const by = StepShare * height, strays = Math.min(by, Math.max(HeldFraction * height, HeldNoise));
    const after = odd.length ? readingsCourse(t, v, settled + 1e-9, Infinity) : curve.Course(V, T, settled + 1e-9);
    if (after.rows && Math.max(after.highest - level, level - after.lowest) <= strays)
        return { at, until: Infinity, settled, odd, after };
    // From the first departure held for more than OddRows rows, the first so held by half the step's height: the
    // potential is judged up to there (notHeld), where it moves on within the step as where it steps back.
    const leaves = heldDeparture(v, way.settled + 1, level, strays, odd);
    const second = leaves < v.length ? heldDeparture(v, leaves, level, by, odd) : leaves;
    const until = second < v.length ? t[second - 1] : Infinity;
    return { at, until, settled, odd, after: odd.length ? readingsCourse(t, v, settled + 1e-9, until + 1e-9) : null };
}

// Empty when the potential is held after the step (see HeldFraction), from where it settled, else what the record
// holds instead. The potential's course is read in compiled code (ZelvanTable.Course), before and after the step,
// but where odd rows are left out (t, v: the time and the potential, odd rows NaN); whole: its course over the record.
function notHeld(transient, step, whole, t, v) {
    const curve = transient.object;
    const before = step.odd.length ? readingsCourse(t, v, -Infinity, step.at + 1e-9)
                                   : curve.Course(V, T, -Infinity, step.at + 1e-9);
    const after = step.after || curve.Course(V, T, step.settled + 1e-9, step.until + 1e-9);
    const height = before.rows && after.rows ? Math.abs(after.mean - before.mean) : 0;
    if (!after.rows || after.highest - after.lowest <= Math.max(HeldFraction * height, HeldNoise))
        return '';
    if (whole.sweeps)
        return Layout.potentialText(whole) + ': this is not a potential step';
    return 'the potential of ' + transient.name + ' is not held after the step at ' + Layout.number(step.at) +
           ' s: it ranges from ' + Layout.number(after.lowest) + ' to ' + Layout.number(after.highest) + ' V there';
}

// A record whose time does not advance has no time since a step: what it holds instead, or empty.
// whole: the course of its potential, time: of its time (Layout.columnCourse).
function timeless(whole, time) {
    if (!(time.rows > 1) || time.highest > time.lowest)
        return '';
    const potential = Layout.potentialText(whole) + (whole.sweeps ? ': this is not a potential step' : '');
    return potential + '; the time of ' + time.name + ' stays at ' + Layout.number(time.first) +
           ' s: a Cottrell analysis needs the time of every row';
}

// A current far off its neighbours (a range-change glitch, a spike: one reading of 60 A in a transient of
// milliamperes) is no current of the cell: it is left out of the plot and the fit, selected or not, and named. It is
// judged as voltammetry judges a lone point, in compiled code (ZelvanTable.LoneCandidates): off the cubic through its
// two neighbours on each side by more than LoneSteps times the largest change between those neighbours (the
// transient's own fall, steepest at its start, takes its neighbours with it) and by more than LoneNoise times the
// noise about it. Only a row whose four neighbours are readings of the transient, after the potential settled and
// up to a second step, is judged: not the first two rows after the step, nor the rows on the way. Two such rows side
// by side are not judged.
const LoneSteps = 10, LoneNoise = 20;

// The rows of the transient (after `from` up to `until`, s) whose current is far off its neighbours (see above); a
// current that is no reading is said as such.
function loneCurrents(curve, t, i, from, until) {
    return curve.LoneCandidates(T, I, LoneSteps, LoneNoise).rows.filter(k => t[k - 2] > from && t[k + 2] <= until &&
                                                                             Math.abs(i[k]) < Layout.CellLimit);
}

// The names of the first rows of a list (their point numbers): ["CURVE point 500", ...].
function rowNames(transient, rows) {
    return rows.slice(0, 3).map(k => transient.name + ' point ' + Math.round(transient.object.Row(k)[0]));
}

function cottrell(doc) {
    const items = Layout.ownFileObjects(doc);
    const tables = Layout.tables(items).filter(t => t.object.Columns > I);
    if (!tables.length)
        return Layout.notDone(doc, 'Cottrell Analysis: no current transient in the file');
    const curve = tables[0].object;
    const whole = Layout.columnCourse([tables[0]], V);
    const t = curve.Column(T), v = curve.Column(V), i = curve.Column(I);
    const steps = stepTimes(items, curve, t, v, whole);
    const step = steps.at;
    const record = notHeld(tables[0], steps, whole, t, v);
    if (record)
        return Layout.notDone(doc, 'Cottrell Analysis: ' + record);
    const plot = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    plot.Init('CottrellPlot', 'Cottrell Plot', 2, ['InvSqrtT', 'Im'], ['t^-1/2', 'Im'], ['s^-1/2', 'A']);
    const selection = Layout.chartSelection(Layout.pageObject(doc.Pages().Item(1), 'ChronoChart'), 1);
    // The rows fitted: the selection on the transient's chart (marked by their index in the transient; a
    // selection on another table of the same times is matched by time), else the enabled rows within the window
    // of the script options.
    let chosen = null, where, from = 0, to = 0;
    if (selection && selection.table.Columns > I) {
        chosen = new Array(t.length).fill(false);
        if (selection.table.Rows === t.length) {
            for (const k of selection.rows)
                chosen[k] = true;
        } else {
            const st = selection.table.Column(T);
            const times = Layout.valueSet(selection.rows.map(k => st[k]));
            for (let k = 0; k < t.length; ++k)
                chosen[k] = times.has(t[k]);
        }
        where = Layout.windowText(selection, '');
    } else {
        from = Math.max(0, Layout.option(doc, 'CottrellStart', 0));
        to = Layout.option(doc, 'CottrellEnd', 0);
        where = to > 0 || from > 0 ? Layout.number(from) + ' to ' + (to > 0 ? Layout.number(to) + ' s' : 'the end') +
                                     ' after the step' : 'every point after the step';
        if (isFinite(steps.until))
            where += ' up to the second step at ' + Layout.number(steps.until) + ' s';
    }
    const enabled = chosen ? null : curve.EnabledColumn();
    // One pass over the rows: the plot's points after the step, and whether each is fitted. (Comparisons rather
    // than calls such as Math.abs: a call per row costs the engine more than the rest of the pass.)
    const x = [], y = [], fitted = [];
    const after = step + 1e-9, until = steps.until + 1e-9, end = to > 0 ? to : Infinity;
    const settled = steps.settled + 1e-9;
    const limit = Layout.CellLimit;
    // The rows left out as odd (their potential) or lone (their current), in order: passed by one comparison a row.
    const lone = loneCurrents(curve, t, i, settled, until);
    const skipped = Array.from(new Set(steps.odd.concat(lone))).sort((a, b) => a - b);
    let left = 0, points = 0, settling = 0, next = 0;
    for (let k = 0; k < t.length; ++k) {
        const tk = t[k], ik = i[k];
        if (k === skipped[next]) {
            ++next;
            continue;
        }
        if (!(tk < limit && tk > -limit && ik < limit && ik > -limit)) {
            ++left; // no reading: left out of the plot and the fit
            continue;
        }
        if (tk > after && tk <= until) {
            const since = tk - step;
            x.push(1 / Math.sqrt(since));
            y.push(ik);
            const on = !chosen && !(tk > settled); // on the way to the step's level: shown, not fitted
            settling += on ? 1 : 0;
            const f = chosen ? chosen[k] : !on && enabled[k] !== false && since >= from && since <= end;
            fitted.push(f);
            points += f ? 1 : 0;
        }
    }
    const odd = steps.odd.filter(k => !lone.includes(k));
    const leftOut = (left ? '; ' + Layout.noReadingText(left, 'time or current') : '') +
                    (odd.length ? '; ' + Layout.leftOutText(odd.length, 'whose potential is off its level, the rows ' +
                                                            'either side on it,', rowNames(tables[0], odd)) : '') +
                    (lone.length ? '; ' + Layout.leftOutText(lone.length, 'whose current is far off ' +
                                                             (lone.length > 1 ? 'their' : 'its') + ' neighbours',
                                                             rowNames(tables[0], lone)) : '');
    if (settling)
        where += ', less ' + settling + (settling === 1 ? ' row' : ' rows') + ' logged while the potential settled ' +
                 'to the step\'s level (to ' + Layout.number(steps.settled - step) + ' s after the step)';
    const rows = x.length;
    if (rows)
        plot.AddArray([x, y]); // columns at once: a long transient in one call
    // A time that stays (read in compiled code only where the plot shows no time passing) has no time since a step.
    const still = points < 3 || x[0] === x[rows - 1] ? timeless(whole, Layout.columnCourse([tables[0]], T)) : '';
    if (still)
        return Layout.notDone(doc, 'Cottrell Analysis: ' + still);
    if (points < 3)
        return Layout.notDone(doc, 'Cottrell Analysis: too few points after the step at ' + Layout.number(step) +
                                   ' s within ' + where + leftOut);
    const kept = Layout.keepTable(doc, plot, 'CottrellPlot');
    // The points of the window, in a table of their own where they are not the whole plot: the line runs over them.
    let window = plot;
    if (points < rows) {
        window = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
        window.Init('CottrellWindow', 'Cottrell Plot', 2, ['InvSqrtT', 'Im'], ['t^-1/2', 'Im'], ['s^-1/2', 'A']);
        window.AddArray([x.filter((v, k) => fitted[k]), y.filter((v, k) => fitted[k])]);
    }
    const fit = CreateObject('ZelvanAnalysisUtilities.ZelvanLinFit');
    fit.SetDataSource(window, 0, 1, false, false);
    const line = fit.Fit(0, points - 1);
    const area = Layout.value(items, 'AREA', 1);
    // slope = n F A C sqrt(D / pi): C sqrt(D) for n = 1 in mol/cm^3 * cm/s^1/2
    const cSqrtD = fit.Slope * Math.sqrt(Math.PI) / (Faraday * area);
    const results = Layout.resultTable(doc, 'CottrellResults', 'Cottrell Analysis', [
        { tag: 'StepTime', prompt: 'Step Time', units: 's' },
        { tag: 'Slope', prompt: 'Slope (nFAC(D/pi)^1/2)', units: 'A s^1/2' },
        { tag: 'Intercept', prompt: 'Intercept', units: 'A' },
        { tag: 'r', prompt: 'r', units: '' },
        { tag: 'CSqrtD', prompt: 'C D^1/2 (n = 1)', units: 'mol cm^-2 s^-1/2' },
        { tag: 'Points', prompt: 'Points', units: '#' },
    ], [[step, fit.Slope, fit.ICept, fit.r, cSqrtD, points]]);
    const page = Layout.page(doc, 'Cottrell', 'Cottrell');
    page.QuadrantHorizontalPercentage = 0.62;
    page.QuadrantVerticalPercentage = 0.65;
    let c = Layout.pageObject(page, 'CottrellChart');
    if (!c)
        c = Layout.chart(page, 'CottrellChart', 'Cottrell Plot', [{ table: kept, x: 0, y: 1 }],
                         { x: { title: 't^-1/2 (s^-1/2)' }, y: { title: 'Current (A)' } }, 1);
    c.Lines.Clear();
    c.Lines.Add(Layout.keepTable(doc, line, 'CottrellLine'), fit.Slope, fit.ICept);
    c.Title = 'Cottrell Plot: slope = ' + Layout.number(fit.Slope) + ' A s^1/2';
    c.Refresh();
    Layout.showGrid(page, results, 'CottrellGrid', 3);
    Layout.showGrid(page, kept, 'CottrellPlotGrid', 7);
    doc.Notify = 'Cottrell Analysis: slope = ' + Layout.number(fit.Slope) + ' A s^1/2, intercept = ' +
                 Layout.number(fit.ICept) + ' A, r = ' + Layout.number(fit.r) + '; fitted over ' + where + ' (' +
                 points + ' points)' + leftOut;
}
