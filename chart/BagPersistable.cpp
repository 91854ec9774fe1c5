#include "BagPersistable.h"

#include "AutomationError.h"
#include "ByteStream.h"
#include "PropertyBag.h"

#include <QVariant>

namespace {
// A nested object's bag is bounded by what its stream holds; this caps a damaged length first.
constexpr quint32 MaxBagBytes = 256u << 20;
// Chart objects nest a few levels deep (chart, trace, style or table); a stored form that nests further is
// damaged, and is refused before it can exhaust the stack.
constexpr int MaxNesting = 16;
thread_local int nesting = 0;

struct NestingGuard
{
    NestingGuard()
    {
        if (nesting >= MaxNesting)
            throw AutomationError(QStringLiteral("The property bag is damaged."), QStringLiteral("PropertyBag"));
        ++nesting;
    }
    ~NestingGuard() { --nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};
}

void BagPersistable::save(ByteStream& out, bool clearDirty)
{
    PropertyBag bag;
    writeBag(bag);
    const QByteArray bytes = bag.toBytes();
    if (!out.writeU32(quint32(bytes.size())) || !out.writeBytes(bytes))
        throw AutomationError(QStringLiteral("The object could not be saved."), QStringLiteral("PropertyBag"), HResult::CantSave);
    if (clearDirty)
        setDirty(false);
}

void BagPersistable::load(ByteStream& in)
{
    const NestingGuard guard;
    quint32 size = 0;
    QByteArray bytes;
    if (!in.readU32(size) || size > MaxBagBytes || !in.readBytes(bytes, size))
        throw AutomationError(QStringLiteral("The property bag is damaged."), QStringLiteral("PropertyBag"));
    readBag(PropertyBag::fromBytes(bytes));
    setDirty(false);
}

namespace BagValue {
QVariant i16(int value) { return QVariant::fromValue(qint16(value)); }
QVariant i32(qint32 value) { return QVariant::fromValue(value); }

QVariant zeroAsDefault(const QVariant& value)
{
    if (!value.isValid())
        return i16(0); // an empty value equals the default, as the stored form compares them
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble() == 0 ? i16(0) : value;
    default:
        return value;
    }
}
} // namespace BagValue
