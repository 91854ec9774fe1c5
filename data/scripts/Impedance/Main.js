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
//      from its result - the default, since Levenberg-Marquardt alone may end at its iteration limit far from
//      the optimum when it starts far from it.
//   3. Fit Circuit by Simplex (miEisFitSimplex).
//   4. Fit Circuit by Levenberg-Marquardt (miEisFitLM), from the model's start values.
// A circuit fit asks for a model (".MDL") of the Models folder; in QC mode it takes RandlesCpeWarburg.MDL. The
// fits keep the model's limits; a parameter whose two limits are equal is held fixed. The fitted parameters:
// the table "EisFitResults" (a column per parameter, tagged with its label and carrying its units; the values
// in row 0, their errors in row 1, not a number where no method computed one), shown in a grid on the page
// "Fit"; the points taken and how the run ended in "EisFitInfo"; the model's curve (the table "EisFitCurve")
// drawn as a fit on both charts; a summary in the status (Notify). When a method cannot go on (a singular
// matrix, the iteration limit), the best result so far is kept, drawn and saved, and the status says why.
// Both analyses leave out points the user disabled on either chart, points whose frequency is not positive or
// whose impedance is not a number (so such a file cannot stall them), and, when the script option
// "ExcludeInductive" is not 0, the inductive points at the highest frequencies; they say how many.
// The fits' limits are script options: "SimplexSteps" (5000), "SimplexTolerance" (1e-9), "LMIterations" (200).
// Further spectra overlaid (File > Overlay) are drawn on both charts.

const Commands = [
    { id: 'miEisKramersKronig', caption: '&Kramers-Kronig Test', help: 2501, run: kramersKronig },
    { id: 'miEisFitSimplexLM', caption: '&Fit Circuit (Simplex, then Levenberg-Marquardt)...', help: 2502,
      run: doc => fitCircuit(doc, ['simplex', 'lm']) },
    { id: 'miEisFitSimplex', caption: 'Fit Circuit by &Simplex...', help: 2503, run: doc => fitCircuit(doc, ['simplex']) },
    { id: 'miEisFitLM', caption: 'Fit Circuit by &Levenberg-Marquardt...', help: 2504, run: doc => fitCircuit(doc, ['lm']) },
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
    columns: ['Pt', 'Time', 'Freq', 'Zreal', 'Zimag', 'Zsig', 'Zmod', 'Zphz'],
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

// The spectrum of a data file's objects (its first table), or null.
function spectrumOf(items) {
    const tables = Layout.tables(items);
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

// The points of the spectrum that the Kramers-Kronig test and the circuit fits take. Points whose frequency is
// zero, negative or not a number, or whose impedance is not a finite number or is zero, are never taken (a
// fit's model and the test's circuit cannot be evaluated there). Of the others, a point the user disabled on
// either chart is left out, and so, when the script option "ExcludeInductive" is not 0, is every point with a
// positive imaginary part at a frequency above the highest one at which the imaginary part is negative (the
// inductance of the cables, which a model without an inductor cannot follow).
// Returns { total, f, re, im, mod, use, invalid, disabled, inductive, above }: the arrays hold the valid points
// in file order, use[k] true for those taken; above is the frequency the inductive points lie above.
function analysisPoints(doc, curve) {
    const f = curve.Column(Z.freq), re = curve.Column(Z.real), im = curve.Column(Z.imag);
    const n = f.length;
    const enabled = curve.EnabledColumn();
    const nyquist = Layout.object(doc, 'Nyquist');
    const shown = nyquist && nyquist.Rows === n ? nyquist.EnabledColumn() : null;
    const pts = { total: n, f: [], re: [], im: [], mod: [], use: [], invalid: 0, disabled: 0, inductive: 0, above: NaN };
    const valid = [];
    let highestNegative = -Infinity;
    for (let k = 0; k < n; ++k) {
        const mod = Math.hypot(re[k], im[k]);
        const ok = isFinite(f[k]) && f[k] > 0 && isFinite(re[k]) && isFinite(im[k]) && isFinite(mod) && mod > 0;
        valid.push(ok);
        if (!ok)
            ++pts.invalid;
        else if (im[k] < 0)
            highestNegative = Math.max(highestNegative, f[k]);
    }
    const excludeInductive = Layout.option(doc, 'ExcludeInductive', Limits.ExcludeInductive) !== 0
                             && highestNegative > -Infinity;
    if (excludeInductive)
        pts.above = highestNegative;
    for (let k = 0; k < n; ++k) {
        if (!valid[k])
            continue;
        let use = true;
        if (enabled[k] === false || (shown && shown[k] === false)) {
            use = false;
            ++pts.disabled;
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
    const parts = [];
    if (pts.disabled)
        parts.push(pts.disabled + ' disabled on the chart');
    if (pts.inductive)
        parts.push(pts.inductive + ' inductive above ' + Layout.number(pts.above) + ' Hz');
    if (pts.invalid)
        parts.push(pts.invalid + ' with a zero or negative frequency or an impedance that is not a number');
    return (pts.total - used) + ' of ' + pts.total + ' points left out (' + parts.join(', ') + ')';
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

// What a fit takes of its model: labels, units, the limits, and the locks: a parameter is held fixed when the
// fit object says so or when the model gives it equal lower and upper limits.
function modelSetup(fitter) {
    const ll = fitter.ParamLLTests(), ul = fitter.ParamULTests();
    const llv = fitter.ParamLLValues(), ulv = fitter.ParamULValues();
    const locks = fitter.ParamLocks().map((l, k) => Boolean(l) || (ll[k] !== 0 && ul[k] !== 0 && llv[k] === ulv[k]));
    return { labels: fitter.ParamLabels(), units: fitter.ParamUnits().map(u => (u || '').trim()), locks: locks,
             limits: [ll, ul, llv, ulv] };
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

// The free parameter whose change moves the model's curve least, when it moves it a thousand times less than
// the parameter that moves it most (each changed by 1 %, the change weighted by 1/|Z| like the fits): such a
// parameter leaves the fit's curvature matrix singular. Empty when there is none.
function weakParameter(fitter, used, setup, values) {
    const base = modelCurve(fitter, used, values);
    if (!base)
        return '';
    const influence = [];
    values.forEach((v, p) => {
        if (setup.locks[p])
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
        return '';
    influence.sort((a, b) => a.s - b.s);
    return influence[0].s < 1e-3 * influence[influence.length - 1].s ? setup.labels[influence[0].p] : '';
}

// The text of a fit object's failure without its class and member ("Singular matrix.").
function errorText(e) {
    return String(e.description || e.message || e).replace(/^C[\w:]+\s*-\s*/, '');
}

// Runs the methods in turn, each from the result of the one before (the first from the model's start values),
// weighted by 1/|Z|^2, over the points taken. A method that cannot go on (a singular matrix, say) ends the
// run: the best result so far is kept, that of the method before or what the failing one had reached. A
// method that stops at its iteration limit keeps its result (it is never worse than its start) but did not
// finish either. Returns { fitter, setup, values, errors (null when no method computed them), finished (the
// methods that ran to their end), unfinished (the one that did not, or ''), stopped (why), notes }.
function runFits(doc, model, methods, pts) {
    const steps = Layout.option(doc, 'SimplexSteps', Limits.SimplexSteps);
    const tolerance = Layout.option(doc, 'SimplexTolerance', Limits.SimplexTolerance);
    const iterations = Layout.option(doc, 'LMIterations', Limits.LMIterations);
    const used = usedPoints(pts);
    const zsig = pts.f.map(() => 1);
    let fitter = null, setup = null, best = null, stopped = '', unfinished = '';
    const finished = [], notes = [];
    for (const method of methods) {
        const name = MethodNames[method];
        const refinement = finished.length ? ' refinement' : '';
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
        const start = best ? best.values : fitter.ParamInits();
        const args = [pts.f, pts.re, pts.im, pts.mod, zsig, pts.use, start, setup.locks, ...setup.limits];
        let result;
        try {
            result = method === 'simplex' ? fitter.Fit(...args, false, steps, tolerance, 0)
                                          : fitter.Fit(...args, iterations, 0);
        } catch (e) {
            const reason = errorText(e);
            const singular = /Singular matrix/.test(reason);
            if (!best && !singular)
                throw e;
            // The result of the method before is kept; a method that ran first keeps what it had reached.
            if (!best)
                best = { values: fitter.ParamValues(), errors: null };
            const weak = singular ? weakParameter(fitter, used, setup, best.values) : '';
            unfinished = name;
            stopped = name + refinement + ' did not finish: ' + reason
                      + (weak ? ' ' + weak + ' has almost no influence on the spectrum.' : '')
                      + (finished.length ? ' The ' + finished.join(', then ') + ' result is kept.'
                                         : ' Its last values are kept.');
            break;
        }
        best = { values: fitter.ParamValues(), errors: fitter.ParamErrors() };
        if (method === 'lm' && result.Message) {
            unfinished = name;
            stopped = name + refinement + ' did not finish: it reached its limit of ' + iterations
                      + ' iterations (script option LMIterations). Its result, never worse than its start, is kept.';
            break;
        }
        finished.push(name);
        if (result.Message)
            notes.push(name + ': ' + errorText(result.Message));
    }
    return { fitter: fitter, setup: setup, values: best.values, errors: best.errors, finished: finished,
             unfinished: unfinished, stopped: stopped, notes: notes };
}

function fitCircuit(doc, methods) {
    const model = chooseModel(doc);
    if (!model)
        return;
    const curve = spectrum(doc);
    const pts = analysisPoints(doc, curve);
    const fit = runFits(doc, model, methods, pts);
    const labels = fit.setup.labels, units = fit.setup.units;
    // An error a method did not compute (a fixed parameter, a method that stopped) is not a number: "n/a".
    const errors = labels.map((l, k) => (fit.errors && !fit.setup.locks[k] && isFinite(fit.errors[k])
                                         ? fit.errors[k] : NaN));
    const modelName = model.replace(/^.*[\\/]/, '');
    const method = fit.finished.concat(fit.unfinished ? [fit.unfinished + ' (did not finish)'] : []).join(', then ');

    // A table cell holds single precision: a value beyond it reads 1e38, as the fits write such values back.
    const cell = v => (Math.abs(v) > ValueCeiling ? Math.sign(v) * ValueCeiling : v);
    const results = Layout.resultTable(doc, 'EisFitResults', modelName + ' by ' + method,
                                       labels.map((l, k) => ({ tag: l, prompt: l, units: units[k] })),
                                       [fit.values.map(cell), errors.map(cell)]);
    const note = pointsNote(pts);
    Layout.resultTable(doc, 'EisFitInfo', fit.stopped || 'Every method finished.',
                       [{ tag: 'Points', prompt: 'Points', units: '' }, { tag: 'Used', prompt: 'Used', units: '' },
                        { tag: 'Disabled', prompt: 'Disabled', units: '' },
                        { tag: 'Inductive', prompt: 'Inductive', units: '' },
                        { tag: 'Invalid', prompt: 'Invalid', units: '' },
                        { tag: 'Above', prompt: 'Inductive above', units: 'Hz' }],
                       [[pts.total, usedCount(pts), pts.disabled, pts.inductive, pts.invalid,
                         isFinite(pts.above) ? pts.above : 0]]);
    const points = Layout.keepTable(doc, fit.fitter.CalcBestCurve(pts.f, fit.values, 'ohm'), 'EisFitCurve');
    // The model's curve: -Zimag against Zreal on the Nyquist chart, |Z| and the phase against the frequency on
    // the Bode chart. The charts' tips leave out errors of 0, so an error not computed is given as 0 there.
    const tipErrors = errors.map(e => (isFinite(e) ? cell(e) : 0));
    const c = charts(doc);
    c.nyquist.Fits.Clear();
    const shown = fit.values.map(cell);
    c.nyquist.Fits.Add(modelName, 2, labels, shown, units, tipErrors, points, Fit.real, Fit.minusImag);
    c.bode.Fits.Clear();
    c.bode.Fits.Add(modelName, 2, labels, shown, units, tipErrors, points, Fit.freq, Fit.mod, Fit.phase);
    c.nyquist.Refresh();
    c.bode.Refresh();

    const page = Layout.page(doc, 'Fit', 'Fit');
    const grid = Layout.showGrid(page, results, 'EisFitGrid', 9);
    grid.RowHeaders = ['Value', 'Error'];
    const text = labels.map((l, k) => l + ' = ' + Layout.number(fit.values[k]) + (units[k] ? ' ' + units[k] : '')
                                      + (fit.setup.locks[k] ? ' (fixed)' : ''));
    // What the user must know first leads: that a method did not finish, and why.
    const remarks = fit.notes.concat(note ? [note + '.'] : []);
    doc.Notify = (fit.stopped ? fit.stopped + ' ' : '') + modelName + ' (' + method + '): ' + text.join(', ')
                 + (remarks.length ? ' [' + remarks.join(' ') + ']' : '');
}

// ---- printing and overlays ---------------------------------------------------------------------------------

// The report: both charts on the first page; the Kramers-Kronig residuals and the fitted parameters on the
// second when there are any. Previewed first unless in QC mode.
function print(doc) {
    const report = CreateObject('ZelvanOrvalis.ZelvanReport');
    report.Header = doc.Name;
    const c = charts(doc);
    const first = report.CreatePage(2);
    report.Add(first, 1, 2, c.nyquist);
    report.Add(first, 2, 2, c.bode);
    const kkPage = doc.Pages().TheCollection().find(p => p.Name === 'KramersKronig');
    const kk = kkPage ? Layout.pageObject(kkPage, 'KKChart') : null;
    const results = Layout.object(doc, 'EisFitResults');
    if (kk || results) {
        const second = report.CreatePage(2);
        if (kk)
            report.Add(second, 1, 2, kk);
        if (results)
            report.Add(second, 2, 1, fitText(results, Layout.object(doc, 'EisFitInfo')));
    }
    report.PrintIt(1, !Layout.qcMode());
}

function fitText(results, info) {
    const labels = results.ColumnTags(), units = results.ColumnUnits();
    const values = results.Row(0), errors = results.Row(1);
    const lines = ['Circuit fit: ' + results.Prompt];
    for (let k = 0; k < labels.length; ++k)
        lines.push(labels[k] + ' = ' + Layout.number(values[k]) + ' \u00B1 '
                   + (isFinite(errors[k]) ? Layout.number(errors[k]) : 'n/a') + ' ' + units[k]);
    if (info && info.Rows > 0) {
        const r = info.Row(0);
        const left = [];
        if (r[2])
            left.push(r[2] + ' disabled on the chart');
        if (r[3])
            left.push(r[3] + ' inductive above ' + Layout.number(r[5]) + ' Hz');
        if (r[4])
            left.push(r[4] + ' with a zero or negative frequency or an impedance that is not a number');
        lines.push('Points fitted: ' + r[1] + ' of ' + r[0] + (left.length ? ' (left out: ' + left.join(', ') + ')' : ''));
        if (info.Prompt !== 'Every method finished.')
            lines.push(info.Prompt);
    }
    return lines.join('\n');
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
