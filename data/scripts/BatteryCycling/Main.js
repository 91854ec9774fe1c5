// Analysis of galvanostatic charge and discharge cycling. The first page shows every cycle's voltage against
// time overlaid beside the first cycle's grid; a page per further cycle and the page "Set-up" follow. The
// layout functions are the shared module Layout.
//
// Menu "Cycling", in this order (QC command k runs the k-th):
//   1. Cycle Capacity (miBattCapacity): per cycle the charge capacity (the charge passed while the current is
//      positive) and the discharge capacity (while it is negative), each the sum of |I| times the time since
//      the row before (for a cycle's first row, the last row of the cycle before; for the record's first row,
//      its time since the start, at most the sample period), in Ah; a row whose time does not advance (a
//      repeated time stamp at a step's start, or one that goes back) adds nothing. The coulombic efficiency is
//      discharge / charge in percent. The energies integrate |I| V over the same intervals by the trapezoid
//      rule: the mean of the voltages at the interval's two ends, or the voltage at its end when the row
//      before was taken under a current of the other direction or none (a step's first row).
// The command needs a cycling record, a current held in steps of alternating sign; a record of another kind (a
// voltammogram, a polarization scan, a current transient) is refused with what it holds.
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

// The command needs a cycling record: a current held in steps of alternating sign (Layout.columnCourse over the
// cycles in their order). Empty when it is (or the cycles hold no row), else what the record holds instead.
function notCycling(list) {
    const i = Layout.columnCourse(list, I);
    if (!i.rows || (i.heldInSteps && i.bothSigns))
        return '';
    return Layout.currentText(i) + ': this is not a cycling record, whose current is held in steps of alternating sign';
}

function cycleCapacity(doc) {
    const items = Layout.ownFileObjects(doc);
    const list = Layout.tables(items).filter(t => t.object.Columns > I);
    const period = Layout.value(items, 'SAMPLETIME', 0);
    const record = notCycling(list);
    if (record)
        return Layout.notDone(doc, 'Cycle Capacity: ' + record);
    const rows = [];
    let before = null;
    for (let n = 0; n < list.length; ++n) {
        const table = list[n].object;
        const t = table.Column(T), v = table.Column(V), i = table.Column(I);
        let charge = 0, discharge = 0, chargeEnergy = 0, dischargeEnergy = 0;
        for (let k = 0; k < t.length; ++k) {
            const previous = k > 0 ? { t: t[k - 1], v: v[k - 1], i: i[k - 1] } : before;
            let dt = previous ? t[k] - previous.t : firstSpan(t[0], period);
            if (!(dt > 0))
                dt = 0; // a repeated or backward time stamp (a step's first row at 1 s resolution): no time passed
            const q = Math.abs(i[k]) * dt / 3600;
            // The voltage over the interval: the trapezoid of its two ends within a step of the same current
            // direction; at a step's first row the row before was taken under another current.
            const sameStep = previous && Math.sign(previous.i) === Math.sign(i[k]);
            const energy = q * (sameStep ? (previous.v + v[k]) / 2 : v[k]);
            if (i[k] > 0) {
                charge += q;
                chargeEnergy += energy;
            } else if (i[k] < 0) {
                discharge += q;
                dischargeEnergy += energy;
            }
        }
        before = lastRow(t, v, i) || before;
        rows.push([n + 1, charge, discharge, charge > 0 ? 100 * discharge / charge : 0, chargeEnergy,
                   dischargeEnergy]);
    }
    if (!rows.length)
        return Layout.notDone(doc, 'Cycle Capacity: no cycle to measure');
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
    doc.Notify = 'Cycle Capacity: ' + rows.map(r => 'cycle ' + r[0] + ' charge ' + Layout.number(r[1]) + ' Ah, discharge ' +
        Layout.number(r[2]) + ' Ah, coulombic efficiency ' + Layout.number(r[3]) + ' %, charge energy ' +
        Layout.number(r[4]) + ' Wh, discharge energy ' + Layout.number(r[5]) + ' Wh').join('; ');
}

// The cycles of further cells overlaid on the voltage chart.
function overlay(doc, files) {
    Layout.overlayFiles(doc, files, Layout.pageObject(doc.Pages().Item(1), 'CyclingChart'),
                        t => t.object.Columns > I ? { table: t.object, x: T, y: V, category: 512 } : null);
}
