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
    std::vector<double> values; // the column (only the enabled rows when the table says so)
};

// The table and its column; fails with "Table not available.", "Invalid Column." or "Unable to access
// number of arguments.".
Source take(const AnalysisFrame::ClassErrors& fail, QObject* table, int column);

// A new table like the source (tag, prompt, column descriptions, rows of its Array) with the column
// replaced by the values.
ZelvanTable* withColumn(const AnalysisFrame::ClassErrors& fail, const ZelvanTable& source, int column,
                        const std::vector<double>& values);

} // namespace SmoothedTable
