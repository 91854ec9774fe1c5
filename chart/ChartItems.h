#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>

// The items of one of the chart's ordered collections: positions from 1, no keys. The collection owns its
// items (they are its children); an item taken out is deleted once control returns to the event loop, so
// that a script still holding it can finish its statement.
template <typename T>
class ChartItems
{
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }

    // The 0-based index a key names, or -1 (a key that is not a whole number in range).
    int indexOf(const QVariant& vKey) const
    {
        bool ok = false;
        const double number = vKey.toDouble(&ok);
        if (!ok || vKey.metaType().id() == QMetaType::QString || number != double(qint64(number)))
            return -1;
        const qint64 position = qint64(number);
        return position >= 1 && position <= m_items.size() ? int(position - 1) : -1;
    }
    T* item(const QVariant& vKey) const
    {
        const int i = indexOf(vKey);
        return i < 0 ? nullptr : m_items[i];
    }
    T* at(int index) const { return m_items[index]; }
    const QList<T*>& list() const { return m_items; }

    void append(T* item, QObject* owner)
    {
        item->setParent(owner);
        m_items.append(item);
    }
    // False for a key that names no item.
    bool remove(const QVariant& vKey)
    {
        const int i = indexOf(vKey);
        if (i < 0)
            return false;
        removeAt(i);
        return true;
    }
    void removeAt(int index) { release(m_items.takeAt(index)); }
    void clear()
    {
        const QList<T*> items = m_items;
        m_items.clear();
        for (T* item : items)
            release(item);
    }
    QVariantList values() const
    {
        QVariantList values;
        for (T* item : m_items)
            values.append(QVariant::fromValue<QObject*>(item));
        return values;
    }

private:
    static void release(T* item)
    {
        if (item)
            item->deleteLater();
    }

    QList<T*> m_items;
};
