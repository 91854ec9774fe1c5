#pragma once
#include <QAbstractTableModel>
#include <QBrush>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class ZelvanTable;

// The cells of a grid control: one header row (row 0) and one header column (column 0) of texts, and data
// cells that read a table in place, so that a table of any size is shown without a text per cell. Data
// cell (r, c) shows the table's value in row r - 1 and column c - 1 as the text of a 32-bit float; a data
// cell given a text of its own (a paste) shows that text instead.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // Grows or shrinks the grid; texts inside the new extent stay.
    void setSize(int rows, int columns);
    // Shows the table below the header row and right of the header column; the grid gets the table's rows
    // and columns plus one each.
    void showTable(ZelvanTable* table);
    // Empties every cell; the sizes stay.
    void clearTexts();
    // Takes over another grid's size, texts and table.
    void copyFrom(const GridModel& other);

    // The look of the header cells.
    void setHeaderLook(const QFont& font, const QBrush& background);

    // The text of a table value as the grid shows it.
    static QString valueText(float value);

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    bool inside(int row, int column) const { return row >= 0 && column >= 0 && row < m_rows && column < m_columns; }
    QString tableText(int row, int column) const;

    int m_rows = 0;
    int m_columns = 0;
    QList<QString> m_headerRow;      // row 0, by column
    QList<QString> m_headerColumn;   // column 0, by row, as far as texts were given
    QHash<quint64, QString> m_texts; // data cells with a text of their own
    QPointer<ZelvanTable> m_table;
    QFont m_headerFont;
    QBrush m_headerBackground;
};
