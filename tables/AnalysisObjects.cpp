/*
 * Gives ZelvanTable, ZelvanVariantTable and ZelvanObjectSaver their versioned and plain ProgIDs
 * and class ids, and registers each in the ClassRegistry with a factory. Before the classes,
 * QMetaType is taught to convert Array2D<float> and Array2D<QVariant> to and from a QVariantList
 * of columns through ArrayConversions. The file-scope LibraryLoad object runs this registration
 * while the file's statics are initialised, after the identities above it.
 * registerAnalysisObjectsClasses may also be called again.
 */
#include "AnalysisObjects.h"

#include "ArrayConversions.h"
#include "AutomationTypes.h"
#include "ClassRegistry.h"
#include "ZelvanObjectSaver.h"
#include "ZelvanTable.h"
#include "ZelvanVariantTable.h"

#include <QMetaType>

// The identities of the library's classes, defined here so that they exist before the registration below
// (objects of one file are initialised in order).
const QString ZelvanTable::ProgId = QStringLiteral("ZelvanAnalysisObjects.ZelvanTable.1");
const QString ZelvanTable::PlainProgId = QStringLiteral("ZelvanAnalysisObjects.ZelvanTable");
const QUuid ZelvanTable::ClassId = QUuid(0xC8780B4F, 0x1F42, 0x11D4, 0xBF, 0x42, 0x00, 0x60, 0x97, 0x37, 0xB5, 0xE5);
const QString ZelvanVariantTable::ProgId = QStringLiteral("ZelvanAnalysisObjects.ZelvanVariantTable.1");
const QString ZelvanVariantTable::PlainProgId = QStringLiteral("ZelvanAnalysisObjects.ZelvanVariantTable");
const QUuid ZelvanVariantTable::ClassId =
    QUuid(0x63DB6482, 0x244A, 0x11D5, 0xA1, 0xA3, 0x00, 0x60, 0x97, 0x37, 0xB5, 0xE5);
const QString ZelvanObjectSaver::ProgId = QStringLiteral("ZelvanAnalysisObjects.ZelvanObjectSaver.1");
const QString ZelvanObjectSaver::PlainProgId = QStringLiteral("ZelvanAnalysisObjects.ZelvanObjectSaver");
const QUuid ZelvanObjectSaver::ClassId =
    QUuid(0x4D5B0E22, 0xB0B1, 0x11D4, 0xA1, 0xA0, 0x00, 0x60, 0x97, 0x37, 0xB5, 0xE5);

namespace {

template <typename T>
void registerArrayConversions()
{
    // Each direction is checked before it is registered, so repeated calls register no converter
    // twice.
    if (!QMetaType::hasRegisteredConverterFunction<Array2D<T>, QVariantList>())
        QMetaType::registerConverter<Array2D<T>, QVariantList>(&ArrayConversions::toColumnLists<T>);
    if (!QMetaType::hasRegisteredConverterFunction<QVariantList, Array2D<T>>())
        QMetaType::registerConverterFunction(
            [](const void* from, void* to) {
                return ArrayConversions::fromColumnLists(*static_cast<const QVariantList*>(from), *static_cast<Array2D<T>*>(to));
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
// Its constructor runs the registration when the library's statics are initialised, so no caller
// has to make the call.
const LibraryLoad libraryLoad;

} // namespace

void registerAnalysisObjectsClasses()
{
    registerArrayConversions<float>();
    registerArrayConversions<QVariant>();
    ClassRegistry& registry = ClassRegistry::instance();
    // Each factory lambda makes a new object on every call.
    registry.add(info(ZelvanTable::ProgId, ZelvanTable::PlainProgId, ZelvanTable::ClassId,
                      [] { return new ZelvanTable; }));
    registry.add(info(ZelvanVariantTable::ProgId, ZelvanVariantTable::PlainProgId, ZelvanVariantTable::ClassId,
                      [] { return new ZelvanVariantTable; }));
    registry.add(info(ZelvanObjectSaver::ProgId, ZelvanObjectSaver::PlainProgId, ZelvanObjectSaver::ClassId,
                      [] { return new ZelvanObjectSaver; }));
}
