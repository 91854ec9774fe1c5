/*
 * Counts holds per object in one registry keyed by the object's raw address. The first hold
 * records a guarded pointer, removes the entry if the object is destroyed elsewhere, and asks the
 * keepers whether one keeps the object. The last release hands the object back to its keeper,
 * deletes it if that keeper was removed meanwhile, and otherwise leaves it to its C++ owner.
 * Copying takes a new hold, moving passes the raw key on, and the destructor releases only while
 * the object still lives.
 */
#include "ObjectHold.h"

#include <QHash>
#include <utility>
#include <algorithm>
#include <vector>

namespace {

struct Entry
{
    int holds = 0;
    ObjectHold::Keeper* keeper = nullptr; // who keeps the object alive for the holds
    bool orphaned = false;                // its keeper went: the last hold deletes the object
    QPointer<QObject> object;
    QMetaObject::Connection gone;         // the object's C++ owner deleted it: the holds read null
};

struct Registry
{
    QHash<const QObject*, Entry> entries;
    std::vector<ObjectHold::Keeper*> keepers;

    void askKeepers(QObject* object, Entry& entry)
    {
        // Keepers are asked from the most recently added back; the first to answer true keeps the
        // object and ends the loop.
        for (auto it = keepers.rbegin(); it != keepers.rend() && !entry.keeper; ++it)
            if ((*it)->keep(object))
                entry.keeper = *it;
    }
};

// Everything runs on the user-interface thread, as the objects held do.
Registry& registry()
{
    static Registry r;
    return r;
}

void retain(QObject* object)
{
    Registry& r = registry();
    Entry& entry = r.entries[object];
    // Only the hold that takes the count from 0 to 1 connects and asks; two holds on one object
    // give holds 2 and one connection.
    if (entry.holds++ == 0) {
        entry.object = object;
        entry.gone = QObject::connect(object, &QObject::destroyed, [object] { registry().entries.remove(object); });
        r.askKeepers(object, entry);
    }
}

void release(QObject* raw)
{
    Registry& r = registry();
    auto it = r.entries.find(raw);
    if (it == r.entries.end() || --it->holds > 0)
        return;
    // The entry is copied because erasing it invalidates the iterator, and its fields are still
    // needed below.
    const Entry entry = *it;
    r.entries.erase(it);
    QObject::disconnect(entry.gone);
    if (!entry.object)
        return;
    // If no keeper took the object and it was never orphaned, its C++ owner still owns it and
    // nothing is done.
    if (entry.keeper)
        entry.keeper->letGo(entry.object);
    else if (entry.orphaned)
        delete entry.object.data();
}

} // namespace

ObjectHold::ObjectHold(QObject* object) : m_object(object), m_raw(object)
{
    if (m_raw)
        retain(m_raw);
}

// A copy of a hold whose object was deleted reads null and so takes no hold.
ObjectHold::ObjectHold(const ObjectHold& other) : ObjectHold(other.m_object.data()) {}

ObjectHold::ObjectHold(ObjectHold&& other) noexcept
    : m_object(std::move(other.m_object)), m_raw(std::exchange(other.m_raw, nullptr))
{
    // The moved-from hold keeps a null key, so its destructor releases nothing.
    other.m_object.clear();
}

// The parameter is a fresh copy or move; after the swap, this hold's old state is released when
// the parameter is destroyed, which is how reset works.
ObjectHold& ObjectHold::operator=(ObjectHold other) noexcept
{
    std::swap(m_object, other.m_object);
    std::swap(m_raw, other.m_raw);
    return *this;
}

ObjectHold::~ObjectHold()
{
    if (m_raw && m_object) // a deleted object's entry went with it
        release(m_raw);
}

void ObjectHold::addKeeper(Keeper* keeper)
{
    registry().keepers.push_back(keeper);
}

void ObjectHold::removeKeeper(Keeper* keeper)
{
    Registry& r = registry();
    // Every occurrence of the keeper is removed, even if it was added twice.
    std::erase(r.keepers, keeper);
    for (Entry& entry : r.entries)
        if (entry.keeper == keeper) {
            entry.keeper = nullptr;
            entry.orphaned = true;
        }
}

int ObjectHold::holdCount(const QObject* object)
{
    const auto& entries = registry().entries;
    auto it = entries.constFind(object);
    return it == entries.constEnd() ? 0 : it->holds;
}

void ObjectHold::keepIfHeld(QObject* object)
{
    Registry& r = registry();
    auto it = r.entries.find(object);
    // Objects that are orphaned or already kept are not offered again, so a removed keeper's
    // objects are never handed to another keeper.
    if (it != r.entries.end() && !it->keeper && !it->orphaned)
        r.askKeepers(object, *it);
}
