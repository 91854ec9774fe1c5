// Generic analysis of a data file: one page per data table with a chart of the table's first columns, the
// table in a grid, its first parameter below the chart, and a page "Set-up" with the view of every parameter
// of the file.

// The view class that shows a parameter object ("...ZelvanQuant.1" is shown by "...ZelvanQuantView.1").
function viewProgId(progId) {
    const m = /^(.*)\.1$/.exec(progId || '');
    return m ? m[1] + 'View.1' : '';
}

// Every object of the document's first data file, parsed, with its entry: [{ name, entry, object }].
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
        return;
    const chart = CreateObject('ZelvanOrvalis.ZelvanChart');
    chart.Tag = table.name + 'Chart';
    chart.Title = table.name;
    if (columns >= 3)
        chart.Traces.Add(256, table.object, 0, 1, 2);
    else
        chart.Traces.Add(256, table.object, 0, 1);
    page.AddEx(chart, quadrant);
}

function Main(doc) {
    // A saved document comes back with its pages: nothing to build again.
    if (doc.Initialized()) {
        doc.Notify = 'Ready';
        return;
    }
    const items = fileObjects(doc);
    const tables = items.filter(i => i.entry.Name === 'ZelvanTable');
    const parameters = items.filter(i => i.entry.Name !== 'ZelvanTable' && i.entry.Name !== 'ZelvanNotes');
    // The potentials and quantities of the set-up go beside each table first.
    const featured = parameters.filter(p => p.entry.Name === 'ZelvanPoten')
        .concat(parameters.filter(p => p.entry.Name === 'ZelvanQuant'));
    const pages = doc.Pages();
    let first = true;
    for (const table of tables) {
        // The document's first page is used for the first table.
        const page = first ? pages.Item(1) : pages.Add(table.name, table.name, doc);
        if (first)
            page.Caption = table.name;
        first = false;
        const grid = CreateObject('ZelvanOrvalis.ZelvanGrid');
        grid.Tag = table.name + 'Grid';
        grid.ColHeaders = table.object.ColumnPrompts();
        grid.DataSource = table.object;
        page.QuadrantHorizontalPercentage = 0.4;
        page.AddEx(grid, 7); // right column
        addChart(page, table, 1);
        const quadrants = [3];
        for (let i = 0; i < featured.length && i < quadrants.length; ++i)
            addView(page, featured[i], quadrants[i], 0);
    }
    const setup = pages.Add('Setup', 'Set-up', doc);
    let top = 100;
    for (const parameter of parameters)
        if (addView(setup, parameter, 0, top))
            top += 420;
    doc.Notify = 'Ready';
}
