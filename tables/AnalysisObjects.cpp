#include "AnalysisObjects.h"

#include "AutomationTypes.h"
#include "ClassRegistry.h"
#include "ZelvanTable.h"

#include <QMetaType>

// The identities of the library's classes, defined here so that they exist before the registration below
// (objects of one file are initialised in order).
const QString ZelvanTable::ProgId = QStringLiteral("ZelvanAnalysisObjects.ZelvanTable.1");
const QString ZelvanTable::PlainProgId = QStringLiteral("ZelvanAnalysisObjects.ZelvanTable");
const QUuid ZelvanTable::ClassId = QUuid(0xC8780B4F, 0x1F42, 0x11D4, 0xBF, 0x42, 0x00, 0x60, 0x97, 0x37, 0xB5, 0xE5);

namespace {

// Two-dimensional arrays travel to and from scripts as a list of columns, each a list of values,
// so that a script's a[c][r] is the cell (c, r).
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
    const int rows = columns.isEmpty() ? 0 : int(columns.first().toList().size());
    array = Array2D<T>(int(columns.size()), rows);
    for (int c = 0; c < array.columns; ++c) {
        const QVariant& column = columns.at(c);
        if (column.metaType().id() != QMetaType::QVariantList)
            return false;
        const QVariantList values = column.toList();
        if (values.size() != rows)
            return false;
        for (int r = 0; r < rows; ++r) {
            if constexpr (std::is_same_v<T, QVariant>) {
                array.at(c, r) = values.at(r);
            } else {
                bool ok = false;
                array.at(c, r) = T(values.at(r).toDouble(&ok));
                if (!ok)
                    return false;
            }
        }
    }
    return true;
}

template <typename T>
void registerArrayConversions()
{
    if (!QMetaType::hasRegisteredConverterFunction<Array2D<T>, QVariantList>())
        QMetaType::registerConverter<Array2D<T>, QVariantList>(&toColumnLists<T>);
    if (!QMetaType::hasRegisteredConverterFunction<QVariantList, Array2D<T>>())
        QMetaType::registerConverterFunction(
            [](const void* from, void* to) {
                return fromColumnLists(*static_cast<const QVariantList*>(from), *static_cast<Array2D<T>*>(to));
            },
            QMetaType::fromType<QVariantList>(), QMetaType::fromType<Array2D<T>>());
}

ClassInfo info(const QString& progId, const QString& plainProgId, const QUuid& classId,
               std::function<QObject*()> factory)
{
    return ClassInfo{progId, plainProgId, classId, std::move(factory)};
}

struct LibraryLoad
{
    LibraryLoad() { registerAnalysisObjectsClasses(); }
};
const LibraryLoad libraryLoad;

} // namespace

void registerAnalysisObjectsClasses()
{
    registerArrayConversions<float>();
    registerArrayConversions<QVariant>();
    ClassRegistry& registry = ClassRegistry::instance();
    registry.add(info(ZelvanTable::ProgId, ZelvanTable::PlainProgId, ZelvanTable::ClassId,
                      [] { return new ZelvanTable; }));
}
