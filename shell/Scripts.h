#pragma once
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <vector>

class Script;

// The program-wide collection of the open analysis scripts, in the order they were added, without keys.
class Scripts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Count READ Count)
public:
    explicit Scripts(QObject* parent = nullptr) : QObject(parent) {}

    QVariant Count() const { return QVariant(qint32(m_items.size())); }
    // The scripts, for enumeration by scripts.
    Q_INVOKABLE QVariantList NewEnum() const;
    // A number gives the script at that position (from 1; out of range throws AutomationError); any other
    // value is taken as a path and gives the first script whose file name equals it ignoring case, or null.
    Q_INVOKABLE QObject* Item(const QVariant& index) const;

    void Add(Script* script);
    // Removes the last position holding this script; a script not held is ignored.
    void Remove(Script* script);
    int size() const { return int(m_items.size()); }

private:
    std::vector<QPointer<Script>> m_items;
};
