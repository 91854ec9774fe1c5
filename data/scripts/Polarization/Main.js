// Analysis of potentiodynamic polarization scans. The first page shows the scan as a Tafel plot (potential
// against the current on a log scale, without the rows of about zero current) above a set-up view, beside the
// scan's grid; a page per further table and the page "Set-up" follow.
// The layout functions are the shared module Layout.
//
// Menu "Corrosion", in this order (QC command k runs the k-th):
//   1. Tafel Fit (miPolTafelFit): Butler-Volmer fit of the Tafel regions: Ecorr, Icorr, both Tafel slopes and
//      the corrosion rate in the units of the options (Tools > Options > Units).
//   2. Polarization Resistance (miPolResistance): line fit of E against I within 10 mV (the script option
//      "RpRange", in V) of Ecorr (the potential of the smallest current): Rp, and Icorr
//      and the corrosion rate by Stern-Geary with the Tafel constants of the set-up (BETAA, BETAC).
// Both work on the scan (scanTable: CURVE, not an open-circuit curve before it), from the start of its sweep
// (after an open-circuit rest at the start of its table), and need a polarization scan, a potential that sweeps
// one way; a record of another kind (a potential step, a voltammogram that sweeps there and back, a
// galvanostatic record whose current is held in steps of alternating sign) is refused with what it holds.
// Both work on the part of the scan selected on the Tafel plot when there is a selection (an X region of
// currents, a Y region of potentials or a curve portion), else on a window about Ecorr: for the Tafel fit the
// points from "TafelInner" (0.050 V) to "TafelOuter" (0.250 V) away from Ecorr on both sides, where a real scan
// follows its Tafel lines before a diffusion plateau or another reaction bends it (a branch that bends off its
// Tafel line within the window, to a plateau or breaking away upward, ends there; where a branch fitted spans less
// than TafelDecades of current above Icorr, the results say that Icorr and the slopes are uncertain; where the
// scan ends short of the window, the status and notes name the span fitted, windowText). Points disabled on the
// plot or in the grid, a row far off its neighbours (LoneDecades; a current of 0 or of the other sign among a
// branch's rows too), a run of up to three rows off a branch's Tafel line and back (a metastable pit's transient,
// not a breakaway), and a row whose potential or current is no reading (not a finite number within a cell's
// range), are left out. Ecorr is first the potential of the smallest current where the current changes sign
// (smallestCurrent); the polarization resistance leaves out a current far off its neighbours in its range (farOff).
// Results: the tables "TafelResults" and "PolarizationResistance" of the document's objects, shown in grids on
// the page "Results"; the Tafel fit also as the fitted curve and both Tafel lines on the Tafel plot, with Ecorr
// and Icorr marked there and in its title; each command also writes its numbers to the status (Notify).

const Commands = [
    { id: 'miPolTafelFit', caption: '&Tafel Fit', help: 2101, run: tafelFit },
    { id: 'miPolResistance', caption: '&Polarization Resistance', help: 2102, run: polarizationResistance },
];
const MenuHelp = 2100;
const HelpPage = 'PolarizationAnalysis.html';
// V on each side of Ecorr for the polarization resistance: the script option "RpRange", by default 0.010.
const LinearRange = 0.010;
// V from Ecorr where the default window of the Tafel fit begins and ends on each side: "TafelInner", "TafelOuter".
const TafelInner = 0.050, TafelOuter = 0.250;
// A side of the default window whose rows end short of its outer end by no more than this share of the window
// (20 mV of 50 to 250 mV: a scan set to end 250 mV from the rest potential, which lies a few mV from the Ecorr
// found) is said to span the window; one that ends shorter (a scan cut 100 mV from Ecorr) is said to end there.
// Two sides that end within half that of each other are said as one span, the farther (a scan cut 100 mV from
// its rest potential reaches 98 mV on one side of the Ecorr found, 100 on the other).
const WindowShort = 0.1;
// The category of the Tafel lines' traces.
const TafelLineCategory = 8192;
// An open-circuit curve an instrument writes before the scan, by its name.
const OpenCircuitTable = /^OC/i;
// An open-circuit rest before the sweep in the scan's own table stays within this share of the potential's range.
const RestBand = 0.05;
// The default window of the Tafel fit ends on a branch where its local Tafel slope over TafelSlopeSpan (V) falls
// below TafelBend of the steepest near the window's inner end (a plateau bends it), or rises above that steepest
// divided by TafelBend (it breaks away upward: pitting, or another reaction, adds its current; fitted on, a rise of
// three decades from 150 mV above Ecorr gave Ecorr 73 mV high, Icorr 78 % and Beta A 63 % low). One factor serves
// both ways, 30 % below the steepest or 43 % above it: near 50 mV the other branch's current makes the steepest up
// to a fifth steeper than the Tafel line itself, so a clean branch does not reach either. ZelvanTafelFit.Region
// finds both in one pass of compiled code.
const TafelSlopeSpan = 0.04, TafelBend = 0.7;
// A row of a branch whose log10 |I| lies more than this, plus the branch's own step from one row to the next (the
// median change), from the median of its own and its two neighbours' on each side is far off them: a reading a
// decade off, as an autoranging potentiostat writes one where it changes range. The step is allowed for because a
// branch's last row lies a step from that median: in a scan of 30 mV steps (half a decade a step) the last row was
// left out. It is left out of the Tafel region and of the fit (ZelvanTafelFit.Region), and the result says how many
// were. So is a current of 0 (a cell read as no number) or of the other branch's sign there (once refused as
// "no Tafel lines fit ... Beta A = 1.581e+39"), and a run of up to three rows off the line through the rows on
// either side of it with the rows beyond back on that line (a metastable pit's transient; it once ended the
// branch 104 mV from Ecorr as breaking away, 150 mV of the branch dropped).
const LoneDecades = 0.5;
// A branch whose Tafel line spans less than this many decades of current above Icorr (from Icorr to the largest
// current fitted on it) is too short to be told from a bend or from the curve near Ecorr, whether the branch bends
// there, breaks away or the scan ends: the fit's Icorr and slopes are uncertain (a passive current 20 times Icorr
// on both branches gave slopes 1.5 and 1.8 times the true ones and Icorr 68 % high; a limiting current 30 times
// Icorr gave Beta C 19 % high, and the same scan cut to 100 mV about Ecorr, which no longer reaches the bend, 14 %).
const TafelDecades = 1.5;
// A Tafel slope beyond this (V/decade) is a current that does not follow a Tafel line (a plateau), not a slope.
const MaxBeta = 2;

// A current of the polarization resistance's points more than this many times their median change from one row to
// the next off the median of its neighbours is a reading far off them (farOff), left out.
const RpSpread = 10;

// The columns of the scan the script reads (Layout.requireColumns): the potential in V, the current in A.
const Columns = [{ name: 'Pt', units: '#' }, { name: 'T', units: 's' }, { name: 'Vf', units: 'V' },
                 { name: 'Im', units: 'A' }];

const Menu = {
    caption: '&Corrosion', id: 'mnuPolarization', helpId: MenuHelp, commands: Commands, helpPage: HelpPage,
    columns: Columns,
};

function Main(doc, qcNumber = 0) {
    Layout.start(doc, qcNumber, Menu, layOut);
}

function MenuHandler(name, files = null) {
    Layout.handleMenu(name, files, Commands, overlay);
}

function layOut(doc) {
    const items = Layout.fileObjects(doc);
    const tables = Layout.tables(items);
    let first = true;
    for (const table of tables) {
        // The scan's page: the generic one, its chart a Tafel plot.
        const tafel = table === scanTable(tables)
            ? page => Layout.chart(page, 'TafelChart', table.name,
                                   [{ table: plotted(table.object, 3, table.name), x: 3, y: 2,
                                      legend: table.name }],
                                   { x: { title: 'Current (A)', log: true }, y: { title: 'Potential (V)' } }, 1)
            : undefined;
        const page = Layout.addTablePage(doc, table, first, items, tafel);
        if (tafel) {
            // the Tafel plot wide and tall (its fit, both Tafel lines and the legend need the room), the set-up
            // view below it a strip
            page.QuadrantHorizontalPercentage = 0.62;
            page.QuadrantVerticalPercentage = 0.8;
        }
        first = false;
    }
    Layout.addSetupPage(doc, items);
}

// The scan among these tables: the first of four columns or more that holds rows, passing over an open-circuit
// curve ("OCCURVE") that an instrument writes before the scan where there is another.
function scanTable(tables) {
    const candidates = tables.filter(t => t.object.Columns >= 4 && t.object.Rows > 0);
    return candidates.find(t => !OpenCircuitTable.test(t.name)) || candidates[0] || null;
}

// The scan the analyses work on (scanTable of the document's own file), or null.
function scan(doc) {
    return scanTable(Layout.tables(Layout.ownFileObjects(doc)));
}

// The first row of the sweep: after an open-circuit rest at the start of the scan's table (rows that stay within
// RestBand of the potential's range, then a jump larger than a sweep's change), else 0.
function sweepStart(table) {
    // Most scans have no such jump: the compiled course tells so without a pass over the rows in script.
    const course = table.Course(2);
    const range = course.highest - course.lowest;
    if (!(range > 0) || !(course.largestChange > Layout.SweepChange * range))
        return 0;
    const e = table.Column(2);
    let jump = 0;
    for (let k = 1; k < e.length; ++k)
        if (Math.abs(e[k] - e[k - 1]) > Math.abs(e[jump] - e[jump > 0 ? jump - 1 : 0]))
            jump = k;
    if (!(range > 0) || jump < 2 || Math.abs(e[jump] - e[jump - 1]) <= Layout.SweepChange * range)
        return 0;
    const [restLowest, restHighest] = Layout.extent(e.slice(0, jump));
    return restHighest - restLowest <= RestBand * range ? jump : 0;
}

// The course of the scan's potential from this row on (Layout.columnCourse, rows after the time of the row before).
function sweepCourse(curve, from) {
    return from > 0 ? Layout.columnCourse([curve], 2, 1, curve.object.Column(1)[from - 1])
                    : Layout.columnCourse([curve], 2);
}

// The analyses need a polarization scan: a potential that sweeps one way (in small changes, not there and back),
// from its first row or after an open-circuit rest (sweepStart). A potential that does so is a scan whatever its
// current does (a passive metal's current is held at plateaus on both branches). Of a record that is none, the
// reason names what it holds: a current held in steps of alternating sign while the potential does not ramp in
// time (a galvanostatic record), else what the potential does. Empty when the scan is one.
function notAScan(curve, from) {
    if (isSweep(sweepCourse(curve, from)))
        return '';
    const e = Layout.columnCourse([curve], 2, 1);
    const i = Layout.columnCourse([curve], 3);
    if (i.heldInSteps && i.bothSigns && !(e.sweeps && e.rampSegments > 0 && e.ramp))
        return Layout.currentText(i) + ': this is not a polarization scan, whose current follows a potential that sweeps';
    return Layout.potentialText(e) + ': this is not a polarization scan, whose potential sweeps one way';
}

// A potential that sweeps one way.
function isSweep(e) {
    return e.sweeps && !e.turnsBack;
}

// The scan an analysis works on (scan) with the first row of its sweep, { name, object, from }, or null after the
// command said why there is none or why the record is no polarization scan. name: the command's name in its
// notices.
function scanToAnalyse(doc, name) {
    const curve = scan(doc);
    if (!curve) {
        Layout.notDone(doc, name + ': no scan in the file');
        return null;
    }
    const from = sweepStart(curve.object);
    const record = notAScan(curve, from);
    if (record) {
        Layout.notDone(doc, name + ': ' + record);
        return null;
    }
    return { name: curve.name, object: curve.object, from: from };
}

// The set-up numbers of the document's own file.
function setup(doc) {
    const items = Layout.ownFileObjects(doc);
    return {
        area: Layout.value(items, 'AREA', 1),
        density: Layout.value(items, 'DENSITY', 7.87),
        equiv: Layout.value(items, 'EQUIV', 27.92),
        betaA: Layout.value(items, 'BETAA', 0.12),
        betaC: Layout.value(items, 'BETAC', 0.12),
    };
}

// The rows of a table that a log current axis can show, as a new table of this tag (a chart keeps a table that
// is not among the document's objects in its own saved state): a row whose current lies more than six decades
// below the largest (a current of about zero, at Ecorr) would stretch the axis over dozens of empty decades, and a
// current that is no reading (see usableRows) has no place on it.
function plotted(table, column, tag) {
    const current = table.Column(column);
    const limit = Layout.CellLimit;
    let largest = 0;
    for (const v of current)
        if (v < limit && v > -limit && (v > largest || -v > largest))
            largest = v > 0 ? v : -v;
    const least = largest * 1e-6;
    const kept = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    kept.Init(tag, table.Prompt, table.Columns, table.ColumnTags(), table.ColumnPrompts(), table.ColumnUnits());
    const shown = current.map(v => v < limit && v > -limit && (v >= least || -v >= least));
    const columns = [];
    for (let c = 0; c < table.Columns; ++c)
        columns.push(table.Column(c).filter((v, k) => shown[k]));
    if (columns.length && columns[0].length)
        kept.AddArray(columns);
    return kept;
}

// Corrosion rate from the corrosion current (A) in the units of the options: factor * i/A * EW / density.
function corrosionRate(icorr, s) {
    const units = Options().Units();
    return { value: units.CRFactor * icorr / s.area * s.equiv / s.density, units: units.CRUnits };
}

// Why a corrosion rate cannot be shown (one beyond what a table holds: an area or density of about 0).
function rateText(cr, s) {
    return 'the corrosion rate comes to ' + Layout.number(cr.value) + ' ' + cr.units + ' with the set-up\'s area ' +
           Layout.number(s.area) + ' cm^2 and density ' + Layout.number(s.density) + ' g/cm^3: check the set-up';
}

// The Tafel plot: on the scan's page, the first unless an open-circuit curve's page comes before it.
function tafelChart(doc) {
    const pages = doc.Pages();
    for (let k = 1; k <= pages.Count; ++k) {
        const c = Layout.pageObject(pages.Item(k), 'TafelChart');
        if (c)
            return c;
    }
    return null;
}

// The scan as the Tafel plot shows it (its first trace), or null.
function shownScan(doc) {
    const c = tafelChart(doc);
    if (!c || c.Traces.Count < 1)
        return null;
    const table = c.Traces.Item(1).DataSource;
    return table && table.Columns >= 4 ? table : null;
}

// The rows of the scan an analysis may use, { rows, unread }: rows, those of its sweep (from the row `from` on)
// whose potential e[k] and current i[k] are readings, enabled in the scan's grid and not disabled on the Tafel plot
// (whose table is a copy of the scan, its rows known by their time); unread, how many of the sweep's rows are left
// out as no reading. A reading is a finite number within what a table's cell holds (Layout.CellLimit): a current
// written beyond a cell (1e39) is read as infinite, a "nan" cell as not a number, and either, taken into a fit,
// ends it in nonsense (a current of 1e39 in the Tafel window left "too few points on the anodic branch", one near
// Ecorr an error of the line fit's own).
function usableRows(doc, table, from, e, i) {
    const shown = shownScan(doc);
    const offShown = [];
    if (shown) {
        const flags = shown.EnabledColumn();
        for (let k = 0; k < flags.length; ++k)
            if (flags[k] === false)
                offShown.push(k);
    }
    // the time columns only where a point is disabled on the plot (most often none is)
    const off = offShown.length ? Layout.valueSet(Layout.pick(shown.Column(1), offShown)) : null;
    const t = off ? table.Column(1) : null;
    // one pass over the rows (Layout.enabledRows, from `from` on, less those off on the plot)
    const flags = table.EnabledColumn();
    const rows = [];
    const n = table.Rows;
    let unread = 0;
    // (Comparisons rather than calls such as Math.abs: a call per row costs the engine more than the rest of the pass.)
    const limit = Layout.CellLimit;
    for (let k = from; k < n; ++k) {
        const ek = e[k], ik = i[k];
        if (!(ek < limit && ek > -limit && ik < limit && ik > -limit))
            ++unread;
        else if (flags[k] !== false && !(off && off.has(t[k])))
            rows.push(k);
    }
    return { rows: rows, unread: unread };
}

// What the notices say of the rows left out as no reading (usableRows), or '' for none.
function unreadText(unread) {
    return Layout.noReadingText(unread, 'potential or current');
}

// The points the analyses work on: { e, i, selection } from the selection on the Tafel plot, or null when the
// plot has none.
function selectedPoints(doc) {
    const selection = Layout.chartSelection(tafelChart(doc), 1);
    if (!selection)
        return null;
    const e = selection.table.Column(selection.trace.YColumn), i = selection.table.Column(selection.trace.XColumn);
    return { e: Layout.pick(e, selection.rows), i: Layout.pick(i, selection.rows), selection: selection };
}

// The row of Ecorr among these rows (every row where none are given): the row of the smallest current where the
// current changes sign, both signs among the two rows on each side of it; the smallest of all where no row is
// such. A row read as 0 (a cell without a number) or of the other sign among rows of one sign is not Ecorr
// (taken for it, one such row 150 mV below Ecorr gave Rp 439.6 ohm for 1.71e4). -1 for no row.
function smallestCurrent(i, rows = null) {
    const n = rows ? rows.length : i.length;
    let best = n ? (rows ? rows[0] : 0) : -1;
    for (let m = 1; m < n; ++m) {
        const k = rows ? rows[m] : m;
        if (Math.abs(i[k]) < Math.abs(i[best]))
            best = k;
    }
    if (best < 0 || nearSignChange(i, rows, rows ? rows.indexOf(best) : best))
        return best;
    let crossing = -1; // a position in rows
    for (let m = 0; m < n; ++m)
        if ((crossing < 0 || Math.abs(i[rows ? rows[m] : m]) < Math.abs(i[rows ? rows[crossing] : crossing])) &&
            nearSignChange(i, rows, m))
            crossing = m;
    return crossing < 0 ? best : rows ? rows[crossing] : crossing;
}

// Whether both signs of current lie among the two rows on each side of the m-th row (of rows where given).
function nearSignChange(i, rows, m) {
    const n = rows ? rows.length : i.length;
    let positive = false, negative = false;
    for (let d = -2; d <= 2; ++d) {
        if (d === 0 || m + d < 0 || m + d >= n)
            continue;
        const v = i[rows ? rows[m + d] : m + d];
        positive = positive || v > 0;
        negative = negative || v < 0;
    }
    return positive && negative;
}

// The points an analysis fits, { e, i, where, unread }: the chosen points (from selectedPoints) when there are
// some (the Tafel plot shows readings only), else the usable rows of the scan (scanToAnalyse) that
// aroundEcorr(potentials, rows, k0) picks about its Ecorr (k0, the row of the smallest current), as { rows, where };
// unread: the rows left out as no reading (usableRows). Null when no point of the scan is usable.
function fitPoints(doc, curve, chosen, aroundEcorr) {
    const table = curve.object;
    if (chosen)
        return { e: chosen.e, i: chosen.i, where: Layout.windowText(chosen.selection, ''), unread: 0 };
    const all = table.Column(2), current = table.Column(3);
    const usable = usableRows(doc, table, curve.from, all, current);
    const k0 = smallestCurrent(current, usable.rows);
    if (k0 < 0)
        return null;
    const picked = aroundEcorr(all, usable.rows, k0, current);
    return Object.assign({}, picked, { e: Layout.pick(all, picked.rows), i: Layout.pick(current, picked.rows),
                                       unread: usable.unread });
}

// Least-squares line y = a + b x: { a, b }, or null for fewer than two distinct x.
function line(x, y) {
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
    return sxx > 0 ? { a: my - sxy / sxx * mx, b: sxy / sxx } : null;
}

// The starting point of the Butler-Volmer fit from the Tafel lines of both branches (log10 |I| against E on the
// points of each sign on each side of e0): { ecorr, icorr, betaA, betaC }, or a text that says what is missing.
function tafelLines(e, i, e0) {
    const branch = anodic => {
        const x = [], y = [];
        for (let k = 0; k < e.length; ++k)
            if ((anodic ? e[k] > e0 && i[k] > 0 : e[k] < e0 && i[k] < 0)) {
                x.push(e[k]);
                y.push(Math.log10(Math.abs(i[k])));
            }
        return x.length >= 3 ? line(x, y) : null;
    };
    const a = branch(true), c = branch(false);
    if (!a || !(a.b > 0))
        return 'too few points on the anodic branch';
    if (!c || !(c.b < 0))
        return 'too few points on the cathodic branch';
    // where the two lines meet: a.a + a.b E = c.a + c.b E
    const ecorr = (c.a - a.a) / (a.b - c.b);
    return { ecorr: ecorr, icorr: Math.pow(10, a.a + a.b * ecorr), betaA: 1 / a.b, betaC: -1 / c.b };
}

// The current of the fit at E: Butler-Volmer, or the one Tafel line of a fit of one branch (the other slope NaN).
function butlerVolmer(f, e) {
    const anodic = isFinite(f.betaA) ? Math.pow(10, (e - f.ecorr) / f.betaA) : 0;
    const cathodic = isFinite(f.betaC) ? Math.pow(10, -(e - f.ecorr) / f.betaC) : 0;
    return f.icorr * (anodic - cathodic);
}

// A fit of one branch (the points of its sign, at least three; the branch of more points first): the Tafel line
// of log10 |I| against E, extrapolated to the scan's Ecorr (e0) for Icorr; the other slope is NaN. Null when
// neither branch has three points or its line runs the wrong way.
function oneBranch(e, i, e0) {
    const positive = i.filter(v => v > 0).length;
    for (const anodic of positive * 2 >= i.length ? [true, false] : [false, true]) {
        const x = [], y = [];
        for (let k = 0; k < e.length; ++k)
            if (anodic ? i[k] > 0 : i[k] < 0) {
                x.push(e[k]);
                y.push(Math.log10(Math.abs(i[k])));
            }
        const l = x.length >= 3 ? line(x, y) : null;
        if (l && (anodic ? l.b > 0 : l.b < 0))
            return { ecorr: e0, icorr: Math.pow(10, l.a + l.b * e0), betaA: anodic ? 1 / l.b : NaN,
                     betaC: anodic ? NaN : -1 / l.b, chiSq: NaN, branch: anodic ? 'anodic' : 'cathodic' };
    }
    return null;
}

// The scan's Ecorr as the potential of the smallest current of its usable rows.
function scanEcorr(doc, curve) {
    const e = curve.object.Column(2), i = curve.object.Column(3);
    const k = smallestCurrent(i, usableRows(doc, curve.object, curve.from, e, i).rows);
    return k < 0 ? NaN : e[k];
}

// What makes a fit no result (empty when it is one): a number that is not finite or lies beyond what a table
// holds, a corrosion current that is not positive, or a Tafel slope that is not positive or beyond MaxBeta. A fit
// of one branch (f.branch) leaves the other slope and the chi-square empty (NaN).
function unfitted(f) {
    const given = v => !(f.branch && isNaN(v));
    const values = { Ecorr: f.ecorr, Icorr: f.icorr, 'Beta A': f.betaA, 'Beta C': f.betaC, 'Chi Squared': f.chiSq };
    for (const name in values)
        if (given(values[name]) && !(Math.abs(values[name]) < Layout.CellLimit))
            return name + ' = ' + Layout.number(values[name]);
    if (!(f.icorr > 0))
        return 'Icorr = ' + Layout.number(f.icorr) + ' A';
    for (const [name, beta] of [['Beta A', f.betaA], ['Beta C', f.betaC]])
        if (given(beta) && !(beta > 0 && beta < MaxBeta))
            return name + ' = ' + Layout.number(beta) + ' V/decade';
    return '';
}

function tafelFit(doc) {
    const curve = scanToAnalyse(doc, 'Tafel Fit');
    if (!curve)
        return;
    const table = curve.object;
    const chosen = selectedPoints(doc);
    const inner = Math.max(0, Layout.option(doc, 'TafelInner', TafelInner));
    const outer = Math.max(inner, Layout.option(doc, 'TafelOuter', TafelOuter));
    const region = CreateObject('ZelvanAnalysisUtilities.ZelvanTafelFit');
    const settings = { Inner: inner, SlopeSpan: TafelSlopeSpan, Bend: TafelBend, LoneDecades: LoneDecades };
    const used = fitPoints(doc, curve, chosen, (all, rows, k0, current) => {
        const r = region.Region(all, current, rows, Object.assign({ Ecorr: all[k0], Outer: outer }, settings));
        const ends = [r.AnodicEnd, r.CathodicEnd];
        const how = [[r.AnodicEnd, r.AnodicRises], [r.CathodicEnd, r.CathodicRises]]
            .map(([end, rises]) => !(end < outer) ? '' : rises ? 'rises' : 'bends');
        const span = windowText(inner, outer, [r.AnodicReach, r.CathodicReach], how);
        return { rows: r.Rows, leftOut: r.LeftOut, transient: r.Transient, ends: ends, how: how,
                 largest: [r.AnodicLargest, r.CathodicLargest], where: span.text, short: span.short };
    });
    if (!used)
        return Layout.notDone(doc, 'Tafel Fit: every point of the scan is disabled or holds no reading');
    // A selection's rows far off their neighbours are left out too.
    let kept = { e: used.e, i: used.i, leftOut: used.leftOut, transient: used.transient, largest: used.largest };
    const unread = unreadText(used.unread);
    if (chosen && used.e.length) {
        const r = region.Region(used.e, used.i, null,
                                Object.assign({ Ecorr: used.e[smallestCurrent(used.i)] },
                                              settings));
        kept = { e: r.LeftOut ? Layout.pick(used.e, r.Rows) : used.e, i: r.LeftOut ? Layout.pick(used.i, r.Rows) : used.i,
                 leftOut: r.LeftOut, transient: r.Transient, largest: [r.AnodicLargest, r.CathodicLargest] };
    }
    const e = kept.e, i = kept.i;
    let where = used.where;
    const k0 = smallestCurrent(i);
    const start = e.length >= 6 ? tafelLines(e, i, e[k0]) : 'fewer than six points';
    let f;
    if (typeof start === 'string') {
        // A selection of one branch (a cathodic branch that is all diffusion plateau leaves the anodic one):
        // its Tafel line, extrapolated to the scan's Ecorr.
        f = chosen ? oneBranch(e, i, scanEcorr(doc, curve)) : null;
        if (!f) {
            return Layout.notDone(doc, 'Tafel Fit: ' + start + ' in ' + where +
                                       '; select a part of the scan with both branches or one branch alone' +
                                       (unread ? '; ' + unread : ''));
        }
        const wrong = unfitted(f);
        if (wrong)
            return Layout.notDone(doc, 'Tafel Fit: the Tafel line of the ' + f.branch + ' branch over ' + where +
                                       ' gives no result (' + wrong + '); select its Tafel region');
        where += ', ' + f.branch + ' branch alone';
    } else {
        const fit = CreateObject('ZelvanAnalysisUtilities.ZelvanTafelFit');
        fit.Ecorr = start.ecorr;
        fit.Icorr = start.icorr;
        fit.BetaA = start.betaA;
        fit.BetaC = start.betaC;
        try {
            fit.Fit(e, i, 'V', 'A', 0, e.length - 1, 200, true, 1);
            f = { ecorr: fit.Ecorr, icorr: fit.Icorr, betaA: fit.BetaA, betaC: fit.BetaC, chiSq: fit.ChiSq };
        } catch (error) {
            f = null; // the notice says why in the script's words
        }
        const wrong = f ? unfitted(f) : 'the fit found none';
        if (wrong) {
            return Layout.notDone(doc, 'Tafel Fit: no Tafel lines fit the current over ' + where + ' (' + wrong +
                                       '), as where a plateau bends both branches; select the Tafel region of ' +
                                       'each branch, or of one branch alone' + (unread ? '; ' + unread : ''));
        }
    }
    const s = setup(doc);
    const cr = corrosionRate(f.icorr, s);
    if (!(Math.abs(cr.value) < Layout.CellLimit))
        return Layout.notDone(doc, 'Tafel Fit: ' + rateText(cr, s));
    const [lowest, highest] = Layout.extent(e);
    const spans = tafelSpans(f, kept.largest, [highest - f.ecorr, f.ecorr - lowest], used.ends, used.how);
    const doubt = uncertainty(spans);
    const rises = spans.filter(b => b.how === 'rises');
    const results = Layout.resultTable(doc, 'TafelResults', 'Tafel Fit', [
        { tag: 'Ecorr', prompt: 'Ecorr', units: 'V' },
        { tag: 'Icorr', prompt: 'Icorr', units: 'A' },
        { tag: 'BetaA', prompt: 'Beta A', units: 'V/decade' },
        { tag: 'BetaC', prompt: 'Beta C', units: 'V/decade' },
        { tag: 'CorrosionRate', prompt: 'Corrosion Rate', units: cr.units },
        { tag: 'ChiSq', prompt: 'Chi Squared', units: '' },
        { tag: 'Points', prompt: 'Points', units: '#' },
        { tag: 'Lowest', prompt: 'Lowest E fitted', units: 'V' },
        { tag: 'Highest', prompt: 'Highest E fitted', units: 'V' },
        { tag: 'LeftOut', prompt: 'Rows left out', units: '#' },
        { tag: 'AnodicDecades', prompt: 'Anodic Tafel span', units: 'decades' },
        { tag: 'CathodicDecades', prompt: 'Cathodic Tafel span', units: 'decades' },
        { tag: 'Uncertain', prompt: 'Uncertain', units: '' },
        { tag: 'BreaksAway', prompt: 'Breaks away upward', units: '' },
        { tag: 'NoReading', prompt: 'Rows without a reading', units: '#' },
    ], [[f.ecorr, f.icorr, f.betaA, f.betaC, cr.value, f.chiSq, e.length, lowest, highest, kept.leftOut,
         spans[0].decades, spans[1].decades, doubt ? 1 : 0, rises.length ? 1 : 0, used.unread]]);
    const units = table.ColumnUnits();
    drawTafelFit(doc, f, lowest, highest, [units[2], units[3]], doubt);
    showResults(doc, results, 'TafelResultsGrid', 5);
    const leftOut = leftOutText(kept.leftOut - kept.transient, kept.transient);
    const risen = risingText(rises);
    showTafelNotes(doc, [chosen || !used.short ? '' : 'fitted over ' + where, risen, doubt, leftOut, unread]);
    doc.Notify = 'Tafel Fit: Ecorr = ' + Layout.number(f.ecorr) + ' V, Icorr = ' + Layout.number(f.icorr) +
                 ' A, Beta A = ' + Layout.number(f.betaA) + ' V/decade, Beta C = ' + Layout.number(f.betaC) +
                 ' V/decade, Corrosion Rate = ' + Layout.number(cr.value) + ' ' + cr.units + '; fitted over ' + where +
                 ' (' + e.length + ' points)' + [risen, leftOut, unread, doubt].filter(t => t).map(t => '; ' + t).join('');
}

// The part of the default window from inner to outer (V from Ecorr) fitted, as the status names it, { text, short }:
// the span of its farthest side, and where a branch ends early (how: [anodic, cathodic], 'bends' to a plateau,
// 'rises' where it breaks away upward, '' where it does not) or the sides' spans differ (reach: V from Ecorr that
// each side spans, NaN for none; a scan cut short of outer), how far each side goes and why. short: whether it
// falls short of the window on a side.
function windowText(inner, outer, reach, how) {
    const mv = v => (v * 1000).toFixed(0);
    const spans = reach.map((v, n) => !isFinite(v) ? '' : how[n] || v < outer - WindowShort * (outer - inner) ? mv(v)
                                                                                                            : mv(outer));
    const farthest = spans.some(v => v) ? Math.max(...spans.filter(v => v).map(Number)) / 1000 : outer;
    let text = mv(inner) + ' to ' + mv(farthest) + ' mV from Ecorr';
    const short = spans.some(v => v !== mv(outer));
    if (!how.some(h => h) && Math.abs(spans[0] - spans[1]) <= WindowShort * (outer - inner) * 1000 / 2)
        return { text: text, short: short };
    const parts = ['anodic', 'cathodic'].map((name, n) => spans[n] ? name + ' to ' + spans[n] + ' mV' : 'no ' + name +
                                                                     ' point');
    const causes = [['bends', 'the current bends off its Tafel line'],
                    ['rises', 'the current breaks away upward from its Tafel line']]
        .filter(([h]) => how.includes(h)).map(([, cause]) => cause);
    if (spans.some((v, n) => !how[n] && v && v !== mv(outer)))
        causes.push('the scan ends');
    const why = causes.length ? ', where ' + causes.join(' or ').replace(' or the current ', ' or ') : '';
    text += ' (' + parts.join(', ') + why + ')';
    return { text: text, short: short };
}

// What the notices say of the rows left out as far off their neighbours (lone; of the Tafel fit, less the transient
// ones) and as a transient off a branch's Tafel line and back (transient), or ''.
function leftOutText(lone, transient) {
    const rows = (count, one, more) => count + (count === 1 ? ' row ' + one : ' rows ' + more);
    const said = [];
    if (lone > 0)
        said.push(rows(lone, 'far off its neighbours', 'far off their neighbours') + ' left out (a reading a decade ' +
                  'or more off, or of no current, as where a range changes)');
    if (transient > 0)
        said.push(rows(transient, 'off the Tafel line and back', 'off the Tafel line and back') + ' left out (a ' +
                  'short transient, as a metastable pit makes: the current returns to its line after it, so it does ' +
                  'not break away)');
    return said.join('; ');
}

// What the notices say of branches that break away upward from their Tafel lines (tafelSpans, how 'rises'), or ''.
function risingText(rises) {
    if (!rises.length)
        return '';
    return rises.map(b => 'the ' + b.name + ' current breaks away upward from its Tafel line ' +
                          (b.end * 1000).toFixed(0) + ' mV from Ecorr').join(', and ') +
           ' (pitting, or another reaction): fitted only up to there';
}

// How far each branch of the fit follows its Tafel line: [anodic, cathodic], each { name, end, how, decades }
// with end the distance from Ecorr (V) where the branch's points end (where the default window's branch ends
// early, ends; else the farthest point fitted on its side, reach), how 'bends' or 'rises' where it ends early
// (how; '' else), and decades the decades of current of its Tafel line above Icorr: from Icorr to the largest
// current fitted on the branch (largest; NaN where none is).
function tafelSpans(f, largest, reach, ends, how) {
    return ['anodic', 'cathodic'].map((name, n) => {
        const early = how ? how[n] : '';
        return { name: name, end: early ? ends[n] : reach[n], how: early,
                 decades: largest[n] > 0 ? Math.log10(largest[n] / f.icorr) : NaN };
    });
}

// Why the fit's Icorr and slopes are uncertain, or '' where they are not: a branch fitted spans less than
// TafelDecades of current above Icorr, so the line's slope and where it meets the other cannot be told from a
// bend or from the curve near Ecorr (a plateau there makes the Tafel slopes too large and Icorr too high). A
// branch with no point fitted (a fit of the other branch alone) is not judged.
function uncertainty(spans) {
    const short = spans.filter(b => b.decades < TafelDecades);
    if (!short.length)
        return '';
    const ending = { bends: ' bends off its Tafel line ', rises: ' breaks away upward from its Tafel line ',
                     '': '\'s points end ' };
    return 'Icorr and the Tafel slopes are uncertain: ' + short.map(b => 'the ' + b.name + ' branch' + ending[b.how] +
        (b.end * 1000).toFixed(0) + ' mV from Ecorr, ' + Math.max(0, b.decades).toFixed(2) +
        ' decades of current above Icorr').join(', and ') + ', where a Tafel line needs ' + TafelDecades +
        ' decades to be told from a bend or from the curve near Ecorr';
}

// What the Tafel fit says beyond its numbers (texts, empty ones left out), in notes on the page "Results" (the
// lower left; the polarization resistance's grid then takes the lower right), printed whole in the report. Notes
// shown by an earlier fit are kept, saying that this one has nothing to add.
function showTafelNotes(doc, texts) {
    const said = texts.filter(t => t);
    if (!said.length && !Layout.object(doc, 'TafelNotes'))
        return;
    const page = Layout.page(doc, 'Results', 'Results');
    Layout.showNotes(doc, page, 'TafelNotes', 'Tafel Fit',
                     said.length ? said.map(t => t.charAt(0).toUpperCase() + t.slice(1) + '.').join('\n')
                                 : 'The last Tafel fit left no row out, and each branch it fitted follows its Tafel ' +
                                   'line far enough to tell Icorr and the slopes.', 3);
    placeRpGrid(page);
}

// The polarization resistance's grid on the page "Results": the lower row, or its right half beside the Tafel
// fit's notes.
function placeRpGrid(page) {
    const grid = page.Objects.Exists('RpResultsGrid') ? page.Objects.Item('RpResultsGrid') : null;
    const quadrant = page.Objects.Exists('TafelNotes') ? 4 : 8;
    if (grid && grid.Quadrant !== quadrant) {
        grid.Quadrant = quadrant;
        page.QuadrantVerticalPercentage = page.QuadrantVerticalPercentage; // lays the page out again
    }
}

// The fitted curve over the potentials fitted (lowest..highest), both Tafel lines from Ecorr out to the farther
// of those ends, and Ecorr and Icorr marked, on the Tafel plot; each with its legend entry; the title says when the
// numbers are uncertain (doubt, from uncertainty). Their tables carry the
// scan's units of potential and current, which the plot asks of every trace it draws.
function drawTafelFit(doc, f, lowest, highest, units, doubt) {
    const c = tafelChart(doc);
    const steps = 240;
    const e = [], i = [];
    for (let k = 0; k <= steps; ++k) {
        e.push(lowest + (highest - lowest) * k / steps);
        i.push(butlerVolmer(f, e[k]));
    }
    const curveFit = Layout.keepTable(doc, plotted(Layout.columnsTable('TafelFitCurve', 'Tafel Fit', ['Voltage', 'Current'],
                                                                units, [e, i]), 1, 'TafelFitCurve'),
                                      'TafelFitCurve');
    const reach = Math.max(highest - f.ecorr, f.ecorr - lowest, 0.01);
    const branch = (sign, beta) => {
        const le = [], li = [];
        for (let k = 0; k <= 20; ++k) {
            const eta = sign * reach * k / 20;
            le.push(f.ecorr + eta);
            li.push(sign * f.icorr * Math.pow(10, sign * eta / beta));
        }
        return [le, li];
    };
    const anodic = Layout.keepTable(doc, Layout.columnsTable('TafelAnodicLine', 'Anodic Tafel line', ['Voltage', 'Current'],
                                                      units, branch(1, f.betaA)), 'TafelAnodicLine');
    const cathodic = Layout.keepTable(doc, Layout.columnsTable('TafelCathodicLine', 'Cathodic Tafel line',
                                                        ['Voltage', 'Current'], units, branch(-1, f.betaC)),
                                      'TafelCathodicLine');
    if (!c)
        return;
    c.Fits.Clear();
    c.Fits.Add('Tafel', 2, ['Ecorr', 'Icorr', 'Beta A', 'Beta C'], [f.ecorr, f.icorr, f.betaA, f.betaC],
               ['V', 'A', 'V/decade', 'V/decade'], [0, 0, 0, 0], curveFit, 1, 0);
    for (let k = c.Traces.Count; k >= 1; --k) {
        const trace = c.Traces.Item(k);
        if (trace.Category === TafelLineCategory)
            c.Traces.Remove(k);
        else if (trace.Category & 2048)
            trace.LegendText = f.branch ? 'Tafel fit, ' + f.branch + ' branch' : 'Butler-Volmer fit';
    }
    const mv = beta => (beta * 1000).toFixed(0) + ' mV/dec';
    if (isFinite(f.betaA))
        Layout.addTrace(c, { table: anodic, x: 1, y: 0, category: TafelLineCategory,
                             legend: 'Anodic Tafel line ' + mv(f.betaA) });
    if (isFinite(f.betaC))
        Layout.addTrace(c, { table: cathodic, x: 1, y: 0, category: TafelLineCategory,
                             legend: 'Cathodic Tafel line ' + mv(f.betaC) });
    // Ecorr and Icorr where the Tafel lines meet; their values are in the title
    c.Peaks.Clear();
    c.Peaks.Add(f.icorr, f.ecorr, 0).Label = 'Ecorr, Icorr';
    c.Title = 'Tafel Fit: Ecorr = ' + Layout.number(f.ecorr) + ' V, Icorr = ' + Layout.number(f.icorr) + ' A' +
              (doubt ? ' (uncertain: a Tafel line spans too few decades of current)' : '');
    c.Refresh();
}

function polarizationResistance(doc) {
    const curve = scanToAnalyse(doc, 'Polarization Resistance');
    if (!curve)
        return;
    const table = curve.object;
    const range = Layout.option(doc, 'RpRange', LinearRange);
    const chosen = selectedPoints(doc);
    // Without a selection: the rows within the range about Ecorr, as one run around it.
    const used = fitPoints(doc, curve, chosen, (all, rows, k0) => {
        const at = rows.indexOf(k0);
        let lo = at, hi = at;
        while (lo > 0 && Math.abs(all[rows[lo - 1]] - all[k0]) <= range + 1e-6)
            --lo;
        while (hi < rows.length - 1 && Math.abs(all[rows[hi + 1]] - all[k0]) <= range + 1e-6)
            ++hi;
        return { rows: rows.slice(lo, hi + 1), where: 'within ' + range * 1000 + ' mV of Ecorr' };
    });
    if (!used)
        return Layout.notDone(doc, 'Polarization Resistance: every point of the scan is disabled or holds no reading');
    const near = chosen ? used.i.map(() => true) : farOff(used.i).map(off => !off);
    const e = used.e.filter((v, k) => near[k]), i = used.i.filter((v, k) => near[k]), where = used.where;
    const leftOut = leftOutText(used.i.length - i.length, 0);
    const unread = [leftOut, unreadText(used.unread)].filter(t => t).join('; ');
    if (e.length < 3)
        return Layout.notDone(doc, 'Polarization Resistance: too few points ' + where + (unread ? '; ' + unread : ''));
    const ecorr = e[smallestCurrent(i)];
    // A line of E against I needs currents that differ (a record whose current is held there has none).
    if (i.every(v => v === i[0]))
        return Layout.notDone(doc, 'Polarization Resistance: the current is ' + Layout.number(i[0]) + ' A at every one ' +
                                   'of the ' + e.length + ' points ' + where + ': no line of E against I to fit');
    const points = Layout.columnsTable('RpPoints', 'Points', ['Current', 'Voltage'], ['A', 'V'], [i, e]);
    const fit = CreateObject('ZelvanAnalysisUtilities.ZelvanLinFit');
    fit.SetDataSource(points, 0, 1, false, false); // E against I: the slope is Rp
    fit.Fit(0, e.length - 1);
    const rp = fit.Slope;
    const s = setup(doc);
    const b = s.betaA * s.betaC / (Math.LN10 * (s.betaA + s.betaC));
    const icorr = b / rp;
    if (!(rp !== 0 && Math.abs(rp) < Layout.CellLimit && Math.abs(icorr) < Layout.CellLimit))
        return Layout.notDone(doc, 'Polarization Resistance: the line of E against I ' + where + ' gives Rp = ' +
                                   Layout.number(rp) + ' ohm, no resistance to report');
    const cr = corrosionRate(icorr, s);
    if (!(Math.abs(cr.value) < Layout.CellLimit))
        return Layout.notDone(doc, 'Polarization Resistance: ' + rateText(cr, s));
    const [lowest, highest] = Layout.extent(e);
    const span = chosen ? (highest - lowest) / 2 : range;
    const results = Layout.resultTable(doc, 'PolarizationResistance', 'Polarization Resistance', [
        { tag: 'Ecorr', prompt: 'Ecorr', units: 'V' },
        { tag: 'Rp', prompt: 'Rp', units: 'ohm' },
        { tag: 'RpArea', prompt: 'Rp x Area', units: 'ohm cm^2' },
        { tag: 'Icorr', prompt: 'Icorr', units: 'A' },
        { tag: 'CorrosionRate', prompt: 'Corrosion Rate', units: cr.units },
        { tag: 'r', prompt: 'r', units: '' },
        { tag: 'Range', prompt: 'Range', units: 'V' },
        { tag: 'Points', prompt: 'Points', units: '#' },
        { tag: 'NoReading', prompt: 'Rows without a reading', units: '#' },
    ], [[ecorr, rp, rp * s.area, icorr, cr.value, fit.r, span, e.length, used.unread]]);
    showResults(doc, results, 'RpResultsGrid', 8);
    placeRpGrid(Layout.page(doc, 'Results', 'Results'));
    doc.Notify = 'Polarization Resistance: Rp = ' + Layout.number(rp) + ' ohm, Icorr = ' + Layout.number(icorr) +
                 ' A, Corrosion Rate = ' + Layout.number(cr.value) + ' ' + cr.units + '; fitted ' +
                 (chosen ? 'over ' : '') + where + ' (' + e.length + ' points)' + (unread ? '; ' + unread : '');
}

// Which of these currents (in the scan's order, about Ecorr) lie far off their neighbours: more than RpSpread times
// the median change of current from one row to the next from the median of their own and their two neighbours' on
// each side (the five nearest at the ends). Along the line E against I follows about Ecorr that median is the
// row's own value or two steps from it, and noise moves both alike; one or two
// readings far off (60 A among microamperes, as a range change or an overload writes) move neither (taken into
// the line, one gave Rp = 0.00011 ohm for 1.74e4). None where the current does not change.
function farOff(currents) {
    const n = currents.length;
    if (n < 5)
        return currents.map(() => false);
    const step = Layout.medianStep(currents, (a, b) => a - b);
    return currents.map((v, k) => {
        const from = Math.min(Math.max(k - 2, 0), n - 5);
        const median = currents.slice(from, from + 5).sort((a, b) => a - b)[2];
        return step > 0 && Math.abs(v - median) > RpSpread * step;
    });
}

function showResults(doc, table, tag, quadrant) {
    const page = Layout.page(doc, 'Results', 'Results');
    Layout.showGrid(page, table, tag, quadrant);
}

// Further scans overlaid on the Tafel plot.
function overlay(doc, files) {
    Layout.overlayFiles(doc, files, tafelChart(doc), (t, file) => t.object.Columns >= 4
        ? { table: plotted(t.object, 3, t.name), x: 3, y: 2, category: 512,
            legend: t.name + ' (' + file.replace(/^.*\//, '') + ')' }
        : null);
}
