#pragma once
#include "AutomationError.h"
#include "ZelvanTable.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace TableTest {

// The description an AutomationError carries, or "" when the call did not fail.
inline QString failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AutomationError& e) {
        return e.description();
    }
    return QString();
}

// A table with columns "Pt", "T", "Vf" (units "#", "s", "V") and the given rows.
inline std::unique_ptr<ZelvanTable> sampleTable(const std::vector<std::vector<float>>& rows)
{
    auto table = std::make_unique<ZelvanTable>();
    table->Init(QStringLiteral("CURVE"), QStringLiteral("Curve"), {"Pt", "T", "Vf"}, {"Point", "Time", "Vf"},
                {"#", "s", "V"});
    for (const auto& row : rows) {
        QVariantList values;
        for (float v : row)
            values.append(v);
        table->AddRow(values);
    }
    return table;
}

inline std::unique_ptr<ZelvanTable> fiveRows()
{
    return sampleTable({{0, 0.f, -1.f}, {1, 0.5f, -2.5f}, {2, 1.f, 0.f}, {3, 1.5f, 3.f}, {4, 2.f, -4.f}});
}

} // namespace TableTest
