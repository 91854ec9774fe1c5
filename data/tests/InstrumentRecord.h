#pragma once
// Data files made as the instruments write them (the older dialect), from a model's columns of numbers: for tests
// that need a record of a given course (a CC-CV charge, a passive scan, a double step) rather than a shipped example.
//
//   InstrumentRecord r{"BATTCYCLE"};
//   r.quantity("CAPACITY", 0.1);
//   RecordTable& cycle = r.table("CYCLE1", {"Pt", "T", "Vf", "Im"}, {"#", "s", "V", "A"});
//   cycle.rows.push_back({0, 30, 3.4, 0.05});
//   const QByteArray bytes = r.bytes();
#include "TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

struct RecordTable
{
    QString name;        // "CURVE", "CYCLE1", "OCCURVE"
    QStringList columns; // "Pt", "T", "Vf", "Im"
    QStringList units;   // "#", "s", "V", "A"
    std::vector<std::vector<double>> rows;
};

struct InstrumentRecord
{
    QByteArray tag;
    std::vector<std::pair<QByteArray, QByteArray>> quantities; // set-up records NAME QUANT value
    std::vector<RecordTable> tables;
    QByteArray lineEnd = "\r\n";

    void quantity(const char* name, double value) { quantities.emplace_back(name, QByteArray::number(value, 'g', 12)); }

    RecordTable& table(const QString& name, const QStringList& columns, const QStringList& units)
    {
        tables.push_back({name, columns, units, {}});
        return tables.back();
    }

    // The file: "QUILLET", the tag, the set-up, then each table with its column names, units and rows; the first
    // column (the point number) as an integer, the others with nine significant digits.
    QByteArray bytes() const
    {
        QByteArray out = "QUILLET" + lineEnd + "TAG\t" + tag + lineEnd;
        out += "TITLE\tLABEL\tMade by the test\tTest &Identifier" + lineEnd;
        for (const auto& [name, value] : quantities)
            out += name + "\tQUANT\t" + value + "\t" + name + lineEnd;
        for (const RecordTable& t : tables) {
            out += t.name.toLatin1() + "\tTABLE" + lineEnd;
            out += "\t" + t.columns.join(QLatin1Char('\t')).toLatin1() + lineEnd;
            out += "\t" + t.units.join(QLatin1Char('\t')).toLatin1() + lineEnd;
            for (const std::vector<double>& row : t.rows) {
                for (std::size_t c = 0; c < row.size(); ++c)
                    out += "\t" + (c == 0 ? QByteArray::number(qint64(row[c])) : QByteArray::number(row[c], 'g', 9));
                out += lineEnd;
            }
        }
        return out;
    }
};

// The bytes of a data file with the cell of this row (its point number) and column (1 the first after Pt) of this
// table replaced by `text`, as an instrument writes a reading it could not take; empty where there is no such row.
inline QByteArray withCell(QByteArray bytes, const char* table, int row, int column, const QByteArray& text)
{
    const QByteArray name = QByteArray("\n") + table;
    const qsizetype at = std::max(bytes.indexOf(name + "\t"), bytes.indexOf(name + "\r")); // either dialect
    const qsizetype line = at < 0 ? -1 : bytes.indexOf("\n\t" + QByteArray::number(row) + "\t", at) + 1;
    if (line <= 0)
        return {};
    const qsizetype end = bytes.indexOf('\r', line);
    QList<QByteArray> fields = bytes.mid(line, end - line).split('\t');
    if (column + 1 >= fields.size())
        return {};
    fields[column + 1] = text;
    return bytes.replace(line, end - line, fields.join('\t'));
}

// The bytes of a data file with the current (column 3) of these points of a table times `factor`, as an autoranging
// instrument writes the rows at a range change; empty where a point is missing.
inline QByteArray scaledCurrents(QByteArray bytes, const char* table, const std::vector<int>& points, double factor)
{
    const qsizetype at = bytes.indexOf(QByteArray("\n") + table + "\t");
    for (const int point : points) {
        const qsizetype line = at < 0 ? -1 : bytes.indexOf("\n\t" + QByteArray::number(point) + "\t", at) + 1;
        if (line <= 0)
            return {};
        const qsizetype end = bytes.indexOf('\r', line);
        QList<QByteArray> fields = bytes.mid(line, end - line).split('\t');
        if (fields.size() != 5)
            return {};
        fields[4] = QByteArray::number(factor * fields[4].toDouble(), 'E', 6);
        bytes.replace(line, end - line, fields.join('\t'));
    }
    return bytes;
}

// A shipped example's bytes (data/examples), empty where it cannot be read.
inline QByteArray exampleBytes(const char* name)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("data/examples/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A potentiostat's record of a potential step (CHRONOA, an area of 1 cm^2, the step at TPRESTEP 1 s where the set-up
// gives it) with its table CURVE of Pt, T, Vf and Im (tables.back()), still without rows.
inline InstrumentRecord transientRecord(bool prestep)
{
    InstrumentRecord r;
    r.tag = "CHRONOA";
    if (prestep)
        r.quantity("TPRESTEP", 1);
    r.quantity("AREA", 1);
    r.table(QStringLiteral("CURVE"), {"Pt", "T", "Vf", "Im"}, {"#", "s", "V", "A"});
    return r;
}
