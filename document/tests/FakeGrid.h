#pragma once
#include <QObject>
#include <QString>

// A grid page object as the quick view reads it: rows × cols cells "r,c", column 0 1440 twips wide.
class FakeGrid : public QObject
{
    Q_OBJECT
public:
    FakeGrid(int rows, int cols) : m_rows(rows), m_cols(cols) {}
    Q_INVOKABLE int Cols() const { return m_cols; }
    Q_INVOKABLE int Rows() const { return m_rows; }
    Q_INVOKABLE int ColWidth(int) const { return 1440; }
    Q_INVOKABLE QString TextMatrix(int Row, int Col) const { return QStringLiteral("%1,%2").arg(Row).arg(Col); }

private:
    int m_rows;
    int m_cols;
};
