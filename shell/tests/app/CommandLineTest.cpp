/*
 * Tests CommandLine's reading of launch text: the "/QC" form of data file, script and number, the
 * range and format rules for that number, making relative paths absolute against a working folder,
 * stripping quotes, and bracketed window commands such as "[open](file)". The table-driven suites
 * use each row's name as the test's name, so a failure names its case.
 */
#include "CommandLine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Expected parts of one "/QC" line; an empty string stands for an absent part, and number is 0
// when it is absent or unreadable.
struct QcCase
{
    const char* name;
    const char* line;
    bool qcMode;
    const char* file;
    const char* script;
    int number;
};

class QcCommandLine : public ::testing::TestWithParam<QcCase>
{
};

TEST_P(QcCommandLine, ReadsItsParts)
{
    const QcCase& c = GetParam();
    const CommandLine::QcCommand qc = CommandLine::parseQc(QString::fromUtf8(c.line));
    EXPECT_EQ(qc.qcMode, c.qcMode);
    EXPECT_EQ(qc.file, QString::fromUtf8(c.file));
    EXPECT_EQ(qc.scriptPath, QString::fromUtf8(c.script));
    EXPECT_EQ(qc.number, c.number);
}

// The file runs from after "/QC" to the first bar and the number follows the last bar, so
// "f|a|b|2" leaves "a|b" as the script; the character right after "/QC" is dropped whatever it is,
// as "/QCx/a.dta" shows.
const QcCase qcCases[] = {
    {"Full", "/QC /data/run 1.dta|/scripts/cv.ZScript|3", true, "/data/run 1.dta", "/scripts/cv.ZScript", 3},
    {"QuotesKept", "/QC \"/data/a.dta\"|s|7", true, "\"/data/a.dta\"", "s", 7},
    {"FourthCharacterSkipped", "/QCx/a.dta|s|1", true, "/a.dta", "s", 1},
    {"NoBar", "/QC /data/a.dta", true, "", "", 0},
    {"OneBar", "/QC /data/a.dta|5", true, "/data/a.dta", "", 5},
    {"ScriptHoldsBar", "/QC f|a|b|2", true, "f", "a|b", 2},
    {"NumberTooLarge", "/QC f|s|40000", true, "f", "s", 0},
    {"NumberNegative", "/QC f|s|-32768", true, "f", "s", -32768},
    {"NumberWithDecimalsIsNone", "/QC f|s|2.5", true, "f", "s", 0},
    {"NumberNotANumber", "/QC f|s|x", true, "f", "s", 0},
    {"EmptyFile", "/QC|s|4", true, "", "s", 4},
    {"LowerCaseIsNoQc", "/qc f|s|1", false, "", "", 0},
    {"PlainPath", "/data/a.dta", false, "", "", 0},
};

// The generator turns each row's name into the test's suffix, so names must be unique and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, QcCommandLine, ::testing::ValuesIn(qcCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the QC number could be read: a run without one does not guess which command was asked for. A whole
// number in decimal digits is one, with a sign and blanks around it; a fraction or an exponent is none (rounding
// "2.5" ran command 2).
TEST(QcCommandLineNumber, TellsAWholeNumberFromTextThatIsNone)
{
    // The accepted range is that of a 16-bit signed number, -32768 to 32767; leading zeros, spaces
    // and tabs pass, but a newline, a second sign or a non-ASCII digit does not, and numberText
    // keeps the raw text either way.
    const struct
    {
        const char* text;
        bool valid;
        int number;
    } cases[] = {
        {"3", true, 3},          {" 0 ", true, 0},        {" 2", true, 2},          {"+2", true, 2},
        {"\t4\t", true, 4},     {"-32768", true, -32768}, {"32767", true, 32767},   {"007", true, 7},
        {"2.5", false, 0},       {"2.0", false, 0},       {"1e0", false, 0},        {"1E0", false, 0},
        {"0x2", false, 0},       {"2\n", false, 0},       {"1 2", false, 0},        {"+-2", false, 0},
        {"\xef\xbc\x92", false, 0}, // a full-width digit two
        {"x", false, 0},         {"abc", false, 0},       {"", false, 0},           {" ", false, 0},
        {"40000", false, 0},     {"-32769", false, 0},    {"99999999999", false, 0}, {"inf", false, 0},
        {"nan", false, 0},
    };
    for (const auto& c : cases) {
        const QString line = QStringLiteral("/QC f|s|") + QString::fromUtf8(c.text);
        const CommandLine::QcCommand qc = CommandLine::parseQc(line);
        EXPECT_EQ(qc.numberValid, c.valid) << c.text;
        EXPECT_EQ(qc.number, c.number) << c.text;
        EXPECT_EQ(qc.numberText, QString::fromUtf8(c.text)) << c.text;
    }
    // Without a bar there is no number.
    EXPECT_FALSE(CommandLine::parseQc(QStringLiteral("/QC f")).numberValid);
}

// Relative paths with a folder are made absolute in the launching process; bare names and absolute paths stay.
TEST(CommandLinePaths, RelativePathsBecomeAbsoluteAgainstTheWorkingFolder)
{
    // "/home/u" is only text here; no folder need exist, because these cases either have a folder
    // part or are bare names left as they are.
    const struct
    {
        const char* line;
        const char* expected;
    } cases[] = {
        {"./x.dta", "/home/u/x.dta"},
        {"\"data/a b.dta\"", "/home/u/data/a b.dta"},
        {"../y.ZScript", "/home/y.ZScript"},
        {"x.dta", "x.dta"},
        {"\"x.dta\"", "\"x.dta\""},
        {"/abs/x.dta", "/abs/x.dta"},
        {"", ""},
        {"/QC data/x.dta|s/cv.ZScript|3", "/QC /home/u/data/x.dta|/home/u/s/cv.ZScript|3"},
        {"/QC x.dta|/s/cv.ZScript|3", "/QC x.dta|/s/cv.ZScript|3"},
        {"/QC ./x.dta|2", "/QC /home/u/x.dta|2"},
        {"/QC \"d/x.dta\"|s|1", "/QC \"d/x.dta\"|s|1"},
        {"/QC d/x.dta", "/QC d/x.dta"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLine::withAbsolutePaths(QString::fromUtf8(c.line), QStringLiteral("/home/u")),
                  QString::fromUtf8(c.expected))
            << c.line;
}

// A bare name of a file the working folder holds names that file (also the data file and script of "/QC"); a
// bare name the folder does not hold is left to the raw-data folders.
TEST(CommandLinePaths, ABareNameOfAFileInTheWorkingFolderIsThatFile)
{
    // A real folder is needed because a bare name is expanded only when a file of that exact name
    // exists there.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"CV.DTA", "cv.ZScript"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString here = dir.path();
    EXPECT_EQ(CommandLine::withAbsolutePaths(QStringLiteral("CV.DTA"), here), here + QStringLiteral("/CV.DTA"));
    EXPECT_EQ(CommandLine::withAbsolutePaths(QStringLiteral("\"CV.DTA\""), here), here + QStringLiteral("/CV.DTA"));
    // An empty script between the bars stays empty while the data file is expanded.
    EXPECT_EQ(CommandLine::withAbsolutePaths(QStringLiteral("/QC CV.DTA||1"), here),
              QStringLiteral("/QC ") + here + QStringLiteral("/CV.DTA||1"));
    EXPECT_EQ(CommandLine::withAbsolutePaths(QStringLiteral("/QC CV.DTA|cv.ZScript|1"), here),
              QStringLiteral("/QC %1/CV.DTA|%1/cv.ZScript|1").arg(here));
    // Only "CV.DTA" was created, so "cv.dta" names no file there and stays bare.
    EXPECT_EQ(CommandLine::withAbsolutePaths(QStringLiteral("cv.dta"), here), QStringLiteral("cv.dta")); // letter case counts
    EXPECT_EQ(CommandLine::withAbsolutePaths(QStringLiteral("/QC Other.DTA||1"), here), QStringLiteral("/QC Other.DTA||1"));
}

TEST(CommandLineQuotes, OneQuoteGoesAtEachEnd)
{
    // Only one quote comes off each end and only where one is present: a trailing quote alone is
    // removed, and a lone quote leaves nothing.
    EXPECT_EQ(CommandLine::stripQuotes(QStringLiteral("\"/a b/c.dta\"")), QStringLiteral("/a b/c.dta"));
    EXPECT_EQ(CommandLine::stripQuotes(QStringLiteral("\"\"x\"\"")), QStringLiteral("\"x\""));
    EXPECT_EQ(CommandLine::stripQuotes(QStringLiteral("/a.dta\"")), QStringLiteral("/a.dta"));
    EXPECT_EQ(CommandLine::stripQuotes(QStringLiteral("\"")), QString());
}

struct WindowCase
{
    const char* name;
    const char* text;
    CommandLine::WindowCommand::Verb verb;
    const char* file;
};

class WindowCommands : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(WindowCommands, AreRead)
{
    const WindowCase& c = GetParam();
    const CommandLine::WindowCommand w = CommandLine::parseWindowCommand(QString::fromUtf8(c.text));
    EXPECT_EQ(w.verb, c.verb);
    EXPECT_EQ(w.fileName, QString::fromUtf8(c.file));
}

using V = CommandLine::WindowCommand::Verb;
// The verb word is matched in any letter case; the cases show the file running from the first "("
// to the last ")", so "run (2).dta" stays whole, while a ")" before the "(" makes the command
// Unknown.
const WindowCase windowCases[] = {
    {"Open", "[open](/data/A.dta)", V::Open, "/data/A.dta"},
    {"OpenInCapitals", "[OPEN](/data/A.dta)", V::Open, "/data/A.dta"},
    {"OpenNameHoldsParenthesis", "[open](/data/run (2).dta)", V::Open, "/data/run (2).dta"},
    {"OpenQuotesKept", "[open](\"/a b.dta\")", V::Open, "\"/a b.dta\""},
    {"OpenWithoutParentheses", "[open]", V::Open, ""},
    {"Show", "[show]", V::Show, ""},
    {"Big", "[Big]", V::Big, ""},
    {"Little", "[little]", V::Little, ""},
    {"OtherWord", "[close]", V::Unknown, ""},
    {"ClosingBeforeOpening", "[open])x(", V::Unknown, ""},
    {"Empty", "", V::Unknown, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowCommands, ::testing::ValuesIn(windowCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
