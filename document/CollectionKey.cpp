/*
 * Turns a script key into a position: integer keys pass through, floating keys are rounded, and
 * any other type gives nothing.
 */
#include "CollectionKey.h"

std::optional<qint64> CollectionKey::position(const QVariant& key)
{
    switch (key.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return key.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        // Rounds to the nearest whole number, so 2.4 gives 2 and 2.5 gives 3.
        return qRound64(key.toDouble());
    default:
        return std::nullopt;
    }
}
