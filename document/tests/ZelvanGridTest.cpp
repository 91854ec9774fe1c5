/*
 * Tests the grid page object that shows a ZelvanTable. Its text matrix has a header row and a
 * header column, and Initialize copies the cells into a placed GridControl. It reports the current
 * cell to its host's position panels and takes its font from the host's grid options. A wrong data
 * source is refused with an AutomationError, and the grid writes and reads a block on a stream by
 * member name. The last test covers the GridControl's own copy, paste and context menu.
 */
#include "AutomationError.h"
#include "FakeDocumentHost.h"
#include "MemberCall.h"
#include "OptionsGrid.h"
#include "ZelvanGrid.h"
#include "ZelvanTable.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A table of two columns with units s and V and three rows; row r holds r and r * 0.5, so row 2
// holds 2 and 1.
std::unique_ptr<ZelvanTable> table2x3()
{
    auto table = std::make_unique<ZelvanTable>();
    table->Init(QStringLiteral("f!T"), QStringLiteral("Table"), {"A", "B"}, {"A", "B"}, {"s", "V"});
    for (int r = 0; r < 3; ++r)
        table->AddRow(QVariantList{r, r * 0.5});
    return table;
}

// A grid showing the table under column headers, with row headers given as a list of the kind given.
void fill(ZelvanGrid& grid, ZelvanTable& table, const QVariant& rowHeaders)
{
    grid.setColHeaders(QStringList{"Time", "Potential"});
    grid.setDataSource(&table);
    grid.setRowHeaders(rowHeaders);
}

TEST(ZelvanGrid, ShowsATableBelowItsHeadersAndKeepsThemWhenPlaced)
{
    ZelvanGrid grid;
    auto table = table2x3();
    fill(grid, *table, QVariantList{"r1", "r2", "r3"});
    // One header column plus the table's two columns makes 3 columns; one header row plus three
    // table rows makes 4 rows.
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(0, 2), QStringLiteral("Potential"));
    // Grid row 3 is table row 2, whose second column is 2 * 0.5 = 1, shown without a decimal part.
    EXPECT_EQ(grid.TextMatrix(3, 2), QStringLiteral("1"));
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("r2"));
    // Row 4 is one past the last grid row, and asking for it throws instead of giving empty text.
    EXPECT_THROW(grid.TextMatrix(4, 0), AutomationError);

    GridControl placed;
    // The texts below come from the placed control, not the grid, and show the same header and
    // table layout.
    grid.Initialize(&placed);
    EXPECT_EQ(grid.grid(), &placed);
    EXPECT_EQ(placed.text(0, 1), QStringLiteral("Time"));
    EXPECT_EQ(placed.text(3, 1), QStringLiteral("2"));
    EXPECT_EQ(placed.text(1, 0), QStringLiteral("r1"));
}

// Cells of a data file that hold no reading ("nan", "-inf") are read as such and shown as "n/a" and "-inf", not as
// readings of 0.
TEST(ZelvanGrid, ShowsCellsOfADataFileThatHoldNoReading)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("rows.dta")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line starts with a tab, so an empty field comes first. The rows then put 0.5, 1 and 1.5
    // under T and nan, -inf and x under Im, with CRLF line ends.
    file.write("\t0.5\tnan\r\n\t1\t-inf\r\n\t1.5\tx\r\n");
    file.close();
    auto table = std::make_unique<ZelvanTable>();
    table->Init(QStringLiteral("CURVE"), QStringLiteral("Curve"), {"T", "Im"}, {"T", "Im"}, {"s", "A"});
    table->Parse(file.fileName(), 0);
    ZelvanGrid grid;
    fill(grid, *table, QVariantList{"1", "2", "3"});
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("n/a"));
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("-inf"));
    EXPECT_EQ(grid.TextMatrix(3, 2), QStringLiteral("0")); // other text without a number still reads as 0
}

TEST(ZelvanGrid, ThePlacedGridsCurrentCellShowsInThePositionPanels)
{
    FakeDocumentHost host;
    ZelvanGrid grid;
    // SetTheForm gives the grid the host whose position panels and grid options it uses.
    grid.SetTheForm(&host);
    auto table = table2x3();
    grid.setDataSource(table.get());
    GridControl placed;
    grid.Initialize(&placed);
    // Only the placed control's current cell is moved; the grid passes column 1 and row 2 on to
    // the host panels by itself.
    placed.setCurrentCell(2, 1);
    EXPECT_EQ(host.positions, QStringList({"Col: 1", "Row: 2"}));
}

TEST(ZelvanGrid, APlacedGridTakesTheGridFontOfTheOptions)
{
    OptionsGrid options;
    options.setFontName(QStringLiteral("DejaVu Serif"));
    options.setFontSize(14);
    options.setFontBold(true);
    options.setFontItalic(true);
    FakeDocumentHost host;
    // The options are set before the grid is placed, because Initialize is where the placed
    // control takes its font from the host's options.
    host.gridOptionsGiven = &options;
    ZelvanGrid grid;
    grid.SetTheForm(&host);
    auto table = table2x3();
    grid.setDataSource(table.get());
    GridControl placed;
    grid.Initialize(&placed);
    EXPECT_EQ(placed.font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(placed.font().pointSizeF(), 14.0);
    EXPECT_TRUE(placed.font().bold());
    EXPECT_TRUE(placed.font().italic());
}

// The largest table a data file holds shows whole, its last row included.
TEST(ZelvanGrid, ShowsATableOfTheLargestSize)
{
    // With its header row the grid holds Rows + 1 = 262145 rows, and grid row Rows is the last
    // table row, 262143.
    constexpr int Rows = 262144;
    ZelvanTable table;
    table.Init(QStringLiteral("f!T"), QStringLiteral("Table"), {"A", "B"}, {"A", "B"}, {"s", "V"});
    // The array is indexed column first, as at(column, row): column 0 holds r and column 1 holds
    // 0.25 * r.
    FloatArray2D values(2, Rows);
    for (int r = 0; r < Rows; ++r) {
        values.at(0, r) = float(r);
        values.at(1, r) = 0.25f * float(r);
    }
    table.AddArray(values);
    ZelvanGrid grid;
    grid.setDataSource(&table);
    GridControl placed;
    grid.Initialize(&placed);
    EXPECT_EQ(grid.Rows(), Rows + 1);
    EXPECT_EQ(grid.TextMatrix(Rows, 1), QStringLiteral("262143"));
    // 0.25 * 262143 = 65535.75 is exact in a float, so the text shows no rounding.
    EXPECT_EQ(grid.TextMatrix(Rows, 2), QStringLiteral("65535.75"));
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("0"));
}

TEST(ZelvanGrid, RefusesWhatIsNotATableAfterStoppingTheScriptRun)
{
    FakeDocumentHost host;
    ZelvanGrid grid;
    grid.SetTheForm(&host);
    QObject other;
    try {
        // A plain QObject is not a ZelvanTable, so the put stops the host's script run once and
        // then throws error 1 with source Grid.DataSource.
        grid.setDataSource(&other);
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(host.runStops, 1);
        EXPECT_EQ(e.number(), 1);
        EXPECT_EQ(e.source(), QStringLiteral("Grid.DataSource"));
        EXPECT_EQ(e.description(), QStringLiteral("Table object required."));
    }
    grid.setRowHeaders(QVariant(5)); // not an array: the header column is hidden
    EXPECT_EQ(grid.ColWidth(0), 0);
}

// The document hands its stream to the page object's members by name.
MemberCall::Result callWithStream(QObject& grid, const char* member, QObject* stream)
{
    // The member is called by name with the stream wrapped in a QVariant; the Result carries the
    // outcome as a status instead of an exception.
    return MemberCall::call(&grid, QString::fromLatin1(member), {QVariant::fromValue(stream)});
}

TEST(ZelvanGrid, ItsBlockCarriesColumnAndRowHeaders)
{
    ZelvanGrid grid;
    auto table = table2x3();
    // Row headers come as a QStringList here and as a QVariantList in the first test; both kinds
    // are taken.
    fill(grid, *table, QStringList{"r1", "r2", "r3"});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(callWithStream(grid, "WriteToStream", &buffer).ok());
    buffer.seek(0);
    ZelvanGrid restored;
    ASSERT_TRUE(callWithStream(restored, "ReadFromStream", &buffer).ok());
    EXPECT_EQ(restored.Cols(), 3);
    EXPECT_EQ(restored.Rows(), 4);
    EXPECT_EQ(restored.TextMatrix(0, 1), QStringLiteral("Time"));
    EXPECT_EQ(restored.TextMatrix(3, 0), QStringLiteral("r3"));
    // The read consumes exactly the bytes written and stops at the block's end, so any block after
    // it in the same stream would start at the right place.
    EXPECT_EQ(buffer.pos(), buffer.size());

    QBuffer truncated;
    // Dropping the last 4 bytes leaves a block too short to read whole, and the read must fail
    // rather than take the cut block.
    truncated.setData(buffer.data().left(int(buffer.size()) - 4));
    truncated.open(QIODevice::ReadOnly);
    ZelvanGrid damaged;
    EXPECT_EQ(callWithStream(damaged, "ReadFromStream", &truncated).status, MemberCall::Status::Failed);
    QObject notAStream;
    // A QObject that is not a stream device makes the write fail too.
    EXPECT_EQ(callWithStream(damaged, "WriteToStream", &notAStream).status, MemberCall::Status::Failed);
}

// Headers grow a grid only as far as its stored block may hold, so that every grid saved is read back: the most
// columns are written and read, and headers for one more column or row than the block holds are refused at the put
// with the reason, the grid unchanged.
TEST(ZelvanGrid, HeadersBeyondWhatItsBlockHoldsAreRefused)
{
    ZelvanGrid grid;
    auto table = table2x3();
    fill(grid, *table, QStringList{"r1"});
    QStringList texts;
    // MaxColumns - 1 headers plus the header column fill the grid to MaxColumns, the most a block
    // holds.
    for (int i = 1; i < ZelvanGrid::MaxColumns; ++i)
        texts << QString::number(i);
    ASSERT_TRUE(MemberCall::put(&grid, QStringLiteral("ColHeaders"), texts).ok());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(callWithStream(grid, "WriteToStream", &buffer).ok());
    buffer.seek(0);
    ZelvanGrid restored;
    ASSERT_TRUE(callWithStream(restored, "ReadFromStream", &buffer).ok());
    EXPECT_EQ(restored.Cols(), ZelvanGrid::MaxColumns);
    EXPECT_EQ(restored.TextMatrix(0, ZelvanGrid::MaxColumns - 1), texts.last());

    const struct
    {
        const char* property;
        int most;
        const char* what;
    } cases[] = {{"ColHeaders", ZelvanGrid::MaxColumns, "columns"}, {"RowHeaders", ZelvanGrid::MaxRows, "rows"}};
    for (const auto& c : cases) {
        QStringList more;
        for (int i = 0; i < c.most; ++i)
            more << QString::number(i);
        const MemberCall::Result put = MemberCall::put(&grid, QLatin1String(c.property), more);
        ASSERT_EQ(put.status, MemberCall::Status::Failed) << c.property;
        EXPECT_EQ(put.error.description(),
                  QStringLiteral("A grid holds at most %1 %2, header included; this one would hold %3.")
                      .arg(c.most)
                      .arg(QLatin1String(c.what))
                      .arg(c.most + 1));
        // A refused put leaves the grid as it stood: MaxColumns columns from the earlier put, and
        // 4 rows from the table.
        EXPECT_EQ(grid.Cols(), ZelvanGrid::MaxColumns) << c.property;
        EXPECT_EQ(grid.Rows(), 4) << c.property;
    }
}

// A reloaded grid is placed first and then reads its block: the header column gets its saved width back.
TEST(ZelvanGrid, AReloadedGridGetsItsHeaderColumnWidthBack)
{
    // A width of 0 goes with a hidden column and 157 pixels with a shown one; both must come back.
    for (const int pixels : {0, 157}) {
        ZelvanGrid grid;
        auto table = table2x3();
        fill(grid, *table, QStringList{"r1", "r2", "r3"});
        GridControl placed;
        grid.Initialize(&placed);
        placed.setColumnWidth(0, pixels);
        placed.setColumnHidden(0, pixels == 0);
        // The value saved is what the grid itself reports after the placed control changed, and
        // the restored grid must report the same.
        const int saved = grid.ColWidth(0);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        ASSERT_TRUE(callWithStream(grid, "WriteToStream", &buffer).ok());
        buffer.seek(0);

        ZelvanGrid restored;
        restored.setDataSource(table.get());
        GridControl shown;
        // The source and the placement come before ReadFromStream, so the width read from the
        // block lands on a control that already exists.
        restored.Initialize(&shown);
        ASSERT_TRUE(callWithStream(restored, "ReadFromStream", &buffer).ok());
        EXPECT_EQ(restored.ColWidth(0), saved) << pixels;
        EXPECT_EQ(shown.isColumnHidden(0), pixels == 0);
        EXPECT_EQ(restored.TextMatrix(1, 1), QStringLiteral("0"));
    }
}

TEST(GridControl, CopiesAndPastesTheSelectionAsText)
{
    GridControl grid;
    grid.setSize(3, 3);
    grid.setText(1, 1, QStringLiteral("a"));
    grid.setText(1, 2, QStringLiteral("b"));
    grid.setText(2, 1, QStringLiteral("c"));
    grid.setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    // Copy joins cells with tabs and rows with CRLF. The empty cell (2, 2) still gets its tab, so
    // the text ends in "c\t".
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\tb\r\nc\t"));
    QTest::keyClick(&grid, Qt::Key_X, Qt::ControlModifier); // copies and keeps the cells
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("a"));

    grid.clearSelection();
    grid.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    QApplication::clipboard()->setText(QStringLiteral("x\ty\ty2\r\nz\r\n"));
    // Pasting with cell (0, 0) selected fills from there: the first line's three fields go to
    // columns 0 to 2 and "z" goes to (1, 0).
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("x"));
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("y2"));
    EXPECT_EQ(grid.text(1, 0), QStringLiteral("z"));
    EXPECT_EQ(grid.columnCount(), 3); // what does not fit is left out

    QStringList items;
    for (QAction* action : grid.contextMenu()->actions())
        items << action->text();
    // The menu holds exactly two entries, Print then Copy, so index 1 is Copy; it copies the one
    // selected cell, "x".
    EXPECT_EQ(items, QStringList({"&Print", "&Copy"}));
    grid.contextMenu()->actions()[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x"));
}

} // namespace
