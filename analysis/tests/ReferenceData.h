#pragma once
// Reads the CSV fixtures that tools/reference/analysis_reference.py writes: a header line of column
// names, then rows of numbers.
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

struct ReferenceData
{
    std::map<std::string, std::vector<double>> columns;
    size_t rows = 0;

    const std::vector<double>& operator[](const std::string& name) const;
    std::vector<float> floats(const std::string& name) const;
};

// The fixture analysis/tests/data/<name>; fails the test when it cannot be read.
ReferenceData readReference(const QString& name);

// |actual − expected| ≤ relative · max(|expected|, scale): relative to the value, or to the scale of its
// series for values near zero.
::testing::AssertionResult nearRelative(double actual, double expected, double relative, double scale = 0);
