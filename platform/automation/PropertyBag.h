#pragma once
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

// Named values that a class keeps in a document. A value equal to its default is not stored, so reading
// a missing name gives the default back; nested objects are stored as their class identifier and their
// own state. The whole bag travels as one byte array (toBytes/fromBytes).
class PropertyBag
{
public:
    void write(const QString& name, const QVariant& value, const QVariant& defaultValue = {});
    QVariant read(const QString& name, const QVariant& defaultValue = {}) const;

    // A Persistable object (or null, which stores nothing). Throws AutomationError when it cannot be saved.
    void writeObject(const QString& name, QObject* object);
    // A new object of the stored class, owned by the caller; null when the name is not stored.
    // Throws AutomationError when the class is not registered or its state does not load.
    QObject* readObject(const QString& name) const;

    bool contains(const QString& name) const;
    QStringList names() const;
    bool isEmpty() const { return m_values.isEmpty() && m_objects.isEmpty(); }

    QByteArray toBytes() const;
    // Throws AutomationError on bytes that are not a complete, well-formed bag.
    static PropertyBag fromBytes(const QByteArray& bytes);

private:
    struct StoredObject
    {
        QUuid classId;
        QByteArray state;
    };
    QMap<QString, QVariant> m_values;
    QMap<QString, StoredObject> m_objects;
};
