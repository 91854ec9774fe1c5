#pragma once
#include "AutomationTypes.h"
#include "CellObjects.h"
#include "Persistable.h"
#include "TableCore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantList>

// The table whose cells are automation values (texts, numbers, dates, objects) instead of floats, for
// scripts that keep mixed data in the shape of a data table. It has the float table's columns, column
// specifier, failure form ("CZelvanVariantTable:<member> - <reason>") and stream framing; it has no
// enabled flags, every row is part of every result, and the cells are stored and returned unchanged.
// Objects read from a stream into cells belong to the table; any object in a cell stays alive while the cell
// refers to it (a script may drop it), and one its C++ owner deleted reads as an empty object reference.
class ZelvanVariantTable : public QObject, public Persistable, public TableCore<ZelvanVariantTable, QVariant>
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(int Columns READ Columns)
    Q_PROPERTY(int Rows READ Rows)
    Q_PROPERTY(QString Tag READ Tag)
    Q_PROPERTY(QString Prompt READ Prompt WRITE setPrompt)
    Q_PROPERTY(QString Parent READ parentText WRITE setParentText)
    Q_PROPERTY(QString ProgID READ ProgID)

public:
    static const QString ProgId;      // "ZelvanAnalysisObjects.ZelvanVariantTable.1"
    static const QString PlainProgId; // "ZelvanAnalysisObjects.ZelvanVariantTable"
    static const QUuid ClassId;       // {63DB6482-244A-11D5-A1A3-00609737B5E5}

    explicit ZelvanVariantTable(QObject* parent = nullptr);
    ~ZelvanVariantTable() override;

    Q_INVOKABLE int Columns() const;
    Q_INVOKABLE int Rows() const;
    Q_INVOKABLE void Clear();
    // On a table that is already initialised it replaces the columns and empties the table.
    Q_INVOKABLE void Init(const QString& tag, const QString& prompt, int nCols, const QVariant& tags,
                          const QVariant& prompts, const QVariant& units);
    QString Tag() const { return m_tag; }
    QString Prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt) { m_prompt = prompt; }
    QString parentText() const { return m_parent; }
    void setParentText(const QString& parent) { m_parent = parent; }
    QString ProgID() const { return ProgId; }

    Q_INVOKABLE void AddRow(const QVariantList& data);
    Q_INVOKABLE QVariantList Row(const QVariant& row) const;
    Q_INVOKABLE QVariantList Column(const QVariant& column) const;
    // VT_R4 and VT_R8 cells become their absolute values, raised to the smallest normal float; other
    // cells are copied unchanged.
    Q_INVOKABLE QVariantList AbsColumn(const QVariant& column) const;
    Q_INVOKABLE VariantArray2D Array() const;
    Q_INVOKABLE VariantArray2D Grid() const;
    Q_INVOKABLE QStringList ColumnTags() const;
    Q_INVOKABLE QStringList ColumnPrompts() const;
    Q_INVOKABLE QStringList ColumnUnits() const;
    Q_INVOKABLE void AddColumn(const QString& tag, const QString& prompt, const QString& units, int position,
                               const QVariantList& data);
    Q_INVOKABLE void RemoveColumn(const QVariant& column);
    Q_INVOKABLE void AddArray(const VariantArray2D& data);
    // A script's array of columns (a[c][r]), or a VariantArray2D in a variant.
    Q_INVOKABLE void AddArray(const QVariant& data);
    Q_INVOKABLE ZelvanVariantTable* Copy() const;
    Q_INVOKABLE ZelvanVariantTable* CopyAs(const QString& newTag) const;
    Q_INVOKABLE ZelvanVariantTable* CopyRows(const QString& newTag, int startRow, int rowsToSkip) const;
    // As the float table's Parse; every cell read is a double (VT_R8), cells without a field stay empty.
    Q_INVOKABLE int Parse(const QString& fileName, int iPos, int hWndPB = 0);

    bool isInitialized() const { return m_initialised; }
    const QVariant& cell(int column, int row) const;

    QUuid classId() const override { return ClassId; }
    void save(ByteStream& out, bool clearDirty) override;
    void load(ByteStream& in) override;

private:
    friend class TableCore<ZelvanVariantTable, QVariant>;
    void cellsAdded(const QVariant* cells, size_t count) { m_cellObjects.add(cells, count); }
    void cellsReplaced();
    QVariant cellOut(const QVariant& cell) const { return m_cellObjects.out(cell); }
    QVariantList columnValues(const char* member, const QVariant& column, bool absolute) const;
    VariantArray2D allCells(const char* member) const;
    void writeBody(ByteStream& out) const;
    void readBody(ByteStream& in);

    CellObjects m_cellObjects;
};
