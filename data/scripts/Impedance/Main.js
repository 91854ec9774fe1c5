// Analysis of potentiostatic impedance spectra. The page "Impedance" shows the spectrum as a Nyquist chart
// (Zreal against -Zimag at one-to-one scale) and a Bode chart (|Z| on a log axis, the phase on Y2, against the
// frequency on a log axis) above its grid; the page "Set-up" follows. The layout functions are the shared module
// Layout.
//
// Menu "Impedance", in this order (QC command k runs the k-th):
//   1. Kramers-Kronig Test (miEisKramersKronig): residuals of a fit to RC elements of four time constants per
//      decade, on a chart of their own on the page "Kramers-Kronig" (the table "KKResults").
//   2. Fit Circuit (miEisFitSimplexLM): simplex search from the model's start values, then Levenberg-Marquardt
//      from its result - the default, since Levenberg-Marquardt alone may end at its iteration limit far from
//      the optimum when it starts far from it.
//   3. Fit Circuit by Simplex (miEisFitSimplex).
//   4. Fit Circuit by Levenberg-Marquardt (miEisFitLM), from the model's start values.
// A circuit fit asks for a model (".MDL") of the Models folder; in QC mode it takes RandlesCpeWarburg.MDL. The
// fitted parameters: the table "EisFitResults" (a column per parameter, tagged with its label and carrying its
// units; the values in row 0, their errors in row 1), shown in a grid on the page "Fit"; the model's curve (the
// table "EisFitCurve") drawn as a fit on both charts; a summary in the status (Notify).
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
const Limits = { SimplexSteps: 5000, SimplexTolerance: 1e-9, LMIterations: 200 };

const Menu = {
    caption: '&Impedance', id: 'mnuImpedance', helpId: MenuHelp, commands: Commands, helpPage: HelpPage,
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

// ---- Kramers-Kronig test -----------------------------------------------------------------------------------

function kramersKronig(doc) {
    const curve = spectrum(doc);
    const f = curve.Column(Z.freq);
    // Time constants at four per decade, from a decade below 1/(2 pi fmax) to a decade above 1/(2 pi fmin).
    const low = Math.floor(4 * Math.log10(1 / (2 * Math.PI * Math.max(...f)))) / 4 - 1;
    const high = Math.ceil(4 * Math.log10(1 / (2 * Math.PI * Math.min(...f)))) / 4 + 1;
    const tcs = [];
    for (let e = low; e <= high + 1e-9; e += 0.25)
        tcs.push(Math.pow(10, e));
    const kk = CreateObject('ZelvanAnalysisUtilities.ZelvanKramersKronig');
    const result = Layout.keepTable(doc, kk.Calculate(curve.Column(Z.real), curve.Column(Z.imag), f, f.map(() => 1),
                                                      tcs, 'ohm'), 'KKResults');
    let worst = 0;
    for (const c of [6, 7])
        for (const r of result.Column(c))
            worst = Math.max(worst, Math.abs(r));
    const summary = 'Kramers-Kronig: largest residual ' + Layout.number(100 * worst) + ' % of |Z|, chi-square '
                    + Layout.number(kk.ChiSq);

    const page = Layout.page(doc, 'KramersKronig', 'Kramers-Kronig');
    let c = Layout.pageObject(page, 'KKChart');
    if (c) {
        // The same table, refilled: the chart draws it again.
        c.Title = summary;
        c.Refresh();
    } else {
        c = Layout.chart(page, 'KKChart', summary, [{ table: result, x: 0, y: 6, y2: 7 }],
                         { x: { title: 'Frequency (Hz)', log: true }, y: { title: 'Zreal residual / |Z|' },
                           y2: { title: 'Zimag residual / |Z|' } }, 5);
    }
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

// Runs the methods in turn, each from the result of the one before (the first from the model's start
// values), weighted by 1/|Z|^2. Returns { fitter, values, note }.
function runFits(doc, model, methods, curve) {
    const steps = Layout.option(doc, 'SimplexSteps', Limits.SimplexSteps);
    const tolerance = Layout.option(doc, 'SimplexTolerance', Limits.SimplexTolerance);
    const iterations = Layout.option(doc, 'LMIterations', Limits.LMIterations);
    const f = curve.Column(Z.freq), re = curve.Column(Z.real), im = curve.Column(Z.imag), mod = curve.Column(Z.mod);
    const zsig = f.map(() => 1), use = f.map(() => true);
    let fitter = null, values = null, note = '';
    for (const method of methods) {
        fitter = CreateObject(method === 'simplex' ? 'ZelvanAnalysisUtilities.ZelvanSimplexFit'
                                                   : 'ZelvanAnalysisUtilities.ZelvanEisFit');
        fitter.LoadModel(model);
        const start = values || fitter.ParamInits();
        const limits = [start, start.map(() => false), fitter.ParamLLTests(), fitter.ParamULTests(),
                        fitter.ParamLLValues(), fitter.ParamULValues()];
        const result = method === 'simplex'
            ? fitter.Fit(f, re, im, mod, zsig, use, ...limits, false, steps, tolerance, 0)
            : fitter.Fit(f, re, im, mod, zsig, use, ...limits, iterations, 0);
        values = result.ParamValue;
        note = result.Message || note;
    }
    return { fitter: fitter, values: values, note: note };
}

function fitCircuit(doc, methods) {
    const model = chooseModel(doc);
    if (!model)
        return;
    const curve = spectrum(doc);
    const fit = runFits(doc, model, methods, curve);
    const labels = fit.fitter.ParamLabels(), units = fit.fitter.ParamUnits().map(u => (u || '').trim());
    let errors;
    try {
        errors = fit.fitter.ParamErrors();
    } catch (e) {
        errors = labels.map(() => 0); // a fit without errors of its own
    }
    const modelName = model.replace(/^.*[\\/]/, '');
    const method = methods.map(m => (m === 'simplex' ? 'Simplex' : 'Levenberg-Marquardt')).join(', then ');

    const results = Layout.resultTable(doc, 'EisFitResults', modelName + ' by ' + method,
                                       labels.map((l, k) => ({ tag: l, prompt: l, units: units[k] })),
                                       [fit.values, errors]);
    const points = Layout.keepTable(doc, fit.fitter.CalcBestCurve(curve.Column(Z.freq), fit.values, 'ohm'),
                                    'EisFitCurve');
    // The model's curve: -Zimag against Zreal on the Nyquist chart, |Z| and the phase against the frequency on
    // the Bode chart.
    const c = charts(doc);
    c.nyquist.Fits.Clear();
    c.nyquist.Fits.Add(modelName, 2, labels, fit.values, units, errors, points, Fit.real, Fit.minusImag);
    c.bode.Fits.Clear();
    c.bode.Fits.Add(modelName, 2, labels, fit.values, units, errors, points, Fit.freq, Fit.mod, Fit.phase);
    c.nyquist.Refresh();
    c.bode.Refresh();

    const page = Layout.page(doc, 'Fit', 'Fit');
    const grid = Layout.showGrid(page, results, 'EisFitGrid', 9);
    grid.RowHeaders = ['Value', 'Error'];
    const text = labels.map((l, k) => l + ' = ' + Layout.number(fit.values[k]) + (units[k] ? ' ' + units[k] : ''));
    doc.Notify = modelName + ' (' + method + '): ' + text.join(', ') + (fit.note ? ' [' + fit.note + ']' : '');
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
            report.Add(second, 2, 1, fitText(results));
    }
    report.PrintIt(1, !Layout.qcMode());
}

function fitText(results) {
    const labels = results.ColumnTags(), units = results.ColumnUnits();
    const values = results.Row(0), errors = results.Row(1);
    const lines = ['Circuit fit: ' + results.Prompt];
    for (let k = 0; k < labels.length; ++k)
        lines.push(labels[k] + ' = ' + Layout.number(values[k]) + ' \u00B1 ' + Layout.number(errors[k]) + ' ' + units[k]);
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
