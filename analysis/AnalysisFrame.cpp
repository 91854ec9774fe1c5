#include "AnalysisFrame.h"

#include "ZelvanTable.h"

#include <memory>

namespace AnalysisFrame {

namespace {
const QString LibraryName = QStringLiteral("ZelvanAnalysisUtilities");
constexpr int MaxDescriptionLength = 255;
} // namespace

QString versionedProgId(const QString& className) { return plainProgId(className) + QStringLiteral(".1"); }

QString plainProgId(const QString& className) { return LibraryName + QLatin1Char('.') + className; }

void fail(const QString& className, const QString& member, const QString& reason)
{
    throw AutomationError::member(className, member, reason, versionedProgId(className));
}

void failWith(const QString& className, const QString& description)
{
    throw AutomationError(description.left(MaxDescriptionLength), versionedProgId(className));
}

ZelvanTable* resultTableOr(const QString& className, const QString& failureDescription, const TableLayout& layout,
                           FloatArray2D values)
{
    try {
        auto table = std::make_unique<ZelvanTable>();
        table->Init(layout.tag, layout.prompt, layout.columnTags, layout.columnPrompts, layout.columnUnits);
        if (values.rows > 0)
            table->AddArray(std::move(values));
        return table.release();
    } catch (const AutomationError&) {
        failWith(className, failureDescription);
    } catch (const std::bad_alloc&) {
        failWith(className, failureDescription);
    }
}

ZelvanTable* resultTable(const QString& className, const QString& member, const TableLayout& layout,
                         FloatArray2D values)
{
    return resultTableOr(className,
                         QStringLiteral("C%1:%2 - Unable to create output table.").arg(className, member), layout,
                         std::move(values));
}

std::optional<std::vector<float>> floatsOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QList<float>>()) {
        const auto list = value.value<QList<float>>();
        return std::vector<float>(list.begin(), list.end());
    }
    if (value.metaType() == QMetaType::fromType<QList<double>>()) {
        const auto list = value.value<QList<double>>();
        return std::vector<float>(list.begin(), list.end());
    }
    if (!value.canConvert<QVariantList>())
        return std::nullopt;
    const QVariantList list = value.toList();
    if (list.isEmpty() && !value.isValid())
        return std::nullopt;
    std::vector<float> values;
    values.reserve(size_t(list.size()));
    for (const QVariant& element : list) {
        bool ok = false;
        const double v = element.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        values.push_back(float(v));
    }
    return values;
}

bool isVbTrue(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool();
    bool ok = false;
    return value.toInt(&ok) == -1 && ok;
}

bool isNonZero(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool();
    bool ok = false;
    return value.toDouble(&ok) != 0 && ok;
}

ZelvanTable* tableOf(QObject* object) { return qobject_cast<ZelvanTable*>(object); }

int columnCountOf(const ZelvanTable& table) { return table.isInitialized() ? table.Columns() : 0; }

std::optional<std::vector<float>> columnOf(const ZelvanTable& table, int column)
{
    try {
        const QList<float> values = table.Column(QVariant(column));
        return std::vector<float>(values.begin(), values.end());
    } catch (const AutomationError&) {
        return std::nullopt;
    }
}

TableLayout layoutOf(const ZelvanTable& table)
{
    return TableLayout{table.Tag(), table.Prompt(), table.ColumnTags(), table.ColumnPrompts(), table.ColumnUnits()};
}

} // namespace AnalysisFrame
