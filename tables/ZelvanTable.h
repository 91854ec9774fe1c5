#pragma once
#include "AutomationTypes.h"
#include "Persistable.h"
#include "TableCore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>
#include <limits>

// The data table of the whole system: named columns (tag, prompt, units) of 32-bit float cells, up to
// 262,144 rows with a per-row enabled flag, and a tag, a prompt and a parent text of its own.
//
// Every member that needs an initialised table fails with "Table not yet initialized." until Init
// succeeds or a stream is read. Failures throw AutomationError with the description
// "CZelvanTable:<member> - <reason>" and the ProgID as source; stream writes carry HResult::CantSave.
// Arrays come back as new copies, (column, row) indexed from 0. Tables returned by Copy, CopyAs and
// CopyRows belong to the caller.
//
// Scripts call the members by name. Integers name a column by index, texts by tag (exact letter case);
// a JavaScript number that is not a whole number is not an index. EnabledOnly and the value of Enabled
// take VB's Booleans: a JavaScript true is stored as -1 (VB's True), false as 0, a number as given; only
// an EnabledOnly of exactly -1 leaves disabled rows out of Column, AbsColumn and Array.
class ZelvanTable : public QObject, public Persistable, public TableCore<ZelvanTable, float>
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(int Columns READ Columns)
    Q_PROPERTY(int Rows READ Rows)
    Q_PROPERTY(QString Tag READ Tag)
    Q_PROPERTY(QString Prompt READ Prompt WRITE setPrompt)
    Q_PROPERTY(QString Parent READ parentText WRITE setParentText)
    Q_PROPERTY(QString ProgID READ ProgID)
    Q_PROPERTY(QVariant EnabledOnly READ enabledOnlyValue WRITE setEnabledOnlyValue)

public:
    static const QString ProgId;      // "ZelvanAnalysisObjects.ZelvanTable.1"
    static const QString PlainProgId; // "ZelvanAnalysisObjects.ZelvanTable"
    static const QUuid ClassId;       // {C8780B4F-1F42-11D4-BF42-00609737B5E5}

    explicit ZelvanTable(QObject* parent = nullptr);
    ~ZelvanTable() override;

    Q_INVOKABLE int Columns() const;
    Q_INVOKABLE int Rows() const;
    Q_INVOKABLE void Clear();
    // tags, prompts and units: QStringList or QVariantList; missing texts are "N/A".
    Q_INVOKABLE void Init(const QString& tag, const QString& prompt, int nCols, const QVariant& tags,
                          const QVariant& prompts, const QVariant& units);
    void Init(const QString& tag, const QString& prompt, const QStringList& tags, const QStringList& prompts,
              const QStringList& units);
    QString Tag() const { return m_tag; }
    // Renames the table (for the owner that files it in a document under a key of its own).
    void setTag(const QString& tag) { m_tag = tag; }
    QString Prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt) { m_prompt = prompt; }
    QString parentText() const { return m_parent; }
    void setParentText(const QString& parent) { m_parent = parent; }
    QString ProgID() const { return ProgId; }

    // Appends one row; the row is added only when every element converts.
    Q_INVOKABLE void AddRow(const QVariantList& data);
    Q_INVOKABLE QList<float> Row(const QVariant& row) const;
    Q_INVOKABLE QList<float> Column(const QVariant& column) const;
    Q_INVOKABLE QList<float> AbsColumn(const QVariant& column) const;
    // The course of a column in row order (ColumnCourse), every row enabled or not: with a time column (time
    // a column, none when not given or a negative number) its ramp measure, and only the rows whose time t
    // lies after < t <= until (neither may be NaN). For scripts that ask what kind of record a table holds, in one
    // call.
    Q_INVOKABLE QVariantMap Course(const QVariant& column, const QVariant& time = QVariant(),
                                   double after = -std::numeric_limits<double>::infinity(),
                                   double until = std::numeric_limits<double>::infinity()) const;
    // The course of a column (ColumnCourse) over the rows where it moves: the first row and each whose value is not
    // the row's before (a potential held at a vertex, or on a staircase's step, is left out), the rows as Column
    // gives them; its ramp measure against the time column (time a column), or against the row number where time is
    // not given or a negative number (an instrument that logs at a fixed period). Rows whose value or time is not
    // finite are left out. For the ramp measure of a sweep, in one call where a script would copy the moving rows.
    Q_INVOKABLE QVariantMap MovingCourse(const QVariant& column, const QVariant& time = QVariant()) const;
    // The rows (as Column gives them) where column y may hold a lone value far off its neighbours, in one pass
    // (LoneRows): a row, or two adjacent rows off the same way (or as one factor moves them across zero), whose
    // values depart from the cubic through the two neighbours on each side (column x moving one way through them
    // all, all enabled) by more than `steps` times the largest change between those neighbours (across a pair two
    // thirds of it) and by more than `noise` times 1.4826 / sqrt(6) times the largest absolute second difference
    // two and three rows from them on each side; or, where `ratio` is not 0 and all of them are of one sign, by
    // more than a factor `ratio` from the cubic through the neighbours' logarithms and by more than `ratioSteps`
    // times the largest change between them (a pair about a zero crossing: both rows one factor beyond `ratio` off
    // their cubic's values, clear of the noise; a pair that holds one of the first or last two rows: both one factor
    // beyond `ratio` off the straight line through the six rows beside it). steps, noise and ratioSteps finite, not negative; ratio 0 or finite
    // above 1. before, after: tables (or null) whose last and first rows run on into this one's, as the cycles of
    // one record do (columns x and y alike): up to LoneEdgeRows of their rows are the neighbours of this table's
    // first and last rows, which are judged so as any other (those rows themselves are judged in their own table).
    // { rows, expected (the cubic's value at each) }.
    Q_INVOKABLE QVariantMap LoneCandidates(const QVariant& x, const QVariant& y, double steps, double noise,
                                           double ratio = 0, double ratioSteps = 0,
                                           const QVariant& before = QVariant(),
                                           const QVariant& after = QVariant()) const;
    Q_INVOKABLE FloatArray2D Array() const;
    Q_INVOKABLE VariantArray2D Grid() const;
    Q_INVOKABLE QStringList ColumnTags() const;
    Q_INVOKABLE QStringList ColumnPrompts() const;
    Q_INVOKABLE QStringList ColumnUnits() const;
    // data: one value per row (QList<float>, QVariantList or any list of numbers).
    Q_INVOKABLE void AddColumn(const QString& tag, const QString& prompt, const QString& units, int position,
                               const QVariant& data);
    void AddColumn(const QString& tag, const QString& prompt, const QString& units, int position,
                   const QList<float>& data);
    Q_INVOKABLE void RemoveColumn(const QVariant& column);
    Q_INVOKABLE void AddArray(const FloatArray2D& data);
    // AddArray for C++ callers that give the array up: an empty table takes its cells without a copy.
    void AddArray(FloatArray2D&& data);
    // A script's array of columns (a[c][r]), or a FloatArray2D in a variant.
    Q_INVOKABLE void AddArray(const QVariant& data);
    Q_INVOKABLE bool Enabled(int row) const;
    Q_INVOKABLE void Enabled(int row, const QVariant& value);
    Q_INVOKABLE QList<bool> EnabledColumn() const;
    Q_INVOKABLE ZelvanTable* Copy() const;
    Q_INVOKABLE ZelvanTable* CopyAs(const QString& newTag) const;
    Q_INVOKABLE ZelvanTable* CopyRows(const QString& newTag, int startRow, int rowsToSkip) const;
    // Reads the Tab-led rows of a table in a text data file from byte offset iPos; returns the position of
    // the line that ended the table + 1, or where reading stopped at the end of the file (low 32 bits).
    Q_INVOKABLE int Parse(const QString& fileName, int iPos, int hWndPB = 0);
    // Parse from a reader of the data file that the caller holds (see TableCore::parseFromReader): returns
    // where the line after the rows begins.
    qint64 parseLines(LineReader& reader);

    // For C++ callers.
    bool isInitialized() const { return m_initialised; }
    float cell(int column, int row) const;
    void setEnabled(int row, bool enabled);
    qint16 enabledOnly() const { return m_enabledOnly; }
    void setEnabledOnly(qint16 value) { m_enabledOnly = value; }
    QVariant enabledOnlyValue() const { return int(m_enabledOnly); }
    void setEnabledOnlyValue(const QVariant& value);
    int capacity() const { return m_store.capacity; }

    // Persistable: the table stream form followed by the property block.
    QUuid classId() const override { return ClassId; }
    void save(ByteStream& out, bool clearDirty) override;
    void load(ByteStream& in) override;

private:
    friend class TableCore<ZelvanTable, float>;
    // The rows of a neighbouring table that LoneCandidates reads: two neighbours and the noise about them.
    static constexpr int LoneEdgeRows = 6;
    std::vector<int> keptRows() const;
    std::vector<int> keptRows(bool atEnd, int count) const; // the first (or last) `count` of them, in order
    // Columns xc and yc of up to `count` of the kept rows at the table's end (or start), and whether each counts,
    // appended to `into`; none where the table has no such columns.
    struct Series
    {
        std::vector<double> x, y;
        std::vector<bool> enabled;
    };
    void appendSeries(Series& into, int xc, int yc, bool atEnd, int count) const;
    // The time column of Course and MovingCourse: -1 when not given or a negative number; a failure when not a number.
    int timeColumn(const char* member, const QVariant& time) const;
    QList<float> columnValues(const char* member, const QVariant& column, bool absolute) const;
    void writeBody(ByteStream& out) const;
    void readBody(ByteStream& in);

    qint16 m_enabledOnly = 0;
};
