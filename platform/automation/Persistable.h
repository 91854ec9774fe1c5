#pragma once
#include <QObject>
#include <QUuid>

class ByteStream;

// An object that keeps its state in a stream (the stand-in for IPersistStreamInit and IPersistStorage).
// Automation classes that documents store implement it beside QObject; find it with qobject_cast.
// save and load throw AutomationError on failure.
class Persistable
{
public:
    virtual ~Persistable() = default;

    virtual QUuid classId() const = 0;
    virtual void save(ByteStream& out, bool clearDirty) = 0;
    virtual void load(ByteStream& in) = 0;
    virtual void initNew() { m_dirty = true; }
    virtual bool isDirty() const { return m_dirty; }

protected:
    void setDirty(bool dirty) { m_dirty = dirty; }

private:
    bool m_dirty = false;
};

#define Persistable_iid "com.zelvan.Orvalis.Persistable/1.0"
Q_DECLARE_INTERFACE(Persistable, Persistable_iid)
