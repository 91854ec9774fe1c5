/*
 * Builds a frameless tool window whose table mirrors a grid object. The grid is reached only
 * through the named members Cols, Rows, ColWidth and TextMatrix, called by MemberCall, so any
 * object with those members can be copied. The font comes from the stored grid options, which are
 * loaded once at construction. An event filter on the table turns the copy keys into clipboard
 * text built from the selection and swallows Ctrl+V.
 */
#include "frmQuickGridView.h"

#include "MemberCall.h"
#include "OptionsGrid.h"
#include "PageQuadrant.h"
#include "SelectionText.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

namespace {

// Reads an integer member by name. A failed call throws its error; SetupQuickViewGrid catches it,
// so one bad member ends the copy.
int intMember(QObject* object, const char* member, const QVariantList& arguments = {})
{
    const MemberCall::Result result = MemberCall::call(object, QString::fromLatin1(member), arguments);
    if (!result.ok())
        throw result.error;
    return result.value.toInt();
}

} // namespace

frmQuickGridView::frmQuickGridView(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool), QuickGrid(new QTableWidget(this))
{
    setWindowTitle(QStringLiteral("Quick View"));
    const double dx = logicalDpiX(), dy = logicalDpiY();
    resize(twipsToPixels(8880, dx), twipsToPixels(1215, dy));
    QuickGrid->setGeometry(twipsToPixels(60, dx), twipsToPixels(60, dy), twipsToPixels(8715, dx), twipsToPixels(735, dy));
    QuickGrid->setToolTip(QStringLiteral("Quick Grid"));
    QuickGrid->horizontalHeader()->hide();
    QuickGrid->verticalHeader()->hide();
    QuickGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QuickGrid->setContextMenuPolicy(Qt::NoContextMenu);
    OptionsGrid options;
    options.Load();
    QFont font(options.FontName());
    font.setBold(options.FontBold());
    // If setting the size throws, the font keeps its default point size. The italic setting after
    // it is still applied.
    try {
        font.setPointSizeF(options.FontSize());
    } catch (...) {
    }
    font.setItalic(options.FontItalic());
    QuickGrid->setFont(font);
    QuickGrid->installEventFilter(this);
}

void frmQuickGridView::copyCells(QObject* grid)
{
    const int cols = intMember(grid, "Cols");
    // With no columns the table is left exactly as it was: its earlier size and cells are not
    // cleared.
    if (cols < 1)
        return;
    const int rows = intMember(grid, "Rows");
    QuickGrid->setColumnCount(cols);
    QuickGrid->setRowCount(rows);
    // Only the width of column 0 is copied from the grid. SetupQuickViewGrid later sizes every
    // column to its contents, which replaces this width.
    QuickGrid->setColumnWidth(0, twipsToPixels(intMember(grid, "ColWidth", {0}), logicalDpiX()));
    const auto copy = [&](int row, int col) {
        // A failed read throws out of copyCells, so every cell after it stays as it was before
        // this call.
        const MemberCall::Result text = MemberCall::call(grid, QStringLiteral("TextMatrix"), {row, col});
        if (!text.ok())
            throw text.error;
        QuickGrid->setItem(row, col, new QTableWidgetItem(text.value.toString()));
    };
    // Column 0 and row 0 are copied before the body, so they are in place before any body cell is
    // read. The full pass below reads them again and replaces their items.
    for (int r = 0; r < rows; ++r)
        copy(r, 0);
    for (int c = 0; c < cols; ++c)
        copy(0, c);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            copy(r, c);
}

void frmQuickGridView::SetupQuickViewGrid(QObject* grid)
{
    if (!grid)
        return;
    // The grid is recorded before the copy, so TheGrid returns it even when the copy fails
    // partway.
    m_grid = grid;
    try {
        copyCells(grid);
    } catch (...) {
        // A failed copy stops where it failed.
    }
    for (int c = 0; c < QuickGrid->columnCount(); ++c)
        QuickGrid->resizeColumnToContents(c);
}

QString frmQuickGridView::selectionText() const
{
    // An empty cell has no item and is read as an empty string.
    return ::selectionText(QuickGrid->selectedRanges(), [this](int r, int c) {
        return QuickGrid->item(r, c) ? QuickGrid->item(r, c)->text() : QString();
    });
}

bool frmQuickGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QuickGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Control, so Ctrl+Shift+C falls through to the table's
        // normal handling.
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_C || key->key() == Qt::Key_X || key->key() == Qt::Key_Insert)) {
            QApplication::clipboard()->clear();
            QApplication::clipboard()->setText(selectionText());
            // Returning true consumes the key, so the table never handles it itself.
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_V)
            return true; // no paste
    }
    // Every other event, and keys of any other watched object, goes on to the default handling.
    return QWidget::eventFilter(watched, event);
}
