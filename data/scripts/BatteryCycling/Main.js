// Analysis of galvanostatic charge and discharge cycling. The first page shows every cycle's voltage against
// time overlaid beside the first cycle's grid; a page per further cycle and the page "Set-up" follow. The
// layout functions are the shared module Layout.
//
// Menu "Cycling", in this order (QC command k runs the k-th):
//   1. Cycle Capacity (miBattCapacity): per cycle the charge capacity (the charge passed while the current is
//      positive) and the discharge capacity (while it is negative), in Ah. The current is integrated between
//      rows by the trapezoid rule: between two rows of the same direction, the mean of their |I| times the time
//      between them. A step begins at its first row: the interval from a rest (a current below RestShare of the
//      record's largest) to a step's first row adds nothing; the interval from a row of the other direction (a
//      reversal without a rest) is the new step's, at its first row's current, as is the record's first row's
//      time since the start (at most the sample period); a cycle's first row follows the last row of the cycle
//      before. A row whose time does not advance (a repeated time stamp, one that goes back) adds nothing. The
//      coulombic efficiency is discharge / charge in percent; a cycle without a charge (a discharge-only record, a
//      rate test) or without a discharge (GITT charge pulses) has none, which the summary says. The energies
//      integrate |I| V over the same intervals in the same way.
// The command refuses a record only on evidence that its potential was set, as a potentiostat sets it, and its
// current followed (notCycling); a current that drifts (constant power or resistance, the constant-voltage tail
// of a CC-CV charge), is noisy or takes one sign is a cycling record's. Cycles that hold no rows, or whose time
// does not advance, are refused: they have no capacity to give.
// Results: the table "CycleCapacity" (one row per cycle) of the document's objects, shown on the page
// "Capacity" in a grid and a chart of both capacities against the cycle number.

const Commands = [
    { id: 'miBattCapacity', caption: 'Cycle &Capacity', help: 2401, run: cycleCapacity },
];
const MenuHelp = 2400;
const HelpPage = 'BatteryCyclingAnalysis.html';
const T = 1, V = 2, I = 3; // the time, voltage and current columns of a cycle
const UpdateAxisTitles = 1024; // the curve selector's style bit: axis titles follow the current series

// The columns of a cycle the script reads (Layout.requireColumns): the voltage in V, the current in A.
const Columns = [{ name: 'Pt', units: '#' }, { name: 'T', units: 's' }, { name: 'Vf', units: 'V' },
                 { name: 'Im', units: 'A' }];

const Menu = {
    caption: 'C&ycling', id: 'mnuCycling', helpId: MenuHelp, commands: Commands, helpPage: HelpPage,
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
        tag: 'CyclingChart',
        title: 'Charge and Discharge',
        traces: (table, items) => Layout.tables(items).filter(t => t.object.Columns > I)
            .map(c => ({ table: c.object, x: T, y: V, legend: c.name })),
        axes: { x: { title: 'Time (s)' }, y: { title: 'Voltage (V)' } },
        pageTraces: table => (table.object.Columns > I ? [{ table: table.object, x: T, y: V }] : []),
    });
}

// The time the record's first row stands for: the time since the start (times count from it), at most one
// sample period; nothing when the first row is at the start.
function firstSpan(t0, period) {
    if (!(t0 > 0))
        return 0;
    return period > 0 ? Math.min(t0, period) : 0;
}

// The row before a cycle's first row: the last row of the cycle before ({ t, v, i }), or null.
function lastRow(t, v, i) {
    const n = t.length;
    return n ? { t: t[n - 1], v: v[n - 1], i: i[n - 1] } : null;
}

// A current below this share of the record's largest is a rest (an instrument's offset is not a step).
const RestShare = 1e-3;

// What the interval from the row before (null for the record's first row) to a row adds: { q, energy } (Ah, Wh)
// to the direction of the row's current (sign), as the header says. rest: the largest current of a rest.
function interval(previous, row, rest, span) {
    const sign = Math.abs(row.i) > rest ? Math.sign(row.i) : 0;
    const none = { sign: 0, q: 0, energy: 0 };
    if (!sign)
        return none;
    const before = previous && Math.abs(previous.i) > rest ? Math.sign(previous.i) : 0;
    const dt = previous ? row.t - previous.t : span;
    if (!(dt > 0) || (previous && !before))
        return none; // no time passed, or the step begins at this row after a rest
    if (before === sign) {
        const a = Math.abs(previous.i), b = Math.abs(row.i);
        return { sign, q: (a + b) / 2 * dt / 3600, energy: (a * previous.v + b * row.v) / 2 * dt / 3600 };
    }
    const q = Math.abs(row.i) * dt / 3600;
    return { sign, q, energy: q * row.v };
}

// The largest current of a rest over the cycles: RestShare of the largest magnitude.
function restCurrent(list) {
    let largest = 0;
    for (const table of list)
        for (const x of table.object.AbsColumn(I))
            largest = Math.max(largest, x);
    return RestShare * largest;
}

// The command refuses a record only where its potential was set and its current followed, as a potentiostat
// records; what a galvanostatic record does not do, read from the potential (the quantity a potentiostat sets)
// with the current:
//   - the potential sweeps as a ramp (Layout.rampCourse: in time, or from row to row where the time cannot tell;
//     the rows of a pause left out; rampDeviation within Layout's RampDeviation),
//     and either the current is not held in steps (a voltammogram, a scan) or the potential sweeps one way while
//     the current takes both signs (a polarization scan: a charge and a discharge turn a cell's voltage back);
//   - the potential jumps by at least StepJump of its range between two rows (a potential step) while the current
//     is not held in steps (a transient).
// A cell's voltage departs from a ramp (its open-circuit curve, the jump of I R at a reversal), and where it does
// not (a capacitor charged at a held current), the current is held: no single measure decides alone.
// Empty when the record is a cycling record, else what it holds.
const StepJump = 0.5;

function notCycling(list) {
    const v = Layout.columnCourse(list, V), i = Layout.columnCourse(list, I);
    const range = v.highest - v.lowest;
    if (!v.rows || !(range > 0))
        return '';
    const tail = ': this is not a cycling record, whose current the instrument sets and whose voltage follows';
    // A ramp as a voltammogram's: measured where the potential moves (not over a pause at a vertex), and from row
    // to row where the time cannot tell.
    const r = v.sweeps ? Layout.rampCourse(list, T, V) : null;
    const ramp = r !== null && r.rampSegments > 0 && r.ramp;
    const asRamp = r !== null && r.inTime ? ' as a ramp in time' : ' at a steady rate from row to row';
    if (ramp && v.turns === 0 && i.bothSigns)
        return Layout.potentialText(v) + asRamp + ' while its current changes sign' + tail;
    if (ramp && !i.heldInSteps)
        return Layout.potentialText(v) + asRamp + ', and ' + Layout.currentText(i) + tail;
    if (v.largestChange >= StepJump * range && !i.heldInSteps)
        return Layout.potentialText(v) + ', and ' + Layout.currentText(i) + tail;
    return '';
}

function cycleCapacity(doc) {
    const items = Layout.ownFileObjects(doc);
    const list = Layout.tables(items).filter(t => t.object.Columns > I);
    const period = Layout.value(items, 'SAMPLETIME', 0);
    if (!list.some(t => t.object.Rows > 0))
        return Layout.notDone(doc, 'Cycle Capacity: ' + (list.length ? Layout.recordName(list) : 'the file') +
                                   ' holds no data rows');
    const time = Layout.columnCourse(list, T);
    if (time.rows > 1 && !(time.highest > time.lowest))
        return Layout.notDone(doc, 'Cycle Capacity: the time of ' + time.name + ' stays at ' + Layout.number(time.first) +
                                   ' s: a capacity needs the time between rows');
    const record = notCycling(list);
    if (record)
        return Layout.notDone(doc, 'Cycle Capacity: ' + record);
    const rest = restCurrent(list);
    const rows = [];
    let before = null;
    for (let n = 0; n < list.length; ++n) {
        const table = list[n].object;
        const t = table.Column(T), v = table.Column(V), i = table.Column(I);
        const sums = { 1: { q: 0, energy: 0 }, [-1]: { q: 0, energy: 0 } };
        for (let k = 0; k < t.length; ++k) {
            const row = { t: t[k], v: v[k], i: i[k] };
            const previous = k > 0 ? { t: t[k - 1], v: v[k - 1], i: i[k - 1] } : before;
            const part = interval(previous, row, rest, firstSpan(t[0], period));
            if (part.sign) {
                sums[part.sign].q += part.q;
                sums[part.sign].energy += part.energy;
            }
        }
        before = lastRow(t, v, i) || before;
        const charge = sums[1].q, discharge = sums[-1].q;
        rows.push([n + 1, charge, discharge, charge > 0 && discharge > 0 ? 100 * discharge / charge : NaN,
                   sums[1].energy, sums[-1].energy]);
    }
    const results = Layout.resultTable(doc, 'CycleCapacity', 'Cycle Capacity', [
        { tag: 'Cycle', prompt: 'Cycle', units: '#' },
        { tag: 'Charge', prompt: 'Charge Capacity', units: 'Ah' },
        { tag: 'Discharge', prompt: 'Discharge Capacity', units: 'Ah' },
        { tag: 'Efficiency', prompt: 'Coulombic Efficiency', units: '%' },
        { tag: 'ChargeEnergy', prompt: 'Charge Energy', units: 'Wh' },
        { tag: 'DischargeEnergy', prompt: 'Discharge Energy', units: 'Wh' },
    ], rows);
    const page = Layout.page(doc, 'Capacity', 'Capacity');
    page.QuadrantVerticalPercentage = 0.6;
    let c = Layout.pageObject(page, 'CapacityChart');
    if (!c)
        c = Layout.chart(page, 'CapacityChart', 'Capacity per Cycle',
                         [{ table: results, x: 0, y: 1, legend: 'Charge' }, { table: results, x: 0, y: 2, legend: 'Discharge' }],
                         { x: { title: 'Cycle' }, y: { title: 'Capacity (Ah)' } }, 5);
    // The axis names both series: the chart keeps this title rather than the current series' column prompt.
    const selector = c.CurveSelector();
    selector.Style = selector.Style & ~UpdateAxisTitles;
    c.Axis(0).Title = 'Charge and Discharge Capacity (Ah)';
    c.Refresh();
    Layout.showGrid(page, results, 'CapacityGrid', 8);
    // Every cycle's results, as the table holds them: a headless run has no other reader.
    doc.Notify = 'Cycle Capacity: ' + rows.map(r => 'cycle ' + r[0] + ' charge ' + amount(r[1]) + ' Ah, discharge ' +
        amount(r[2]) + ' Ah, coulombic efficiency ' + efficiencyText(r) + ', charge energy ' + amount(r[4]) +
        ' Wh, discharge energy ' + amount(r[5]) + ' Wh').join('; ');
}

// A capacity or an energy as the summary says it: to six significant digits, as a cycler reports them (an
// efficiency read to a hundredth of a percent needs five).
function amount(value) {
    return isFinite(value) ? Number(value).toPrecision(6) : String(value);
}

// A cycle's coulombic efficiency as the summary says it (r: its row), to a hundredth of a percent: "99.50 %", or
// why it has none.
function efficiencyText(r) {
    if (isFinite(r[3]))
        return r[3].toFixed(2) + ' %';
    return 'none (it needs ' + (r[1] > 0 ? 'a discharge' : 'a charge') + ')';
}

// The cycles of further cells overlaid on the voltage chart.
function overlay(doc, files) {
    Layout.overlayFiles(doc, files, Layout.pageObject(doc.Pages().Item(1), 'CyclingChart'),
                        t => t.object.Columns > I ? { table: t.object, x: T, y: V, category: 512 } : null);
}
