#include "LineScanner.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST_F(LineScannerTest, MissingFileDoesNotOpen)
{
    LineScanner scanner;
    EXPECT_FALSE(scanner.open(m_dir.filePath(QStringLiteral("missing.dta"))));
    EXPECT_FALSE(scanner.readLine());
}

} // namespace
