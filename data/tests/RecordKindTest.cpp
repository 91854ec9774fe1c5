// What kind of record each family's commands are given, through the program itself headless in QC mode on real
// files: every shipped example (both dialects) under the tag of every other family is refused by every command
// of that family's menu, with a reason that names what the file holds, exit status 1 and nothing written;
// records with the noise of measured ones are still analysed; and every shipped example, and instrument-style
// copies of the examples of each family (LF line ends, column names in lower case, another spelling of the
// potential's units, an extra column, a comment line), still gives what the program said of it before the checks
// (data/tests/data/ExampleQcResults.txt, written by tools/record_example_results.py), its numbers within the
// precision they are printed with.
#include "ProgramRunFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

struct Family
{
    const char* tag;
    int commands; // of its script's menu
};

const Family Families[] = {{"POTENTIODYNAMIC", 2}, {"CV", 3}, {"EISPOT", 4}, {"CHRONOA", 1}, {"BATTCYCLE", 1}};

// The shipped example files, by name.
std::vector<std::string> shippedExamples()
{
    std::vector<std::string> names;
    const QDir examples(TestSupport::sourcePath(QStringLiteral("data/examples")));
    for (const QString& name : examples.entryList({QStringLiteral("*.DTA")}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

QByteArray exampleBytes(const std::string& name)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("data/examples/") + QString::fromStdString(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

bool olderDialect(const QByteArray& bytes) { return bytes.startsWith("QUILLET"); }

// Where the tag stands in a file: in the older dialect on the line "TAG\t<tag>", in version 3 first in the file.
std::pair<qsizetype, qsizetype> tagSpan(const QByteArray& bytes)
{
    const qsizetype from = olderDialect(bytes) ? bytes.indexOf("\nTAG\t") + 5 : 0;
    qsizetype to = from;
    while (to < bytes.size() && bytes[to] != '\t' && bytes[to] != '\r' && bytes[to] != '\n')
        ++to;
    return {from, to};
}

QByteArray tagOf(const QByteArray& bytes)
{
    const auto [from, to] = tagSpan(bytes);
    return bytes.mid(from, to - from);
}

QByteArray retagged(QByteArray bytes, const char* tag)
{
    const auto [from, to] = tagSpan(bytes);
    return bytes.replace(from, to - from, tag);
}

// The name of the first table of a file ("CURVE", "CURVE1", "ZCURVE", "CYCLE1"): every reason names it.
QString firstTable(const QByteArray& bytes)
{
    const QRegularExpression table(olderDialect(bytes) ? QStringLiteral("\\n(\\w+)\\tTABLE\\r?\\n")
                                                       : QStringLiteral("\\n(CURVE\\d*|CYCLE\\d+|ZCURVE)\\r?\\n"));
    return table.match(QString::fromLatin1(bytes)).captured(1);
}

class RecordKindTest : public ::testing::TestWithParam<std::string>, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    void emptyData() const
    {
        for (const QString& name : dataFiles())
            QFile::remove(data() + QLatin1Char('/') + name);
    }
};

class ExampleUnderAnotherTagTest : public RecordKindTest
{
};

TEST_P(ExampleUnderAnotherTagTest, IsRefusedByEveryCommandWithWhatItHolds)
{
    const QString name = QString::fromStdString(GetParam());
    const QByteArray bytes = exampleBytes(GetParam());
    const QByteArray own = tagOf(bytes);
    const QString table = firstTable(bytes);
    ASSERT_FALSE(table.isEmpty()) << GetParam();
    int runs = 0;
    for (const Family& f : Families) {
        if (own == f.tag)
            continue;
        for (int k = 1; k <= f.commands; ++k) {
            const QString what = QStringLiteral("%1 tagged %2, command %3").arg(name, QLatin1String(f.tag)).arg(k);
            const Result run = runQcOn(name, retagged(bytes, f.tag), k, what);
            ++runs;
            EXPECT_EQ(run.status, 1) << what.toStdString() << "\n" << run.log.toStdString();
            // The reason: that the file is of another experiment, or what its record is not, and what it holds.
            QString reason;
            for (const QString& line : run.errors.split(QLatin1Char('\n')))
                if (line.contains(QStringLiteral("Is it a file of another experiment?")) || line.contains(QStringLiteral(": this is not a ")))
                    reason = line;
            EXPECT_FALSE(reason.isEmpty()) << what.toStdString() << "\n" << run.errors.toStdString();
            EXPECT_TRUE(reason.contains(table)) << what.toStdString() << ": the reason names no table of the file\n"
                                                << reason.toStdString();
            EXPECT_FALSE(reason.contains(QStringLiteral("CZelvan"))) << what.toStdString() << "\n" << reason.toStdString();
            EXPECT_EQ(dataFiles(), QStringList({name})) << what.toStdString() << ": a refused run writes nothing";
            emptyData();
        }
    }
    EXPECT_GE(runs, 7) << "every other family's menu";
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleUnderAnotherTagTest, ::testing::ValuesIn(shippedExamples()),
                         [](const auto& info) { return info.param.substr(0, info.param.size() - 4); });

// ---- records with the flaws of measured ones are still their kind ------------------------------------------------

// The bytes with one column of every table's rows moved by noise: uniform in +-amplitude (a share of the value when
// relative), the same every run.
QByteArray withNoise(const QByteArray& bytes, int column, double amplitude, bool relative)
{
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    quint32 state = 2026121511;
    for (QString& line : lines) {
        QStringList fields = line.split(QLatin1Char('\t'));
        bool number = false;
        const double value = fields.value(column + 1).trimmed().toDouble(&number);
        if (!line.startsWith(QLatin1Char('\t')) || !number) // not a row of a table
            continue;
        state = state * 1664525u + 1013904223u; // a linear congruential generator
        const double u = 2.0 * (state >> 8) / double(1u << 24) - 1.0;
        fields[column + 1] = QString::number(value + u * amplitude * (relative ? std::fabs(value) : 1.0), 'g', 9) +
                             (fields[column + 1].endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString());
        line = fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')).toLatin1();
}

class NoisyRecordTest : public RecordKindTest
{
};

// Noise on the column a kind check reads does not make a record another kind: a voltammogram's and a polarization
// scan's potential +-0.9 mV about their 2 mV steps, a transient's potential +-2 mV, a cycling record's current
// +-1 % of its level. Every command of the family's menu runs (the voltammogram's peaks are sought on its smoothed
// current).
TEST_F(NoisyRecordTest, IsStillItsKind)
{
    const struct
    {
        const char* example;
        int column;
        double amplitude;
        bool relative;
        int commands;
    } cases[] = {
        {"CyclicVoltammetry.DTA", 2, 0.0009, false, 3}, {"CyclicVoltammetry3.DTA", 2, 0.0009, false, 3},
        {"Polarization.DTA", 2, 0.0009, false, 2},      {"PolarizationPlateau3.DTA", 2, 0.0009, false, 2},
        {"Chronoamperometry.DTA", 2, 0.002, false, 1},  {"BatteryCycling.DTA", 3, 0.01, true, 1},
        {"BatteryCyclingRepeatedTimes3.DTA", 3, 0.01, true, 1},
    };
    for (const auto& c : cases) {
        const QByteArray noisy = withNoise(exampleBytes(c.example), c.column, c.amplitude, c.relative);
        ASSERT_NE(noisy, exampleBytes(c.example)) << c.example;
        for (int k = 1; k <= c.commands; ++k) {
            const QString what = QStringLiteral("%1 with noise, command %2").arg(QLatin1String(c.example)).arg(k);
            const Result run = runQcOn(QLatin1String(c.example), noisy, k, what);
            EXPECT_EQ(run.status, 0) << what.toStdString() << "\n" << run.errors.toStdString();
            EXPECT_FALSE(run.errors.contains(QStringLiteral("this is not a"))) << what.toStdString();
            emptyData();
        }
    }
}

// ---- every example still gives what it gave -------------------------------------------------------------------

struct Recorded
{
    int status;
    QString said; // the run's last status line
};

// The recorded runs: "<file>\t<k>\t<exit status>\t<status line>".
std::map<std::pair<std::string, int>, Recorded> recordedRuns()
{
    std::map<std::pair<std::string, int>, Recorded> runs;
    QFile file(TestSupport::sourcePath(QStringLiteral("data/tests/data/ExampleQcResults.txt")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        EXPECT_GE(f.size(), 4) << line.toStdString();
        if (f.size() >= 4)
            runs[{f[0].toStdString(), f[1].toInt()}] = {f[2].toInt(), f.mid(3).join(QLatin1Char('\t'))};
    }
    return runs;
}

// The last status line ("Notify: ...") of a run's log.
QString lastStatus(const QString& log)
{
    const QStringList lines = log.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Notify: ")));
    return lines.isEmpty() ? QString() : lines.last().mid(8);
}

const QRegularExpression Number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));

// Two status lines say the same: the same words, and each number within the precision of four significant digits.
void expectSame(const QString& got, const QString& recorded, const std::string& what)
{
    QString gotWords = got, recordedWords = recorded;
    EXPECT_EQ(gotWords.replace(Number, QStringLiteral("#")), recordedWords.replace(Number, QStringLiteral("#")))
        << what << "\n got: " << got.toStdString() << "\n was: " << recorded.toStdString();
    auto a = Number.globalMatch(got), b = Number.globalMatch(recorded);
    while (a.hasNext() && b.hasNext()) {
        const double x = a.next().captured().toDouble(), y = b.next().captured().toDouble();
        EXPECT_LE(std::fabs(x - y), 2e-3 * std::max(std::fabs(x), std::fabs(y))) << what << ": " << x << " was " << y
                                                                                 << "\n got: " << got.toStdString();
    }
}

// The same record as an instrument of another make or set-up might write it: LF line ends, the column names in
// lower case, the potential's units "V vs. SCE", an extra column "Vu" (V) after the others, and a comment line
// after the tag.
QByteArray instrumentStyle(const QByteArray& bytes)
{
    const bool older = olderDialect(bytes);
    QStringList lines = QString::fromLatin1(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    const QRegularExpression table(older ? QStringLiteral("^\\w+\\tTABLE$") : QStringLiteral("^(CURVE\\d*|CYCLE\\d+|ZCURVE)$"));
    QStringList out;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        out << lines[n];
        if (n == (older ? 1 : 0))
            out << (older ? QStringLiteral("COMMENT\tLABEL\tExported by the instrument\tComment")
                          : QStringLiteral("COMMENT\tExported by the instrument"));
        if (!table.match(lines[n]).hasMatch() || n + 2 >= lines.size())
            continue;
        out << lines[++n].toLower() + QStringLiteral("\tVu");
        out << lines[++n].replace(QStringLiteral("V vs. Ref."), QStringLiteral("V vs. SCE")) + QStringLiteral("\tV");
        while (n + 1 < lines.size() && lines[n + 1].startsWith(QLatin1Char('\t')))
            out << lines[++n] + QStringLiteral("\t0");
    }
    return out.join(QLatin1Char('\n')).toLatin1();
}

class ExampleResultsTest : public RecordKindTest
{
};

TEST_P(ExampleResultsTest, EveryCommandGivesWhatItGaveBeforeAsDoesAnInstrumentStyleCopy)
{
    static const auto recorded = recordedRuns();
    const QString name = QString::fromStdString(GetParam());
    const QByteArray bytes = exampleBytes(GetParam());
    // The instrument-style copy of the first example of each family, in both dialects.
    const bool variant = QRegularExpression(QStringLiteral("^(Polarization|CyclicVoltammetry|Chronoamperometry|BatteryCycling|Impedance)3?\\.DTA$"))
                             .match(name)
                             .hasMatch();
    int runs = 0;
    for (int k = 1; recorded.count({GetParam(), k}); ++k) {
        const Recorded& was = recorded.at({GetParam(), k});
        for (const bool copy : {false, true}) {
            if (copy && !variant)
                continue;
            const std::string what = GetParam() + (copy ? " (instrument style)" : "") + ", command " + std::to_string(k);
            const Result run = runQcOn(name, copy ? instrumentStyle(bytes) : bytes, k, QString::fromStdString(what));
            ++runs;
            EXPECT_EQ(run.status, was.status) << what << "\n" << run.errors.toStdString();
            expectSame(lastStatus(run.log), was.said, what);
            emptyData();
        }
    }
    EXPECT_GE(runs, 1) << "no run of " << GetParam() << " is recorded";
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleResultsTest, ::testing::ValuesIn(shippedExamples()),
                         [](const auto& info) { return info.param.substr(0, info.param.size() - 4); });

} // namespace
