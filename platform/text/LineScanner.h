#pragma once
#include "LineReader.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Reads a text data file line by line for the data-file readers: byte positions of the lines (the same
// positions the table-row parser uses, see LinePositions), fields separated by Tab, the field count, a
// line counter and the progress through the file. Lines are decoded from Windows-1252.
//
// Fields are numbered from 1 as the data files count them; field 0 is the whole line. Every Tab separates
// two fields, so empty fields count: "A<Tab>B<Tab><Tab>" has 4 fields, of which 2 are significant.
//
// A line longer than LineReader::MaxLineLength is refused as soon as it is seen: reading stops there as a
// failure, lineTooLong() is true and the line counts in lineNumber(), so that messages name it.
class LineScanner
{
public:
    LineScanner();
    ~LineScanner();
    LineScanner(const LineScanner&) = delete;
    LineScanner& operator=(const LineScanner&) = delete;

    // Opens a file for reading at its first byte; false when it cannot be opened.
    bool open(const QString& path);
    void close();
    bool isOpen() const;
    QString fileName() const;
    // The file's size in bytes (0 when closed).
    qint64 size() const;

    // Moves to a byte offset: the next readLine() reads the line that begins there. False when the
    // scanner is closed or the offset is negative.
    bool seek(qint64 position);

    // Reads the next line. False at the end of the file, or when reading fails or the line is too long
    // (failed() is then true).
    bool readLine();
    // Reads the next line whose first byte is not `skipped`, passing over the others without decoding them
    // (they count in lineNumber). False at the end of the file, or when reading fails.
    bool readLineSkipping(char skipped);
    bool failed() const;
    // Reading stopped at a line longer than the longest line a data file may have.
    bool lineTooLong() const;
    // Why such a line is refused: "longer than 1,048,576 bytes, ...", for a reader's own message.
    static QString tooLongText();
    // The message for the refused line: "The file '<file>' could not be read: its line <n> is longer than ...".
    // Empty while no line was refused.
    QString refusal() const;
    // Goes back to the start of the current line, so that the next readLine() reads it again (and counts it
    // once). Costs no read of the file.
    bool unreadLine();

    // The reader under the scanner, for a reader of lines of its own (a table's rows) that goes on from where
    // the scanner stands; the caller then seek()s to where the scan goes on and counts the lines it took.
    LineReader* lineReader() { return m_reader.get(); }
    void countLinesTaken(int lines) { m_lineNumber += lines; }

    // The current line without its line end, decoded, and its raw bytes.
    QString line() const { return m_line; }
    QByteArray lineBytes() const { return m_bytes; }
    // Byte offset of the current line's first byte, and of the line after it.
    qint64 lineStart() const { return m_lineStart; }
    qint64 nextPosition() const { return m_nextPosition; }

    // Number of fields: 0 for an empty line, else the number of Tabs + 1.
    int fieldCount() const { return int(m_fields.size()); }
    // The field count less one for each Tab at the end of the line: "A<Tab>B<Tab>C<Tab><Tab>" gives 3.
    int significantFieldCount() const;
    // Field `number` (from 1), the whole line for 0, empty beyond the last field.
    QString field(int number) const;
    QStringList fields() const;

    // Lines read since the file was opened (seeks do not reset it).
    int lineNumber() const { return m_lineNumber; }
    // (lineStart + 1) / size × 100, from 0 to 100.
    int percentDone() const;

private:
    void take(const LineReader::Line& line);
    void split();
    // After a read that gave no line: counts a refused line once.
    void countRefusedLine();

    std::unique_ptr<QFile> m_file;
    std::unique_ptr<LineReader> m_reader;
    QString m_line;
    QByteArray m_bytes;
    std::vector<std::pair<qsizetype, qsizetype>> m_fields; // start and length in m_line
    qint64 m_lineStart = 0;
    qint64 m_nextPosition = 0;
    int m_lineNumber = 0;
    bool m_refusalCounted = false;
};
