#include "LineScanner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class LineScannerTest : public ::testing::Test
{
protected:
    QString write(const QByteArray& bytes)
    {
        return TestSupport::writeFile(m_dir.filePath(QStringLiteral("data.dta")), bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(LineScannerTest, FieldsAndCountsOfALine)
{
    LineScanner scanner;
    ASSERT_TRUE(scanner.open(write("A\tB\tC\t\t\r\n\tVf\tIm\r\n\r\n")));
    ASSERT_TRUE(scanner.readLine());
    EXPECT_EQ(scanner.fieldCount(), 5);
    EXPECT_EQ(scanner.significantFieldCount(), 3);
    EXPECT_EQ(scanner.field(1), "A");
    EXPECT_EQ(scanner.field(3), "C");
    EXPECT_EQ(scanner.field(4), "");
    EXPECT_EQ(scanner.field(6), "");
    EXPECT_EQ(scanner.field(0), "A\tB\tC\t\t");
    EXPECT_EQ(scanner.lineNumber(), 1);

    ASSERT_TRUE(scanner.readLine());
    EXPECT_EQ(scanner.fields(), (QStringList{"", "Vf", "Im"}));
    EXPECT_EQ(scanner.lineStart(), 9);
    EXPECT_EQ(scanner.nextPosition(), 17);

    ASSERT_TRUE(scanner.readLine());
    EXPECT_EQ(scanner.fieldCount(), 0);
    EXPECT_EQ(scanner.significantFieldCount(), 0);
    EXPECT_FALSE(scanner.readLine());
    EXPECT_FALSE(scanner.failed());
    EXPECT_EQ(scanner.lineNumber(), 3);
}

// Rows of a table (lines that begin with a Tab) passed over: the next other line, an empty one included, with
// its own position and number.
TEST_F(LineScannerTest, ReadingPastLinesThatBeginWithATab)
{
    LineScanner scanner;
    ASSERT_TRUE(scanner.open(write("A\tB\r\n\t1\t2\r\n\t3\r\n\r\nC\tD\r\n\t4")));
    ASSERT_TRUE(scanner.readLineSkipping('\t'));
    EXPECT_EQ(scanner.line(), "A\tB");
    ASSERT_TRUE(scanner.readLineSkipping('\t'));
    EXPECT_EQ(scanner.line(), "");
    EXPECT_EQ(scanner.lineNumber(), 4);
    EXPECT_EQ(scanner.lineStart(), 15);
    ASSERT_TRUE(scanner.readLineSkipping('\t'));
    EXPECT_EQ(scanner.fields(), (QStringList{"C", "D"}));
    EXPECT_EQ(scanner.lineStart(), 17);
    EXPECT_EQ(scanner.nextPosition(), 22);
    EXPECT_FALSE(scanner.readLineSkipping('\t'));
    EXPECT_FALSE(scanner.failed());
    EXPECT_EQ(scanner.lineNumber(), 6);
}

TEST_F(LineScannerTest, DecodesWindows1252)
{
    LineScanner scanner;
    ASSERT_TRUE(scanner.open(write("I (\xB5" "A)\t\x80\x93x\x94\n")));
    ASSERT_TRUE(scanner.readLine());
    EXPECT_EQ(scanner.field(1), QString::fromUtf8("I (µA)"));
    EXPECT_EQ(scanner.field(2), QString::fromUtf8("€“x”"));
}

TEST_F(LineScannerTest, SeekReadsTheLineThatBeginsThere)
{
    LineScanner scanner;
    ASSERT_TRUE(scanner.open(write("QUILLET\r\nTAG\tCORPOT\r\nNAME\tLABEL\tx\r\n")));
    ASSERT_TRUE(scanner.seek(21));
    ASSERT_TRUE(scanner.readLine());
    EXPECT_EQ(scanner.field(2), "LABEL");
    EXPECT_EQ(scanner.lineStart(), 21);
    EXPECT_EQ(scanner.percentDone(), (21 + 1) * 100 / 35);
    EXPECT_FALSE(scanner.seek(-1));
}

// A line longer than any line of a data file ends the reading as soon as it is seen, whatever the source: a
// file (sparse: the disk holds next to nothing of it), a pipe whose writer goes on, a device that never ends a
// line. The lines before it are read, and the refusal names it by its number.
TEST_F(LineScannerTest, AHugeLineIsRefusedWithItsNumberFromFilesPipesAndDevices)
{
    const QByteArray head = "QUILLET\r\nTAG\tX\r\n";
    constexpr qint64 huge = qint64(64) << 20;
    const QString sparse = write(head);
    {
        QFile f(sparse);
        ASSERT_TRUE(f.resize(huge));
    }
    const QString fifo = m_dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess writer; // the pipe's writer: the head, then zeros; it ends once the reader has gone
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("{ printf 'QUILLET\\r\\nTAG\\tX\\r\\n'; exec head -c %1 /dev/zero; } > \"$0\"").arg(huge),
                                        fifo});
    ASSERT_TRUE(writer.waitForStarted());

    const struct
    {
        const char* name;
        QString path;
        int lines; // before the huge one
    } cases[] = {
        {"a file", sparse, 2},
        {"a pipe", fifo, 2},
        {"a device", QStringLiteral("/dev/zero"), 0},
    };
    for (const auto& c : cases) {
        LineScanner scanner;
        ASSERT_TRUE(scanner.open(c.path)) << c.name;
        for (int line = 1; line <= c.lines; ++line) {
            ASSERT_TRUE(scanner.readLine()) << c.name << " line " << line;
        }
        EXPECT_FALSE(scanner.readLine()) << c.name;
        EXPECT_TRUE(scanner.failed()) << c.name;
        EXPECT_TRUE(scanner.lineTooLong()) << c.name;
        EXPECT_EQ(scanner.lineNumber(), c.lines + 1) << c.name;
        EXPECT_FALSE(scanner.readLine()) << c.name << ": nothing is read after it";
        EXPECT_EQ(scanner.lineNumber(), c.lines + 1) << c.name;
        EXPECT_EQ(scanner.refusal(), QStringLiteral("The file '%1' could not be read: its line %2 is longer than 1,048,576 "
                                                    "bytes, more than any line of a data file holds.")
                                         .arg(c.path)
                                         .arg(c.lines + 1))
            << c.name;
    }
    EXPECT_TRUE(writer.waitForFinished(600000)) << "the pipe's writer ends with its reader";
}

TEST_F(LineScannerTest, MissingFileDoesNotOpen)
{
    LineScanner scanner;
    EXPECT_FALSE(scanner.open(m_dir.filePath(QStringLiteral("missing.dta"))));
    EXPECT_FALSE(scanner.readLine());
}

} // namespace
