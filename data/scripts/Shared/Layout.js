// Layout shared by the analysis scripts of every experiment family: the objects of the document's data file,
// views of parameter objects, charts and grids of tables, the table pages and the "Set-up" page. A family's
// script calls these through this module's name, e.g. Layout.addChart(page, table, 1).

// The view class that shows a parameter object ("...ZelvanQuant.1" is shown by "...ZelvanQuantView.1").
function viewProgId(progId) {
    const m = /^(.*)\.1$/.exec(progId || '');
    return m ? m[1] + 'View.1' : '';
}

// Every object of the document's data files, parsed, with its entry: [{ name, entry, object }].
function fileObjects(doc) {
    const objects = doc.Objects();
    const list = [];
    for (const entry of objects.TheCollection()) {
        const key = entry.Key;
        const object = objects.ItemObject(key);
        if (object)
            list.push({ name: key.substring(key.indexOf('!') + 1), entry: entry, object: object });
    }
    return list;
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

// The generic page of a table: its grid in the right column, the chart of its first columns at the top left and
// the first featured parameter view (potentials first, then quantities) below the chart.
function addTablePage(doc, table, first, items) {
    const page = tablePage(doc, table, first);
    page.QuadrantHorizontalPercentage = 0.4;
    addGrid(page, table, 7); // right column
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
