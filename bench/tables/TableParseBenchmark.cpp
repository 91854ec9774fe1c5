// Parse of a table of 262,144 rows and 8 columns from a generated data file.
//
//   bench_table_parse [--data-file=PATH] [--serve | --rounds=N]
//
// The file is written to PATH (default: a file in the temporary folder) before the work runs, so a
// comparison script can time other readers on the very same bytes (compare_parse.py).
#include "BenchRounds.h"
#include "ZelvanTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <stdexcept>
#include <cmath>
#include <random>

namespace {

constexpr int Rows = 262144;
constexpr int Columns = 8;
QString dataFile;

// Tab-led rows as the acquisition software writes them: a point number, a time, potentials and currents
// in scientific notation, CR LF line ends.
bool writeDataFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    QByteArray block;
    char line[256];
    for (int r = 0; r < Rows; ++r) {
        const double t = 0.05 * r;
        const double e = -0.5 + 1e-5 * r + 1e-4 * noise(random);
        const double i = 1e-6 * std::exp(20.0 * e) * (1.0 + 0.01 * noise(random));
        const int n = std::snprintf(line, sizeof line, "\t%d\t%.3f\t%.7E\t%.7E\t%.7E\t%.4f\t%.7E\t%d\r\n", r, t, e, i,
                                    e - 0.001 * noise(random), 50.0 + noise(random), -i * 0.5, r % 7);
        block.append(line, n);
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return file.error() == QFileDevice::NoError;
}

void parse()
{
    const QStringList tags{"Pt", "T", "Vf", "Im", "Vu", "Sig", "Ach", "IERange"};
    ZelvanTable table;
    table.Init("CURVE", "Table", tags, tags, tags);
    const int end = table.Parse(dataFile, 0);
    if (table.Rows() != Rows || end != QFile(dataFile).size())
        throw std::runtime_error("the file did not parse whole");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchRounds::DataFileArguments args = BenchRounds::takeDataFile(argc, argv);
    dataFile = args.dataFile.empty() ? QDir::temp().filePath(QStringLiteral("orvalis-bench-table.dta"))
                                     : QString::fromLocal8Bit(args.dataFile.c_str());
    if (!writeDataFile(dataFile)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(dataFile));
        return 1;
    }
    BenchRounds::Program program({{"Parse", [] { return BenchRounds::Work(parse); }}});
    return program.main(int(args.rest.size()), args.rest.data());
}
