// Analysis of galvanostatic charge and discharge cycling. The first page shows every cycle's voltage against
// time overlaid beside the first cycle's grid; a page per further cycle and the page "Set-up" follow. The
// layout functions are the shared module Layout.
//
// Menu "Cycling", in this order (QC command k runs the k-th):
//   1. Cycle Capacity (miBattCapacity): per cycle the charge capacity (the charge passed while the current is
//      positive) and the discharge capacity (while it is negative), each the sum of |I| times the time since
//      the row before (for a cycle's first row, the last row of the cycle before; for the record's first row,
//      its time since the start, at most the sample period), in Ah; a row whose time does not advance (a
//      repeated time stamp at a step's start) adds nothing. The coulombic efficiency is discharge / charge in
//      percent, and the energies the same sums of |I| V.
// Results: the table "CycleCapacity" (one row per cycle) of the document's objects, shown on the page
// "Capacity" in a grid and a chart of both capacities against the cycle number.

const Commands = [
    { id: 'miBattCapacity', caption: 'Cycle &Capacity', help: 2401, run: cycleCapacity },
];
const MenuHelp = 2400;
const HelpPage = 'BatteryCyclingAnalysis.html';
const T = 1, V = 2, I = 3; // the time, voltage and current columns of a cycle

const Menu = {
    caption: 'C&ycling', id: 'mnuCycling', helpId: MenuHelp, commands: Commands, helpPage: HelpPage,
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
    });
}

// The time the record's first row stands for: the time since the start (times count from it), at most one
// sample period; nothing when the first row is at the start.
function firstSpan(t0, period) {
    if (!(t0 > 0))
        return 0;
    return period > 0 ? Math.min(t0, period) : 0;
}

function cycleCapacity(doc) {
    const items = Layout.ownFileObjects(doc);
    const list = Layout.tables(items).filter(t => t.object.Columns > I);
    const period = Layout.value(items, 'SAMPLETIME', 0);
    const rows = [];
    let previousEnd = NaN;
    for (let n = 0; n < list.length; ++n) {
        const table = list[n].object;
        const t = table.Column(T), v = table.Column(V), i = table.Column(I);
        let charge = 0, discharge = 0, chargeEnergy = 0, dischargeEnergy = 0;
        for (let k = 0; k < t.length; ++k) {
            let dt = k > 0 ? t[k] - t[k - 1] : (isFinite(previousEnd) ? t[0] - previousEnd : firstSpan(t[0], period));
            if (!(dt > 0))
                dt = 0; // a repeated time stamp (a step's first row at 1 s resolution): no time passed
            const q = Math.abs(i[k]) * dt / 3600;
            if (i[k] > 0) {
                charge += q;
                chargeEnergy += q * v[k];
            } else if (i[k] < 0) {
                discharge += q;
                dischargeEnergy += q * v[k];
            }
        }
        if (t.length)
            previousEnd = t[t.length - 1];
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
    c.Refresh();
    Layout.showGrid(page, results, 'CapacityGrid', 8);
    const last = rows[rows.length - 1];
    doc.Notify = 'Cycle Capacity: cycle ' + last[0] + ' charge ' + Layout.number(last[1]) + ' Ah, discharge ' +
                 Layout.number(last[2]) + ' Ah, coulombic efficiency ' + Layout.number(last[3]) + ' %';
}

// The cycles of further cells overlaid on the voltage chart.
function overlay(doc, files) {
    Layout.overlayFiles(doc, files, Layout.pageObject(doc.Pages().Item(1), 'CyclingChart'),
                        t => t.object.Columns > I ? { table: t.object, x: T, y: V, category: 512 } : null);
}
