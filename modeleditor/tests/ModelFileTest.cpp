/*
 * Tests the model file path end to end: number fields and tokens first, then writing the worked
 * example drawing with its compiled sections byte for byte, reading it back, reopening a drawing
 * that does not compile, the reader's handling of faulty lines, cancelling and non-numbers, and
 * finally how the writer replaces a file. The fixtures supply the catalogue, the example drawing
 * and its expected text. The writer test, the reader test and the shipped data file are all
 * checked against those same bytes, so a change to the fixture text must be matched in the data
 * file.
 */
#include "CircuitCompiler.h"
#include "ModelFileReader.h"
#include "ModelFileWriter.h"
#include "ModelFixtures.h"
#include "ModelNumbers.h"
#include "ModelTokenizer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Fixtures;

// A file that cannot be opened gives an empty array, so a missing file fails the comparison
// instead of throwing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ModelNumbers, FieldsCarryTheirOwnBlanks)
{
    struct Case
    {
        float value;
        const char* field;
    };
    // Non-negative fields have a leading blank where a minus sign would go, and every field has a
    // trailing blank. Seven digits stay plain (1234567), but eight switch to exponent form
    // (12345678 gives 1.234568E+07).
    const Case singles[] = {{10, " 10 "},           {0, " 0 "},           {-2.5f, "-2.5 "},
                            {0.00001f, " 1E-05 "}, {1.5e8f, " 1.5E+08 "}, {0.0001f, " 0.0001 "},
                            {1234567, " 1234567 "}, {12345678, " 1.234568E+07 "}, {1.23456e-3f, " 0.00123456 "}};
    for (const Case& c : singles)
        EXPECT_EQ(ModelNumbers::singleField(c.value), QString::fromLatin1(c.field)) << c.field;
    EXPECT_EQ(ModelNumbers::integerField(0), QStringLiteral(" 0 "));
    EXPECT_EQ(ModelNumbers::integerField(12), QStringLiteral(" 12 "));
    EXPECT_EQ(ModelNumbers::integerField(-1), QStringLiteral("-1 "));
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(ModelNumbers::roundHalfEven(2.5), 2);
    EXPECT_EQ(ModelNumbers::roundHalfEven(3.5), 4);

    EXPECT_FLOAT_EQ(*ModelNumbers::parseSingle("1E-05"), 0.00001f);
    EXPECT_FLOAT_EQ(*ModelNumbers::parseSingle(".5"), 0.5f);
    EXPECT_FALSE(ModelNumbers::parseSingle("R1"));
    // 1E+39 has the shape of a number but lies outside the float range, so parseSingle refuses it
    // while looksNumeric still accepts it.
    EXPECT_FALSE(ModelNumbers::parseSingle("1E+39")); // beyond a Single
    EXPECT_TRUE(ModelNumbers::looksNumeric("1E+39"));
    EXPECT_FALSE(ModelNumbers::looksNumeric("EOL"));
}

TEST(ModelTokenizer, WordsLineEndsAndTheEnd)
{
    struct Case
    {
        const char* text;
        QStringList tokens;
    };
    // Each line end gives EOL and the end of the text gives EOF. Empty input gives only EOF, and a
    // tab stays inside a word.
    const Case cases[] = {
        {"RE 2  5 \r\n", {"RE", "2", "5", "EOL", "EOF"}},
        {"a\n\nb", {"a", "EOL", "EOL", "b", "EOF"}},
        {"x\ty\r\n", {"x\ty", "EOL", "EOF"}}, // only blanks and carriage returns separate words
        {"", {"EOF"}},
    };
    for (const Case& c : cases) {
        ModelTokenizer tok(c.text);
        QStringList got;
        // The do-while takes at least one token, so empty text still records its single EOF.
        do
            got << tok.NextToken();
        while (tok.Token() != QLatin1String("EOF"));
        EXPECT_EQ(got, c.tokens) << c.text;
    }
}

TEST(ModelFile, WorkedExampleIsWrittenByteExactFromTheDrawing)
{
    EditorModel m(standard());
    buildSeriesParallelExample(m);
    const CompileResult compiled = CircuitCompiler::CompileModel(m);
    ASSERT_TRUE(compiled.ok) << compiled.message.text.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath("Example.MDL");
    QString error;
    // The editor section must come before the compiled sections, in the same order as the expected
    // text.
    ASSERT_TRUE(ModelFileWriter::writeFile(
        path, ModelFileWriter::editorSection(m) + ModelFileWriter::compiledSections(compiled), &error));
    EXPECT_EQ(readAll(path), seriesParallelEditorSection() + seriesParallelCompiledSections());
}

TEST(ModelFile, ShippedExampleIsTheWorkedExample)
{
    EXPECT_EQ(readAll(TestSupport::sourcePath("modeleditor/tests/data/SeriesParallel.MDL")),
              seriesParallelEditorSection() + seriesParallelCompiledSections());
}

TEST(ModelFile, ReadsBackToTheSameDrawing)
{
    EditorModel m(standard());
    int lineErrors = 0;
    const auto result = ModelFileReader::read(m, seriesParallelEditorSection() + seriesParallelCompiledSections(),
                                              [&] { return ++lineErrors, true; });
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(lineErrors, 0);
    // Three elements and five wires were read, so the next numbers are one past the last: 4 and 6.
    EXPECT_EQ(m.NextElement, 4);
    EXPECT_EQ(m.NextWire, 6);
    const ElementRecord& c3 = m.Elements[3];
    EXPECT_EQ(c3.TypeName, QStringLiteral("Ccap"));
    EXPECT_EQ(c3.Left, 192);
    EXPECT_EQ(c3.Top, 112);
    EXPECT_EQ(c3.Params[0].Name, QStringLiteral("C3"));
    EXPECT_FLOAT_EQ(c3.Params[0].Initial, 0.00001f);
    EXPECT_EQ(c3.Params[0].LLEnabled, 1);
    EXPECT_EQ(c3.Params[0].ULEnabled, 0);
    EXPECT_EQ(c3.Params[0].Units, QStringLiteral("F"));
    // Writing the model that was read gives the same editor section back, which closes the round
    // trip.
    EXPECT_EQ(ModelFileWriter::editorSection(m), seriesParallelEditorSection());
}

TEST(ModelFile, SavedDrawingThatDoesNotCompileReopens)
{
    EditorModel m(standard());
    m.PlaceElement("Cres", 10, 10);
    // A lone resistor does not compile, so only the editor section is written and it has no
    // ParamList; reading it back still gives one element and the same text.
    EXPECT_FALSE(CircuitCompiler::CompileModel(m).ok);
    const QByteArray text = ModelFileWriter::editorSection(m);
    EXPECT_FALSE(text.contains("ParamList"));
    EditorModel again(standard());
    EXPECT_TRUE(ModelFileReader::read(again, text, {}).ok);
    EXPECT_EQ(again.ElementsInUse(), 1);
    EXPECT_EQ(ModelFileWriter::editorSection(again), text);
}

// Each faulty line is offered to the user; answering OK reads on at the next line.
TEST(ModelFile, LineErrorsSkipToTheNextLine)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        int lineErrors;
        int elements;
        int wires;
    };
    // Each case lists the lines reported, the elements left and the wires left. An extra field
    // still keeps its wire, but a missing field drops it. A last line without CR LF is kept and
    // reported. Two lines outside the grid give two reports. Nothing after ParamList is read.
    const Case cases[] = {
        {"unknown keyword", lines({"Bogus·1·2", "Wire·1··1··2··2·"}), 1, 0, 1},
        {"empty line", lines({"", "Wire·1··1··2··2·"}), 1, 0, 1},
        {"extra field", lines({"Wire·1··1··2··2··7", "Wire·3··3··4··4·"}), 1, 0, 2},
        {"missing field", lines({"Wire·1··1··2", "Wire·3··3··4··4·"}), 1, 0, 1},
        {"unknown element", lines({"Component·Cxyz·4··5·Q1·", "Wire·1··1··2··2·"}), 1, 0, 1},
        {"limit of an earlier element", lines({"Component·Cres·4··5·R1·", "Initial··1·", "Component·Ccap·12··5·C2·",
                                               "Initial··1·", "Limit·R1·>··0·"}), 1, 2, 0},
        {"initial before any element", lines({"Initial··1·", "Wire·1··1··2··2·"}), 1, 0, 1},
        {"number too large", lines({"Wire·1E+39··1··2··2·", "Wire·1··1··2··2·"}), 1, 0, 1},
        {"outside the grid", lines({"Wire·300··1··2··2·", "Component·Cres·253··5·R1·", "Wire·1··1··2··2·"}), 2, 0, 1},
        {"last line without its end", lines({"Wire·1··1··2··2·"}) + "Wire 3 3 4 4", 1, 0, 2},
        {"reading stops at the parameter list", lines({"Wire·1··1··2··2·", "ParamList··1·", "Bogus"}), 0, 0, 1},
    };
    for (const Case& c : cases) {
        EditorModel m(standard());
        int asked = 0;
        const auto result = ModelFileReader::read(m, c.text, [&] { return ++asked, true; });
        EXPECT_TRUE(result.ok) << c.name;
        EXPECT_EQ(asked, c.lineErrors) << c.name;
        EXPECT_EQ(m.ElementsInUse(), c.elements) << c.name;
        // NextWire starts at 1 in an empty model, so NextWire - 1 is the number of wires read.
        EXPECT_EQ(m.NextWire - 1, c.wires) << c.name;
    }
}

TEST(ModelFile, CancelEndsTheReadingAndANonNumberEndsItWithAnError)
{
    EditorModel m(standard());
    // Answering false at the first faulty line ends the reading as a success, with nothing read.
    auto result = ModelFileReader::read(m, lines({"Bogus", "Wire·1··1··2··2·"}), [] { return false; });
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(m.NextWire, 1);

    // A non-number where a number belongs fails the whole read, and the error quotes the text. The
    // wire read before it is kept.
    result = ModelFileReader::read(m, lines({"Wire·1··1··2··2·", "Wire·x··1··2··2·", "Wire·1··1··2··2·"}), [] { return true; });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("\"x\""));
    EXPECT_EQ(m.NextWire, 2); // what was read before stays

    EXPECT_FALSE(ModelFileReader::readFile(m, "/nonexistent/model.MDL", {}).ok);
}

TEST(ModelFile, ShortInitialLinesTakeTheNextKeywordsValue)
{
    EditorModel m(standard());
    int asked = 0;
    // The Ccpe component has two parameters, but its Initial line holds one value. The reader
    // takes the second value from the Wire line (7), and the rest of that line counts as one
    // extra-field report.
    ModelFileReader::read(m, lines({"Component·Ccpe·4··5·Yo1·a2·", "Initial··3·", "Wire·7··1··2··2·"}),
                          [&] { return ++asked, true; });
    EXPECT_FLOAT_EQ(m.Elements[1].Params[1].Initial, 7);
    EXPECT_EQ(asked, 1); // the rest of the wire line is extra
}

TEST(ModelFile, SaveReplacesTheFileOnlyWhenTheWholeTextIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Model.MDL");
    QString error;
    // Writing twice replaces the content and leaves only the target in the directory.
    ASSERT_TRUE(ModelFileWriter::writeFile(path, "old\r\n", &error));
    ASSERT_TRUE(ModelFileWriter::writeFile(path, "new\r\n", &error));
    EXPECT_EQ(readAll(path), QByteArray("new\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Model.MDL"}); // no temporary left behind

    // A missing directory fails with error text. A directory standing at the target path makes the
    // write fail and is left in place.
    EXPECT_FALSE(ModelFileWriter::writeFile(dir.filePath("missing/Model.MDL"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // A target that cannot be replaced keeps what it was.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Busy.MDL"));
    EXPECT_FALSE(ModelFileWriter::writeFile(dir.filePath("Busy.MDL"), "x", &error));
    EXPECT_TRUE(QFileInfo(dir.filePath("Busy.MDL")).isDir());
}

} // namespace
