// Analysis of potentiostatic impedance spectra. The page "Impedance" shows the spectrum as a Nyquist chart
// (Zreal against -Zimag at one-to-one scale) and a Bode chart (|Z| on a log axis, the phase on Y2, against the
// frequency on a log axis) above its grid; the page "Set-up" follows. The layout functions are the shared module
// Layout.
//
// Menu "Impedance", in this order (QC command k runs the k-th):
//   1. Kramers-Kronig Test (miEisKramersKronig): residuals of a fit to RC elements of four time constants per
//      decade, in percent of |Z| on one axis of a chart of their own on the page "Kramers-Kronig" (the tables
//      "KKResults" and "KKResiduals").
//   2. Fit Circuit (miEisFitSimplexLM): simplex search from the model's start values, then Levenberg-Marquardt
//      from its result, then Levenberg-Marquardt from the model's start values - the default, since
//      Levenberg-Marquardt alone may end at its iteration limit far from the optimum when it starts far from it,
//      while the simplex may leave a parameter in the corner of a limit that no method started from its result
//      leaves; the least objective of all is kept, never worse than either method alone reaches.
//   3. Fit Circuit by Simplex (miEisFitSimplex).
//   4. Fit Circuit by Levenberg-Marquardt (miEisFitLM), from the model's start values.
// A circuit fit asks for a model (".MDL") of the Models folder; in QC mode it takes RandlesCpeWarburg.MDL. The
// fits keep the model's limits; a parameter whose two limits are equal is held fixed. The fitted parameters:
// the table "EisFitResults" (a column per parameter, tagged with its label and carrying its units; the values
// in row 0, their errors in row 1, not a number where no method computed one), shown in a grid on the page
// "Fit"; the points taken, the objective kept and how the run ended in "EisFitInfo"; the fit's account (method,
// objective, stages and iterations, points left out, status, every parameter as it ended) in the notes
// "EisFitNotes", shown below the grid and printed whole in the report; the model's curve (the table
// "EisFitCurve") drawn as a fit on both charts; a summary in the status (Notify). When Levenberg-Marquardt
// meets a singular matrix it goes on with the parameters without influence held; of every stage the result of
// least weighted sum of squares is kept, drawn and saved, and the status names the stage kept, says why a
// method did not finish (the values of a stage that did not finish are kept when they are the best, but they are
// no result), names each parameter left at a limit or at the end of its range (which get no error), and names
// the parameters the spectrum does not determine (two whose effects on the curve are proportional cannot be told
// apart; one without effect, or whose error is many times its value, is not determined) or determines poorly
// (one whose error is larger than its value).
// Both analyses leave out points the user disabled on either chart, points whose frequency or impedance is not a
// finite number within a cell's range, points whose frequency is not positive or whose impedance is zero (so such a
// file cannot stall them), a point far off its neighbours along the frequency (lonePoints), and, when the script option
// "ExcludeInductive" is not 0, the inductive points at the highest frequencies; they say how many.
// The fits' limits are script options: "SimplexSteps" (5000), "SimplexTolerance" (1e-9), "LMIterations" (200).
// Further spectra overlaid (File > Overlay) are drawn on both charts.

// A fit's steps: each runs one method, from the best result of the steps before it, or from the model's start
// values (the first step, and a step marked fromStart).
const DefaultFit = [{ method: 'simplex' }, { method: 'lm' }, { method: 'lm', fromStart: true }];
const Commands = [
    { id: 'miEisKramersKronig', caption: '&Kramers-Kronig Test', help: 2501, run: kramersKronig },
    { id: 'miEisFitSimplexLM', caption: '&Fit Circuit (Simplex, then Levenberg-Marquardt)...', help: 2502,
      run: doc => fitCircuit(doc, DefaultFit) },
    { id: 'miEisFitSimplex', caption: 'Fit Circuit by &Simplex...', help: 2503,
      run: doc => fitCircuit(doc, [{ method: 'simplex' }]) },
    { id: 'miEisFitLM', caption: 'Fit Circuit by &Levenberg-Marquardt...', help: 2504,
      run: doc => fitCircuit(doc, [{ method: 'lm' }]) },
];
const MenuHelp = 2500;
const HelpPage = 'ImpedanceAnalysis.html';
const DefaultModel = 'RandlesCpeWarburg.MDL';
// Columns of the spectrum ("ZCURVE": Pt, Time, Freq, Zreal, Zimag, Zsig, Zmod, Zphz) and of a model curve
// (Freq, ZFitReal, ZFitImag, -ZFitImag, ZFitMod, ZFitPhz).
const Z = { freq: 2, real: 3, imag: 4, mod: 6, phase: 7 };
const Fit = { freq: 0, real: 1, minusImag: 3, mod: 4, phase: 5 };
// The fits' limits: script options (Layout.option) with these defaults.
const Limits = { SimplexSteps: 5000, SimplexTolerance: 1e-9, LMIterations: 200, ExcludeInductive: 0 };

const Menu = {
    caption: '&Impedance', id: 'mnuImpedance', helpId: MenuHelp, commands: Commands, helpPage: HelpPage,
    columns: [{ name: 'Pt', units: '#' }, { name: 'Time', units: 's' }, { name: 'Freq', units: 'Hz' },
              { name: 'Zreal', units: 'ohm' }, { name: 'Zimag', units: 'ohm' }, { name: 'Zsig', units: 'V' },
              { name: 'Zmod', units: 'ohm' }, { name: 'Zphz', units: '\u00b0' }],
};

function Main(doc, qcNumber = 0) {
    Layout.start(doc, qcNumber, Menu, layOut);
}

function MenuHandler(name, files = null) {
    const doc = ActiveDocument;
    if (!doc)
        return;
    // The program runs this handler without showing its errors: the status tells the user what failed.
    try {
        if (name === 'miFilePrint')
            print(doc);
        else if (name === 'miFileOverlay')
            overlay(doc, files);
        else
            Layout.runCommand(Commands, name, doc);
    } catch (e) {
        doc.Notify = 'Impedance: ' + (e.description || e.message || String(e));
        throw e;
    }
}

// ---- layout ------------------------------------------------------------------------------------------------

// The spectrum of a data file's objects (its first table of the spectrum's columns), or null.
function spectrumOf(items) {
    const tables = Layout.dataTables(items, Menu.columns);
    return tables.length ? tables[0].object : null;
}

// The spectrum the analyses work on: that of the document's own file.
function spectrum(doc) {
    const curve = spectrumOf(Layout.ownFileObjects(doc));
    if (!curve)
        throw new Error('The document holds no impedance spectrum.');
    return curve;
}

// Zreal against -Zimag, the way a Nyquist chart shows a spectrum, as a table of the document under this key.
function nyquistPoints(doc, curve, key) {
    const re = curve.Column(Z.real), im = curve.Column(Z.imag);
    return Layout.resultTable(doc, key, 'Nyquist ' + curve.Prompt,
                              [{ tag: 'Zreal', prompt: 'Zreal', units: 'ohm' },
                               { tag: '-Zimag', prompt: '-Zimag', units: 'ohm' }],
                              re.map((r, k) => [r, -im[k]]));
}

function layOut(doc) {
    const items = Layout.ownFileObjects(doc);
    const curve = spectrumOf(items);
    if (!curve)
        throw new Error('The document holds no impedance spectrum.');
    const page = doc.Pages().Item(1);
    page.Caption = 'Impedance';
    page.QuadrantHorizontalPercentage = 0.5;
    page.QuadrantVerticalPercentage = 0.55;
    const nyquist = Layout.chart(page, 'NyquistChart', 'Nyquist', [{ table: nyquistPoints(doc, curve, 'Nyquist'), x: 0, y: 1 }],
                                 { x: { title: 'Zreal (ohm)' }, y: { title: '-Zimag (ohm)' } }, 1);
    nyquist.OneToOne = true;
    Layout.chart(page, 'BodeChart', 'Bode', [{ table: curve, x: Z.freq, y: Z.mod, y2: Z.phase }],
                 { x: { title: 'Frequency (Hz)', log: true }, y: { title: '|Z| (ohm)', log: true },
                   y2: { title: 'Phase (\u00B0)' } }, 2);
    Layout.addGrid(page, { name: 'ZCURVE', object: curve }, 8);
    Layout.addSetupPage(doc, items);
}

function charts(doc) {
    const page = doc.Pages().Item(1);
    return { nyquist: Layout.pageObject(page, 'NyquistChart'), bode: Layout.pageObject(page, 'BodeChart') };
}

// ---- the points an analysis takes -------------------------------------------------------------------------

// A frequency or impedance that is not a finite number within what a table's cell holds (Layout.CellLimit) is no
// reading (a cell the instrument wrote as "nan" or "inf", an export's overflow): such a point is left out of every
// analysis and counted apart, as every family leaves out and says such rows, so that the user learns that the file
// holds points that were not measured.

// A point far off its neighbours (a range-change glitch, a spike: one Zreal written 60 times too large) is no
// impedance of the cell: judged with it, the Kramers-Kronig test calls the whole spectrum invalid and a fit bends to
// it. A point is such where its log |Z| lies more than LoneDecades, or its phase more than LoneDegrees, from the
// median of the five points about it along the frequency (its own and its two neighbours' on each side), beyond the
// spectrum's own step (the median change from one point to the next, of log |Z| and of the phase): a spectrum's
// course through five points, however steep, leaves its middle point at that median, as an inductive loop, a
// Warburg tail or a vanishing CPE do. Two such points side by side are found too (three of the five stay on the
// course). The two points at each end of the spectrum are judged against the five nearest, with a further allowance
// of the largest change between those of the others, once for each place they lie off the middle (the course moves
// on beside them on one side only). Points whose five do not move one way in frequency are not judged. Every valid
// point counts as a neighbour, disabled or not.
const LoneDecades = 0.5, LoneDegrees = 20;

// The angle a - b in degrees, within (-180, 180].
function angleBetween(a, b) {
    const d = (a - b) % 360;
    return d > 180 ? d - 360 : d <= -180 ? d + 360 : d;
}

// How far the value of point k lies from the median of the five points from `lo` on (q: the values, change: the
// difference of two), beyond the allowance for a point off the middle of the five (see LoneDecades).
function offCourse(q, change, k, lo) {
    const d = [];
    let local = 0;
    for (let j = lo; j < lo + 5; ++j) {
        d.push(change(q[j], q[k]));
        if (j > lo && j !== k && j - 1 !== k)
            local = Math.max(local, Math.abs(change(q[j], q[j - 1])));
    }
    d.sort((a, b) => a - b);
    return Math.abs(d[2]) - Math.abs(k - lo - 2) * local;
}

// The indices (into f, re, im: the valid points in file order) of the points far off their neighbours (see
// LoneDecades).
function lonePoints(f, re, im) {
    const n = f.length;
    const logMod = re.map((r, k) => Math.log10(Math.hypot(r, im[k])));
    const phase = re.map((r, k) => Math.atan2(im[k], r) * 180 / Math.PI);
    const difference = (a, b) => a - b;
    const modStep = Layout.medianStep(logMod, difference), phaseStep = Layout.medianStep(phase, angleBetween);
    const lone = [];
    for (let k = 0; n >= 5 && k < n; ++k) {
        const lo = Math.min(Math.max(k - 2, 0), n - 5);
        let down = true, up = true;
        for (let j = lo + 1; j < lo + 5; ++j) {
            down = down && f[j] < f[j - 1];
            up = up && f[j] > f[j - 1];
        }
        if ((down || up) && (offCourse(logMod, difference, k, lo) > LoneDecades + modStep ||
                             offCourse(phase, angleBetween, k, lo) > LoneDegrees + phaseStep))
            lone.push(k);
    }
    return lone;
}

// The points of the spectrum that the Kramers-Kronig test and the circuit fits take. Points whose frequency or
// impedance is no reading (see above), whose frequency is zero or negative, or whose impedance is zero, are never
// taken (a fit's model and the test's circuit cannot be evaluated there). Of the others, a point the user disabled on
// either chart is left out, and so, when the script option "ExcludeInductive" is not 0, is every point with a
// positive imaginary part at a frequency above the highest one at which the imaginary part is negative (the
// inductance of the cables, which a model without an inductor cannot follow). A point far off its neighbours
// (lonePoints) is left out unless the user disabled it.
// Returns { total, f, re, im, mod, use, unread, invalid, disabled, lone, loneNames, inductive, above }: the arrays
// hold the valid points in file order, use[k] true for those taken; unread counts the points that are no reading,
// invalid those of a zero or negative frequency or a zero impedance, lone those far off their neighbours (loneNames
// names the first: "ZCURVE point 30"); above is the frequency the inductive points lie above.
function analysisPoints(doc, curve) {
    const f = curve.Column(Z.freq), re = curve.Column(Z.real), im = curve.Column(Z.imag);
    const n = f.length;
    const enabled = curve.EnabledColumn();
    const nyquist = Layout.object(doc, 'Nyquist');
    const shown = nyquist && nyquist.Rows === n ? nyquist.EnabledColumn() : null;
    const pts = { total: n, f: [], re: [], im: [], mod: [], use: [], unread: 0, invalid: 0, disabled: 0, lone: 0,
                  loneNames: [], inductive: 0, above: NaN };
    const limit = Layout.CellLimit; // once, not a lookup per point
    const reading = x => x < limit && x > -limit;
    const valid = [];
    let highestNegative = -Infinity;
    for (let k = 0; k < n; ++k) {
        const read = reading(f[k]) && reading(re[k]) && reading(im[k]);
        const mod = Math.hypot(re[k], im[k]);
        const ok = read && f[k] > 0 && isFinite(mod) && mod > 0;
        valid.push(ok);
        if (!read)
            ++pts.unread;
        else if (!ok)
            ++pts.invalid;
        else if (im[k] < 0)
            highestNegative = Math.max(highestNegative, f[k]);
    }
    const excludeInductive = Layout.option(doc, 'ExcludeInductive', Limits.ExcludeInductive) !== 0
                             && highestNegative > -Infinity;
    if (excludeInductive)
        pts.above = highestNegative;
    const rows = valid.map((ok, k) => k).filter(k => valid[k]);
    const lone = lonePoints(rows.map(k => f[k]), rows.map(k => re[k]), rows.map(k => im[k])).map(j => rows[j]);
    const pt = lone.length ? curve.Column(0) : null;
    for (let k = 0; k < n; ++k) {
        if (!valid[k])
            continue;
        let use = true;
        if (enabled[k] === false || (shown && shown[k] === false)) {
            use = false;
            ++pts.disabled;
        } else if (lone.includes(k)) {
            use = false;
            if (pts.lone++ < 3)
                pts.loneNames.push(String(pt[k]));
        } else if (excludeInductive && im[k] > 0 && f[k] > highestNegative) {
            use = false;
            ++pts.inductive;
        }
        pts.f.push(f[k]);
        pts.re.push(re[k]);
        pts.im.push(im[k]);
        pts.mod.push(Math.hypot(re[k], im[k]));
        pts.use.push(use);
    }
    return pts;
}

function usedCount(pts) {
    return pts.use.filter(u => u).length;
}

// What an analysis says of the points it left out: empty when it took them all.
function pointsNote(pts) {
    const used = usedCount(pts);
    if (used === pts.total)
        return '';
    return (pts.total - used) + ' of ' + pts.total + ' points left out (' + leftOut(pts).join(', ') + ')';
}

// How many points were left out for each reason: ["3 disabled on the chart", ...].
function leftOut(pts) {
    const parts = [];
    if (pts.disabled)
        parts.push(pts.disabled + ' disabled on the chart');
    if (pts.lone)
        parts.push(pts.lone + (pts.lone > 1 ? ' far off their neighbours: ZCURVE points ' : ' far off its neighbours: ' +
                   'ZCURVE point ') + pts.loneNames.join(', ') + (pts.lone > 3 ? ' and more' : ''));
    if (pts.inductive)
        parts.push(pts.inductive + ' inductive above ' + Layout.number(pts.above) + ' Hz');
    if (pts.unread)
        parts.push(pts.unread + ' whose frequency or impedance is not a finite number within a cell\'s range');
    if (pts.invalid)
        parts.push(pts.invalid + ' with a zero or negative frequency or a zero impedance');
    return parts;
}

// The points taken, as arrays of their own.
function usedPoints(pts) {
    const out = { f: [], re: [], im: [], mod: [] };
    pts.use.forEach((u, k) => {
        if (!u)
            return;
        out.f.push(pts.f[k]);
        out.re.push(pts.re[k]);
        out.im.push(pts.im[k]);
        out.mod.push(pts.mod[k]);
    });
    return out;
}

// ---- Kramers-Kronig test -----------------------------------------------------------------------------------

const MaxTimeConstants = 1000;

function kramersKronig(doc) {
    const curve = spectrum(doc);
    const pts = analysisPoints(doc, curve);
    const used = usedPoints(pts);
    const note = pointsNote(pts);
    if (used.f.length < 3)
        throw new Error('Kramers-Kronig: too few points to test' + (note ? ': ' + note : '') + '.');
    let fmin = Infinity, fmax = 0;
    for (const v of used.f) {
        fmin = Math.min(fmin, v);
        fmax = Math.max(fmax, v);
    }
    // Time constants at four per decade, from a decade below 1/(2 pi fmax) to a decade above 1/(2 pi fmin).
    const low = Math.floor(4 * Math.log10(1 / (2 * Math.PI * fmax))) / 4 - 1;
    const high = Math.ceil(4 * Math.log10(1 / (2 * Math.PI * fmin))) / 4 + 1;
    const count = Math.round(4 * (high - low)) + 1;
    if (!(count > 0 && count <= MaxTimeConstants))
        throw new Error('Kramers-Kronig: the frequencies span too many decades to test.');
    const tcs = [];
    for (let i = 0; i < count; ++i)
        tcs.push(Math.pow(10, low + i / 4));
    const kk = CreateObject('ZelvanAnalysisUtilities.ZelvanKramersKronig');
    const result = Layout.keepTable(doc, kk.Calculate(used.re, used.im, used.f, used.f.map(() => 1), tcs, 'ohm'),
                                    'KKResults');
    // The residuals in percent of |Z|, both on one axis.
    const freq = result.Column(0), real = result.Column(6), imag = result.Column(7);
    let worst = 0;
    const rows = freq.map((v, k) => {
        worst = Math.max(worst, Math.abs(real[k]), Math.abs(imag[k]));
        return [v, 100 * real[k], 100 * imag[k]];
    });
    const residuals = Layout.resultTable(doc, 'KKResiduals', 'Kramers-Kronig residuals',
                                         [{ tag: 'Freq', prompt: 'Freq', units: 'Hz' },
                                          { tag: 'Zreal', prompt: 'Zreal residual', units: '% of |Z|' },
                                          { tag: 'Zimag', prompt: 'Zimag residual', units: '% of |Z|' }], rows);
    const summary = 'Kramers-Kronig: largest residual ' + Layout.number(100 * worst) + ' % of |Z|, chi-square '
                    + Layout.number(kk.ChiSq) + (note ? '; ' + note : '');

    const page = Layout.page(doc, 'KramersKronig', 'Kramers-Kronig');
    const traces = [{ table: residuals, x: 0, y: 1, legend: 'Zreal residual' },
                    { table: residuals, x: 0, y: 2, legend: 'Zimag residual' }];
    const axes = { x: { title: 'Frequency (Hz)', log: true }, y: { title: 'Residual (% of |Z|)' } };
    let c = Layout.pageObject(page, 'KKChart');
    if (c) {
        // The same tables, refilled: the chart draws them again. A chart of an older document, which drew the
        // fractions of the result table on two axes, gets the two traces of the percentages.
        const first = c.Traces.Count === 2 ? c.Traces.Item(1) : null;
        if (!first || !first.DataSource || first.DataSource.Tag !== 'KKResiduals' || first.Y2Column >= 0) {
            c.Traces.Clear();
            for (const t of traces)
                Layout.addTrace(c, t);
            c.Axis(0).Title = axes.y.title;
            c.Axis(1).Title = '';
        }
        c.Title = summary;
    } else {
        c = Layout.chart(page, 'KKChart', summary, traces, axes, 5);
    }
    c.Refresh();
    Layout.showGrid(page, result, 'KKGrid', 8);
    doc.Notify = summary;
}

// ---- circuit fits ------------------------------------------------------------------------------------------

// The model file of a fit: the user's choice in the Models folder, or in QC mode the default model; empty when
// the user cancels.
function chooseModel(doc) {
    const folder = ApplicationDataPath + '/Models';
    if (Layout.qcMode())
        return folder + '/' + DefaultModel;
    return doc.Files().Browse('Select Circuit Model', 'Model Source (*.MDL)|*.MDL|All Files (*.*)|*.*', folder);
}

const MethodNames = { simplex: 'Simplex', lm: 'Levenberg-Marquardt' };
const ValueCeiling = 1e38;
const Objective = 'weighted sum of squares (weights 1/|Z|^2)';

// What a fit takes of its model: labels, units, the limits, and the locks: a parameter is held fixed when the
// fit object says so or when the model gives it equal lower and upper limits.
function modelSetup(fitter) {
    const ll = fitter.ParamLLTests(), ul = fitter.ParamULTests();
    const llv = fitter.ParamLLValues(), ulv = fitter.ParamULValues();
    const locks = fitter.ParamLocks().map((l, k) => Boolean(l) || (ll[k] !== 0 && ul[k] !== 0 && llv[k] === ulv[k]));
    return { labels: fitter.ParamLabels(), units: fitter.ParamUnits().map(u => (u || '').trim()), locks: locks,
             inits: fitter.ParamInits(), limits: [ll, ul, llv, ulv] };
}

// The model's impedance at these values at the frequencies taken ({ re, im }), or null where it cannot be
// evaluated.
function modelCurve(fitter, used, values) {
    try {
        const c = fitter.CalcBestCurve(used.f, values, 'ohm');
        return { re: c.Column(1), im: c.Column(2) };
    } catch (e) {
        return null;
    }
}

// What every fit minimises, at these values: the sum over the points taken of the squared residuals of the real
// and imaginary parts, each weighted by 1/|Z|^2; Infinity where the model cannot be evaluated.
function weightedSumOfSquares(fitter, used, values) {
    const c = modelCurve(fitter, used, values);
    if (!c)
        return Infinity;
    let s = 0;
    for (let k = 0; k < used.f.length; ++k)
        s += (Math.pow(used.re[k] - c.re[k], 2) + Math.pow(used.im[k] - c.im[k], 2)) / Math.pow(used.mod[k], 2);
    return isFinite(s) ? s : Infinity;
}

// The free parameters whose change moves the model's curve less than a thousandth as much as the parameter
// that moves it most (each changed by 1 %, the change weighted by 1/|Z| like the fits), least influence first:
// such a parameter leaves the fit's curvature matrix singular.
function weakParameters(fitter, used, locks, values) {
    const base = modelCurve(fitter, used, values);
    if (!base)
        return [];
    const influence = [];
    values.forEach((v, p) => {
        if (locks[p])
            return;
        const moved = values.slice();
        moved[p] = v !== 0 ? v * 1.01 : 1e-3;
        const c = modelCurve(fitter, used, moved);
        if (!c)
            return;
        let s = 0;
        for (let k = 0; k < used.f.length; ++k)
            s += (Math.pow(c.re[k] - base.re[k], 2) + Math.pow(c.im[k] - base.im[k], 2)) / Math.pow(used.mod[k], 2);
        influence.push({ p: p, s: Math.sqrt(s) });
    });
    if (influence.length < 2)
        return [];
    influence.sort((a, b) => a.s - b.s);
    const largest = influence[influence.length - 1].s;
    return influence.filter(i => i.s < 1e-3 * largest).map(i => i.p);
}

// Where each parameter ended: 'end' for a value that ran off to the end of the range a table holds (1e38 or
// beyond, or not a number), 'lower' or 'upper' for one at an enforced limit of the model (within a millionth of
// the way from its start value, or of the limit itself, to the limit), '' otherwise.
function endings(setup, values) {
    const [ll, ul, llv, ulv] = setup.limits;
    const near = (v, limit, k) => Math.abs(v - limit) <= 1e-6 * Math.max(Math.abs(limit), Math.abs(setup.inits[k] - limit));
    return values.map((v, k) => {
        if (setup.locks[k])
            return '';
        if (!isFinite(v) || Math.abs(v) >= ValueCeiling)
            return 'end';
        if (ll[k] !== 0 && near(v, llv[k], k))
            return 'lower';
        if (ul[k] !== 0 && near(v, ulv[k], k))
            return 'upper';
        return '';
    });
}

// The text of a fit object's failure without its class and member ("Singular matrix.").
function errorText(e) {
    return String(e.description || e.message || e).replace(/^C[\w:]+\s*-\s*/, '');
}

// The labels of these parameters, joined: "W5", "Yo2 and a3", "R1, Yo2 and a3".
function labelList(setup, indices) {
    const names = indices.map(p => setup.labels[p]);
    return names.length > 1 ? names.slice(0, -1).join(', ') + ' and ' + names[names.length - 1] : names.join('');
}

// One stage of a fit: the method's fit object from these start values with these locks (held: the parameters it
// holds beyond the model's own locks); title names the method and where it started. Returns { name, values,
// errors (null when it computed none), wss,
// iterations, finished, reason (why it did not finish), singular, held, failure (a failure that is no singular
// matrix) }.
function fitStage(fitter, method, title, pts, used, setup, start, held, limits) {
    const name = title + (held.length ? ' with ' + labelList(setup, held) + ' held' : '');
    const locks = setup.locks.map((l, k) => l || held.includes(k));
    const args = [pts.f, pts.re, pts.im, pts.mod, pts.f.map(() => 1), pts.use, start.slice(), locks, ...setup.limits];
    const stage = { name: name, held: held, errors: null, iterations: NaN, finished: false, reason: '',
                    singular: false, failure: null };
    try {
        const result = method === 'simplex' ? fitter.Fit(...args, false, limits.steps, limits.tolerance, 0)
                                            : fitter.Fit(...args, limits.iterations, 0);
        stage.values = fitter.ParamValues();
        stage.errors = fitter.ParamErrors().map((e, k) => (held.includes(k) ? NaN : e));
        stage.iterations = method === 'simplex' ? result.ActIterations : result.Iterations;
        stage.finished = !result.Message || method === 'simplex';
        if (method === 'lm' && result.Message)
            stage.reason = 'it reached its limit of ' + limits.iterations + ' iterations (script option LMIterations)';
        else if (result.Message) {
            stage.note = errorText(result.Message);
            stage.limited = true;
        }
    } catch (e) {
        stage.reason = errorText(e);
        stage.singular = /Singular matrix/.test(stage.reason);
        if (!stage.singular)
            stage.failure = e;
        // The values the method had reached when it stopped.
        stage.values = fitter.ParamValues();
    }
    stage.wss = weightedSumOfSquares(fitter, used, stage.values);
    return stage;
}

// The stage of least weighted sum of squares (the earlier of equal ones).
function bestStage(stages) {
    return stages.reduce((b, s) => (s.wss < b.wss ? s : b));
}

// Runs the steps in turn, each from the best result so far or from the model's start values, weighted by
// 1/|Z|^2, over the points taken. When Levenberg-Marquardt stops on a singular matrix, it goes on with the
// parameters that have almost no influence held at their values, as often as that names new ones, each time
// from the best result of its own step and those it follows (a step from the start values: of its own). Every
// stage's result is weighed by the weighted sum of squares and the best is kept. A method that fails otherwise
// ends the steps that follow from it (the first one fails the run); one that stops at its iteration limit keeps
// its result but did not finish either. A step from the start values runs whatever the steps before it did.
// Returns { fitter, setup, stages, best, stopped (what the status says of how the run ended, of the parameters
// left at a limit and of those the spectrum does not determine, or ''), ends (endings of the values kept),
// unsure (what is said of each parameter the spectrum does not determine, by index), keptSaid (whether stopped
// names the stage kept), notes }.
function runFits(doc, model, steps, pts) {
    const limits = { steps: Layout.option(doc, 'SimplexSteps', Limits.SimplexSteps),
                     tolerance: Layout.option(doc, 'SimplexTolerance', Limits.SimplexTolerance),
                     iterations: Layout.option(doc, 'LMIterations', Limits.LMIterations) };
    const used = usedPoints(pts);
    let fitter = null, setup = null, chainEnded = false;
    const stages = [], notes = [], said = [];
    for (const step of steps) {
        const method = step.method;
        if (chainEnded && !step.fromStart)
            continue;
        fitter = CreateObject(method === 'simplex' ? 'ZelvanAnalysisUtilities.ZelvanSimplexFit'
                                                   : 'ZelvanAnalysisUtilities.ZelvanEisFit');
        fitter.LoadModel(model);
        if (!setup) {
            setup = modelSetup(fitter);
            const free = setup.locks.filter(l => !l).length;
            if (used.f.length <= free)
                throw new Error('Too few points to fit ' + free + ' parameters: ' + used.f.length + ' taken'
                                + (pointsNote(pts) ? ', ' + pointsNote(pts) : '') + '.');
        }
        // A step that does not start from the model's start values follows the best result of those before it.
        const fromStart = step.fromStart || !stages.length;
        const title = MethodNames[method] + (step.fromStart && stages.length ? ' from the start values' : '');
        // The status calls a method that starts from an earlier one's result a refinement.
        const label = title + (fromStart ? '' : ' refinement');
        const first = stages.length;
        let stage = fitStage(fitter, method, title, pts, used, setup, fromStart ? setup.inits : bestStage(stages).values,
                             [], limits);
        if (stage.failure && !stages.length)
            throw stage.failure;
        stages.push(stage);
        let held = [];
        while (stage.singular) {
            const from = bestStage(step.fromStart ? stages.slice(first) : stages);
            const locks = setup.locks.map((l, k) => l || held.includes(k));
            const weak = weakParameters(fitter, used, locks, stage.values);
            said.push((held.length ? stage.name : label) + ' did not finish: ' + stage.reason
                      + (weak.length ? ' ' + labelList(setup, weak) + (weak.length > 1 ? ' have' : ' has')
                                       + ' almost no influence on the spectrum.' : ''));
            if (method !== 'lm' || !weak.length || locks.filter(l => !l).length <= weak.length)
                break;
            held = held.concat(weak);
            stage = fitStage(fitter, method, title, pts, used, setup, from.values, held, limits);
            stages.push(stage);
        }
        if (!stage.singular && !stage.finished)
            said.push((held.length ? stage.name : label) + ' did not finish: ' + stage.reason + '.');
        if (stage.note)
            notes.push(stage.name + ': ' + stage.note);
        // A failure other than a singular matrix, or an iteration limit, ends the steps that follow from it.
        if (stage.failure || (!stage.finished && !stage.singular))
            chainEnded = true;
    }
    const best = bestStage(stages);
    const ends = endings(setup, best.values);
    // After what did not finish, the status names the stage kept. The values of a stage that did not finish are
    // kept too, but they are where it stopped, not a result.
    const keptSaid = said.length > 0;
    if (keptSaid && best.finished)
        said.push(stages.length > 1 ? 'The result of ' + best.name + ' is kept.' : 'Its last values are kept.');
    else if (keptSaid)
        said.push((stages.length > 1 ? 'The last values of ' + best.name + ' are kept' : 'Its last values are kept')
                  + ': they are where it stopped, not a result.');
    const endText = ends.map((e, p) => {
        if (e === 'end')
            return setup.labels[p] + ' ran off to the end of its range (' + Layout.number(best.values[p]) + ')';
        if (e)
            return setup.labels[p] + ' ended at its ' + e + ' limit ('
                   + String(Number(setup.limits[e === 'lower' ? 2 : 3][p].toPrecision(4))) + ')';
        return '';
    }).filter(t => t);
    if (endText.length)
        said.push(endText.join('; ') + ': no error is given for ' + (endText.length > 1 ? 'them.' : 'it.'));
    const unsure = undetermined(fitter, used, setup, best, ends);
    if (unsure.text)
        said.push(unsure.text);
    return { fitter: fitter, setup: setup, stages: stages, best: best, used: used, ends: ends, unsure: unsure.remarks,
             stopped: said.join(' '), keptSaid: keptSaid, notes: notes };
}

// Two parameters whose derivative curves have a correlation this close to +1 or -1 cannot be told apart; an
// error this many times a parameter's value means the spectrum does not determine it, one above its value that
// the spectrum determines it poorly.
const TiedCorrelation = 0.9999;
const UndeterminedRatio = 10;
const PoorlyDeterminedRatio = 1;
// A parameter is stepped so that the model's curve moves by about this fraction of |Z| (root mean square over
// the points): the curve comes in single precision, which a step of a parameter small beside |Z| would drown in.
const CurveStep = 1e-3;

// The derivative of the model's curve with respect to each of these parameters at these values, weighted by
// 1/|Z| like the fits (the real parts of the points, then the imaginary parts), by central differences through
// CalcBestCurve; null for a parameter whose 1 % step moves the curve by less than a millionth of |Z| (root mean
// square), that is, not beyond single precision's resolution.
function derivativeCurves(fitter, used, values, params) {
    const n = used.f.length;
    const base = modelCurve(fitter, used, values);
    if (!base)
        return params.map(() => null);
    // The weighted change of the curve from base at these values, and the root mean square of a change.
    const change = moved => {
        const c = modelCurve(fitter, used, moved);
        if (!c)
            return null;
        const d = [];
        for (let k = 0; k < n; ++k)
            d.push((c.re[k] - base.re[k]) / used.mod[k]);
        for (let k = 0; k < n; ++k)
            d.push((c.im[k] - base.im[k]) / used.mod[k]);
        return d;
    };
    const rms = d => Math.sqrt(d.reduce((s, x) => s + x * x, 0) / n);
    return params.map(p => {
        const at = h => {
            const moved = values.slice();
            moved[p] += h;
            return change(moved);
        };
        const probe = values[p] !== 0 ? 0.01 * Math.abs(values[p]) : 1e-3;
        const first = at(probe);
        if (!first || !(rms(first) > 1e-6))
            return null;
        const h = probe * Math.min(CurveStep / rms(first), 100);
        const up = at(h), down = at(-h);
        return up && down ? up.map((v, k) => (v - down[k]) / (2 * h)) : null;
    });
}

// The free parameters of the kept result that the spectrum does not determine (held parameters and those at a
// limit or the end of their range left aside): two whose derivative curves are proportional (a correlation of
// +1 or -1 within 1e-4) cannot be told apart - when the factor is 1 or -1 within 1 % and they share their
// units, only their sum or difference is determined, which is said only of a stage that finished: the values of
// one that did not are no result -, one whose curve does not move, or whose error is more than ten times its
// value, is not determined, and one whose error is larger than its value is poorly determined. Returns { text
// (for the status, or ''), remarks (index -> what the parameter's line says) }.
function undetermined(fitter, used, setup, best, ends) {
    const out = { text: '', remarks: {} };
    const open = setup.labels.map((l, k) => k).filter(k => !setup.locks[k] && !best.held.includes(k) && !ends[k]);
    if (!open.length || !best.values.every(isFinite))
        return out;
    const g = derivativeCurves(fitter, used, best.values, open);
    const dot = (a, b) => a.reduce((s, x, k) => s + x * b[k], 0);
    const pairs = [];
    for (let i = 0; i < open.length; ++i)
        for (let j = i + 1; j < open.length; ++j) {
            if (!g[i] || !g[j])
                continue;
            const gij = dot(g[i], g[j]), gii = dot(g[i], g[i]), gjj = dot(g[j], g[j]);
            const r = gij / Math.sqrt(gii * gjj);
            if (Math.abs(r) >= TiedCorrelation)
                pairs.push({ a: open[i], b: open[j], r: r, factor: gij / gjj });
        }
    // The closest pairs first; each parameter in one pair at most.
    pairs.sort((x, y) => Math.abs(y.r) - Math.abs(x.r));
    const texts = [], paired = [];
    for (const pair of pairs) {
        if (paired.includes(pair.a) || paired.includes(pair.b))
            continue;
        paired.push(pair.a, pair.b);
        const a = setup.labels[pair.a], b = setup.labels[pair.b], u = setup.units[pair.a];
        let what = 'only a combination of them is determined';
        if (Math.abs(Math.abs(pair.factor) - 1) <= 0.01 && u === setup.units[pair.b]) {
            // The same effect (factor 1): a change of one undone by the opposite change of the other.
            const sum = pair.factor > 0;
            what = 'only ' + a + (sum ? ' + ' : ' - ') + b + ' = '
                   + Layout.number(best.values[pair.a] + (sum ? 1 : -1) * best.values[pair.b]) + (u ? ' ' + u : '')
                   + ' is determined';
        }
        texts.push(a + ' and ' + b + ' cannot be told apart on this spectrum' + (best.finished ? ': ' + what : '') + '.');
        out.remarks[pair.a] = 'not determined apart from ' + b;
        out.remarks[pair.b] = 'not determined apart from ' + a;
    }
    // An error this many times the parameter's value, or more.
    const errorAbove = (p, ratio) => {
        const e = best.errors ? best.errors[p] : NaN;
        return isFinite(e) && e > ratio * Math.abs(best.values[p]);
    };
    const alone = open.filter((p, i) => !paired.includes(p) && (!g[i] || errorAbove(p, UndeterminedRatio)));
    alone.forEach(p => (out.remarks[p] = 'not determined'));
    if (alone.length)
        texts.push(labelList(setup, alone) + (alone.length > 1 ? ' are' : ' is') + ' not determined by this spectrum.');
    const poor = open.filter(p => !paired.includes(p) && !alone.includes(p) && errorAbove(p, PoorlyDeterminedRatio));
    poor.forEach(p => (out.remarks[p] = 'poorly determined'));
    if (poor.length)
        texts.push(labelList(setup, poor) + (poor.length > 1 ? ' are poorly determined by this spectrum: the error of each'
                                                             : ' is poorly determined by this spectrum: its error')
                   + ' is larger than its value.');
    out.text = texts.join(' ');
    return out;
}

// How a stage is named in the status and the report, and how far it went.
function stageText(s) {
    const count = isFinite(s.iterations) ? s.iterations + (s.name.startsWith(MethodNames.simplex) ? ' passes' : ' iterations')
                                         : 'stopped: ' + s.reason.replace(/\.$/, '');
    const end = s.finished ? (s.limited ? ', at its limit' : '') : ', did not finish';
    return s.name + ' (' + count + end + ', objective ' + Layout.number(s.wss) + ')';
}

// What a parameter's line of the status says beside its value.
function parameterRemark(fit, k) {
    if (fit.setup.locks[k])
        return ' (fixed)';
    const e = fit.ends[k];
    if (e)
        return ' (at its ' + e + ' limit)';
    if (fit.best.held.includes(k))
        return ' (held)';
    return fit.unsure[k] ? ' (' + fit.unsure[k] + ')' : '';
}

// The fit's account for its page and the report: the method, the objective, the iterations of every stage, the
// points left out and why, the whole status, and every parameter as it ended.
function fitReport(fit, pts, title, status, errors) {
    const setup = fit.setup, units = setup.units;
    const lines = ['Circuit fit: ' + title,
                   'Method: ' + fit.stages.map(stageText).join(', then ') + '.',
                   'Objective: ' + Objective + ' = ' + Layout.number(fit.best.wss) + ', the least of every stage, '
                   + 'reached by ' + fit.best.name + '.',
                   'Points fitted: ' + usedCount(pts) + ' of ' + pts.total
                   + (leftOut(pts).length ? ' (left out: ' + leftOut(pts).join(', ') + ')' : '') + '.',
                   'Status: ' + status];
    setup.labels.forEach((l, k) => {
        const u = units[k] ? ' ' + units[k] : '';
        const v = fit.best.values[k];
        if (fit.ends[k] === 'end')
            lines.push(l + ': ran off to the end of its range (' + Layout.number(v) + '); no fitted value or error');
        else if (fit.ends[k])
            lines.push(l + ' = ' + Layout.number(v) + u + ', at its ' + fit.ends[k] + ' limit; no error');
        else if (setup.locks[k] || fit.best.held.includes(k))
            lines.push(l + ' = ' + Layout.number(v) + u + (setup.locks[k] ? ', fixed' : ', held at its value') + '; no error');
        else
            lines.push(l + ' = ' + Layout.number(v) + ' \u00B1 ' + (isFinite(errors[k]) ? Layout.number(errors[k]) : 'n/a') + u
                       + (fit.unsure[k] ? '; ' + fit.unsure[k] : ''));
    });
    return lines.join('\n');
}

// The fit's account as notes of the document ("EisFitNotes"), shown below the grid on the page "Fit".
function showFitReport(doc, page, text) {
    let notes = Layout.object(doc, 'EisFitNotes');
    if (!notes) {
        notes = CreateObject('ZelvanQuilletObjects.ZelvanNotes.1');
        notes.Tag = 'EisFitNotes';
        notes.Prompt = 'Circuit fit';
        doc.Objects().Add(notes);
    }
    notes.Text = text;
    // The view is known on the page by its notes' tag.
    if (!Layout.pageObject(page, 'EisFitNotes')) {
        const view = CreateObject('ZelvanQuilletObjects.ZelvanNotesView.1');
        view.DataSource = notes;
        page.AddEx(view, 8);
    }
}

function fitCircuit(doc, steps) {
    const model = chooseModel(doc);
    if (!model)
        return;
    const curve = spectrum(doc);
    const pts = analysisPoints(doc, curve);
    const fit = runFits(doc, model, steps, pts);
    const best = fit.best, labels = fit.setup.labels, units = fit.setup.units;
    // An error a stage did not compute (a fixed or held parameter, a method that stopped), or one of a parameter
    // at a limit or the end of its range, is not a number: "n/a".
    const errors = labels.map((l, k) => (best.errors && !fit.setup.locks[k] && !fit.ends[k] && isFinite(best.errors[k])
                                         ? best.errors[k] : NaN));
    const modelName = model.replace(/^.*[\\/]/, '');
    const method = fit.stages.map(s => s.name + (s.finished ? '' : ' (did not finish)')).join(', then ');
    // The title names the stages run and follows the one kept: only it can carry "(did not finish)".
    const stagesRun = fit.stages.map(s => s.name + (s === best && !s.finished ? ' (did not finish)' : '')).join(', then ');

    // A table cell holds single precision: a value beyond it reads 1e38, as the fits write such values back.
    const cell = v => (Math.abs(v) > ValueCeiling ? Math.sign(v) * ValueCeiling : v);
    const title = modelName + ' by ' + stagesRun;
    const results = Layout.resultTable(doc, 'EisFitResults', title,
                                       labels.map((l, k) => ({ tag: l, prompt: l, units: units[k] })),
                                       [best.values.map(cell), errors.map(cell)]);
    const note = pointsNote(pts);
    Layout.resultTable(doc, 'EisFitInfo', fit.stopped || 'Every method finished.',
                       [{ tag: 'Points', prompt: 'Points', units: '' }, { tag: 'Used', prompt: 'Used', units: '' },
                        { tag: 'Disabled', prompt: 'Disabled', units: '' },
                        { tag: 'Inductive', prompt: 'Inductive', units: '' },
                        { tag: 'Invalid', prompt: 'Invalid', units: '' },
                        { tag: 'Above', prompt: 'Inductive above', units: 'Hz' },
                        { tag: 'WSS', prompt: 'Weighted sum of squares', units: '' },
                        { tag: 'NotFinite', prompt: 'Not finite', units: '' }],
                       [[pts.total, usedCount(pts), pts.disabled, pts.inductive, pts.invalid,
                         isFinite(pts.above) ? pts.above : 0, best.wss, pts.unread]]);
    const points = Layout.keepTable(doc, fit.fitter.CalcBestCurve(pts.f, best.values, 'ohm'), 'EisFitCurve');
    // The model's curve: -Zimag against Zreal on the Nyquist chart, |Z| and the phase against the frequency on
    // the Bode chart. The charts' tips leave out errors of 0, so an error not computed is given as 0 there.
    const tipErrors = errors.map(e => (isFinite(e) ? cell(e) : 0));
    const c = charts(doc);
    c.nyquist.Fits.Clear();
    const shown = best.values.map(cell);
    c.nyquist.Fits.Add(modelName, 2, labels, shown, units, tipErrors, points, Fit.real, Fit.minusImag);
    c.bode.Fits.Clear();
    c.bode.Fits.Add(modelName, 2, labels, shown, units, tipErrors, points, Fit.freq, Fit.mod, Fit.phase);
    c.nyquist.Refresh();
    c.bode.Refresh();

    const page = Layout.page(doc, 'Fit', 'Fit');
    const grid = Layout.showGrid(page, results, 'EisFitGrid', 5);
    // A page laid out before the fit had its account held the grid over the whole page: the grid moves to the
    // upper row, above the account.
    const gridEntry = page.Objects.Item('EisFitGrid');
    if (gridEntry && gridEntry.Quadrant === 9) {
        gridEntry.Quadrant = 5;
        page.QuadrantVerticalPercentage = page.QuadrantVerticalPercentage; // lays the page out again
    }
    grid.RowHeaders = ['Value', 'Error'];
    // A parameter that ran off to the end of its range has no fitted value to give.
    const text = labels.map((l, k) => (fit.ends[k] === 'end' ? l + ' at the end of its range'
                                       : l + ' = ' + Layout.number(best.values[k]) + (units[k] ? ' ' + units[k] : '')
                                         + parameterRemark(fit, k)));
    // What the user must know first leads: that a method did not finish, why, and what ended at a limit.
    const remarks = fit.notes.concat(note ? [note + '.'] : []);
    // Of several stages the status names the one kept, unless what leads it does.
    const keptNote = fit.stages.length > 1 && !fit.keptSaid ? '; the result of ' + best.name + ' is kept' : '';
    const status = (fit.stopped ? fit.stopped + ' ' : '') + modelName + ' (' + method + keptNote + '): ' + text.join(', ')
                   + (remarks.length ? ' [' + remarks.join(' ') + ']' : '');
    showFitReport(doc, page, fitReport(fit, pts, title, status, errors));
    doc.Notify = status;
}

// ---- printing and overlays ---------------------------------------------------------------------------------

// The report: both charts on the first page; the Kramers-Kronig residuals and the fit's account on the second
// when there are any. Previewed first unless in QC mode.
function print(doc) {
    const report = CreateObject('ZelvanOrvalis.ZelvanReport');
    report.Header = doc.Name;
    const c = charts(doc);
    const first = report.CreatePage(2);
    report.Add(first, 1, 2, c.nyquist);
    report.Add(first, 2, 2, c.bode);
    const kkPage = doc.Pages().TheCollection().find(p => p.Name === 'KramersKronig');
    const kk = kkPage ? Layout.pageObject(kkPage, 'KKChart') : null;
    const notes = Layout.object(doc, 'EisFitNotes');
    if (kk || notes) {
        const second = report.CreatePage(2);
        if (kk)
            report.Add(second, 1, 2, kk);
        if (notes)
            report.Add(second, 2, 1, notes.Text);
    }
    report.PrintIt(1, !Layout.qcMode());
}

// Draws further spectra on both charts: the files given, or (not in QC mode) those the user chooses.
function overlay(doc, files) {
    if (!files && !Layout.qcMode())
        files = doc.Files().BrowseMulti('Overlay Files', 'Zelvan Data Files (*.DTA)|*.DTA|All Files (*.*)|*.*', '');
    const c = charts(doc);
    for (const file of files || []) {
        // A file the document holds already is drawn already.
        if (!file || doc.Files().TheCollection().some(f => f.Path === file) || !doc.Files().Add(file))
            continue;
        const curve = spectrumOf(Layout.overlaidFileObjects(doc, file));
        if (!curve)
            continue;
        const key = 'Nyquist' + doc.Files().Count;
        Layout.addTrace(c.nyquist, { table: nyquistPoints(doc, curve, key), x: 0, y: 1, category: 512 });
        Layout.addTrace(c.bode, { table: curve, x: Z.freq, y: Z.mod, y2: Z.phase, category: 512 });
    }
    c.nyquist.Refresh();
    c.bode.Refresh();
}
