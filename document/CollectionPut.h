#pragma once
#include "AutomationError.h"

#include <QObject>
#include <QString>

// The put of a collection property (a document window's Objects, Pages and colFiles, a page's Objects):
// the holder takes a collection that nobody owns; one that belongs elsewhere is only referred to. The
// collection it replaces stays alive while its holder lives (a script may still hold it).
namespace CollectionPut {

// Whether the holder is the one to delete the collection it holds.
inline bool owns(const QObject* holder, const QObject* collection)
{
    return collection && (!collection->parent() || collection->parent() == holder);
}

template <typename Collection, typename Owner>
void put(QObject* holder, Collection*& held, QObject* given, Owner* owner, const QString& className,
         const QString& member, const QString& source)
{
    auto* collection = qobject_cast<Collection*>(given);
    if (!collection)
        throw AutomationError::member(className, member,
                                      QStringLiteral("The value is not a %1.")
                                          .arg(QString::fromLatin1(Collection::staticMetaObject.className())),
                                      source, HResult::TypeMismatch);
    if (collection == held)
        return;
    if (held && !held->parent())
        held->setParent(holder);
    if (!collection->parent())
        collection->setParent(holder);
    if (owner)
        collection->SetOwner(owner);
    held = collection;
}

// Deletes the held collection when the holder owns it; forgets it in any case.
template <typename Collection>
void drop(const QObject* holder, Collection*& held)
{
    if (owns(holder, held))
        delete held;
    held = nullptr;
}

} // namespace CollectionPut
