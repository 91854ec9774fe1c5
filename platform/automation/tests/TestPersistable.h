/*
 * A QObject that is also Persistable, with state made of its name as text followed by its number
 * as a 32-bit integer. registerClass adds it to the ClassRegistry under two ProgIDs and a fixed
 * class identifier, so tests can recreate it by name or by identifier. Each test that creates the
 * class calls registerClass first.
 */
#pragma once
#include "ByteStream.h"
#include "AutomationError.h"
#include "ClassRegistry.h"
#include "Persistable.h"

#include <QObject>

// A small persistable class for the automation tests: a name and a number.
class TestPersistable : public QObject, public Persistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int number MEMBER number)
public:
    static QUuid staticClassId() { return QUuid("{11111111-2222-3333-4455-66778899AABB}"); }
    static void registerClass()
    {
        ClassRegistry::instance().add({"OrvalisTest.TestPersistable.1", "OrvalisTest.TestPersistable",
                                       staticClassId(), [] { return new TestPersistable; }});
    }

    QUuid classId() const override { return staticClassId(); }
    // The clearDirty flag is ignored. A failed write throws, which PropertyBag and ByteStream pass
    // on.
    void save(ByteStream& out, bool) override
    {
        if (!out.writeText(name) || !out.writeI32(number))
            throw AutomationError("save failed");
    }
    void load(ByteStream& in) override
    {
        // Fields are read in the order save writes them.
        if (!in.readText(name) || !in.readI32(number))
            throw AutomationError("load failed");
    }

    QString name;
    int number = 0;
};
