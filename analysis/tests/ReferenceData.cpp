/*
 * Loads a CSV fixture into named columns of doubles, serves a column by name and records a test
 * failure for an unknown name, and compares a number with a tolerance relative to the expected
 * value or to a scale. readReference fills columns and rows. operator[] and floats read the
 * result. nearRelative is independent of both.
 */
#include "ReferenceData.h"

#include "TestSupport.h"

#include <QFile>
#include <QStringList>
#include <cmath>

const std::vector<double>& ReferenceData::operator[](const std::string& name) const
{
    // The function-local static is an empty series that outlives the call, so a missing column
    // yields a usable empty reference after the recorded failure instead of a dangling one.
    static const std::vector<double> none;
    const auto it = columns.find(name);
    EXPECT_NE(it, columns.end()) << "no column " << name;
    return it == columns.end() ? none : it->second;
}

std::vector<float> ReferenceData::floats(const std::string& name) const
{
    const auto& values = (*this)[name];
    return std::vector<float>(values.begin(), values.end());
}

ReferenceData readReference(const QString& name)
{
    ReferenceData data;
    QFile file(TestSupport::sourcePath(QStringLiteral("analysis/tests/data/") + name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return data;
    }
    // Blank lines, including the one after a final newline, are dropped, so they neither add a row
    // nor make the header empty.
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return data;
    const QStringList header = lines.first().split(QLatin1Char(','));
    for (qsizetype l = 1; l < lines.size(); ++l) {
        const QStringList fields = lines[l].split(QLatin1Char(','));
        // Fields past the header's width are ignored, and a short row leaves its trailing columns
        // one value shorter. rows still counts the line, so columns can be shorter than rows. A
        // field QString cannot parse becomes 0.
        for (qsizetype c = 0; c < header.size() && c < fields.size(); ++c)
            data.columns[header[c].toStdString()].push_back(fields[c].toDouble());
        ++data.rows;
    }
    return data;
}

::testing::AssertionResult nearRelative(double actual, double expected, double relative, double scale)
{
    // With relative 1e-3 and scale 5, an expected 100 allows 0.1, and an expected 0.002 allows
    // 0.005 instead of 2e-6.
    const double tolerance = relative * std::max(std::fabs(expected), scale);
    if (std::fabs(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected << " by "
                                         << std::fabs(actual - expected) << " (allowed " << tolerance << ")";
}
