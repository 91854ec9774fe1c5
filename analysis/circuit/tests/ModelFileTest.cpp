// Reading model files into circuit networks, refusing malformed ones, and rewriting the last values.
#include "CircuitTestSupport.h"
#include "ComponentRegistry.h"
#include "ZelvanModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using CircuitTest::cplx;

namespace {

// The editor's worked example: R1 in series with (R2 parallel C3), every line as the editor writes it.
const std::string WorkedExample =
    "RE 2  5 \r\nWE 20  5 \r\nComponent Cres 4  5 R1 \r\nInitial  10 \r\nLimit R1 >  0 \r\n"
    "Component Cres 12  3 R2 \r\nInitial  100 \r\nLimit R2 >  0 \r\nComponent Ccap 12  8 C3 \r\n"
    "Initial  1E-05 \r\nLimit C3 >  0 \r\nWire 2  5  4  5 \r\nWire 8  5  12  3 \r\nWire 8  5  12  8 \r\n"
    "Wire 16  3  20  5 \r\nWire 16  8  20  5 \r\nParamList  3 \r\n"
    " R1  10  1  0  0  0 ohms ohms*cm^2\r\n R2  100  1  0  0  0 ohms ohms*cm^2\r\n"
    " C3  1E-05  1  0  0  0 F F/cm^2\r\nCheqList  5 \r\n"
    " Cres  0   0   0   0   0   0   0   0   0   0 \r\n Cres  1   0   0   0   0   0   0   0   0   0 \r\n"
    " Ccap  2   0   0   0   0   0   0   0   0   0 \r\n Cpar  1   2   0   0   0   0   0   0   0   0 \r\n"
    " Cser  0   3   0   0   0   0   0   0   0   0 \r\n";

// The CheqList lists three elements, each taking the parameter named by its first operand (Cres 0,
// Cres 1, Ccap 2). Then Cpar 1 2 joins entries 1 and 2, and Cser 0 3 joins entry 0 with that pair,
// the last entry being the root. The loader counts elements and combiners apart, in file order, so
// three entries become elements and two become combiners.
TEST(ModelFile, WorkedExampleReadsIntoItsNetwork)
{
    ZelvanModel m;
    ASSERT_TRUE(m.Load(CircuitTest::writeModel(WorkedExample))) << m.lastError().toStdString();
    ASSERT_EQ(m.ParamCount, 3);
    EXPECT_EQ(m.Params[0].Name, "R1");
    EXPECT_EQ(m.Params[2].Name, "C3");
    EXPECT_DOUBLE_EQ(m.Params[2].Initial, 1e-5);
    // LLTest is read from the number after the start value on each ParamList line, which is 1 for
    // R2.
    EXPECT_EQ(m.Params[1].LLTest, 1);
    EXPECT_EQ(m.Params[0].Units, "ohms");
    EXPECT_EQ(m.Params[2].UnitsNormalized, "F/cm^2");
    EXPECT_DOUBLE_EQ(m.Params[1].Last, 100.0); // no "LastValues": the start values
    ASSERT_EQ(m.elementCount(), 3);
    ASSERT_EQ(m.combinerCount(), 2);
    EXPECT_EQ(m.element(2).ParamIndex[0], 2);
    EXPECT_TRUE(m.combiner(0).parallel);
    EXPECT_FALSE(m.combiner(1).parallel);
    EXPECT_TRUE(m.lmCompatible());

    // The network is R1 + R2 || C3, with its derivatives.
    m.Frequency = 37.0;
    m.Evaluate();
    // C3 has impedance 1/(jωC), so R2 || C3 = R2/(1 + jωR2C). With ω = 2π·37 and R2C = 1e-3, ωR2C
    // is about 0.2325, and R1 adds in series.
    const cplx jwc = cplx(0, 2 * M_PI * 37.0 * 1e-5);
    const cplx expected = 10.0 + 100.0 / (1.0 + 100.0 * jwc);
    EXPECT_NEAR(m.rootZ()[0], expected.real(), 1e-12);
    EXPECT_NEAR(m.rootZ()[1], expected.imag(), 1e-12);
    // By the quotient rule, ∂/∂R2 of R2/(1 + jωR2C) is 1/(1 + jωR2C)². ∂Z/∂R1 is exactly 1 because
    // R1 only adds.
    const cplx dR2 = 1.0 / ((1.0 + 100.0 * jwc) * (1.0 + 100.0 * jwc));
    EXPECT_NEAR(m.rootDerivative(0)[0], 1.0, 1e-12);
    EXPECT_NEAR(m.rootDerivative(1)[0], dR2.real(), 1e-12);
    EXPECT_NEAR(m.rootDerivative(1)[1], dR2.imag(), 1e-12);
}

// Entries 4 to 6 build the tree bottom up: Cser 1 3 makes Rct + W, Cpar 2 4 puts Cdl across it,
// and Cser 0 5 adds Rs at the root. The value and derivatives are checked against a closed form
// and against central differences of that closed form.
TEST(ModelFile, RandlesWarburgCellAgainstClosedFormAndDifferences)
{
    // Rs + Cdl || (Rct + W)
    const std::string text = "ParamList 4\n Rs 15 1 0 0 0 ohms ohms\n Rct 80 1 0 0 0 ohms ohms\n"
                             " Cdl 2e-5 1 0 0 0 F F\n W 0.01 0 0 0 0 S S\nCheqList 7\n"
                             " Cres 0 0 0 0 0\n Cres 1 0 0 0 0\n Ccap 2 0 0 0 0\n Cwar 3 0 0 0 0\n"
                             " Cser 1 3 0 0 0\n Cpar 2 4 0 0 0\n Cser 0 5 0 0 0\n";
    ZelvanModel m;
    ASSERT_TRUE(m.Load(CircuitTest::writeModel(text))) << m.lastError().toStdString();
    const double f = 3.3, w = 2 * M_PI * f;
    auto closed = [&](const std::array<double, 25>& p) {
        // The closed form takes the Warburg term as 1/(W·√(jω)) with the principal square root.
        const cplx zw = 1.0 / (p[3] * std::sqrt(cplx(0, w)));
        const cplx branch = p[1] + zw, zc = 1.0 / (cplx(0, w) * p[2]);
        return p[0] + branch * zc / (branch + zc);
    };
    m.Frequency = f;
    m.Evaluate();
    const cplx z = closed(m.ParamValues);
    EXPECT_NEAR(std::abs(cplx(m.rootZ()[0], m.rootZ()[1]) - z), 0.0, 1e-12 * std::abs(z));
    for (int p = 0; p < 4; ++p) {
        auto up = m.ParamValues, down = m.ParamValues;
        // The step is one millionth of the parameter itself, so it scales with values that run
        // from 2e-5 to 80.
        const double h = 1e-6 * up[size_t(p)];
        up[size_t(p)] += h;
        down[size_t(p)] -= h;
        const cplx numeric = (closed(up) - closed(down)) / (2 * h);
        const cplx analytic(m.rootDerivative(p)[0], m.rootDerivative(p)[1]);
        EXPECT_LE(std::abs(analytic - numeric), 1e-6 * std::abs(numeric)) << "parameter " << p;
    }
}

// R carries six fields, so both of its units read as a single space; a carries seven, so only its
// normalised units do. LastValues gives three name/value lines for two parameters: the first two
// rename R to Rr and a to aa and set their last values, and the surplus line leaves ParamCount at
// 2. Of the three entries only CserAB counts as a combiner.
TEST(ModelFile, FieldCountsAndSectionForms)
{
    // Six fields: both units blank; seven: the normalised units blank; six-field entries; a name that
    // begins with "Cser" combines; "LastValues" renames by position without changing the count.
    const std::string text = "ParamList 2\n R 5 1 0 0 0\n a 0.5 1 0 1 1 ohm\nCheqList 3\n"
                             " CresX 0 0 0 0 0\n Ccpe 0 1 0 0 0\n CserAB 0 1 0 0 0\n"
                             "LastValues 3\nRr 4.5\naa 0.25\nextra 9\n";
    ZelvanModel m;
    ASSERT_TRUE(m.Load(CircuitTest::writeModel(text))) << m.lastError().toStdString();
    EXPECT_EQ(m.Params[0].Units, " ");
    EXPECT_EQ(m.Params[0].UnitsNormalized, " ");
    EXPECT_EQ(m.Params[1].Units, "ohm");
    EXPECT_EQ(m.Params[1].UnitsNormalized, " ");
    EXPECT_EQ(m.ParamCount, 2);
    EXPECT_EQ(m.Params[0].Name, "Rr");
    EXPECT_DOUBLE_EQ(m.Params[1].Last, 0.25);
    EXPECT_EQ(m.combinerCount(), 1);
}

// label names the case both in failure output and in the generated test name; text is the whole
// model file.
struct BadModel
{
    const char* label;
    std::string text;
};
// gtest finds this overload by argument-dependent lookup in the same namespace, so failures print
// the label instead of the struct's raw bytes.
void PrintTo(const BadModel& b, std::ostream* os) { *os << b.label; }

// Builds a well-formed ParamList of n entries named P0 to P(n−1), each with start value 1 and unit
// ohm, so a case can vary the count alone.
std::string params(int n)
{
    std::string s = "ParamList " + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i)
        s += " P" + std::to_string(i) + " 1 0 0 0 0 ohm ohm\n";
    return s;
}
// A valid one-entry CheqList that completes the cases whose fault lies in the ParamList or in the
// LastValues after it.
const std::string OneCres = "CheqList 1\n Cres 0 0 0 0 0 0 0 0 0 0\n";

// Each case breaks one rule and keeps the rest valid where it can. params(26) is one more than the
// 25 slots of ParamValues. forward_operand points entry 2 at entry 3, and self_operand points
// entry 2 at itself. huge_operand does not fit an int. binary_garbage passes its length 17, so the
// embedded zero bytes are kept rather than ending the string.
const BadModel BadModels[] = {
    {"empty", ""},
    {"no_cheqlist", params(1)},
    {"too_many_params", params(26) + OneCres},
    {"negative_param_count", "ParamList -1\n" + OneCres},
    {"zero_params", "ParamList 0\n" + OneCres},
    {"param_count_beyond_lines", "ParamList 3\n P0 1 0 0 0 0\n"},
    {"too_many_entries", params(1) + "CheqList 42\n"},
    {"entries_beyond_end", params(1) + "CheqList 3\n Cres 0 0 0 0 0\n"},
    {"param_index_out_of_range", params(1) + "CheqList 1\n Cres 1 0 0 0 0\n"},
    {"negative_param_index", params(1) + "CheqList 1\n Cres -1 0 0 0 0\n"},
    {"forward_operand", params(2) + "CheqList 4\n Cres 0 0 0 0 0\n Cres 1 0 0 0 0\n Cser 0 3 0 0 0\n Cser 0 1 0 0 0\n"},
    {"self_operand", params(2) + "CheqList 3\n Cres 0 0 0 0 0\n Cres 1 0 0 0 0\n Cser 0 2 0 0 0\n"},
    {"operand_beyond_list", params(2) + "CheqList 3\n Cres 0 0 0 0 0\n Cres 1 0 0 0 0\n Cser 0 99 0 0 0\n"},
    {"two_elements_no_combiner", params(2) + "CheqList 2\n Cres 0 0 0 0 0\n Cres 1 0 0 0 0\n"},
    {"only_combiner", params(1) + "CheqList 1\n Cser 0 0 0 0 0\n"},
    {"unknown_element", params(1) + "CheqList 1\n Xyz 0 0 0 0 0\n"},
    {"overlong_param_name", "ParamList 1\n " + std::string(32, 'p') + " 1 0 0 0 0\n" + OneCres},
    {"overlong_units", "ParamList 1\n R 1 0 0 0 0 " + std::string(26, 'u') + "\n" + OneCres},
    {"overlong_entry_name", params(1) + "CheqList 1\n Cres" + std::string(16, 'x') + " 0 0 0 0 0\n"},
    {"seven_operands", params(1) + "CheqList 1\n Cres 0 0 0 0 0 0\n"},
    {"bad_number", "ParamList 1\n R 1x 0 0 0 0\n" + OneCres},
    {"non_finite_start", "ParamList 1\n R nan 0 0 0 0\n" + OneCres},
    {"huge_operand", params(1) + "CheqList 1\n Cres 99999999999 0 0 0 0\n"},
    {"last_values_count_too_large", params(1) + OneCres + "LastValues 26\n"},
    {"last_values_truncated", params(1) + OneCres + "LastValues 1\n"},
    {"binary_garbage", std::string("\x00\xff\x10ParamList\x00 3\n\x00", 17) + OneCres},
};

class BadModelTest : public ::testing::TestWithParam<BadModel>
{
};

// Whatever the fault, a refused file must leave the model unloaded and give a non-empty lastError.
TEST_P(BadModelTest, IsRefusedWithAReason)
{
    ZelvanModel m;
    EXPECT_FALSE(m.Load(CircuitTest::writeModel(GetParam().text)));
    EXPECT_FALSE(m.isLoaded());
    EXPECT_FALSE(m.lastError().isEmpty());
}

// The generator names each case by its label, so labels must stay unique and made of letters,
// digits and underscores, as gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(ModelFile, BadModelTest, ::testing::ValuesIn(BadModels),
                         [](const auto& info) { return std::string(info.param.label); });

// After useStagedPlugins the UTL entry, taking all ten parameters, loads, and the test expects it
// to clear lmCompatible. A second Load of the worked example must set the flag again, so it is
// worked out on each load rather than kept from the one before.
TEST(ModelFile, PluginElementWithoutDerivativesClearsLmFlagUntilNextLoad)
{
    CircuitTest::useStagedPlugins();
    std::string utl = "ParamList 10\n";
    for (int i = 0; i < 10; ++i)
        utl += " p" + std::to_string(i) + " 1 0 0 0 0\n";
    utl += "CheqList 1\n UTL 0 1 2 3 4 5 6 7 8 9\n";
    ZelvanModel m;
    ASSERT_TRUE(m.Load(CircuitTest::writeModel(utl)));
    EXPECT_FALSE(m.lmCompatible());
    ASSERT_TRUE(m.Load(CircuitTest::writeModel(WorkedExample)));
    EXPECT_TRUE(m.lmCompatible());
}

// The first WriteLastValues keeps the original text and appends name/value lines printed with six
// significant digits, so 123456789 appears as 1.23457e+08. The second write replaces that section
// instead of adding another: the file holds one LastValues, and a fresh Load reads the new values
// back.
TEST(ModelFile, LastValuesAppendedThenRewrittenThroughTemporaryFile)
{
    const QString path = CircuitTest::writeModel(WorkedExample, QStringLiteral("lasts.mdl"));
    ZelvanModel m;
    ASSERT_TRUE(m.Load(path));
    m.Params[0].Last = 9.87654;
    m.Params[1].Last = 123456789.0;
    m.Params[2].Last = 1.5e-6;
    ASSERT_TRUE(m.WriteLastValues());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith(QByteArray::fromStdString(WorkedExample)));
    EXPECT_TRUE(text.endsWith("LastValues 3\nR1 9.87654\nR2 1.23457e+08\nC3 1.5e-06\n")) << text.toStdString();

    m.Params[0].Last = 1.0;
    ASSERT_TRUE(m.WriteLastValues());
    ZelvanModel again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_DOUBLE_EQ(again.Params[0].Last, 1.0);
    EXPECT_DOUBLE_EQ(again.Params[2].Last, 1.5e-6);
    QFile reread(path);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    EXPECT_EQ(reread.readAll().count("LastValues"), 1);
}

TEST(ModelFile, LastValuesIntoReadOnlyFileFails)
{
    const QString path = CircuitTest::writeModel(WorkedExample, QStringLiteral("readonly.mdl"));
    ZelvanModel m;
    ASSERT_TRUE(m.Load(path));
    QFile::setPermissions(path, QFile::ReadOwner);
    if (::geteuid() != 0) { // root may write any file
        EXPECT_FALSE(m.WriteLastValues());
    }
    // With the file removed, the write must fail as well.
    QFile::remove(path);
    EXPECT_FALSE(m.WriteLastValues());
}

} // namespace
