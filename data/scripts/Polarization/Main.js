// Analysis of potentiodynamic polarization scans. The first page shows the scan as a Tafel plot (potential
// against the current on a log scale, without the rows of about zero current) above a set-up view, beside the
// scan's grid; a page per further table and the page "Set-up" follow.
// The layout functions are the shared module Layout.
//
// Menu "Corrosion", in this order (QC command k runs the k-th):
//   1. Tafel Fit (miPolTafelFit): Butler-Volmer fit of the whole scan: Ecorr, Icorr, both Tafel slopes and the
//      corrosion rate in the units of the options (Tools > Options > Units).
//   2. Polarization Resistance (miPolResistance): line fit of E against I within 10 mV (the script option
//      "RpRange", in V) of Ecorr (the potential of the smallest current): Rp, and Icorr
//      and the corrosion rate by Stern-Geary with the Tafel constants of the set-up (BETAA, BETAC).
// Results: the tables "TafelResults" and "PolarizationResistance" of the document's objects, shown in grids on
// the page "Results", the Tafel fit also as a fit on the Tafel plot and in its title; each command also writes its
// numbers to the status (Notify).

const Commands = [
    { id: 'miPolTafelFit', caption: '&Tafel Fit', help: 2101, run: tafelFit },
    { id: 'miPolResistance', caption: '&Polarization Resistance', help: 2102, run: polarizationResistance },
];
const MenuHelp = 2100;
const HelpPage = 'PolarizationAnalysis.html';
// V on each side of Ecorr for the polarization resistance: the script option "RpRange", by default 0.010.
const LinearRange = 0.010;

const Menu = {
    caption: '&Corrosion', id: 'mnuPolarization', helpId: MenuHelp, commands: Commands, helpPage: HelpPage,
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
        const tafel = first && table.object.Columns >= 4
            ? page => Layout.chart(page, 'TafelChart', table.name,
                                   [{ table: plotted(table.object, 3, table.name), x: 3, y: 2,
                                      legend: table.name }],
                                   { x: { title: 'Current (A)', log: true }, y: { title: 'Potential (V)' } }, 1)
            : undefined;
        Layout.addTablePage(doc, table, first, items, tafel);
        first = false;
    }
    Layout.addSetupPage(doc, items);
}

// The scan the analyses work on: the first table of the document's own file.
function scan(doc) {
    const tables = Layout.tables(Layout.ownFileObjects(doc)).filter(t => t.object.Columns >= 4 && t.object.Rows > 0);
    return tables.length ? tables[0] : null;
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
// below the largest (a current of about zero, at Ecorr) would stretch the axis over dozens of empty decades.
function plotted(table, column, tag) {
    const current = table.Column(column);
    let largest = 0;
    for (const v of current)
        largest = Math.max(largest, Math.abs(v));
    const kept = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    kept.Init(tag, table.Prompt, table.Columns, table.ColumnTags(), table.ColumnPrompts(), table.ColumnUnits());
    const columns = [];
    for (let c = 0; c < table.Columns; ++c)
        columns.push(table.Column(c).filter((v, k) => Math.abs(current[k]) >= largest * 1e-6));
    if (columns.length && columns[0].length)
        kept.AddArray(columns);
    return kept;
}

// Corrosion rate from the corrosion current (A) in the units of the options: factor * i/A * EW / density.
function corrosionRate(icorr, s) {
    const units = Options().Units();
    return { value: units.CRFactor * icorr / s.area * s.equiv / s.density, units: units.CRUnits };
}

function tafelChart(doc) {
    const page = doc.Pages().Item(1);
    return Layout.pageObject(page, 'TafelChart');
}

function tafelFit(doc) {
    const curve = scan(doc);
    if (!curve)
        return Layout.notDone(doc, 'Tafel Fit: no scan in the file');
    const table = curve.object;
    const e = table.Column(2), i = table.Column(3);
    const fit = CreateObject('ZelvanAnalysisUtilities.ZelvanTafelFit');
    const fitted = fit.Fit(e, i, 'V', 'A', 0, e.length - 1, 200, false, 1);
    const s = setup(doc);
    const cr = corrosionRate(fit.Icorr, s);
    const results = Layout.resultTable(doc, 'TafelResults', 'Tafel Fit', [
        { tag: 'Ecorr', prompt: 'Ecorr', units: 'V' },
        { tag: 'Icorr', prompt: 'Icorr', units: 'A' },
        { tag: 'BetaA', prompt: 'Beta A', units: 'V/decade' },
        { tag: 'BetaC', prompt: 'Beta C', units: 'V/decade' },
        { tag: 'CorrosionRate', prompt: 'Corrosion Rate', units: cr.units },
        { tag: 'ChiSq', prompt: 'Chi Squared', units: '' },
    ], [[fit.Ecorr, fit.Icorr, fit.BetaA, fit.BetaC, cr.value, fit.ChiSq]]);
    const curveFit = Layout.keepTable(doc, plotted(fitted, 1, 'TafelFitCurve'), 'TafelFitCurve');
    const c = tafelChart(doc);
    if (c) {
        c.Fits.Clear();
        c.Fits.Add('Tafel', 2048, ['Ecorr', 'Icorr', 'Beta A', 'Beta C'],
                   [fit.Ecorr, fit.Icorr, fit.BetaA, fit.BetaC], ['V', 'A', 'V/decade', 'V/decade'],
                   [0, 0, 0, 0], curveFit, 1, 0);
        c.Title = 'Tafel Fit: Ecorr = ' + Layout.number(fit.Ecorr) + ' V, Icorr = ' + Layout.number(fit.Icorr) + ' A';
        c.Refresh();
    }
    showResults(doc, results, 'TafelResultsGrid', 5);
    doc.Notify = 'Tafel Fit: Ecorr = ' + Layout.number(fit.Ecorr) + ' V, Icorr = ' + Layout.number(fit.Icorr) +
                 ' A, Beta A = ' + Layout.number(fit.BetaA) + ' V/decade, Beta C = ' + Layout.number(fit.BetaC) +
                 ' V/decade, Corrosion Rate = ' + Layout.number(cr.value) + ' ' + cr.units;
}

function polarizationResistance(doc) {
    const curve = scan(doc);
    if (!curve)
        return Layout.notDone(doc, 'Polarization Resistance: no scan in the file');
    const table = curve.object;
    const e = table.Column(2), i = table.Column(3);
    // Ecorr: the potential of the smallest current.
    let k0 = 0;
    for (let k = 1; k < i.length; ++k)
        if (Math.abs(i[k]) < Math.abs(i[k0]))
            k0 = k;
    const ecorr = e[k0];
    const range = Layout.option(doc, 'RpRange', LinearRange);
    // The rows within the range about Ecorr, as one run around the row of Ecorr.
    let lo = k0, hi = k0;
    while (lo > 0 && Math.abs(e[lo - 1] - ecorr) <= range + 1e-6)
        --lo;
    while (hi < e.length - 1 && Math.abs(e[hi + 1] - ecorr) <= range + 1e-6)
        ++hi;
    if (hi - lo < 2)
        return Layout.notDone(doc, 'Polarization Resistance: too few points within ' + range * 1000 + ' mV of Ecorr');
    const fit = CreateObject('ZelvanAnalysisUtilities.ZelvanLinFit');
    fit.SetDataSource(table, 3, 2, false, false); // E against I: the slope is Rp
    fit.Fit(lo, hi);
    const rp = fit.Slope;
    const s = setup(doc);
    const b = s.betaA * s.betaC / (Math.LN10 * (s.betaA + s.betaC));
    const icorr = b / rp;
    const cr = corrosionRate(icorr, s);
    const results = Layout.resultTable(doc, 'PolarizationResistance', 'Polarization Resistance', [
        { tag: 'Ecorr', prompt: 'Ecorr', units: 'V' },
        { tag: 'Rp', prompt: 'Rp', units: 'ohm' },
        { tag: 'RpArea', prompt: 'Rp x Area', units: 'ohm cm^2' },
        { tag: 'Icorr', prompt: 'Icorr', units: 'A' },
        { tag: 'CorrosionRate', prompt: 'Corrosion Rate', units: cr.units },
        { tag: 'r', prompt: 'r', units: '' },
        { tag: 'Range', prompt: 'Range', units: 'V' },
        { tag: 'Points', prompt: 'Points', units: '#' },
    ], [[ecorr, rp, rp * s.area, icorr, cr.value, fit.r, range, hi - lo + 1]]);
    showResults(doc, results, 'RpResultsGrid', 8);
    doc.Notify = 'Polarization Resistance: Rp = ' + Layout.number(rp) + ' ohm, Icorr = ' + Layout.number(icorr) +
                 ' A, Corrosion Rate = ' + Layout.number(cr.value) + ' ' + cr.units;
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
