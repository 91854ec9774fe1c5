#pragma once
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class LineReader;

// Reads the Tab-led row lines of a table in a text data file, from a byte offset to the first line that
// does not begin with a Tab or to the end of the file. Fields are split at runs of Tabs (a leading Tab is
// skipped, there are no empty fields); field k goes to column k while k is below the column count. A field
// of the flag column ("Over") gives its flag value, any other field the number at its start (the user's
// decimal separator or "."; no number gives 0).
//
// The position reported for the line that ended the table is LinePositions::tableEndMark of its first
// byte, the one rule the data-file readers share with it; at the end of the file it is where reading
// stopped.
class TableRowParser
{
public:
    enum class Outcome { TableEnded, EndOfFile, ReadFailed, RowRefused };

    // values[k] for k < count: the fields of one row line (count ≤ the column count). Return false to
    // refuse the row; parsing then stops with RowRefused.
    using RowSink = std::function<bool(const double* values, int count)>;

    TableRowParser(int columnCount, int flagColumn);
    ~TableRowParser();

    bool open(const QString& fileName);
    // A negative offset fails; an offset past the end reads no rows.
    bool seek(qint64 position);
    Outcome readRows(const RowSink& sink);
    // The most row lines the rest of the file can hold (each takes at least a Tab and a line end).
    qint64 maxRowsLeft() const;
    // The position the table's Parse reports (see above).
    qint64 endPosition() const { return m_endPosition; }

    // The flag value of an "Over" field: bit 5 − i is set when character i (0 to 5) is not "." or lies
    // beyond the field.
    static int flagValue(const char* begin, const char* end);

private:
    int m_columnCount;
    int m_flagColumn;
    char m_decimalPoint;
    QFile m_file;
    std::unique_ptr<LineReader> m_reader;
    std::vector<double> m_values;
    qint64 m_endPosition = 0;
    qint64 m_start = 0;
};
