#pragma once
#include "AutomationTypes.h"
#include "TableModel.h"

#include <type_traits>
#include <vector>

// Two-dimensional arrays travel to and from scripts as a list of columns, each a list of values, so that a
// script's a[c][r] is the cell (c, r).
namespace ArrayConversions {

template <typename T>
QVariantList toColumnLists(const Array2D<T>& array)
{
    QVariantList columns;
    columns.reserve(array.columns);
    for (int c = 0; c < array.columns; ++c) {
        QVariantList column;
        column.reserve(array.rows);
        for (int r = 0; r < array.rows; ++r)
            column.append(QVariant::fromValue(array.at(c, r)));
        columns.append(QVariant(column));
    }
    return columns;
}

// False unless every column is a list of the same length whose values convert.
template <typename T>
bool fromColumnLists(const QVariantList& columns, Array2D<T>& array)
{
    std::vector<QVariantList> lists(size_t(columns.size()));
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (!TableModel::toList(columns.at(c), lists[size_t(c)]))
            return false;
    const int rows = lists.empty() ? 0 : int(lists.front().size());
    array = Array2D<T>(int(columns.size()), rows);
    for (int c = 0; c < array.columns; ++c) {
        const QVariantList& values = lists[size_t(c)];
        if (values.size() != rows)
            return false;
        for (int r = 0; r < rows; ++r) {
            if constexpr (std::is_same_v<T, QVariant>) {
                array.at(c, r) = values.at(r);
            } else if (!TableModel::toFloatCell(values.at(r), array.at(c, r))) {
                return false;
            }
        }
    }
    return true;
}

// An array as a C++ caller passes it (Array2D in a QVariant) or as a script does (a list of columns).
template <typename T>
bool toArray(const QVariant& value, Array2D<T>& array)
{
    if (value.metaType() == QMetaType::fromType<Array2D<T>>()) {
        array = value.value<Array2D<T>>();
        return true;
    }
    QVariantList columns;
    return TableModel::toList(value, columns) && fromColumnLists(columns, array);
}

} // namespace ArrayConversions
