// Analysis of galvanostatic charge and discharge cycling. The first page shows every cycle's voltage against
// time overlaid beside the first cycle's grid; a page per further cycle and the page "Set-up" follow. The
// layout functions are the shared module Layout.
//
// Menu "Cycling", in this order (QC command k runs the k-th):
//   1. Cycle Capacity (miBattCapacity): per cycle the charge capacity (the charge passed while the current is
//      positive) and the discharge capacity (while it is negative), in Ah; where the set-up gives the charge
//      current as negative and the discharge current as positive (ICHARGE < 0 < IDISCHARGE), the other way round,
//      as the summary says. The current is integrated between rows by the trapezoid rule: between two rows of the
//      same direction, the mean of their |I| times the time between them. A step begins at its first row: the
//      interval from a rest (a current below RestShare of the record's largest) to a step's first row adds
//      nothing; the interval from a row of the other direction (a reversal without a rest) is the new step's, at
//      its first row's current, as is the record's first row's time since the start (at most the sample period);
//      a cycle's first row follows the last row of the cycle before. A row whose time does not advance (a
//      repeated time stamp, one that goes back) adds nothing. The capacities count only time the record covers:
//      a gap (GapPeriods) adds what one usual interval would at its next row's current, and the summary says
//      where the gaps lie and how long they are. A row whose time, voltage or current is not a finite number
//      within a cell's range is left out, and the summary says how many. The coulombic efficiency is discharge /
//      charge in percent; a cycle without a charge (a discharge-only record, a rate test) or without a discharge
//      (GITT charge pulses) has none, which the summary says. The energies integrate |I| V over the same
//      intervals in the same way.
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

// A current below this share of the record's largest is a rest (an instrument's offset is not a step).
const RestShare = 1e-3;
// An interval without rows is a gap where it spans more than GapPeriods of the usual interval (the shorter of the
// intervals either side of it, or the sample period where that is longer) and either a change of step lies
// across it (the current turns from one direction to the other) or the voltage moves across it against the
// current by more than JumpShare of the record's voltage range (a discharge whose voltage rises: a charge was not
// logged). A cycler that logs on a change as well as on time leaves long intervals inside a step; the voltage
// moves with the current across them, and they count whole.
const GapPeriods = 3, JumpShare = 0.1;
// The largest magnitude a table's cell holds (a 32-bit float): a value beyond it, or not a number, is no reading.
const CellLimit = 3.4e38;

// How the set-up signs the currents: -1 where it gives the charge current as negative and the discharge current
// as positive (ICHARGE < 0 < IDISCHARGE), else 1 (charge positive, the default). { direction, text }: text says
// how the currents were read where they were turned.
function currentDirection(items) {
    const charge = Layout.value(items, 'ICHARGE', NaN), discharge = Layout.value(items, 'IDISCHARGE', NaN);
    if (!(charge < 0 && discharge > 0))
        return { direction: 1, text: '' };
    return { direction: -1, text: 'the set-up gives the charge current as negative (ICHARGE ' + Layout.number(charge) +
                                  ' A, IDISCHARGE ' + Layout.number(discharge) +
                                  ' A): negative currents are read as charge, positive ones as discharge' };
}

// Every cycle's capacities and energies, in one pass over the rows of the cycles in their order, as the header
// says: { rows (of the result table), gaps: [{ cycle, at, length }], left: [{ cycle, row }] (the first rows that
// hold no reading, counted from 1 in their table; left out), leftCount, advances (whether the time advances
// between any two rows), along (how far the voltage moved with the current within steps, V: over a step it sums
// to the step's net change), read (whether any row holds a reading) }. rest: the largest current of a rest;
// period: the sample period (0 where the set-up gives none); jump: the voltage change against the current that
// marks a gap; direction: 1, or -1 where the set-up signs charge negative.
function capacities(list, rest, period, jump, direction) {
    const rows = [], gaps = [], left = [];
    let leftCount = 0;
    // the row before (its time, voltage and current, and the time of the row before it); none before the first
    let pt = NaN, pv = NaN, pi = NaN, ppt = NaN, any = false, advances = false;
    // how far the voltage moved with the current within steps: its rise over the charges and fall over the
    // discharges, less the opposite
    let along = 0;
    for (let n = 0; n < list.length; ++n) {
        const table = list[n].object;
        const t = table.Column(T), v = table.Column(V), i = table.Column(I);
        const count = t.length;
        let charge = 0, discharge = 0, chargeEnergy = 0, dischargeEnergy = 0;
        for (let k = 0; k < count; ++k) {
            const tk = t[k], vk = v[k], ik = direction * i[k];
            // (Comparisons rather than calls such as Math.abs: a call per row costs the engine more than the rest
            // of the pass.)
            if (!(tk < CellLimit && tk > -CellLimit && vk < CellLimit && vk > -CellLimit && ik < CellLimit &&
                  ik > -CellLimit)) {
                if (left.length < 5)
                    left.push({ cycle: n + 1, row: k + 1 });
                ++leftCount;
                continue;
            }
            const sign = ik > rest ? 1 : ik < -rest ? -1 : 0;
            let q = 0, energy = 0;
            advances = advances || tk > pt;
            if (sign && !any) {
                q = sign * ik * firstSpan(tk, period) / 3600; // the record's first row
                energy = q * vk;
            } else if (sign && tk > pt) {
                const before = pi > rest ? 1 : pi < -rest ? -1 : 0;
                const dt = tk - pt;
                // A reversal, or a voltage that moved against the current, across a long interval is a gap; the
                // usual interval: the shorter of the intervals either side, or the sample period where that is
                // longer (or the only one known).
                let usual = NaN;
                if (before && (before !== sign || sign * (vk - pv) < -jump)) {
                    const next = k + 1 < count ? t[k + 1] - tk : NaN;
                    const local = Math.min(pt - ppt > 0 ? pt - ppt : Infinity, next > 0 ? next : Infinity);
                    usual = local < Infinity ? Math.max(local, period) : period > 0 ? period : NaN;
                }
                if (!before) {
                    // after a rest the step begins at this row: nothing
                } else if (dt > GapPeriods * usual) {
                    gaps.push({ cycle: n + 1, at: pt, length: dt });
                    q = sign * ik * usual / 3600; // as the new step's first row after one period
                    energy = q * vk;
                } else if (before === sign) {
                    along += sign * (vk - pv);
                    const a = sign * pi, b = sign * ik;
                    q = (a + b) / 2 * dt / 3600;
                    energy = (a * pv + b * vk) / 2 * dt / 3600;
                } else {
                    q = sign * ik * dt / 3600; // a reversal without a rest: the new step's interval
                    energy = q * vk;
                }
            }
            if (sign > 0) {
                charge += q;
                chargeEnergy += energy;
            } else if (sign < 0) {
                discharge += q;
                dischargeEnergy += energy;
            }
            ppt = pt;
            pt = tk;
            pv = vk;
            pi = ik;
            any = true;
        }
        rows.push([n + 1, charge, discharge, charge > 0 && discharge > 0 ? 100 * discharge / charge : NaN,
                   chargeEnergy, dischargeEnergy]);
    }
    return { rows, gaps, left, leftCount, advances, along, read: any };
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
// v, i: the courses of the potential and the current over the cycles (Layout.columnCourse). Empty when the record
// is a cycling record, else what it holds. The ramp is measured only where it would decide.
const StepJump = 0.5;

function notCycling(list, v, i) {
    const range = v.highest - v.lowest;
    if (!v.rows || !(range > 0))
        return '';
    const tail = ': this is not a cycling record, whose current the instrument sets and whose voltage follows';
    const scan = v.turns === 0 && i.bothSigns;
    // A ramp as a voltammogram's: measured where the potential moves (not over a pause at a vertex), and from row
    // to row where the time cannot tell.
    const r = v.sweeps && (scan || !i.heldInSteps) ? Layout.rampCourse(list, T, V) : null;
    const ramp = r !== null && r.rampSegments > 0 && r.ramp;
    const asRamp = r !== null && r.inTime ? ' as a ramp in time' : ' at a steady rate from row to row';
    if (ramp && scan)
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
    const v = Layout.columnCourse(list, V), i = Layout.columnCourse(list, I);
    const unread = !i.rows ? 'current' : !v.rows ? 'voltage' : '';
    if (unread)
        return Layout.notDone(doc, 'Cycle Capacity: no row of ' + Layout.recordName(list) + ' holds a ' + unread +
                                   ' that is a finite number within a cell\'s range');
    const record = notCycling(list, v, i);
    if (record)
        return Layout.notDone(doc, 'Cycle Capacity: ' + record);
    // The largest current of a rest: RestShare of the largest magnitude (of the readings: the courses leave out
    // values that are not finite).
    const rest = RestShare * Math.max(Math.abs(i.lowest), Math.abs(i.highest));
    const signs = currentDirection(items);
    const sums = capacities(list, rest, period, JumpShare * (v.highest - v.lowest), signs.direction);
    if (!sums.read)
        return Layout.notDone(doc, 'Cycle Capacity: no row of ' + Layout.recordName(list) + ' holds a time, ' +
                                   'voltage and current that are finite numbers within a cell\'s range (' +
                                   leftText(list, sums) + ')');
    // A time that never advances (read in compiled code only then) has no capacity to give.
    const time = sums.advances ? null : Layout.columnCourse(list, T);
    if (time && time.rows > 1 && !(time.highest > time.lowest))
        return Layout.notDone(doc, 'Cycle Capacity: the time of ' + time.name + ' stays at ' +
                                   Layout.number(time.first) + ' s: a capacity needs the time between rows; ' +
                                   Layout.currentText(i) + ', and ' + Layout.potentialText(v));
    const rows = sums.rows;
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
        ' Wh, discharge energy ' + amount(r[5]) + ' Wh').join('; ') +
        [signs.text, againstText(sums.along, JumpShare * (v.highest - v.lowest)), gapText(sums.gaps, period),
         leftText(list, sums)].filter(x => x).map(x => '; ' + x).join('');
}

// What the summary says where the voltage moved against the currents as read (a charge raises a cell's voltage,
// a discharge lowers it): over the steps, against them by more than `by` (V) in all, the signs are in doubt.
function againstText(along, by) {
    if (!(along < -by))
        return '';
    return 'the voltage falls over the steps read as charge and rises over those read as discharge (by ' +
           Layout.number(-along) + ' V in all): the currents may be signed the other way round, which the ' +
           'set-up can say by a negative ICHARGE and a positive IDISCHARGE';
}

// What the summary says of the gaps found (capacities(): gaps), or nothing: how many, how long in all, where
// the first lie, and what each added.
function gapText(gaps, period) {
    if (!gaps.length)
        return '';
    const total = gaps.reduce((sum, g) => sum + g.length, 0);
    const where = gaps.slice(0, 3).map(g => 'cycle ' + g.cycle + ' after ' + Layout.number(g.at) + ' s for ' +
                                            Layout.number(g.length) + ' s');
    return (gaps.length === 1 ? 'a gap' : gaps.length + ' gaps') + ' in the record, ' + Layout.number(total) +
           ' s in all, without rows across a change of step or a jump of the voltage against the current (' +
           where.join(', ') + (gaps.length > 3 ? ', ...' : '') + '): each adds only one usual interval of the rows ' +
           'either side' + (period > 0 ? ' (at least the sample period, ' + Layout.number(period) + ' s)' : '') +
           ' at its next row\'s current';
}

// What the summary says of the rows left out as no reading (capacities(): left, leftCount), or nothing.
function leftText(list, sums) {
    if (!sums.leftCount)
        return '';
    const named = sums.left.map(x => list[x.cycle - 1].name + ' data row ' + x.row);
    return sums.leftCount + (sums.leftCount === 1 ? ' row' : ' rows') + ' whose time, voltage or current is not a ' +
           'finite number within a cell\'s range left out (' + named.join(', ') +
           (sums.leftCount > named.length ? ', ...' : '') + ')';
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
