#pragma once
#include <QObject>
#include <QPointer>

// A reference from the program to an object that may also be a script's: while any hold on an object exists,
// the object stays alive even when no script refers to it any more (a table cell, a document entry). A hold
// does not own the object: when the object's C++ owner deletes it, the hold reads null.
//
// Who keeps an object alive on behalf of the holds is a keeper (the script host keeps the objects it made for
// scripts); an object no keeper answers for is its C++ owner's to keep.
class ObjectHold
{
public:
    ObjectHold() = default;
    explicit ObjectHold(QObject* object);
    ObjectHold(const ObjectHold& other);
    ObjectHold(ObjectHold&& other) noexcept;
    ObjectHold& operator=(ObjectHold other) noexcept;
    ~ObjectHold();

    QObject* get() const { return m_object.data(); }
    explicit operator bool() const { return !m_object.isNull(); }
    void reset(QObject* object = nullptr) { *this = ObjectHold(object); }

    // The keeping side: a keeper is asked to keep an object when its first hold is made, and may let it go when
    // its last hold goes. keep() answers false when the object is not the keeper's to keep.
    class Keeper
    {
    public:
        virtual ~Keeper() = default;
        virtual bool keep(QObject* object) = 0;
        virtual void letGo(QObject* object) = 0;
    };
    static void addKeeper(Keeper* keeper);
    // The objects the keeper kept and that are still held are handed to the holds: the last hold deletes them.
    static void removeKeeper(Keeper* keeper);
    // The number of holds on the object (0 when none).
    static int holdCount(const QObject* object);
    // Asks the keepers again for a held object that a keeper did not keep so far (it became a script's).
    static void keepIfHeld(QObject* object);

private:
    QPointer<QObject> m_object;
    QObject* m_raw = nullptr; // the registry's key, valid while the hold counts
};
