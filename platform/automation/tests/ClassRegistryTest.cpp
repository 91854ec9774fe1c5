/*
 * Checks that ClassRegistry creates a class from its versioned ProgID, from its version-free
 * ProgID in any letter case, from a braced class-identifier string and from a QUuid. Unregistered
 * names must throw ClassNotRegistered with a description saying "not registered". It also checks
 * how AutomationError::member builds its description and source and cuts the description to 255
 * characters.
 */
#include "AutomationError.h"
#include "ClassRegistry.h"
#include "TestPersistable.h"

#include <gtest/gtest.h>
#include <memory>

TEST(ClassRegistry, CreatesByEitherProgIdOrClassId)
{
    TestPersistable::registerClass();
    auto& registry = ClassRegistry::instance();
    // The lower-case name has no version suffix and must still resolve.
    for (const QString& name : {QStringLiteral("OrvalisTest.TestPersistable.1"), QStringLiteral("orvalistest.testpersistable"),
                               QStringLiteral("{11111111-2222-3333-4455-66778899aabb}")}) {
        std::unique_ptr<QObject> object(registry.create(name));
        EXPECT_NE(qobject_cast<TestPersistable*>(object.get()), nullptr) << name.toStdString();
    }
    std::unique_ptr<QObject> byId(registry.create(TestPersistable::staticClassId()));
    EXPECT_NE(byId, nullptr);
}

TEST(ClassRegistry, RefusesUnregisteredNames)
{
    auto& registry = ClassRegistry::instance();
    for (const QString& name : {QStringLiteral("Scripting.FileSystemObject"), QStringLiteral(""),
                               QStringLiteral("{00000000-0000-0000-0000-000000000000}")}) {
        try {
            // Deleting the result means a create that wrongly succeeds does not leak before the
            // failure is recorded.
            delete registry.create(name);
            ADD_FAILURE() << "created " << name.toStdString();
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), HResult::ClassNotRegistered);
            EXPECT_TRUE(e.description().contains(QStringLiteral("not registered")));
        }
    }
}

TEST(AutomationError, MemberFormIsCutTo255Characters)
{
    const auto e = AutomationError::member("ZelvanTable", "AddRow", "Failure allocating new row.", "Lib.ZelvanTable.1");
    // The description is "C", the class name, a colon, the member, " - " and the message; the
    // number defaults to Fail.
    EXPECT_EQ(e.description(), QStringLiteral("CZelvanTable:AddRow - Failure allocating new row."));
    EXPECT_EQ(e.source(), QStringLiteral("Lib.ZelvanTable.1"));
    EXPECT_EQ(e.number(), HResult::Fail);
    // A 300-character message yields a description cut to exactly 255 characters.
    EXPECT_EQ(AutomationError::member("X", "Y", QString(300, 'r'), {}).description().size(), 255);
}
