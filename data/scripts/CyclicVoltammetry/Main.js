// Analysis of cyclic voltammograms. The first page shows every cycle of the file overlaid (current against
// potential) beside the first cycle's grid; a page per further cycle and the page "Set-up" follow. The layout
// functions are the shared module Layout.
//
// Menu "Voltammetry", in this order (QC command k runs the k-th):
//   1. Subtract Background (miCVBackground): removes the double-layer charging current Cdl*A*dE/dt from every
//      cycle. The charging current is the mean current of the first sweep of the first cycle while its
//      potential is still within the first 5 % of the window (before any faradaic wave); it is taken with the
//      sign of each sweep's direction. The background-free cycles are the tables "<cycle>Corrected".
//   2. Smooth (miCVSmooth): Savitzky-Golay smoothing (quadratic, 11 points) of every cycle's current, of the
//      background-free cycles when there are some; the tables "<cycle>Smoothed".
//   3. Find Peaks (miCVPeaks): per cycle the anodic and cathodic peak (the largest and smallest current, refined
//      by a parabola through the 7 points about it), their separation and the half-wave potential, on the
//      most processed current there is (smoothed, else background-free, else as measured).
// The script options "BaselineFraction", "SmoothPoints" and "PeakPoints" change the 5 %, the 5 points on each
// side of the smoothing and the 3 points on each side of a peak.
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

function subtractBackground(doc) {
    const list = cycles(doc);
    if (!list.length)
        return Layout.notDone(doc, 'Background: no cycle in the file');
    // The charging current: the mean current at the start of the first sweep, before the faradaic wave.
    const e = list[0].object.Column(X), i = list[0].object.Column(Y);
    let lowest = e[0], highest = e[0];
    for (const v of e) {
        lowest = Math.min(lowest, v);
        highest = Math.max(highest, v);
    }
    const window = (highest - lowest) * Layout.option(doc, 'BaselineFraction', BaselineFraction);
    let sum = 0, n = 0;
    for (let k = 0; k < e.length && Math.abs(e[k] - e[0]) <= window; ++k) {
        sum += i[k];
        ++n;
    }
    const rising = turns(e)[0] < e.length ? Math.sign(e[turns(e)[0]] - e[0]) : Math.sign(e[e.length - 1] - e[0]);
    const charging = n ? sum / n * (rising || 1) : 0; // the current of a rising sweep
    const rate = setupValue(doc, 'SCANRATE', 0) / 1000; // V/s
    const area = setupValue(doc, 'AREA', 1);
    const corrected = [];
    for (const cycle of list) {
        const ce = cycle.object.Column(X);
        const [v1, v2] = turns(ce);
        // The background scan: the charging current with the sign of each sweep.
        const background = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
        background.Init('Background', 'Charging current', 2, ['E', 'I'], ['Potential', 'Current'], ['V', 'A']);
        const current = [];
        for (let k = 0; k < ce.length; ++k) {
            const next = k + 1 < ce.length ? ce[k + 1] - ce[k] : ce[k] - ce[k - 1];
            const before = k > 0 ? ce[k] - ce[k - 1] : next;
            const up = (k === v1 || k === v2) ? before > 0 : next > 0;
            current.push(up ? charging : -charging);
        }
        background.AddArray([ce, current]);
        const subtract = CreateObject('ZelvanAnalysisUtilities.ZelvanBackgroundSubtract');
        subtract.SetBackground(background, 0, 1, Math.min(v1 + 1, ce.length), Math.min(v2 + 1, ce.length));
        const result = subtract.Subtract(cycle.object, X, Y, Math.min(v1 + 1, ce.length), Math.min(v2 + 1, ce.length));
        corrected.push({ name: cycle.name, table: Layout.keepTable(doc, result, cycle.name + 'Corrected') });
        removeStale(doc, cycle.name + 'Smoothed');
    }
    const cdl = rate > 0 ? charging / (area * rate) : 0;
    const results = Layout.resultTable(doc, 'CVBackground', 'Charging Background', [
        { tag: 'Ic', prompt: 'Charging Current', units: 'A' },
        { tag: 'Cdl', prompt: 'Cdl', units: 'F/cm^2' },
    ], [[charging, cdl]]);
    showProcessed(doc, corrected, 'background subtracted');
    showResults(doc, results, 'CVBackgroundGrid', 8);
    doc.Notify = 'Background: charging current = ' + Layout.number(charging) + ' A, Cdl = ' + Layout.number(cdl) +
                 ' F/cm^2';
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

function findPeaks(doc) {
    const side = Math.max(1, Math.round(Layout.option(doc, 'PeakPoints', PeakPoints)));
    const rows = [];
    const c = cvChart(doc);
    if (c)
        c.Peaks.Clear();
    let cycleNumber = 0;
    for (const cycle of cycles(doc)) {
        ++cycleNumber;
        const table = processed(doc, cycle, ['Smoothed', 'Corrected']);
        const e = table.Column(X), i = table.Column(Y);
        let top = 0, bottom = 0;
        for (let k = 1; k < i.length; ++k) {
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
        return Layout.notDone(doc, 'Peaks: no cycle with peaks');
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
    doc.Notify = 'Peaks of cycle 1: Epa = ' + Layout.number(first[1]) + ' V, Ipa = ' + Layout.number(first[2]) +
                 ' A, Epc = ' + Layout.number(first[3]) + ' V, Ipc = ' + Layout.number(first[4]) + ' A, Delta Ep = ' +
                 Layout.number(first[5] * 1000) + ' mV';
}

function showResults(doc, table, tag, quadrant) {
    Layout.showGrid(Layout.page(doc, 'Results', 'Results'), table, tag, quadrant);
}

// The cycles of further voltammograms overlaid on the chart.
function overlay(doc, files) {
    Layout.overlayFiles(doc, files, cvChart(doc),
                        t => t.object.Columns > Y ? { table: t.object, x: X, y: Y, category: 512 } : null);
}
