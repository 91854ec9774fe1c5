/*
 * Tests the two quick-view windows. The grid view copies a grid's cells into its table. It keeps
 * its cells when given a null grid or a grid without columns. It puts a selection on the clipboard
 * as text. The text view's box fills the window less a 10-twip border on each side.
 */
#include "FakeGrid.h"
#include "PageQuadrant.h"
#include "frmQuickGridView.h"
#include "frmQuickTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(QuickGridView, CopiesTheGridAndKeepsItForNothingOrNoColumns)
{
    frmQuickGridView view;
    FakeGrid grid(3, 4);
    view.SetupQuickViewGrid(&grid);
    EXPECT_EQ(view.TheGrid(), &grid);
    ASSERT_EQ(view.QuickGrid->rowCount(), 3);
    ASSERT_EQ(view.QuickGrid->columnCount(), 4);
    EXPECT_EQ(view.QuickGrid->item(2, 3)->text(), QStringLiteral("2,3"));

    // A null grid is ignored and the view keeps the grid it held; a zero-column grid is taken as
    // the view's grid but does not refill the table.
    view.SetupQuickViewGrid(nullptr);
    EXPECT_EQ(view.TheGrid(), &grid);
    FakeGrid empty(5, 0);
    view.SetupQuickViewGrid(&empty);
    EXPECT_EQ(view.TheGrid(), &empty);
    EXPECT_EQ(view.QuickGrid->rowCount(), 3); // the earlier cells stay

    view.QuickGrid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(view.QuickGrid, &copy);
    // Cells of the selected 2×2 block are joined by tabs within a row and CRLF between rows, with
    // no line end after the last.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0,0\t0,1\r\n1,0\t1,1"));
}

TEST(QuickTextView, TheTextBoxFillsTheWindowLessItsBorder)
{
    frmQuickTextView view;
    view.SetupQuickTextView(QStringLiteral("Ecorr = -0.62 V"));
    EXPECT_EQ(view.QuickViewText->toPlainText(), QStringLiteral("Ecorr = -0.62 V"));
    const double dx = view.logicalDpiX(), dy = view.logicalDpiY();
    view.resize(twipsToPixels(3000, dx), twipsToPixels(1000, dy));
    view.show();
    QApplication::processEvents();
    // The width and height lose 20 twips each: 10 on the left or top plus 10 on the right or
    // bottom.
    EXPECT_EQ(view.QuickViewText->geometry(),
              QRect(twipsToPixels(10, dx), twipsToPixels(10, dy), view.width() - twipsToPixels(20, dx),
                    view.height() - twipsToPixels(20, dy)));
}

} // namespace
