// Analysis of potentiodynamic polarization scans: one page per data table with a chart of the table's first
// columns, the table in a grid, its first parameter below the chart, and a page "Set-up" with the view of
// every parameter of the file. The layout functions are the shared module Layout.

function Main(doc) {
    // A saved document comes back with its pages: nothing to build again.
    if (doc.Initialized()) {
        doc.Notify = 'Ready';
        return;
    }
    Layout.layOutGeneric(doc);
    doc.Notify = 'Ready';
}
