#pragma once
// What the smoothing filters share: the column argument they smooth and the copy of its table, with
// that column replaced, that they return.
#include "AnalysisFrame.h"

#include <vector>

class ZelvanTable;

namespace SmoothedTable {

struct Source
{
    ZelvanTable* table = nullptr;
    FloatArray2D data; // the rows of the result (only the enabled rows when the table says so)
    int column = 0;

    // The column's cells in data: row r's is at cells()[r * stride()], for r < rows().
    float* cells() { return data.values.data() + column; }
    const float* cells() const { return data.values.data() + column; }
    size_t stride() const { return size_t(data.columns); }
    size_t rows() const { return size_t(data.rows); }
    // The column as doubles.
    std::vector<double> values() const;
};

// The table, its rows and its column; fails with "Table not available.", "Invalid Column." or "Unable to
// access number of arguments.".
Source take(const AnalysisFrame::ClassErrors& fail, QObject* table, int column);

// A new table like the source (tag, prompt, column descriptions) holding the source's rows with the column
// replaced by the values.
ZelvanTable* withColumn(const AnalysisFrame::ClassErrors& fail, Source&& source, const std::vector<double>& values);

// A new table like the source holding its rows as they are (their column already replaced in place).
ZelvanTable* withRows(const AnalysisFrame::ClassErrors& fail, Source&& source);

} // namespace SmoothedTable
