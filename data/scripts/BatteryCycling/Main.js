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
//      interval from a rest (a current below RestShare of the record's current scale, the largest level that
//      three of its rows hold) to a step's first row adds nothing; the interval from a row of the other direction
//      (a reversal without a rest) is the new step's, at its first row's current, as is the record's first row's
//      time since the start (at most the sample period); a cycle's first row follows the last row of the cycle
//      before. A lone reading (a row or two of a current more than ten times the scale and the rows either side)
//      is left out, and the summary names it. A row whose time does not advance (a repeated time stamp, a clock
//      that starts again, as at each step where a cycler starts each step's clock at 0) adds nothing; a single
//      row dated back inside a step (earlier than the row before it, the rows either side in order) is left out,
//      and the summary says so; a table whose time runs backwards throughout is read from its last row to its
//      first, and the summary says so. The capacities count only time the record covers: a gap (an interval
//      without rows across a change of step, or across which the voltage moved against the current: the cell
//      rested) adds what one usual interval would at its next row's current, and the summary says where the gaps
//      lie and how long they are. A row whose time, voltage or current is not a finite number within a cell's
//      range is left out, and the summary says how many. The rules and their reasons are stated once, below
//      (ScaleRows ... CapacityExcess). The coulombic efficiency is discharge / charge in percent; a cycle without a
//      charge (a discharge-only record, a rate test) or without a discharge (GITT charge pulses) has none, which
//      the summary says. The energies integrate |I| V over the same intervals in the same way. Where a cycle's
//      charge or discharge is above the set-up's capacity (CAPACITY) by more than 10 %, the summary says so.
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

// The rules of Cycle Capacity, each with its reason. The record's current scale is the largest level its rows hold:
// the largest magnitude that at least ScaleRows of them (and ScaleShare of them in a long record) reach within
// LevelShare below it, looked for among the ScaleSpare times as many largest ones, or else the least of those that
// many largest. A level the record holds (a step, the pulses of HPPC or GITT, whose current the cycler sets) sets
// it; readings far off (a cell written 60 or 3e38 in a step of 50 mA), each of its own value, do not. A current
// below RestShare of it is a rest (an instrument's offset is not a step).
const ScaleRows = 3, ScaleShare = 1e-4, LevelShare = 0.02, ScaleSpare = 4, RestShare = 1e-3;
// A lone reading: a run of at most LoneRun rows whose current is more than LoneFactor times the scale and more than
// LoneFactor times the current of the rows either side. No cycler sets such a current for a row or two between
// rows of ten times less (a pulse at the record's own levels, of one row after a rest, stays below LoneFactor
// times the scale; a pulse held for more rows is a level): it is left out, and the summary names it.
const LoneFactor = 10, LoneRun = 2;
// Gaps. A cell's voltage under a current moves with it (rises on charge, falls on discharge); only at rest does it
// turn back (it relaxes towards its open-circuit voltage). An interval without rows is long where it spans more than
// GapPeriods of the usual interval (the shorter of the intervals either side of it, or the sample period where that
// is longer). A long interval is a gap (time the record does not cover: a rest the cycler did not log, a pause, the
// rests or charges an export left out) where
//   - the current turns from one direction to the other across it, or
//   - the voltage moves across it against the current beyond the record's own row-to-row noise (by more than
//     NoiseMargin times the largest move against the current between two rows of a step at their usual interval:
//     a single interval's noise seldom reaches twice the largest of many) and by more than StillShare of its range
//     (a cycler's resolution), or by more than JumpShare of the range whatever the noise. Where the voltage moves
//     against the currents as read over the steps in all, the signs are in doubt and only a move of JumpShare
//     tells.
// A gap adds what one usual interval would at its next row's current, as the record's first row does. A cycler that
// logs on a change as well as on time (a CC-CV tail every 600 s, a flat plateau on every 5 mV) leaves long
// intervals inside a step across which the voltage moves with the current, or holds (the tail): they count whole.
const GapPeriods = 3, JumpShare = 0.1, StillShare = 1e-3, NoiseMargin = 2;
// A row whose time is earlier than the row's before it, while the rows either side of it are in order and its
// current is the step's of the row before, was dated back (a clock set back for one row): its interval would count
// the time twice, and it is left out. A time that goes back where the step changes (the current turns, rests, starts
// from a rest, or moves from its level by more than StepChange of it: a cycler that starts each step's clock at 0,
// whatever the length of the step before), or that goes back and stays back (a table whose clock starts again), is
// no such row: the row where it goes back adds nothing, as a repeated time stamp does.
const StepChange = 0.2;
// A table whose time falls between at least FallShare of its rows one after another and rises between at most
// LoneRun of them runs backwards (an export sorted latest first): it is read from its last row to its first, and
// the summary says so.
const FallShare = 0.9;
// A cell gives no more than about its capacity: a cycle's charge or discharge above the set-up's CAPACITY by more
// than CapacityExcess of it says that the record holds time it did not cover, or that the set-up is another cell's.
const CapacityExcess = 0.1;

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

// The columns of every cycle (list: its tables) in the order of their time: { t, v, i (arrays of the time, voltage
// and current), reversed (whether the table runs backwards and its rows were turned: its row k is the table's
// count - 1 - k) }.
function cycleColumns(list) {
    return list.map(c => {
        const table = c.object;
        const t = table.Column(T), v = table.Column(V), i = table.Column(I);
        if (!runsBackwards(t))
            return { t, v, i, reversed: false };
        const turned = x => Array.prototype.slice.call(x).reverse();
        return { t: turned(t), v: turned(v), i: turned(i), reversed: true };
    });
}

// Whether a time column runs backwards: it falls between at least FallShare of its rows one after another and rises
// between at most LoneRun of them (looked at only where its last time is earlier than its first).
function runsBackwards(t) {
    const count = t.length;
    if (!(count > 2 && t[count - 1] < t[0]))
        return false;
    let falls = 0, rises = 0;
    for (let k = 1; k < count; ++k) {
        if (t[k] < t[k - 1])
            ++falls;
        else if (t[k] > t[k - 1])
            ++rises;
    }
    return rises <= LoneRun && falls >= FallShare * (count - 1);
}

// The record's current scale (the rules above), of the readings of the cycles (cycleColumns) within a cell's range
// (times `direction` leaves magnitudes as they are). One pass that keeps the largest few in a heap, smallest at its
// top (most rows are not among them and end at one comparison).
function currentScale(cycles) {
    let rows = 0;
    for (const c of cycles)
        rows += c.i.length;
    const need = Math.max(ScaleRows, Math.ceil(ScaleShare * rows)), size = ScaleSpare * need;
    const limit = Layout.CellLimit, heap = [];
    for (const c of cycles) {
        const i = c.i, count = i.length;
        for (let k = 0; k < count; ++k) {
            let a = i[k];
            if (a < 0)
                a = -a;
            if (!(a < limit) || heap.length === size && !(a > heap[0]))
                continue;
            if (heap.length < size) {
                heap.push(a);
                for (let j = heap.length - 1; j > 0 && heap[(j - 1) >> 1] > heap[j]; j = (j - 1) >> 1)
                    [heap[j], heap[(j - 1) >> 1]] = [heap[(j - 1) >> 1], heap[j]];
                continue;
            }
            heap[0] = a; // in place of the smallest, which then sinks to its place
            for (let j = 0;;) {
                const l = 2 * j + 1, r = l + 1;
                const m = r < size && heap[r] < heap[l] ? r : l;
                if (m >= size || !(heap[m] < heap[j]))
                    break;
                [heap[j], heap[m]] = [heap[m], heap[j]];
                j = m;
            }
        }
    }
    const largest = heap.sort((a, b) => b - a);
    for (let j = 0; j + need - 1 < largest.length; ++j)
        if (largest[j + need - 1] >= (1 - LevelShare) * largest[j] && largest[j] > 0)
            return largest[j];
    // no level held so: the least of the largest kept (of the need largest in a record of fewer rows), or where
    // fewer rows than that carry a current, the largest
    const least = largest[(largest.length === size ? size : Math.min(need, largest.length)) - 1];
    return least > 0 ? least : largest.length ? largest[0] : NaN;
}

// How many rows from row k of a cycle's currents (i, count of them) make a lone reading (the rules above): rows of a
// magnitude above `lone` (LoneFactor times the scale), at most LoneRun of them, each above LoneFactor times the rows
// either side (before: the magnitude of the row before, NaN for none; a row after that is no reading counts as
// none). 0 where they are no lone reading (a level held for more rows, or not far off its neighbours).
function loneRun(i, k, count, lone, before) {
    const limit = Layout.CellLimit, magnitude = x => Math.abs(x);
    let end = k;
    while (end < count && end - k <= LoneRun && magnitude(i[end]) > lone && magnitude(i[end]) < limit)
        ++end;
    if (end - k > LoneRun)
        return 0;
    const after = end < count && magnitude(i[end]) < limit ? magnitude(i[end]) : NaN;
    const near = Math.max(before >= 0 ? before : 0, after >= 0 ? after : 0);
    for (let j = k; j < end; ++j)
        if (!(magnitude(i[j]) > LoneFactor * near))
            return 0;
    return end - k;
}

// Whether the step changes between a row of current `before` and the next of current `now` (the rules above): the
// current turns, rests or starts from a rest (rest: the largest current of a rest), or moves from its level by more
// than StepChange of it.
function stepChanges(before, now, rest) {
    const sign = x => (x > rest ? 1 : x < -rest ? -1 : 0);
    const level = Math.max(Math.abs(now), Math.abs(before));
    return sign(before) !== sign(now) || Math.abs(now - before) > StepChange * level;
}

// Every cycle's capacities and energies, in one pass over the rows of the cycles (cycleColumns) in their order, as
// the header says; the long intervals are judged after it, when the record's noise is known. { rows (of the result
// table), gaps: [{ cycle, at, length }], unread, datedBack and lone: { count, first: [{ cycle, row, by }] } (the rows
// left out, counted from 1 in their table; by: how much earlier a row dated back is, a lone row's current), advances
// (whether the time advances between any two rows), along (how far the voltage moved with the current within steps,
// V: over a step it sums to the step's net change), read (whether any row holds a reading) }. scale: the record's
// current scale; period: the sample period (0 where the set-up gives none); range: the record's voltage range;
// direction: 1, or -1 where the set-up signs charge negative.
function capacities(cycles, scale, period, range, direction) {
    const sums = [], long = [], unread = { count: 0, first: [] }, datedBack = { count: 0, first: [] };
    const lones = { count: 0, first: [] };
    // (The rules' numbers as locals, and comparisons rather than calls such as Math.abs: the engine reads a local
    // faster than a name of the script, and a call per row costs it more than the rest of the pass.)
    // a value beyond what a table's cell holds, or not a number, is no reading: its row is left out
    const limit = Layout.CellLimit, periods = GapPeriods, within = GapPeriods * period;
    const rest = RestShare * scale, lone = LoneFactor * scale;
    // the row before (its time, voltage and current, and the time of the row before it); none before the first
    let pt = NaN, pv = NaN, pi = NaN, ppt = NaN, any = false, advances = false;
    // how far the voltage moved with the current within steps (its rise over the charges and fall over the
    // discharges, less the opposite), and the largest move against it between two rows at their usual interval
    let along = 0, noise = 0;
    for (let n = 0; n < cycles.length; ++n) {
        const { t, v, i, reversed } = cycles[n];
        const count = t.length;
        const row = k => (reversed ? count - 1 - k : k); // the table's row
        let charge = 0, discharge = 0, chargeEnergy = 0, dischargeEnergy = 0, loneEnd = 0;
        for (let k = 0; k < count; ++k) {
            const tk = t[k], vk = v[k], ik = direction * i[k];
            if (!(tk < limit && tk > -limit && vk < limit && vk > -limit && ik < limit && ik > -limit)) {
                leaveOut(unread, n, row(k), 0);
                continue;
            }
            if (ik > lone || ik < -lone) {
                if (k >= loneEnd)
                    loneEnd = k + loneRun(i, k, count, lone, any ? Math.abs(pi) : NaN);
                if (k < loneEnd) {
                    leaveOut(lones, n, row(k), direction * ik);
                    continue;
                }
            }
            if (tk < pt && k + 1 < count && t[k + 1] >= pt && !stepChanges(pi, ik, rest)) {
                leaveOut(datedBack, n, row(k), pt - tk);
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
                const against = before === sign ? sign * (pv - vk) : 0;
                // The usual interval (the shorter of the intervals either side, or the sample period where that is
                // longer, or the only one known), only where the interval may be a gap: not where it is within
                // GapPeriods of the sample period, which the usual interval is never shorter than (on noisy records
                // the voltage moves against the current between half the rows).
                let usual = NaN, isLong = false;
                if (before && (before !== sign || against > 0 && !(dt <= within))) {
                    const prev = pt - ppt, next = k + 1 < count ? t[k + 1] - tk : NaN;
                    const local = prev > 0 && !(next > 0 && next < prev) ? prev : next > 0 ? next : Infinity;
                    usual = local < Infinity ? (local > period ? local : period) : period > 0 ? period : NaN;
                    isLong = dt > periods * usual;
                }
                if (!before) {
                    // after a rest the step begins at this row: nothing
                } else if (isLong) {
                    // judged after the pass; what it adds either way
                    const a = sign * pi, b = sign * ik, gap = b * usual / 3600;
                    long.push({ cycle: n, at: pt, length: dt, sign, against, turn: before !== sign, gap,
                                gapEnergy: gap * vk, whole: (a + b) / 2 * dt / 3600,
                                wholeEnergy: (a * pv + b * vk) / 2 * dt / 3600 });
                } else if (before === sign) {
                    if (against > noise)
                        noise = against;
                    along -= against;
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
        sums.push([charge, discharge, chargeEnergy, dischargeEnergy]);
    }
    // The long intervals: a gap adds one usual interval, any other counts whole (the rules above).
    const jump = JumpShare * range;
    const beyond = along < 0 ? jump : Math.min(Math.max(NoiseMargin * noise, StillShare * range), jump);
    const gaps = [];
    for (const g of long) {
        const sum = sums[g.cycle], at = g.sign > 0 ? 0 : 1;
        if (g.turn || g.against > beyond) {
            gaps.push({ cycle: g.cycle + 1, at: g.at, length: g.length });
            sum[at] += g.gap;
            sum[at + 2] += g.gapEnergy;
        } else {
            along -= g.against;
            sum[at] += g.whole;
            sum[at + 2] += g.wholeEnergy;
        }
    }
    const rows = sums.map((s, n) => [n + 1, s[0], s[1], s[0] > 0 && s[1] > 0 ? 100 * s[1] / s[0] : NaN, s[2], s[3]]);
    return { rows, gaps, unread, datedBack, lones, advances, along, read: any };
}

// Counts a row left out (capacities(): unread, datedBack) and names the first few: cycle n, row k of its table, by
// (s) how much earlier than the row before it a row dated back is.
function leaveOut(out, n, k, by) {
    if (out.first.length < 5)
        out.first.push({ cycle: n + 1, row: k + 1, by });
    ++out.count;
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
    const signs = currentDirection(items);
    const cycles = cycleColumns(list);
    const sums = capacities(cycles, currentScale(cycles), period, v.highest - v.lowest, signs.direction);
    if (!sums.read)
        return Layout.notDone(doc, 'Cycle Capacity: no row of ' + Layout.recordName(list) + ' holds a time, ' +
                                   'voltage and current that are finite numbers within a cell\'s range (' +
                                   unreadText(list, sums.unread) + ')');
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
         backwardsText(list, cycles), unreadText(list, sums.unread), loneText(list, sums.lones),
         datedBackText(list, sums.datedBack),
         capacityText(rows, Layout.value(items, 'CAPACITY', NaN))].filter(x => x).map(x => '; ' + x).join('');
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
           ' s in all, without rows across a change of step or a move of the voltage against the current, where ' +
           'the cell rested (' + where.join(', ') + (gaps.length > 3 ? ', ...' : '') + '): each adds only one usual ' +
           'interval of the rows either side' +
           (period > 0 ? ' (at least the sample period, ' + Layout.number(period) + ' s)' : '') +
           ' at its next row\'s current';
}

// The rows of capacities() left out (its unread or datedBack) as a notice names them: the first few, each with what
// `each` says of it.
function namedRows(list, out, each) {
    return out.first.map(x => list[x.cycle - 1].name + ' data row ' + x.row + each(x));
}

// The rows left out as no reading.
function unreadText(list, unread) {
    return Layout.noReadingText(unread.count, 'time, voltage or current', namedRows(list, unread, () => ''));
}

// The rows left out as lone readings, each with its current.
function loneText(list, lones) {
    const why = 'whose current is a lone reading (more than ' + LoneFactor + ' times those of the rows either side ' +
                'and the largest that the record\'s steps hold)';
    return Layout.leftOutText(lones.count, why, namedRows(list, lones, x => ', ' + Layout.number(x.by) + ' A'));
}

// What the summary says of the tables read from their last row to their first (cycleColumns), or nothing.
function backwardsText(list, cycles) {
    const turned = list.filter((c, n) => cycles[n].reversed);
    if (!turned.length)
        return '';
    const names = turned.length === list.length ? Layout.recordName(list) : turned.map(c => c.name).join(', ');
    return 'the time of ' + names + ' runs backwards (each row earlier than the one before, as an export sorted ' +
           'latest first): ' + (turned.length === 1 ? 'its' : 'their') + ' rows are read from the last to the first';
}

// The rows left out as dated back.
function datedBackText(list, datedBack) {
    return Layout.leftOutText(datedBack.count, 'dated back (earlier than the row before, the rows either side in order)',
                              namedRows(list, datedBack, x => ', ' + Layout.number(x.by) + ' s earlier'));
}

// What the summary says where a cycle's charge or discharge (rows: of the result table) is above the set-up's
// capacity (Ah; NaN where it gives none) by more than CapacityExcess of it, or nothing.
function capacityText(rows, capacity) {
    if (!(capacity > 0))
        return '';
    const limit = (1 + CapacityExcess) * capacity, above = [];
    for (const r of rows)
        for (const [column, name] of [[1, 'charge'], [2, 'discharge']])
            if (r[column] > limit)
                above.push('cycle ' + r[0] + ' ' + name + ' ' + amount(r[column]) + ' Ah (' +
                           Math.round(100 * (r[column] / capacity - 1)) + ' % more)');
    if (!above.length)
        return '';
    return 'a charge or discharge above the set-up\'s capacity (CAPACITY ' + Layout.number(capacity) + ' Ah) by ' +
           'more than ' + Math.round(100 * CapacityExcess) + ' %, which a cell does not give (the record may hold ' +
           'time it did not cover, or the set-up is another cell\'s): ' + above.slice(0, 3).join(', ') +
           (above.length > 3 ? ', ... (' + above.length + ' in all)' : '');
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
