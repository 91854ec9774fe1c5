#include "LineReader.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

struct ReadLine
{
    std::string text;
    qint64 start;
    qint64 next;
    bool terminated;
};

std::vector<ReadLine> readAll(QByteArray bytes, qsizetype blockSize, qint64 from = 0)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(&buffer, blockSize);
    EXPECT_TRUE(reader.seek(from));
    std::vector<ReadLine> lines;
    LineReader::Line line;
    while (reader.next(line))
        lines.push_back({std::string(line.begin, line.end), line.start, line.next, line.terminated});
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.position(), std::max<qint64>(from, bytes.size()));
    return lines;
}

// Every block size, down to one byte, gives the same lines: a CR LF split across two blocks is one line end.
TEST(LineReader, LineEndsAndPositionsForEveryBlockSize)
{
    const QByteArray bytes("ab\r\ncd\nef\rgh\r\r\nlast");
    for (qsizetype block : {1, 2, 3, 4, 5, 7, 64}) {
        const auto lines = readAll(bytes, block);
        ASSERT_EQ(lines.size(), 6u) << block;
        const std::vector<ReadLine> expected = {{"ab", 0, 4, true},   {"cd", 4, 7, true},  {"ef", 7, 10, true},
                                                {"gh", 10, 13, true}, {"", 13, 15, true}, {"last", 15, 19, false}};
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(lines[i].text, expected[i].text) << block << " line " << i;
            EXPECT_EQ(lines[i].start, expected[i].start) << block << " line " << i;
            EXPECT_EQ(lines[i].next, expected[i].next) << block << " line " << i;
            EXPECT_EQ(lines[i].terminated, expected[i].terminated) << block << " line " << i;
        }
    }
}

TEST(LineReader, LongLinesAreReadWhole)
{
    const QByteArray longLine(5000, 'x');
    const auto lines = readAll(longLine + "\r\n\tnext\r\n", 1024);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.size(), 5000u);
    EXPECT_EQ(lines[1].start, 5002);
}

// A line of the longest length is read; a longer one is refused once more bytes than that are at hand without a
// line end, whatever its line end and the block size, having read no more than a few blocks past its start.
// Nothing is read after it until a seek.
TEST(LineReader, ALineLongerThanTheLongestIsRefusedAsSoonAsItIsSeen)
{
    constexpr qsizetype longest = 8;
    const struct
    {
        const char* name;
        QByteArray bytes;
        qint64 refusedAt; // the first byte of the refused line
    } cases[] = {
        {"LF", "ab\n12345678\n123456789\nz\n", 12},
        {"CR LF", "ab\r\n12345678\r\n123456789\r\nz\r\n", 14},
        {"CR", "ab\r12345678\r123456789\rz\r", 12},
        {"a last line without its end", "ab\n12345678\n123456789", 12},
        {"no line end at all", QByteArray(100000, '\0'), 0},
    };
    for (const auto& c : cases) {
        for (qsizetype block : {1, 3, 8, 9, 64}) {
            QByteArray bytes = c.bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            LineReader reader(&buffer, block, longest);
            LineReader::Line line;
            std::vector<std::string> read;
            while (reader.next(line))
                read.emplace_back(line.begin, line.end);
            const std::vector<std::string> before =
                c.refusedAt == 0 ? std::vector<std::string>{} : std::vector<std::string>{"ab", "12345678"};
            EXPECT_EQ(read, before) << c.name << ", block " << block;
            EXPECT_TRUE(reader.failed()) << c.name << ", block " << block;
            EXPECT_TRUE(reader.lineTooLong()) << c.name << ", block " << block;
            EXPECT_EQ(reader.position(), c.refusedAt) << c.name << ", block " << block;
            EXPECT_LE(buffer.pos(), c.refusedAt + 4 * (longest + block)) << c.name << ", block " << block;
            EXPECT_FALSE(reader.next(line)) << c.name << ", block " << block;
            ASSERT_TRUE(reader.seek(0));
            EXPECT_FALSE(reader.lineTooLong());
            ASSERT_EQ(reader.next(line), c.refusedAt > 0) << c.name << ", block " << block;
        }
    }
}

TEST(LineReader, SeekStartsAtTheGivenByteAndRefusesNegativeOffsets)
{
    const auto lines = readAll("one\r\ntwo\r\n", 16, 5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "two");
    EXPECT_EQ(lines[0].start, 5);

    EXPECT_TRUE(readAll("one\r\n", 16, 100).empty());

    QByteArray bytes("x");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(&buffer);
    EXPECT_FALSE(reader.seek(-1));
}

// A buffer that counts the reads made of it.
class CountingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    int reads = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        ++reads;
        return QBuffer::readData(data, maxSize);
    }
};

// Going back to a line just read (a reader that looked one line ahead) reads nothing again, for every block
// size; a position outside the bytes at hand is read from the device as before.
TEST(LineReader, SeekingAmongTheBytesAtHandReadsNothingAgain)
{
    QByteArray bytes("one\r\ntwo\nthree\rfour");
    for (qsizetype block : {1, 3, 64}) {
        CountingBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        LineReader reader(&buffer, block);
        LineReader::Line line;
        ASSERT_TRUE(reader.next(line));
        ASSERT_TRUE(reader.next(line));
        ASSERT_EQ(std::string(line.begin, line.end), "two") << block;
        const int reads = buffer.reads;
        ASSERT_TRUE(reader.seek(line.start));
        EXPECT_EQ(reader.position(), 5);
        ASSERT_TRUE(reader.next(line));
        EXPECT_EQ(std::string(line.begin, line.end), "two") << block;
        EXPECT_EQ(line.start, 5);
        EXPECT_EQ(buffer.reads, reads) << block;
        std::vector<std::string> rest;
        while (reader.next(line))
            rest.emplace_back(line.begin, line.end);
        EXPECT_EQ(rest, (std::vector<std::string>{"three", "four"})) << block;
        // Back to the first byte: read again from the device unless the buffer still holds it.
        ASSERT_TRUE(reader.seek(0));
        ASSERT_TRUE(reader.next(line));
        EXPECT_EQ(std::string(line.begin, line.end), "one") << block;
        EXPECT_EQ(line.next, 5);
    }
}

TEST(LineReader, TableEndMarkIsTheSharedRule)
{
    EXPECT_EQ(LinePositions::tableEndMark(160), 161);
    EXPECT_EQ(LinePositions::lineStartFromMark(LinePositions::tableEndMark(160)), 160);
}

} // namespace
