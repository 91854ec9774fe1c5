/*
 * Keeps plain values and nested Persistable objects in two maps keyed by name. Each write clears
 * the name from the other map, so a name lives in at most one of them. An object is saved when it
 * is written, as its class identifier plus its state bytes, and a new instance is built from the
 * ClassRegistry on each read, so later changes to the written object are not seen. toBytes writes
 * a header (magic, version, entry count) and then a kind byte, a name and a payload for each
 * entry. fromBytes reads the same layout and throws one "damaged" error on any short read,
 * mismatch, unknown kind or trailing byte.
 */
#include "PropertyBag.h"

#include "AutomationError.h"
#include "AutomationTypes.h"
#include "ByteStream.h"
#include "ClassRegistry.h"
#include "Persistable.h"

#include <QBuffer>
#include <memory>

namespace {
constexpr quint32 BagMagic = 0x4742504F; // "OPBG"
constexpr quint32 BagVersion = 1;
constexpr quint8 ValueEntry = 0;
constexpr quint8 ObjectEntry = 1;

AutomationError malformed()
{
    return AutomationError(QStringLiteral("The property bag is damaged."), QStringLiteral("PropertyBag"));
}
} // namespace

void PropertyBag::write(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    if (AutomationTypes::isObject(value)) {
        writeObject(name, value.value<QObject*>());
        return;
    }
    // A name written as a value stops being an object entry.
    m_objects.remove(name);
    // QVariant compares numbers across types, so an int 100 against a double default of 100.0
    // would count as equal. The type check keeps such a value stored.
    if (value == defaultValue && value.metaType() == defaultValue.metaType())
        m_values.remove(name);
    else
        m_values.insert(name, value);
}

QVariant PropertyBag::read(const QString& name, const QVariant& defaultValue) const
{
    // A name stored only as an object is not found here and gives the default.
    return m_values.value(name, defaultValue);
}

void PropertyBag::writeObject(const QString& name, QObject* object)
{
    m_values.remove(name);
    m_objects.remove(name);
    // Writing null just clears the name.
    if (!object)
        return;
    auto* persistable = qobject_cast<Persistable*>(object);
    if (!persistable)
        throw AutomationError(QStringLiteral("The object '%1' cannot be saved.").arg(name), QStringLiteral("PropertyBag"));
    StoredObject stored;
    stored.classId = persistable->classId();
    QBuffer buffer(&stored.state);
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    persistable->save(out, true);
    m_objects.insert(name, stored);
}

QObject* PropertyBag::readObject(const QString& name) const
{
    auto it = m_objects.constFind(name);
    if (it == m_objects.constEnd())
        return nullptr;
    // The unique_ptr deletes the new object if the cast fails or load throws; ownership passes to
    // the caller only on success.
    std::unique_ptr<QObject> object(ClassRegistry::instance().create(it->classId));
    auto* persistable = qobject_cast<Persistable*>(object.get());
    if (!persistable)
        throw AutomationError(QStringLiteral("The object '%1' cannot be loaded.").arg(name), QStringLiteral("PropertyBag"));
    // The state is copied because QBuffer needs a mutable array and this method is const.
    QByteArray state = it->state;
    QBuffer buffer(&state);
    buffer.open(QIODevice::ReadOnly);
    ByteStream in(&buffer);
    persistable->load(in);
    return object.release();
}

bool PropertyBag::contains(const QString& name) const
{
    return m_values.contains(name) || m_objects.contains(name);
}

QStringList PropertyBag::names() const
{
    // No name appears in both maps, because each write clears the other map, so the sorted list
    // has no duplicates.
    QStringList all = m_values.keys() + m_objects.keys();
    all.sort();
    return all;
}

QByteArray PropertyBag::toBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    out.writeU32(BagMagic);
    out.writeU32(BagVersion);
    // The count covers both kinds of entry; fromBytes reads exactly this many entries.
    out.writeU32(quint32(m_values.size() + m_objects.size()));
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        out.writeU8(ValueEntry);
        out.writeText(it.key());
        // writeValue returns false for values the stream cannot encode. The throw means no partial
        // bag is ever returned.
        if (!out.writeValue(it.value()))
            throw AutomationError(QStringLiteral("The property '%1' cannot be saved.").arg(it.key()),
                                  QStringLiteral("PropertyBag"));
    }
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        out.writeU8(ObjectEntry);
        out.writeText(it.key());
        out.writeClassId(it->classId);
        // The length prefix lets fromBytes take exactly the object's state without knowing its
        // class.
        out.writeU32(quint32(it->state.size()));
        out.writeBytes(it->state);
    }
    return bytes;
}

PropertyBag PropertyBag::fromBytes(const QByteArray& bytes)
{
    PropertyBag bag;
    // Empty input is an empty bag, not an error.
    if (bytes.isEmpty())
        return bag;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    ByteStream in(&buffer);
    quint32 magic = 0, version = 0, count = 0;
    if (!in.readU32(magic) || magic != BagMagic || !in.readU32(version) || version != BagVersion || !in.readU32(count))
        throw malformed();
    for (quint32 i = 0; i < count; ++i) {
        quint8 kind = 0;
        QString name;
        if (!in.readU8(kind) || !in.readText(name))
            throw malformed();
        if (kind == ValueEntry) {
            QVariant value;
            if (!in.readValue(value))
                throw malformed();
            // readValue may build an object from a value entry. Objects belong only in object
            // entries, so it is deleted before the bytes are refused.
            if (AutomationTypes::isObject(value)) {
                delete value.value<QObject*>();
                throw malformed();
            }
            bag.m_values.insert(name, value);
        } else if (kind == ObjectEntry) {
            StoredObject stored;
            quint32 size = 0;
            if (!in.readClassId(stored.classId) || !in.readU32(size) || !in.readBytes(stored.state, size))
                throw malformed();
            bag.m_objects.insert(name, stored);
        } else {
            throw malformed();
        }
    }
    // Bytes left after the counted entries are refused; for example, a good bag with one extra
    // byte throws.
    if (!in.atEnd())
        throw malformed();
    return bag;
}
