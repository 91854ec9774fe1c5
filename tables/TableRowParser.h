#pragma once
#include <QFile>
#include <QString>
#include <memory>
#include <vector>

class LineReader;

// Reads the Tab-led row lines of a table in a text data file, from a byte offset to the first line that
// does not begin with a Tab or to the end of the file. Fields are split at runs of Tabs (a leading Tab is
// skipped, there are no empty fields); field k goes to column k while k is below the column count. A field
// of the flag column ("Over") gives its flag value, any other field the number at its start (the user's
// decimal separator or "."; no number gives 0), or the value a reading an instrument could not take names in
// words ("nan", "inf", "1.#QNAN": NumberText::cellNumber), so that the analyses leave it out and say so.
//
// The position reported for the line that ended the table is LinePositions::tableEndMark of its first
// byte, the one rule the data-file readers share with it; at the end of the file it is where reading
// stopped.
class TableRowParser
{
public:
    enum class Outcome { Reading, TableEnded, EndOfFile, ReadFailed };

    TableRowParser(int columnCount, int flagColumn);
    ~TableRowParser();

    bool open(const QString& fileName);
    // Reads the rows from a reader the caller holds, from where it stands, instead of a file of its own: a
    // reader of the whole file goes on after the table without reading its rows again.
    void attach(LineReader& reader);
    // A negative offset fails; an offset past the end reads no rows.
    bool seek(qint64 position);
    // Reads the next row line: its field values are values()[k] for k < fieldCount() (at most the column
    // count). False when the table has ended, at the end of the file or when reading failed: outcome().
    bool nextRow();
    const double* values() const { return m_values.data(); }
    int fieldCount() const { return m_count; }
    Outcome outcome() const { return m_outcome; }
    // The most row lines the rest of the file can hold (each takes at least a Tab and a line end).
    qint64 maxRowsLeft() const;
    // The position the table's Parse reports (see above).
    qint64 endPosition() const { return m_endPosition; }
    // Where the line after the rows begins: the first byte of the line that ended the table, or where reading
    // stopped at the end of the file.
    qint64 resumePosition() const;

    // The flag value of an "Over" field: bit 5 − i is set when character i (0 to 5) is not "." or lies
    // beyond the field.
    static int flagValue(const char* begin, const char* end);

private:
    int m_columnCount;
    int m_flagColumn;
    char m_decimalPoint;
    QFile m_file;
    std::unique_ptr<LineReader> m_ownReader;
    LineReader* m_reader = nullptr;
    std::vector<double> m_values;
    qint64 m_endPosition = 0;
    qint64 m_start = 0;
    int m_count = 0;
    Outcome m_outcome = Outcome::Reading;
};
