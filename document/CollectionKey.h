#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// What the keyed collections of the document share: a key given as a number is a 1-based position, and a
// free text of the collection (`ID`) takes only its first assignment.
namespace CollectionKey {

// The position a numeric key names (not checked against the collection), or nothing for a text key.
std::optional<qint64> position(const QVariant& key);

// The items of a collection as script values, in collection order.
template <typename T>
QVariantList items(const QList<T*>& list)
{
    QVariantList values;
    for (T* item : list)
        values.append(QVariant::fromValue<QObject*>(item));
    return values;
}

} // namespace CollectionKey

class WriteOnceText
{
public:
    QString value() const { return m_value; }
    void assign(const QString& value)
    {
        if (m_set)
            return;
        m_value = value;
        m_set = true;
    }

private:
    QString m_value;
    bool m_set = false;
};
