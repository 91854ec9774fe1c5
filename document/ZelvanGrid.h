#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QTableWidgetSelectionRange>
#include <QVariant>
#include <functional>

class ByteStream;
class GridModel;
class OptionsGrid;
class PrintSurface;
class QMenu;
class ZelvanTable;

// Registers the grid page object ("ZelvanOrvalis.ZelvanGrid") and its control ("VSFlexGrid.VSFlexGridL").
void registerGridClasses();

// The grid control: text cells with one header row (row 0) and one header column (column 0), shown by a
// table view over a GridModel, whose data cells read a table in place. Ctrl+C, Ctrl+X and Ctrl+Insert copy
// the selection as text (Tab between cells, CR LF between rows); Ctrl+V and Shift+Insert paste text into
// the cells from the selection's top left on.
class GridControl : public QTableView
{
    Q_OBJECT
public:
    explicit GridControl(QWidget* parent = nullptr);

    int rowCount() const;
    int columnCount() const;
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // Grows or shrinks the grid; header cells keep their look.
    void setSize(int rows, int columns);
    // Shows the table's values in the data cells, read in place; the grid gets the table's size plus the
    // header row and column.
    void showTable(ZelvanTable* table);
    // Empties every cell; the sizes stay.
    void clearTexts();
    // Takes over another control's cells and the visibility and width of its header column.
    void copyFrom(const GridControl& other);
    GridModel* gridModel() const { return m_model; }

    void setCurrentCell(int row, int column);
    // Selects (or deselects) a rectangle of cells.
    void setRangeSelected(const QTableWidgetSelectionRange& range, bool select);
    // The selected rectangles, the first one first.
    QList<QTableWidgetSelectionRange> selectedRanges() const;

    QString selectionText() const;
    void pasteText(const QString& text);
    void copySelection() const;
    void paste();
    // The right-click menu: "&Print" (a print preview of the grid) and "&Copy".
    QMenu* contextMenu();
    // Print: the "Report Preview" of the grid page object that placed this control (setPrintHandler), or of
    // the control alone.
    void printPreview();
    void setPrintHandler(std::function<void()> handler) { m_printHandler = std::move(handler); }
    // Lays every cell out on the pages of a surface whose document is begun: the columns that fit the printable
    // width side by side (wider grids continue on further pages), the rows down the pages, the header row on top
    // of every page and the header column (when shown) at the left of every page; no page is left empty.
    void renderPages(PrintSurface& surface) const;

signals:
    void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* event) override;

private:
    void updateHeaderLook();

    GridModel* m_model;
    QMenu* m_menu = nullptr;
    std::function<void()> m_printHandler;
};

// The page object that shows a data table as a grid. Until it is placed it keeps its content in a grid of its
// own; placing copies that content into the control the page made, whose current cell then shows in the
// main window's position panels. Its block in the document stream holds the
// size, the width of the header column, the column headers and the row headers.
class ZelvanGrid : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Tag MEMBER m_tag)
    Q_PROPERTY(bool Visible MEMBER m_visible)
    Q_PROPERTY(QVariant ColHeaders READ colHeadersValue WRITE setColHeaders)
    Q_PROPERTY(QVariant ColFormats READ colFormatsValue WRITE setColFormats)
    Q_PROPERTY(QVariant RowHeaders READ rowHeadersValue WRITE setRowHeaders)
    Q_PROPERTY(QObject* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString ProgID READ progId CONSTANT)
    Q_PROPERTY(QString SuperID READ superId CONSTANT)
    Q_PROPERTY(bool Derived READ derived CONSTANT)
    Q_PROPERTY(int Cols READ Cols)
    Q_PROPERTY(int Rows READ Rows)

public:
    static const QString ProgId;        // "ZelvanOrvalis.ZelvanGrid"
    static const QString ControlProgId; // "VSFlexGrid.VSFlexGridL"
    // What the grid's stored block may hold, header row and column counted: a put that would grow the grid beyond
    // is refused, so that every grid saved is read back.
    static constexpr int MaxColumns = 32768;
    static constexpr int MaxRows = 262144 + 1;

    explicit ZelvanGrid(QObject* parent = nullptr);
    ~ZelvanGrid() override;

    void setColHeaders(const QVariant& headers);
    void setColFormats(const QVariant& formats);
    void setRowHeaders(const QVariant& headers);
    QVariant colHeadersValue() const { return QVariant(); }
    QVariant colFormatsValue() const { return QVariant(); }
    QVariant rowHeadersValue() const { return QVariant(); }
    QObject* dataSource() const { return m_source; }
    // Fills the cells from a table; throws AutomationError "Table object required." for anything else.
    void setDataSource(QObject* table);
    QString progId() const { return ControlProgId; }
    QString superId() const { return ProgId; }
    bool derived() const { return true; }

    Q_INVOKABLE void Clear();
    Q_INVOKABLE QString TextMatrix(int Row, int Col) const;
    Q_INVOKABLE int Cols() const;
    Q_INVOKABLE int Rows() const;
    Q_INVOKABLE int ColWidth(int Col) const;
    // Places the grid on the page's control: the content moves there and the control takes the grid font of
    // the options the document form offers.
    Q_INVOKABLE void Initialize(QObject* cControl);
    Q_INVOKABLE void SetTheForm(QObject* it) { m_form = it; }
    // Lays the grid out again on the print preview that shows it (nothing without one).
    Q_INVOKABLE void Render();
    // The Print command: the "Report Preview" dialog with the grid as its owner.
    void Print();
    // The grid's block in the document stream the document hands over (a stream device); both throw
    // AutomationError when the stream is missing or the block cannot be transferred.
    Q_INVOKABLE void WriteToStream(QObject* TheStream) const;
    Q_INVOKABLE void ReadFromStream(QObject* TheStream);

    GridControl* grid() const { return m_grid; }
    QList<int> columnFormats() const { return m_formats; }
    bool writeBlock(ByteStream& stream) const;
    // Throws AutomationError for a block it cannot read.
    void readBlock(ByteStream& stream);

private:
    void autoSize();
    void applyFont(const OptionsGrid& options);
    // Tells the window that a script run must stop before an error is raised to it.
    void stopScriptRun() const;

    QPointer<GridControl> m_grid;
    GridControl* m_offscreen;
    // The printer of the preview dialog that shows the grid, from the Print command until the dialog ends.
    QPointer<PrintSurface> m_previewPrinter;
    QPointer<QObject> m_form;
    QPointer<QObject> m_source;
    QString m_tag;
    bool m_visible = false;
    QList<int> m_formats;
};
