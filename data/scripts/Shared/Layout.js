// Layout shared by the analysis scripts of every experiment family: the objects of the document's data file,
// views of parameter objects, charts and grids of tables, the table pages and the "Set-up" page. A family's
// script calls these through this module's name, e.g. Layout.addChart(page, table, 1).

// The view class that shows a parameter object ("...ZelvanQuant.1" is shown by "...ZelvanQuantView.1").
function viewProgId(progId) {
    const m = /^(.*)\.1$/.exec(progId || '');
    return m ? m[1] + 'View.1' : '';
}

// Every entry of the document's objects, parsed, with its object (null where there is none): [{ name, entry,
// object }].
function fileEntries(doc) {
    const objects = doc.Objects();
    const list = [];
    for (const entry of objects.TheCollection()) {
        const key = entry.Key;
        list.push({ name: key.substring(key.indexOf('!') + 1), entry: entry, object: objects.ItemObject(key) });
    }
    return list;
}

// Every object of the document's data files, parsed, with its entry: [{ name, entry, object }].
function fileObjects(doc) {
    return fileEntries(doc).filter(i => i.object);
}

// The names of the data tables of the document's data files that could not be read (their read has said why in a
// message): a table's entry without its table.
function unreadTables(doc) {
    return fileEntries(doc).filter(i => !i.object && i.entry.Name === 'ZelvanTable' && fileOf(i) !== '')
        .map(i => i.name);
}

// The file part of an object's key ("<file>!<name>"); empty for an object the document made itself.
function fileOf(item) {
    const key = item.entry.Key;
    const bang = key.lastIndexOf('!');
    return bang < 0 ? '' : key.substring(0, bang);
}

// The objects of the document's own data file (the file it was opened from, not the ones overlaid on it).
function ownFileObjects(doc) {
    const items = fileObjects(doc).filter(i => fileOf(i) !== '');
    const own = items.length ? fileOf(items[0]) : '';
    return items.filter(i => fileOf(i) === own);
}

// The objects of an overlaid data file.
function overlaidFileObjects(doc, file) {
    return fileObjects(doc).filter(i => fileOf(i) === file);
}

// The data tables of the file, in file order.
function tables(items) {
    return items.filter(i => i.entry.Name === 'ZelvanTable');
}

// The set-up parameters of the file (neither tables nor notes).
function parameters(items) {
    return items.filter(i => i.entry.Name !== 'ZelvanTable' && i.entry.Name !== 'ZelvanNotes');
}

// The item of this name (the object's name in the file, e.g. "AREA"), or null.
function find(items, name) {
    const wanted = String(name).toUpperCase();
    return items.find(i => i.name.toUpperCase() === wanted) || null;
}

// The number a parameter object holds (its Value), or the fallback when the file has no such parameter.
function value(items, name, fallback) {
    const item = find(items, name);
    if (!item)
        return fallback;
    const v = Number(item.object.Value);
    return isFinite(v) ? v : fallback;
}

// Places the view of a parameter object in a quadrant of the page, or (quadrant 0) at this top on a free page.
function addView(page, item, quadrant, top) {
    const progId = viewProgId(item.entry.ObjectType);
    if (!progId)
        return false;
    const view = CreateObject(progId);
    view.DataSource = item.object;
    if (quadrant)
        return page.AddEx(view, quadrant) !== null;
    return page.Add(view, true, 100, top, false) !== null;
}

// A chart of the table's first columns: the second against the first, the third (when there is one) on Y2.
function addChart(page, table, quadrant) {
    const columns = table.object.Columns;
    if (columns < 2)
        return null;
    const chart = CreateObject('ZelvanOrvalis.ZelvanChart');
    chart.Tag = table.name + 'Chart';
    chart.Title = table.name;
    if (columns >= 3)
        chart.Traces.Add(256, table.object, 0, 1, 2);
    else
        chart.Traces.Add(256, table.object, 0, 1);
    page.AddEx(chart, quadrant);
    return chart;
}

// A grid of the table in a quadrant of the page, its columns headed by the table's prompts.
function addGrid(page, table, quadrant, tag) {
    const grid = CreateObject('ZelvanOrvalis.ZelvanGrid');
    grid.Tag = tag || table.name + 'Grid';
    grid.ColHeaders = table.object.ColumnPrompts();
    grid.DataSource = table.object;
    page.AddEx(grid, quadrant);
    return grid;
}

// The page of a table: the document's first page for the first table, a new page after it for the others.
function tablePage(doc, table, first) {
    const pages = doc.Pages();
    const page = first ? pages.Item(1) : pages.Add(table.name, table.name, doc);
    if (first)
        page.Caption = table.name;
    return page;
}

// The generic page of a table: its grid in the right column, a chart at the top left (by default of the table's
// first columns; placeChart(page) places another) and the first featured parameter view (potentials first, then
// quantities) below the chart.
function addTablePage(doc, table, first, items, placeChart) {
    const page = tablePage(doc, table, first);
    page.QuadrantHorizontalPercentage = 0.4;
    addGrid(page, table, 7); // right column
    if (placeChart)
        placeChart(page);
    else
        addChart(page, table, 1);
    const params = parameters(items);
    const featured = params.filter(p => p.entry.Name === 'ZelvanPoten')
        .concat(params.filter(p => p.entry.Name === 'ZelvanQuant'));
    if (featured.length)
        addView(page, featured[0], 3, 0);
    return page;
}

// The page "Set-up" with the view of every parameter of the file, one below the other.
function addSetupPage(doc, items) {
    const setup = doc.Pages().Add('Setup', 'Set-up', doc);
    let top = 100;
    for (const parameter of parameters(items))
        if (addView(setup, parameter, 0, top))
            top += 420;
    return setup;
}

// The generic layout of a data file: a page per data table and the "Set-up" page.
function layOutGeneric(doc) {
    const items = fileObjects(doc);
    let first = true;
    for (const table of tables(items)) {
        addTablePage(doc, table, first, items);
        first = false;
    }
    addSetupPage(doc, items);
    return items;
}

// The pages of a family whose first table gets a wide chart beside its grid: spec.traces(table, items) gives the
// chart's traces for the first table (none: the generic page), spec.tag, spec.title (default: the table's name)
// and spec.axes name the chart. Every other table gets the generic page, its chart the traces
// spec.pageTraces(table) gives (with spec.axes) where the family has them, and a Set-up page follows.
function layOutWithChart(doc, spec) {
    const items = fileObjects(doc);
    let first = true;
    for (const table of tables(items)) {
        const traces = first ? spec.traces(table, items) : [];
        if (traces.length) {
            const page = tablePage(doc, table, true);
            page.QuadrantHorizontalPercentage = 0.62;
            chart(page, spec.tag, spec.title || table.name, traces, spec.axes, 6);
            addGrid(page, table, 7);
        } else {
            const own = spec.pageTraces ? spec.pageTraces(table) : [];
            addTablePage(doc, table, first, items,
                         own.length ? p => chart(p, table.name + 'Chart', table.name, own, spec.axes, 1) : null);
        }
        first = false;
    }
    addSetupPage(doc, items);
}

// Adds further files to the document and draws the tables of each on the chart: trace(table, file) gives a
// table's trace, or null to leave the table out. A file the document holds already is drawn already.
function overlayFiles(doc, files, target, trace) {
    for (const file of files || []) {
        if (!file || doc.Files().TheCollection().some(f => f.Path === file) || !doc.Files().Add(file) || !target)
            continue;
        for (const t of tables(overlaidFileObjects(doc, file))) {
            const spec = trace(t, file);
            if (spec)
                addTrace(target, spec);
        }
    }
    if (target)
        target.Refresh();
}

// ---- script menus ----------------------------------------------------------------------------------------------

// Adds the family's drop-down menu to the document's script menu. commands: [{ id, caption, help, run }] in menu
// order (a command { separator: true } draws a line); help is the context id of the command's help topic and
// helpPage the file of the family's help page in the program's Help folder.
function addMenu(doc, caption, id, helpId, commands, helpPage) {
    const menu = doc.Menu();
    if (helpPage)
        menu.HelpFile = Application.Path + '/Help/' + helpPage;
    menu.AddParent(caption, id, helpId);
    for (const c of commands) {
        if (c.separator)
            menu.AddSeparator(id);
        else
            menu.AddChild(id, c.caption, c.id, c.help);
    }
}

// What every family script's Main does: adds its menu, lays out the pages of a new document (a saved one comes
// back with its pages), says "Ready" and runs QC command qcNumber. menu: { caption, id, helpId, commands,
// helpPage, columns } with columns (where given) the columns the family reads from the file's data tables, in
// order from the first (see requireColumns).
function start(doc, qcNumber, menu, layOut) {
    addMenu(doc, menu.caption, menu.id, menu.helpId, menu.commands, menu.helpPage);
    if (menu.columns)
        requireColumns(doc, menu.columns);
    if (!doc.Initialized())
        layOut(doc);
    doc.Notify = 'Ready';
    runQcCommand(menu.commands, qcNumber, doc);
}

// A declared column: a name ('Pt'), or { name, units } whose units a file's column must have where it gives any.
function declaredColumn(column) {
    return typeof column === 'string' ? { name: column, units: '' } : { name: column.name, units: column.units || '' };
}

// A column and its units as a message names them: "Vf" (V vs. Ref.), or "Pt" without units.
function columnText(name, units) {
    return '"' + name + '"' + (units ? ' (' + units + ')' : '');
}

// Whether a file's units are the declared ones: the same (in any case), or those followed by a blank and a
// qualifier ("V vs. Ref." for "V"). A file or a declaration without units is not compared.
function sameUnits(declared, given) {
    const d = String(declared).trim().toLowerCase(), g = String(given || '').trim().toLowerCase();
    return !d || !g || g === d || g.startsWith(d + ' ');
}

// The data tables a family reads: those of the file with at least as many columns as it reads (a narrower
// table, such as an open-circuit curve before the scan, is not one of them).
function dataTables(items, columns) {
    return tables(items).filter(t => t.object.Columns >= columns.length);
}

// A file of another family fails here, saying which column the script reads and what the file holds, before
// any page or command reads a column it does not mean. columns: the declared columns (declaredColumn), compared
// with the file's data tables by name (in any case) and by units: a file passes when one of them has them, else
// the first data table is named; a file whose tables are all too narrow names the column the first table lacks.
function requireColumns(doc, declared) {
    const own = tables(ownFileObjects(doc));
    if (!own.length)
        return;
    const columns = declared.map(declaredColumn);
    const names = columns.map(c => c.name).join(', ');
    const data = dataTables(own, columns)[0];
    if (!data) {
        const first = own[0];
        const holds = first.object.Columns;
        throw new Error('This script reads column ' + (holds + 1) + ' "' + columns[holds].name +
                        '" of the file\'s first table (' + names + '); the table "' + first.name +
                        '" of this file holds ' + holds + ' columns: ' + first.object.ColumnPrompts().join(', ') +
                        '. Is it a file of another experiment?');
    }
    // A table of these columns after another of as many that is not one (an open-circuit curve of the potential
    // twice, written before the scan) is the one read.
    const mismatch = t => {
        const prompts = t.object.ColumnPrompts(), units = t.object.ColumnUnits();
        return columns.findIndex((c, i) => String(prompts[i] || '').trim().toLowerCase() !== c.name.toLowerCase() ||
                                           !sameUnits(c.units, units[i]));
    };
    if (dataTables(own, columns).some(t => mismatch(t) < 0))
        return;
    const prompts = data.object.ColumnPrompts(), units = data.object.ColumnUnits();
    const k = mismatch(data);
    throw new Error('This script reads column ' + (k + 1) + ' ' + columnText(columns[k].name, columns[k].units) +
                    ' of the file\'s data table (' + names + '); column ' + (k + 1) + ' of the table "' + data.name +
                    '" of this file is ' + columnText(prompts[k], units[k]) + ', its columns: ' + prompts.join(', ') +
                    '. Is it a file of another experiment?');
}

// What a family script's MenuHandler does for the active document: the overlay of further files (when the family
// has one), else the command of that tool name.
function handleMenu(name, files, commands, overlay) {
    const doc = ActiveDocument;
    if (!doc)
        return;
    if (name === 'miFileOverlay' && overlay)
        overlay(doc, files);
    else
        runCommand(commands, name, doc);
}

// The commands that run, in menu order (separators left out): the k-th of them is QC command k.
function runnable(commands) {
    return commands.filter(c => !c.separator);
}

// Runs the command of this tool name for the document; false when the name is none of the commands. No command
// runs on a file whose tables were not all read: the status says which could not be.
function runCommand(commands, name, doc) {
    const command = runnable(commands).find(c => c.id === name);
    if (!command)
        return false;
    const unread = unreadTables(doc);
    if (unread.length)
        doc.Notify = captionText(command) + ' not run: the table ' + unread.join(', ') + ' of the file could not be read';
    else
        runAndSay(command, doc);
    return true;
}

// A command's caption as a notice names it: "Tafel Fit" for "&Tafel Fit", "Fit Circuit by Simplex" for "Fit
// Circuit by &Simplex...".
function captionText(command) {
    return command.caption.replace(/&/g, '').replace(/\.\.\.$/, '');
}

// QC command k (1-based, in menu order); 0 runs none (the document is laid out only). A number that names no
// command fails the run, so that a QC run never reports an analysis it did not do.
function runQcCommand(commands, k, doc) {
    const list = runnable(commands);
    const n = Number(k) || 0;
    if (n === 0)
        return false;
    if (n < 1 || n > list.length || !Number.isInteger(n))
        throw new Error('QC number ' + k + ' names no command of the menu: its commands are 1 to ' + list.length +
                        ' (' + list.map(c => c.caption.replace(/&/g, '')).join(', ') + ')');
    // No analysis runs on a table that could not be read: the run fails with the reason its read gave.
    if (unreadTables(doc).length)
        return false;
    runAndSay(list[n - 1], doc);
    return true;
}

// ---- what a command said -----------------------------------------------------------------------------------------

// A command says what it found, and what the user must know of how it was found (rows left out, gaps, a staircase
// taken per step, a fit that is uncertain), in the status (doc.Notify), which the window's status bar shows (cut
// short when long) and a headless run logs. The status is gone at the next command, and a report or a saved
// document never held it: so every command that was done (not refused, see notDone) leaves what its status said
// as notices on the page that shows its results (the last page it asked for by name, see page; else the page
// "Results"), in notes at the page's foot ("<page name>Notices", placed by the page as its foot, across the page's
// width, and printed whole by the report). Each command keeps one paragraph there, its own last one, headed by its
// caption; a command that said nothing new leaves it as it was. Built here, where every command of every family
// runs (runCommand, runQcCommand), so that a family's notice reaches the report and the saved document without any
// code of its own.

// Whether the running command was refused (notDone), and the page it last asked for by name.
let refused = false, resultsPage = null;

// Runs the command, then leaves what its status said on its results page.
function runAndSay(command, doc) {
    refused = false;
    resultsPage = null;
    const before = doc.Notify;
    command.run(doc);
    const said = doc.Notify;
    if (refused || !said || said === before)
        return;
    showNotice(doc, resultsPage || pageNamed(doc, 'Results', 'Results'), captionText(command), said);
}

// The command's paragraph of the page's notices made anew (caption: its caption, text: its status), the others kept.
function showNotice(doc, target, caption, text) {
    const tag = target.Name + 'Notices';
    const old = object(doc, tag);
    const paragraphs = old ? String(old.Text).split('\n\n').filter(p => p) : [];
    const mine = noticeParagraph(caption, text);
    const at = paragraphs.findIndex(p => p.split('\n')[0] === caption);
    if (at < 0)
        paragraphs.push(mine);
    else
        paragraphs[at] = mine;
    // The page's own foot, across its width below the quadrants: no quadrant code places it.
    notesOnPage(doc, target, tag, 'Notices', paragraphs.join('\n\n'), view => target.PlaceNotices(view));
}

// A status as a paragraph of notices: the command's caption, then each part of the status (its parts lie between
// "; " outside brackets) on a line of its own. The status's lead ("Tafel Fit: ...") is left out where the caption
// says it already.
function noticeParagraph(caption, text) {
    let body = String(text);
    const colon = body.indexOf(': ');
    if (colon > 0 && caption.toLowerCase().includes(body.substring(0, colon).toLowerCase()))
        body = body.substring(colon + 2);
    return [caption].concat(statusParts(body)).join('\n');
}

// The parts of a status between "; " outside brackets (a list in brackets keeps its "; ").
function statusParts(text) {
    const parts = [];
    let depth = 0, from = 0;
    for (let k = 0; k < text.length; ++k) {
        const c = text[k];
        if (c === '(' || c === '[')
            ++depth;
        else if ((c === ')' || c === ']') && depth > 0)
            --depth;
        else if (c === ';' && depth === 0 && text[k + 1] === ' ') {
            parts.push(text.substring(from, k));
            from = k + 2;
        }
    }
    parts.push(text.substring(from));
    return parts.filter(p => p.trim());
}

// A number the user may set for the document's script (the settings' "Script Options" of the script): its
// current value, else its saved default, else the fallback. Commands take their choices from these, never from a
// dialog, so that a QC run and a click compute the same.
function option(doc, key, fallback) {
    const script = doc.Script();
    if (!script)
        return fallback;
    const text = script.GetOption(key, script.GetOption(key, String(fallback), false), true);
    const v = Number(text);
    return text !== '' && isFinite(v) ? v : fallback;
}

// True while the program runs a QC command line: no dialog may be shown then.
function qcMode() {
    return Boolean(Application.QCMode);
}

// An analysis that cannot be done on this document says why in the status; in a QC run it also fails the run,
// which then writes nothing and ends with a status other than 0.
function notDone(doc, text) {
    refused = true;
    doc.Notify = text;
    if (qcMode())
        throw new Error(text);
}

// ---- results ---------------------------------------------------------------------------------------------------

// The document's result table under this key, made or emptied and filled: columns [{ tag, prompt, units }], rows
// arrays of numbers. It lies in the document's objects (saved with the document), so a grid or chart that shows
// it keeps showing it when an analysis runs again.
function resultTable(doc, key, prompt, columns, rows) {
    const objects = doc.Objects();
    let table = objects.Exists(key) ? objects.ItemObject(key) : null;
    const fresh = !table;
    if (fresh)
        table = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    table.Init(key, prompt, columns.length, columns.map(c => c.tag), columns.map(c => c.prompt),
               columns.map(c => c.units));
    for (const row of rows)
        table.AddRow(row);
    if (fresh)
        objects.Add(table);
    return table;
}

// The largest magnitude a table's cell holds (a 32-bit float).
const CellLimit = 3.4e38;

// The median change from one row to the next of a quantity q (change: the difference of two values; the upper of
// the two middle changes where their count is even): a record's own step, against which a row far off its
// neighbours is judged.
function medianStep(q, change) {
    const steps = [];
    for (let k = 1; k < q.length; ++k)
        steps.push(Math.abs(change(q[k], q[k - 1])));
    steps.sort((a, b) => a - b);
    return steps.length ? steps[Math.floor(steps.length / 2)] : 0;
}

// What a notice says of the rows a command left out as no reading (a value that is not a finite number within
// CellLimit): "2 rows whose potential or current is not a finite number within a cell's range left out (CURVE1 data
// row 101, ...)"; '' for none. quantities: the values the command reads; named: the first rows' names, if any.
function noReadingText(count, quantities, named = []) {
    return leftOutText(count, 'whose ' + quantities + ' is not a finite number within a cell\'s range', named);
}

// What a notice says of rows a command left out: "<count> rows <why> left out (<named>, ...)"; '' for none.
function leftOutText(count, why, named = []) {
    if (!count)
        return '';
    return count + (count === 1 ? ' row' : ' rows') + ' ' + why + ' left out' +
           (named.length ? ' (' + named.join(', ') + (count > named.length ? ', ...' : '') + ')' : '');
}

// A table of these columns (arrays of numbers, one per column) under this tag; a chart keeps such a table in its
// own saved state. A row with a value that is not finite or beyond what a cell holds (a fitted curve far out) is
// left out.
function columnsTable(tag, prompt, prompts, units, columns) {
    const t = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    t.Init(tag, prompt, columns.length, prompts.map((p, k) => 'COL' + k), prompts, units);
    const rows = columns.length ? columns[0].map((v, k) => k).filter(k => columns.every(c => Math.abs(c[k]) < CellLimit))
                                : [];
    if (rows.length)
        t.AddArray(rows.length === columns[0].length ? columns : columns.map(c => rows.map(k => c[k])));
    return t;
}

// A table kept in the document's objects under this key: a copy the first time, later the same table filled
// again with the new rows, so that the charts and grids that show it show the new rows.
function keepTable(doc, table, key) {
    const existing = object(doc, key);
    if (!existing) {
        const copy = table.CopyAs(key);
        doc.Objects().Add(copy);
        return copy;
    }
    existing.Init(key, table.Prompt, table.Columns, table.ColumnTags(), table.ColumnPrompts(), table.ColumnUnits());
    if (table.Rows > 0)
        existing.AddArray(table.Array());
    return existing;
}

// The object of this key in the document's objects, or null.
function object(doc, key) {
    const objects = doc.Objects();
    return objects.Exists(key) ? objects.ItemObject(key) : null;
}

// The page of this name, made (with this caption) when the document has none; a running command's results page
// (runAndSay).
function page(doc, name, caption) {
    resultsPage = pageNamed(doc, name, caption);
    return resultsPage;
}

// The page of this name, made (with this caption) when the document has none.
function pageNamed(doc, name, caption) {
    const pages = doc.Pages();
    for (const p of pages.TheCollection())
        if (p.Name === name)
            return p;
    return pages.Add(name, caption, doc);
}

// The page object of this tag on the page, or null.
function pageObject(page, tag) {
    const objects = page.Objects;
    return objects.Exists(tag) ? objects.ItemObject(tag) : null;
}

// A chart of these traces ([{ table, x, y, y2, category, legend }], category 256 when not given) in a quadrant of
// the page; axes: { x: { title, log, reversed }, y: {...}, y2: {...} } as far as given.
function chart(page, tag, title, traces, axes, quadrant) {
    const c = CreateObject('ZelvanOrvalis.ZelvanChart');
    c.Tag = tag;
    c.Title = title;
    const numbers = { y: 0, y2: 1, x: 2 };
    for (const name in axes || {}) {
        const axis = c.Axis(numbers[name]);
        const a = axes[name];
        if (a.title !== undefined)
            axis.Title = a.title;
        if (a.log)
            axis.IsLog = true;
        if (a.reversed)
            axis.IsReversed = true;
    }
    for (const t of traces)
        addTrace(c, t);
    page.AddEx(c, quadrant);
    return c;
}

// A trace of a table on the chart: { table, x, y, y2, category, legend }.
function addTrace(c, t) {
    const category = t.category || 256;
    const trace = t.y2 === undefined ? c.Traces.Add(category, t.table, t.x, t.y)
                                     : c.Traces.Add(category, t.table, t.x, t.y, t.y2);
    if (trace && t.legend)
        trace.LegendText = t.legend;
    return trace;
}

// Shows a result table in a grid of this tag on the page, its columns headed by prompt and units (made in the
// quadrant the first time; later the grid reads the table again).
function showGrid(page, table, tag, quadrant) {
    const existing = pageObject(page, tag);
    const grid = existing || CreateObject('ZelvanOrvalis.ZelvanGrid');
    grid.Tag = tag;
    const units = table.ColumnUnits();
    grid.ColHeaders = table.ColumnPrompts().map((p, k) => (units[k] ? p + ' (' + units[k] + ')' : p));
    grid.DataSource = table;
    if (!existing)
        page.AddEx(grid, quadrant);
    return grid;
}

// Notes of the document under this tag (made the first time, with this prompt) holding the text, and their view
// in a quadrant of the page (placed once: the view is known on the page by its notes' tag). A report prints the
// notes whole.
function showNotes(doc, page, tag, prompt, text, quadrant) {
    return notesOnPage(doc, page, tag, prompt, text, view => page.AddEx(view, quadrant));
}

// showNotes with the view placed on the page by place(view).
function notesOnPage(doc, page, tag, prompt, text, place) {
    let notes = object(doc, tag);
    if (!notes) {
        notes = CreateObject('ZelvanQuilletObjects.ZelvanNotes.1');
        notes.Tag = tag;
        notes.Prompt = prompt;
        doc.Objects().Add(notes);
    }
    notes.Text = text;
    if (!pageObject(page, tag)) {
        const view = CreateObject('ZelvanQuilletObjects.ZelvanNotesView.1');
        view.DataSource = notes;
        place(view);
    }
    return notes;
}

// A number in engineering notation with 4 significant digits, for titles and notices.
function number(value) {
    if (!isFinite(value))
        return String(value);
    return Number(value).toPrecision(4);
}

// ---- the part of a curve an analysis works on -------------------------------------------------------------------

// The kinds of a chart's last selection (its LASTSELECTED) that choose rows of a curve.
const SelectedXRegion = 6, SelectedYRegion = 7, SelectedPortion = 9;

// The rows of a table that are enabled (a point the user disabled on a chart is left out of every analysis).
function enabledRows(table) {
    const flags = table.EnabledColumn();
    const rows = [];
    const n = table.Rows; // once: a call into the program per row would cost more than the loop
    for (let k = 0; k < n; ++k)
        if (flags[k] !== false)
            rows.push(k);
    return rows;
}

// The part of a curve the user chose on the chart c: { kind, trace, table, rows, lower, upper } with kind
// 'portion' (the rows of the selected curve portion, on the trace it was chosen on), 'x' or 'y' (the rows of the
// trace at position `position` whose X or Y value lies within the selected region, lower..upper), or null when
// the chart has no such selection. Disabled rows are never among the rows; a value on a log axis is compared as
// the axis shows it, as its absolute value.
function chartSelection(c, position) {
    if (!c)
        return null;
    const kind = Number(c.LASTSELECTED);
    if (kind === SelectedPortion) {
        const portion = c.CurveSelectRegion();
        const trace = c.Traces.Item(c.CurrentTrace);
        if (portion.length !== 2 || !trace || !trace.DataSource)
            return null;
        const table = trace.DataSource;
        const rows = enabledRows(table).filter(k => k >= portion[0] && k <= portion[1]);
        return { kind: 'portion', trace: trace, table: table, rows: rows, lower: portion[0], upper: portion[1] };
    }
    if (kind !== SelectedXRegion && kind !== SelectedYRegion)
        return null;
    const trace = c.Traces.Item(position || 1);
    if (!trace || !trace.DataSource)
        return null;
    const onX = kind === SelectedXRegion;
    const axis = c.Axis(onX ? 2 : 0);
    const lower = c.LowerSelect(onX ? 2 : 0), upper = c.UpperSelect(onX ? 2 : 0);
    const table = trace.DataSource;
    const column = onX ? trace.XColumn : trace.YColumn;
    const values = axis.IsLog ? table.AbsColumn(column) : table.Column(column);
    const rows = enabledRows(table).filter(k => values[k] >= lower && values[k] <= upper);
    return { kind: onX ? 'x' : 'y', trace: trace, table: table, rows: rows, lower: lower, upper: upper };
}

// How a notice names the part of the curve an analysis used: the selection, or the default window (text).
function windowText(selection, text) {
    if (!selection)
        return text;
    if (selection.kind === 'portion')
        return 'the selected curve portion (points ' + selection.lower + ' to ' + selection.upper + ')';
    return 'the selected ' + (selection.kind === 'x' ? 'X' : 'Y') + ' region (' + number(selection.lower) + ' to ' +
           number(selection.upper) + ')';
}

// The values of a column at these rows.
function pick(values, rows) {
    return rows.map(k => values[k]);
}

// The lowest and the highest of the values: [lowest, highest] (a loop: a long column is too many arguments
// for Math.min).
function extent(values) {
    let lowest = Infinity, highest = -Infinity;
    for (const v of values) { // comparisons, not a call per value (the engine interprets scripts)
        if (v !== v)
            return [NaN, NaN]; // as Math.min and Math.max give it
        if (v < lowest)
            lowest = v;
        if (v > highest)
            highest = v;
    }
    return [lowest, highest];
}

// The values, sorted, to ask whether one of them is among them in log(n) steps: { has(value) }. (The engine's
// Set searches its members one by one: a Set of a column's values asked once per row is quadratic.)
function valueSet(values) {
    const sorted = Array.from(values, Number).sort((a, b) => a - b);
    return {
        has(value) {
            let lo = 0, hi = sorted.length;
            while (lo < hi) {
                const mid = (lo + hi) >> 1;
                if (sorted[mid] < value)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return lo < sorted.length && sorted[lo] === value;
        },
    };
}

// ---- what a record holds ----------------------------------------------------------------------------------------

// A record's potential sweeps when it covers its range in small changes, none between two rows larger than this
// fraction of the range; it turns back when it both rises and falls by at least this fraction of its range.
const SweepChange = 0.25, TurnFraction = 0.25;
// It follows a ramp in time when no segment between its turns departs from its line in time by more than this
// share of the segment's range (ZelvanTable.Course: rampDeviation, the mean departure over a quarter of the
// segment's rows, so that noise averages out and a curve does not).
const RampDeviation = 0.0025;
// A current is held in steps when at least this share of its rows of each sign lie at the level of their step.
const HeldShare = 0.5;

// The name of a record of these tables in a notice: "CURVE", or "CURVE1 to CURVE3".
function recordName(tables) {
    return tables.length > 1 ? tables[0].name + ' to ' + tables[tables.length - 1].name
                             : (tables.length ? tables[0].name : '');
}

// Two courses of a column (ZelvanTable.Course) of tables one after the other, as the course of both in turn.
function joinCourses(a, b) {
    if (!a.rows)
        return b;
    if (!b.rows)
        return a;
    const c = Object.assign({}, a);
    c.rows = a.rows + b.rows;
    c.last = b.last;
    c.mean = (a.mean * a.rows + b.mean * b.rows) / c.rows;
    c.largestChange = Math.max(a.largestChange, b.largestChange, Math.abs(b.first - a.last));
    c.path = a.path + b.path + Math.abs(b.first - a.last);
    c.advances = a.advances + b.advances + (b.first > a.last ? 1 : 0);
    c.rise = Math.max(a.rise, b.rise, b.highest - a.lowest);
    c.fall = Math.max(a.fall, b.fall, a.highest - b.lowest);
    c.lowest = Math.min(a.lowest, b.lowest);
    c.highest = Math.max(a.highest, b.highest);
    for (const key of ['turns', 'rampSegments', 'steps', 'signChanges', 'positiveRows', 'negativeRows',
                       'positiveHeld', 'negativeHeld'])
        c[key] = a[key] + b[key];
    c.signChanges += a.steps && b.steps && Math.sign(a.last) !== Math.sign(b.first) ? 1 : 0;
    c.rampDeviation = isNaN(a.rampDeviation) ? b.rampDeviation
                                             : isNaN(b.rampDeviation) ? a.rampDeviation
                                                                      : Math.max(a.rampDeviation, b.rampDeviation);
    return c;
}

// The course of a column over the tables of a record ([{ name, object }]) in their order, read in compiled code
// (one ZelvanTable.Course per table; time: the time column, for the ramp measure, or undefined; after: with a
// time column, only the rows later than this time): its measures and { name, sweeps, turnsBack, ramp,
// heldInSteps, bothSigns } as above (ramp: true where no segment is long enough to tell; heldInSteps: a current
// of either sign, each sign it takes held in steps).
function columnCourse(tables, column, time, after) {
    let c = { rows: 0 };
    for (const t of tables) {
        const known = time === undefined && t.courses ? t.courses[column] : undefined; // read before, kept with it
        c = joinCourses(c, known ? Object.assign({}, known)
                                 : time === undefined ? t.object.Course(column)
                                                      : after === undefined ? t.object.Course(column, time)
                                                                            : t.object.Course(column, time, after));
    }
    c.name = recordName(tables);
    const range = c.highest - c.lowest;
    c.sweeps = range > 0 && c.largestChange <= SweepChange * range;
    c.turnsBack = range > 0 && c.rise >= TurnFraction * range && c.fall >= TurnFraction * range;
    c.ramp = !(c.rampDeviation > RampDeviation);
    const held = (rows, count) => rows === 0 || count >= HeldShare * rows;
    c.bothSigns = c.positiveRows > 0 && c.negativeRows > 0;
    c.heldInSteps = c.positiveRows + c.negativeRows > 0 && held(c.positiveRows, c.positiveHeld) &&
                    held(c.negativeRows, c.negativeHeld);
    return c;
}

// The time of a record tells a ramp where it advances between at least this share of its rows one after another.
const TimeTells = 0.9;

// Whether the time (column time) of a record's tables ([{ name, object }]) tells a ramp: it advances between at
// least TimeTells of their rows one after another (not a column of zeros, whole seconds at a fast scan, or seconds
// since 1970 that a 32-bit cell rounds to 128 s). Counted in compiled code (ZelvanTable.Course: its advances), a
// time that is not a number left out.
function timeTells(tables, time) {
    let rows = 0, advancing = 0;
    for (const t of tables) {
        const c = t.object.Course(time);
        if (c.rows > 1) {
            rows += c.rows - 1;
            advancing += c.advances;
        }
    }
    return rows > 0 && advancing >= TimeTells * rows;
}

// How a record's potential (column of its tables) departs from a ramp: the rows where it moves (a pause at a
// vertex holds it while the time goes on), against their time (column time) where the time tells (timeTells),
// else against their row number (an instrument logs at a fixed period). { rampDeviation, rampSegments, inTime,
// ramp }, ramp as in columnCourse.
function rampCourse(tables, time, column) {
    const inTime = timeTells(tables, time);
    let c = { rows: 0 };
    for (const t of tables) // the moving rows in compiled code (ZelvanTable.MovingCourse), not copied by the script
        c = joinCourses(c, t.object.MovingCourse(column, inTime ? time : -1));
    return { rampDeviation: c.rampDeviation, rampSegments: c.rampSegments, inTime: inTime,
             ramp: !(c.rampDeviation > RampDeviation) };
}

// What the potential of a record does, as a notice says it (c: its columnCourse): "the potential of CURVE1
// sweeps from -0.1000 to 0.5000 V and back", "... steps from -0.1000 to 0.5000 V", "... stays at 0.5000 V".
function potentialText(c) {
    const head = 'the potential of ' + c.name;
    if (!(c.highest > c.lowest))
        return head + ' stays at ' + number(c.first) + ' V';
    const verb = c.sweeps ? ' sweeps' : ' steps';
    // From its first potential to the far end of its range, where it starts at one end; else between the ends.
    const range = c.highest - c.lowest;
    if (Math.min(c.first - c.lowest, c.highest - c.first) > 0.05 * range)
        return head + verb + ' between ' + number(c.lowest) + ' and ' + number(c.highest) + ' V' +
               (c.turnsBack ? ', turning' : '');
    const far = c.highest - c.first >= c.first - c.lowest ? c.highest : c.lowest;
    return head + verb + ' from ' + number(c.first) + ' to ' + number(far) + ' V' + (c.turnsBack ? ' and back' : '');
}

// What the current of a record does, as a notice says it (c: its columnCourse): "the current of CYCLE1 to
// CYCLE3 is held in steps of alternating sign, between -0.05000 and 0.05000 A", "... is not held in steps: it
// varies between ...".
function currentText(c) {
    const head = 'the current of ' + c.name;
    const between = ' between ' + number(c.lowest) + ' and ' + number(c.highest) + ' A';
    if (!(c.positiveRows + c.negativeRows > 0))
        return head + ' stays at ' + number(c.first) + ' A';
    if (c.heldInSteps)
        return head + ' is held in steps of ' + (c.bothSigns ? 'alternating sign' : 'one sign') + ',' + between;
    return head + ' is not held in steps: it varies' + between;
}
