/*
 * Counts, per object, the cells that refer to it and keeps an ObjectHold on it while any do.
 * replace rebuilds the counts from the new cells, and out hands out a null object reference for a
 * cell whose held object is gone.
 */
#include "CellObjects.h"

#include "AutomationTypes.h"

void CellObjects::add(const QVariant* cells, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (AutomationTypes::isObject(cells[i]))
            if (QObject* object = cells[i].value<QObject*>()) {
                Held& held = m_held[object];
                if (held.cells++ == 0 || !held.hold.get())
                    held.hold.reset(object);
            }
}

void CellObjects::replace(const QVariant* cells, size_t count)
{
    QHash<QObject*, Held> previous;
    // previous keeps the old holds alive until add has taken the new ones, so an object still in a
    // cell keeps a hold throughout; the old holds go when previous leaves scope.
    previous.swap(m_held); // held until the new cells hold what they keep
    add(cells, count);
}

QVariant CellObjects::out(const QVariant& cell) const
{
    if (!AutomationTypes::isObject(cell))
        return cell;
    QObject* object = cell.value<QObject*>();
    if (!object)
        return cell;
    const auto it = m_held.constFind(object);
    if (it == m_held.constEnd() || it->hold.get())
        return cell;
    return QVariant::fromValue<QObject*>(nullptr);
}
