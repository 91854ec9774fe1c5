// Analysis of cyclic voltammograms. The first page shows every cycle of the file overlaid (current against
// potential) beside the first cycle's grid; a page per further cycle and the page "Set-up" follow. The layout
// functions are the shared module Layout.
//
// Menu "Voltammetry", in this order (QC command k runs the k-th):
//   1. Subtract Background (miCVBackground): removes the double-layer charging current Cdl*A*dE/dt from every
//      cycle. The charging current is the mean current, taken with the sign of each row's sweep direction, over
//      the part of the voltammogram selected on the chart (a curve portion, or an X region of potentials on the
//      first cycle); without a selection, over the first sweep of the first cycle while its potential is still
//      within the first 5 % of the window (before any faradaic wave). The background-free cycles are the tables
//      "<cycle>Corrected". A segment between turns with fewer than four points (a run stopped just after a
//      vertex) cannot be fitted: it is left out of its cycle's corrected table, and the notice says so.
//   2. Smooth (miCVSmooth): Savitzky-Golay smoothing (quadratic, 11 points) of every cycle's current, of the
//      background-free cycles when there are some; the tables "<cycle>Smoothed".
//   3. Find Peaks (miCVPeaks): per cycle the anodic and cathodic peak (the largest and smallest current, refined
//      by a parabola through the 7 points about it), their separation and the half-wave potential, on the
//      most processed current there is (smoothed, else background-free, else as measured). The peaks are
//      sought within the potentials selected on the chart (an X region, or the potentials a curve portion
//      spans), else within the script options "PeakLow" to "PeakHigh" (V) where set, else over the whole cycle.
// The script options "BaselineFraction", "SmoothPoints" and "PeakPoints" change the 5 %, the 5 points on each
// side of the smoothing and the 3 points on each side of a peak. Points disabled on the chart or in a grid are
// left out of the charging current and of the peak search.
// Results: the tables "CVPeaks" (one row per cycle) and "CVBackground" of the document's objects, shown in grids
// on the page "Results"; the peaks are marked on the cycles' chart and the first cycle's are in its title.

const Commands = [
    { id: 'miCVBackground', caption: 'Subtract &Background', help: 2201, run: subtractBackground },
    { id: 'miCVSmooth', caption: '&Smooth', help: 2202, run: smooth },
    { id: 'miCVPeaks', caption: 'Find &Peaks', help: 2203, run: findPeaks },
];
const MenuHelp = 2200;
const HelpPage = 'CyclicVoltammetryAnalysis.html';
const X = 2, Y = 3; // the potential and current columns of a cycle
// The defaults of the script options (Script Options in the settings) that the commands read.
const SmoothPoints = 5;        // "SmoothPoints": on each side of a point
const PeakPoints = 3;          // "PeakPoints": on each side of a peak's parabola
const BaselineFraction = 0.05; // "BaselineFraction": of the potential window, for the charging current

const Menu = {
    caption: '&Voltammetry', id: 'mnuVoltammetry', helpId: MenuHelp, commands: Commands, helpPage: HelpPage,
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
    });
}

// The cycles of the document's own file: [{ name, object }].
function cycles(doc) {
    return Layout.tables(Layout.ownFileObjects(doc)).filter(t => t.object.Columns > Y);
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

// The rows where the sweep turns: [first turn, second turn] (the row count when there is none).
function turns(e) {
    const found = [];
    let direction = 0;
    for (let k = 1; k < e.length && found.length < 2; ++k) {
        const d = Math.sign(e[k] - e[k - 1]);
        if (d === 0)
            continue;
        if (direction !== 0 && d !== direction)
            found.push(k - 1);
        direction = d;
    }
    while (found.length < 2)
        found.push(e.length);
    return found;
}

function setupValue(doc, name, fallback) {
    return Layout.value(Layout.ownFileObjects(doc), name, fallback);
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

// The charging current of a rising sweep: the mean of the current times the sweep direction over the rows
// selected on the chart, else over the start of the first sweep of the first cycle. { value, points, where }
function chargingCurrent(doc, list) {
    const selection = Layout.chartSelection(cvChart(doc), 1);
    if (selection && selection.table.Columns > Y) {
        const e = selection.table.Column(X), i = selection.table.Column(Y);
        const d = directions(e);
        let sum = 0;
        for (const k of selection.rows)
            sum += i[k] * d[k];
        const n = selection.rows.length;
        return { value: n ? sum / n : 0, points: n, where: Layout.windowText(selection, '') };
    }
    const table = list[0].object;
    const e = table.Column(X), i = table.Column(Y);
    let lowest = e[0], highest = e[0];
    for (const v of e) {
        lowest = Math.min(lowest, v);
        highest = Math.max(highest, v);
    }
    const fraction = Layout.option(doc, 'BaselineFraction', BaselineFraction);
    const window = (highest - lowest) * fraction;
    const enabled = table.EnabledColumn();
    let sum = 0, n = 0;
    for (let k = 0; k < e.length && Math.abs(e[k] - e[0]) <= window; ++k)
        if (enabled[k] !== false) {
            sum += i[k];
            ++n;
        }
    const first = turns(e)[0];
    const rising = first < e.length ? Math.sign(e[first] - e[0]) : Math.sign(e[e.length - 1] - e[0]);
    return { value: n ? sum / n * (rising || 1) : 0, points: n,
             where: 'the first ' + Layout.number(fraction * 100) + ' % of the first sweep' };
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

function subtractBackground(doc) {
    const list = cycles(doc);
    if (!list.length)
        return Layout.notDone(doc, 'Background: no cycle in the file');
    const charging = chargingCurrent(doc, list);
    const rate = setupValue(doc, 'SCANRATE', 0) / 1000; // V/s
    const area = setupValue(doc, 'AREA', 1);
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
        // The background scan: the charging current with the sign of each sweep.
        const background = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
        background.Init('Background', 'Charging current', 2, ['E', 'I'], ['Potential', 'Current'], ['V', 'A']);
        background.AddArray([ce, directions(ce).map(d => d * charging.value)]);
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
    const cdl = rate > 0 ? charging.value / (area * rate) : 0;
    const results = Layout.resultTable(doc, 'CVBackground', 'Charging Background', [
        { tag: 'Ic', prompt: 'Charging Current', units: 'A' },
        { tag: 'Cdl', prompt: 'Cdl', units: 'F/cm^2' },
        { tag: 'Points', prompt: 'Points', units: '#' },
    ], [[charging.value, cdl, charging.points]]);
    showProcessed(doc, corrected, 'background subtracted');
    showResults(doc, results, 'CVBackgroundGrid', 8);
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
    const filter = CreateObject('ZelvanAnalysisUtilities.ZelvanSGFilter');
    const side = Math.max(1, Math.round(Layout.option(doc, 'SmoothPoints', SmoothPoints)));
    const smoothed = [];
    for (const cycle of cycles(doc)) {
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

function findPeaks(doc) {
    const side = Math.max(1, Math.round(Layout.option(doc, 'PeakPoints', PeakPoints)));
    const rows = [];
    const c = cvChart(doc);
    if (c)
        c.Peaks.Clear();
    const window = peakWindow(doc);
    let cycleNumber = 0;
    for (const cycle of cycles(doc)) {
        ++cycleNumber;
        const table = processed(doc, cycle, ['Smoothed', 'Corrected']);
        const e = table.Column(X), i = table.Column(Y);
        const usable = Layout.enabledRows(table).filter(k => e[k] >= window.lower && e[k] <= window.upper);
        if (!usable.length)
            continue;
        let top = usable[0], bottom = usable[0];
        for (const k of usable) {
            if (i[k] > i[top])
                top = k;
            if (i[k] < i[bottom])
                bottom = k;
        }
        const [epa, ipa] = refine(e, i, top, side);
        const [epc, ipc] = refine(e, i, bottom, side);
        rows.push([cycleNumber, epa, ipa, epc, ipc, epa - epc, (epa + epc) / 2]);
        if (c) {
            c.Peaks.Add(epa, ipa, 0).Label = 'Epa ' + cycle.name;
            c.Peaks.Add(epc, ipc, 0).Label = 'Epc ' + cycle.name;
        }
    }
    if (!rows.length)
        return Layout.notDone(doc, 'Peaks: no points within ' + window.where);
    const results = Layout.resultTable(doc, 'CVPeaks', 'Peaks', [
        { tag: 'Cycle', prompt: 'Cycle', units: '#' },
        { tag: 'Epa', prompt: 'Epa', units: 'V' },
        { tag: 'Ipa', prompt: 'Ipa', units: 'A' },
        { tag: 'Epc', prompt: 'Epc', units: 'V' },
        { tag: 'Ipc', prompt: 'Ipc', units: 'A' },
        { tag: 'DeltaEp', prompt: 'Delta Ep', units: 'V' },
        { tag: 'EHalf', prompt: 'E 1/2', units: 'V' },
    ], rows);
    const first = rows[0];
    if (c) {
        c.Title = 'Cycle 1: Epa = ' + Layout.number(first[1]) + ' V, Epc = ' + Layout.number(first[3]) +
                  ' V, Delta Ep = ' + Layout.number(first[5] * 1000) + ' mV';
        c.Refresh();
    }
    showResults(doc, results, 'CVPeaksGrid', 5);
    doc.Notify = 'Peaks of cycle ' + first[0] + ': Epa = ' + Layout.number(first[1]) + ' V, Ipa = ' +
                 Layout.number(first[2]) + ' A, Epc = ' + Layout.number(first[3]) + ' V, Ipc = ' +
                 Layout.number(first[4]) + ' A, Delta Ep = ' + Layout.number(first[5] * 1000) + ' mV; sought within ' +
                 window.where;
}

function showResults(doc, table, tag, quadrant) {
    Layout.showGrid(Layout.page(doc, 'Results', 'Results'), table, tag, quadrant);
}

// The cycles of further voltammograms overlaid on the chart.
function overlay(doc, files) {
    Layout.overlayFiles(doc, files, cvChart(doc),
                        t => t.object.Columns > Y ? { table: t.object, x: X, y: Y, category: 512 } : null);
}
