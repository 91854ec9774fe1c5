#pragma once
#include <QPointer>
#include <QWidget>

class QTableWidget;

// "Quick View": a small copy of a grid page object's cells that a chart shows in its Quick View band. The copy
// is taken when a grid is handed in and does not follow later changes of the grid. Ctrl+C, Ctrl+X and
// Ctrl+Insert copy the selection as text; there is no paste and no menu.
class frmQuickGridView : public QWidget
{
    Q_OBJECT
public:
    explicit frmQuickGridView(QWidget* parent = nullptr);

    QTableWidget* QuickGrid;
    // The grid last handed to SetupQuickViewGrid.
    QObject* TheGrid() const { return m_grid; }
    // Copies the grid's size, the width of its column 0 and every cell text (through its members Cols, Rows,
    // ColWidth and TextMatrix); nothing for no grid. The columns are sized to their contents in every case.
    Q_INVOKABLE void SetupQuickViewGrid(QObject* grid);
    // The selection as text: Tab between cells, CR LF between rows.
    QString selectionText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyCells(QObject* grid);
    QPointer<QObject> m_grid;
};
