// The open of a large older-dialect data file into a document with its grid: the file's lines are indexed,
// every object is parsed (the 262,144-row, 9-column table by its Parse), and the table is shown in a grid
// placed on a visible control, laid out and painted once.
//
//   bench_grid_open [--data-file=PATH] [--serve | --rounds=N]
//
// It prints the median time and the largest peak of resident memory above the level before the open, beside
// the table's own bytes; targets: at most 0.5 s, peak under 3x the table's bytes.
#include "BenchRounds.h"
#include "ObjectDatabase.h"
#include "QuilletReader.h"
#include "ZelvanGrid.h"
#include "ZelvanObject.h"
#include "ZelvanTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

constexpr int Rows = 262144;
constexpr int Columns = 9;
const char* const Connection = "bench-objects";
QString dataFile;

// Header lines and parameters as the acquisition software writes them, the table of Rows rows, and one
// line after it.
bool writeDataFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block("QUILLET\r\nTAG\tPOTENTIODYNAMIC\r\nTITLE\tLABEL\tLarge scan\tTest &Identifier\r\n"
                     "VINIT\tPOTEN\t-0.25\tT\tInitial &E (V)\r\nVFINAL\tPOTEN\t0.25\tT\tFinal &E (V)\r\n"
                     "SCANRATE\tQUANT\t1\tScan Ra&te (mV/s)\r\nAREA\tQUANT\t1\tSample &Area (cm^2)\r\n"
                     "CURVE\tTABLE\r\n\tPt\tT\tVf\tIm\tVu\tSig\tAch\tIERange\tOver\r\n"
                     "\t#\ts\tV vs. Ref.\tA\tV\tV\tV\t#\tbits\r\n");
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    char line[256];
    for (int r = 0; r < Rows; ++r) {
        const double e = -0.5 + 1e-5 * r + 1e-4 * noise(random);
        const double i = 1e-6 * std::exp(20.0 * e) * (1.0 + 0.01 * noise(random));
        const int n = std::snprintf(line, sizeof line, "\t%d\t%.3f\t%.7E\t%.7E\t%.7E\t%.4f\t%.7E\t%d\t...........\r\n",
                                    r, 0.05 * r, e, i, e - 0.001 * noise(random), 50.0 + noise(random), -i * 0.5, r % 7);
        block.append(line, n);
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    block.append("EXPERIMENTABORTED\tTOGGLE\tF\tExperiment Aborted\r\n");
    file.write(block);
    return file.error() == QFileDevice::NoError;
}

// The shipped object database, in memory.
void openObjectDatabase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(Connection));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QFile sql(QStringLiteral(ORVALIS_OBJECTS_SQL));
    if (!db.open() || !sql.open(QIODevice::ReadOnly))
        throw std::runtime_error("no object database");
    QString text = QString::fromUtf8(sql.readAll());
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    for (const QString& statement : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty() && !QSqlQuery(db).exec(statement))
            throw std::runtime_error("the object database SQL failed");
}

// Indexes the file and parses every object; returns the table.
ZelvanTable* openObjects(QuilletReader::Index& index)
{
    const ObjectDatabase database{QString::fromLatin1(Connection)};
    index = QuilletReader::indexFile(dataFile, dataFile);
    if (!index.ok)
        throw std::runtime_error(index.error.toStdString());
    ZelvanTable* table = nullptr;
    for (ZelvanObject* entry : index.entries) {
        QuilletReader::parseObject(*entry, database);
        if (auto* t = qobject_cast<ZelvanTable*>(entry->TheObject()))
            table = t;
    }
    if (!table || table->Rows() != Rows || table->Columns() != Columns)
        throw std::runtime_error("the table did not parse whole");
    return table;
}

// The objects alone, for comparison: what the open costs without the grid.
void openWithoutGrid()
{
    QuilletReader::Index index;
    openObjects(index);
    qDeleteAll(index.entries);
}

void openWithGrid()
{
    QuilletReader::Index index;
    ZelvanTable* table = openObjects(index);
    {
        ZelvanGrid grid;
        grid.setProperty("Tag", QStringLiteral("CURVEGrid"));
        grid.setColHeaders(table->ColumnPrompts());
        grid.setDataSource(table);
        GridControl control;
        control.resize(900, 700);
        control.show();
        grid.Initialize(&control);
        QApplication::processEvents(); // layout and the first paint
        if (grid.TextMatrix(Rows, 1) != QStringLiteral("262143"))
            throw std::runtime_error("the grid does not show the last row");
    }
    qDeleteAll(index.entries);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchRounds::DataFileArguments args = BenchRounds::takeDataFile(argc, argv);
    dataFile = args.dataFile.empty() ? QDir::temp().filePath(QStringLiteral("orvalis-bench-grid.dta"))
                                     : QString::fromLocal8Bit(args.dataFile.c_str());
    if (!writeDataFile(dataFile)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(dataFile));
        return 1;
    }
    openObjectDatabase();
    std::printf("file: %d rows x %d columns, %.1f MB; the table's bytes: %.1f MB (target: peak under %.1f MB)\n",
                Rows, Columns, double(QFile(dataFile).size()) / 1e6, Rows * Columns * 4 / 1e6, 3 * Rows * Columns * 4 / 1e6);
    std::fflush(stdout);
    BenchRounds::Program program({{"OpenWithGrid", [] { return BenchRounds::Work(openWithGrid); }},
                                  {"OpenWithoutGrid", [] { return BenchRounds::Work(openWithoutGrid); }}});
    return program.main(int(args.rest.size()), args.rest.data());
}
