#include "LineScanner.h"
#include "TableTestSupport.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <limits>

using TableTest::failureOf;

namespace {

// A table the data-file reader would make for a TABLE object: columns Pt, T, Vf and Over.
std::unique_ptr<ZelvanTable> curveTable()
{
    auto table = std::make_unique<ZelvanTable>();
    table->Init("CURVE", "Table", {"Pt", "T", "Vf", "Over"}, {"Pt", "T", "Vf", "Over"}, {"#", "s", "V", "bits"});
    return table;
}

class ZelvanTableParse : public ::testing::Test
{
protected:
    QString write(const QByteArray& bytes)
    {
        return TestSupport::writeFile(m_dir.filePath(QStringLiteral("data.dta")), bytes);
    }
    QTemporaryDir m_dir;
};

// A data file whose table rows begin at byte 100 and are 20 bytes each (with CR LF), then a NOTES line.
QByteArray fixture(const QByteArray& eol)
{
    QByteArray head = "QUILLET" + eol + "TAG\tCORPOT" + eol;
    const QByteArray header = "\tPt\tT\tVf\tOver" + eol + "\t#\ts\tV\tbits" + eol;
    QByteArray objectLine = "CURVE\tTABLE\t";
    objectLine += QByteArray(100 - head.size() - header.size() - objectLine.size() - eol.size(), 'x') + eol;
    return head + objectLine + header + "\t0\t0.5\t-1.2\t......" + eol + "\t1\t1.0\t+2.5\t...x.." + eol
        + "\t2\t1.5\t3e-1\txxxxxx" + eol + "NOTES\tNOTES\t1\tx" + eol + "\tnote" + eol;
}

struct PositionCase
{
    const char* name;
    QByteArray eol;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class ParsePosition : public ZelvanTableParse, public ::testing::WithParamInterface<PositionCase>
{
};

// The position Parse returns, less one, is where the line that ended the table begins, for every kind of
// line end; the line scanner of the data-file readers continues there.
TEST_P(ParsePosition, ReaderContinuesAtTheLineThatEndedTheTable)
{
    const QByteArray bytes = fixture(GetParam().eol);
    const QString path = write(bytes);
    const int rowsAt = 100;
    const int notesAt = int(bytes.indexOf("NOTES"));

    auto table = curveTable();
    const int position = table->Parse(path, rowsAt);
    EXPECT_EQ(position, notesAt + 1);
    ASSERT_EQ(table->Rows(), 3);
    EXPECT_EQ(table->Row(0), (QList<float>{0, 0.5f, -1.2f, 0}));
    EXPECT_EQ(table->Row(1), (QList<float>{1, 1.0f, 2.5f, 4}));
    EXPECT_EQ(table->Row(2), (QList<float>{2, 1.5f, 0.3f, 63}));

    LineScanner scanner;
    ASSERT_TRUE(scanner.open(path));
    ASSERT_TRUE(scanner.seek(LinePositions::lineStartFromMark(position)));
    ASSERT_TRUE(scanner.readLine());
    EXPECT_EQ(scanner.field(1), "NOTES");
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ParsePosition,
                         ::testing::Values(PositionCase{"CrLf", "\r\n"}, PositionCase{"Lf", "\n"},
                                           PositionCase{"Cr", "\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZelvanTableParse, CrLfFixtureReturns161)
{
    const QByteArray bytes = fixture("\r\n");
    ASSERT_EQ(bytes.indexOf("\t0\t0.5"), 100);
    ASSERT_EQ(bytes.indexOf("NOTES"), 160);
    auto table = curveTable();
    EXPECT_EQ(table->Parse(write(bytes), 100), 161);
}

TEST_F(ZelvanTableParse, FileEndingAfterTheRowsReturnsItsSize)
{
    for (const QByteArray& rows : {QByteArray("\t1\t2\r\n\t3\t4\r\n"), QByteArray("\t1\t2\r\n\t3\t4")}) {
        auto table = curveTable();
        EXPECT_EQ(table->Parse(write(rows), 0), rows.size());
        EXPECT_EQ(table->Rows(), 2);
        EXPECT_EQ(table->Row(1), (QList<float>{3, 4, 0, 0}));
    }
    auto table = curveTable();
    EXPECT_EQ(table->Parse(write("\t1\r\n"), 50), 50); // nothing to read past the end
    EXPECT_EQ(table->Rows(), 0);
}

TEST_F(ZelvanTableParse, FlagColumnValues)
{
    const std::pair<QByteArray, float> cases[] = {
        {"......", 0}, {"...x..", 4}, {".....x", 1}, {"xxxxxx", 63}, {"...", 7}, {"x.....", 32}, {"......x", 0},
    };
    for (const auto& [field, value] : cases) {
        auto table = curveTable();
        table->Parse(write("\t1\t2\t3\t" + field + "\r\n"), 0);
        EXPECT_EQ(table->Row(0).at(3), value) << field.constData();
    }
}

TEST_F(ZelvanTableParse, ExtraFieldsAreIgnoredAndMissingOnesStayZero)
{
    auto table = curveTable();
    table->Parse(write("\t1\t2\t3\t......\t99\t98\r\n\t\t\t5\t\t6\r\n\t7\r\n"), 0);
    ASSERT_EQ(table->Rows(), 3);
    EXPECT_EQ(table->Row(0), (QList<float>{1, 2, 3, 0}));
    EXPECT_EQ(table->Row(1), (QList<float>{5, 6, 0, 0})); // runs of Tabs separate like one
    EXPECT_EQ(table->Row(2), (QList<float>{7, 0, 0, 0}));
}

TEST_F(ZelvanTableParse, NumbersAreReadAsFarAsTheyGo)
{
    auto table = curveTable();
    table->Parse(write("\t 12abc\t-\t1e3\t......\r\n\tx\t.5\t-0\r\n"), 0);
    EXPECT_EQ(table->Row(0), (QList<float>{12, 0, 1000, 0}));
    EXPECT_EQ(table->Row(1), (QList<float>{0, 0.5f, -0.0f, 0}));
}

// A cell holding the words an instrument writes for a reading it could not take reads as the value they name,
// which the analyses leave out; hexadecimal forms and other words are no numbers and read as 0.
TEST_F(ZelvanTableParse, NanAndInfinityCellsReadAsTheirValuesHexadecimalAsZero)
{
    auto table = curveTable();
    table->Parse(write("\tNaN\t-inf\t0x1A\t......\r\n\t1e999\t2x\tInfinity\r\n\t-1.#IND\tnano\t+INF\r\n"), 0);
    const QList<float> first = table->Row(0), second = table->Row(1), third = table->Row(2);
    EXPECT_TRUE(std::isnan(first[0]));
    EXPECT_EQ(first[1], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(first[2], 0);
    EXPECT_EQ(second[0], std::numeric_limits<float>::infinity()) << "a number beyond the range is still infinite";
    EXPECT_EQ(second[1], 2);
    EXPECT_EQ(second[2], std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(third[0]));
    EXPECT_EQ(third[1], 0);
    EXPECT_EQ(third[2], std::numeric_limits<float>::infinity());
}

TEST_F(ZelvanTableParse, LinesLongerThan1023CharactersAreReadWhole)
{
    QByteArray longRow = "\t1\t2\t3\t......";
    while (longRow.size() < 3000)
        longRow += "\t12345";
    const QByteArray endLine = "END" + QByteArray(2000, 'y');
    const QByteArray bytes = longRow + "\r\n\t4\t5\r\n" + endLine + "\r\nNEXT\r\n";
    auto table = curveTable();
    const int position = table->Parse(write(bytes), 0);
    EXPECT_EQ(table->Rows(), 2); // the tail of the long line is not a row of its own
    EXPECT_EQ(table->Row(1), (QList<float>{4, 5, 0, 0}));
    EXPECT_EQ(position, bytes.indexOf("END") + 1);
}

// A row line longer than any line of a data file (1 MiB) fails the read as a line that cannot be read; the rows
// before it are kept.
TEST_F(ZelvanTableParse, ALineLongerThanAnyLineOfADataFileFailsTheRead)
{
    auto table = curveTable();
    const QByteArray bytes = "\t1\t2\r\n\t" + QByteArray(1 << 21, '3') + "\r\n\t4\r\n";
    EXPECT_EQ(failureOf([&] { table->Parse(write(bytes), 0); }), "CZelvanTable:Parse - Unable to read line from stream.");
    EXPECT_EQ(table->Rows(), 1);
}

TEST_F(ZelvanTableParse, AppendsToTheRowsAndEnablesThemAll)
{
    auto table = curveTable();
    table->AddRow({9, 9, 9, 9});
    table->AddRow({8, 8, 8, 8});
    table->setEnabled(1, false);
    table->Parse(write("\t1\r\n\t2\r\nEND\r\n"), 0);
    EXPECT_EQ(table->Rows(), 4);
    EXPECT_EQ(table->Column(0), (QList<float>{9, 8, 1, 2}));
    EXPECT_EQ(table->EnabledColumn(), QList<bool>(4, true));
    EXPECT_EQ(table->capacity(), 4); // trimmed to the rows
}

TEST_F(ZelvanTableParse, FailuresAndTheirMessages)
{
    auto table = curveTable();
    table->AddRow({1, 2, 3, 4});
    table->setEnabled(0, false);
    EXPECT_EQ(failureOf([&] { table->Parse(m_dir.filePath("missing.dta"), 0); }),
              "CZelvanTable:Parse - Unable to open stream.");
    EXPECT_EQ(failureOf([&] { table->Parse(write("\t1\r\n"), -1); }),
              "CZelvanTable:Parse - Unable to move within stream.");
    EXPECT_EQ(table->Rows(), 1); // nothing changed
    EXPECT_FALSE(table->Enabled(0));

    ZelvanTable uninitialised;
    EXPECT_EQ(failureOf([&] { uninitialised.Parse(write("\t1\r\n"), 0); }),
              "CZelvanTable:Parse - Table not yet initialized.");
}

TEST_F(ZelvanTableParse, RowsBeyondTheCeilingFailAndKeepTheRowsRead)
{
    QByteArray bytes;
    bytes.reserve(3 * 0x40001);
    for (int i = 0; i < 0x40001; ++i)
        bytes += "\t1\n";
    ZelvanTable table;
    table.Init("T", "P", 1, QStringList{"x"}, {}, {});
    EXPECT_EQ(failureOf([&] { table.Parse(write(bytes), 0); }), "CZelvanTable:Parse - Failure allocating new rows.");
    EXPECT_EQ(table.Rows(), 0x40000);
}

// The user's decimal separator is read without a process-wide locale, and "." is always accepted. The
// test also runs under LC_ALL=de_DE.UTF-8 (see the CMakeLists), where the separator is ",".
TEST_F(ZelvanTableParse, DecimalSeparatorOfTheUsersLocale)
{
    auto table = curveTable();
    table->Parse(write("\t1,5\t2.5\t-3,25e1\r\n"), 0);
    const bool comma = QLocale::system().decimalPoint() == QStringLiteral(",");
    if (qgetenv("LC_ALL").startsWith("de_")) {
        ASSERT_TRUE(comma);
    }
    EXPECT_EQ(table->Row(0), comma ? (QList<float>{1.5f, 2.5f, -32.5f, 0}) : (QList<float>{1, 2.5f, -3, 0}));
}

} // namespace
