#pragma once
#include <QtGlobal>
#include <memory>

class QIODevice;

// The byte positions at which lines of a data file begin, and the position that a table's row reader
// reports for the line that ended the table. Both the table-row parser and the line scanner of the
// data-file readers go through these two functions, so their positions agree for files with LF, CR LF
// or lone CR line ends and for lines of any length.
namespace LinePositions {

// The row reader reports the line that ended a table as its first byte + 1 ...
constexpr qint64 tableEndMark(qint64 lineStart) { return lineStart + 1; }
// ... and a reader continues at that mark − 1, the first byte of the line.
constexpr qint64 lineStartFromMark(qint64 mark) { return mark - 1; }

} // namespace LinePositions

// Reads a file line by line in large blocks, without decoding, and tells the byte offset of every line.
// A line ends at LF, at CR LF or at a lone CR; the end is not part of the line. Lines up to the longest line
// are read whole; a longer one is refused as soon as it is seen (see MaxLineLength). The bytes of a line stay
// valid until the next call.
class LineReader
{
public:
    struct Line
    {
        const char* begin = nullptr;
        const char* end = nullptr; // the line's content ends here; the line end (if any) follows
        qint64 start = 0;          // byte offset of the line's first byte
        qint64 next = 0;           // byte offset after the line end, where the next line begins
        bool terminated = false;   // the line had a line end (false only for a last line without one)

        qsizetype size() const { return end - begin; }
        // The content and, when the line had an end, one byte of it: a line as a C text-mode read
        // delivers it, with its line feed.
        const char* endWithTerminator() const { return terminated ? end + 1 : end; }
    };

    static constexpr qsizetype DefaultBlockSize = 1 << 20;
    // The longest line read, without its line end. No line of a data file comes near it (a table row of the
    // 32,768 columns a grid shows, each a number of 24 characters and its Tab, takes 819,200 bytes). A longer
    // line is refused once that many bytes and one more are seen without a line end, so the reader never
    // holds more than this and a block, whatever the file (one line of gigabytes, a pipe or a device that
    // never ends a line).
    static constexpr qsizetype MaxLineLength = 1 << 20;

    explicit LineReader(QIODevice* device, qsizetype blockSize = DefaultBlockSize,
                        qsizetype maxLineLength = MaxLineLength);

    // Moves to a byte offset; false for a negative offset or a device that cannot seek there. An offset among
    // the bytes read in already (such as the start of the line just returned) costs no read.
    bool seek(qint64 position);
    // The next line, or false at the end of the device, when reading fails or when the line is longer than the
    // longest line (then failed() is true; lineTooLong() tells the last).
    bool next(Line& line);
    bool failed() const { return m_failed; }
    // Reading stopped at a line longer than the longest line; position() is that line's first byte.
    bool lineTooLong() const { return m_tooLong; }
    // Where reading stands: after the last line returned, or where the end of the device was found.
    qint64 position() const { return m_position; }

private:
    // Makes at least `wanted` bytes from m_begin available when the device holds them; false on failure.
    bool fill(qsizetype wanted);

    // Room for at least `size` bytes, keeping the valid ones; the new room is not cleared.
    void reserve(qsizetype size);
    // Stops reading at the line that begins at m_begin: it is longer than the longest line.
    bool refuseLine();

    QIODevice* m_device;
    qsizetype m_blockSize;
    qsizetype m_maxLineLength;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_begin = 0;  // first unread byte in m_buffer
    qsizetype m_end = 0;    // end of valid bytes in m_buffer
    qint64 m_position = 0;  // file offset of m_buffer[m_begin]
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_tooLong = false;
};
