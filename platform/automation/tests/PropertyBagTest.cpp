/*
 * Checks PropertyBag through a byte round trip. A value equal to its default is not stored and
 * reads back as the default. A nested Persistable comes back with its fields, and reading a name
 * that was never stored gives null. Every truncation of good bytes and any trailing byte throw
 * AutomationError, while empty bytes give an empty bag.
 */
#include "AutomationError.h"
#include "PropertyBag.h"
#include "TestPersistable.h"

#include <gtest/gtest.h>
#include <memory>

TEST(PropertyBag, DefaultsAreNotStored)
{
    PropertyBag bag;
    bag.write("Width", 100, 100);
    // "Chart" differs from the empty default, so it is stored.
    bag.write("Caption", QStringLiteral("Chart"), QStringLiteral(""));
    EXPECT_FALSE(bag.contains("Width"));
    EXPECT_TRUE(bag.contains("Caption"));

    const PropertyBag back = PropertyBag::fromBytes(bag.toBytes());
    // Width was never stored, so read returns the default passed here.
    EXPECT_EQ(back.read("Width", 100).toInt(), 100);
    EXPECT_EQ(back.read("Caption").toString(), QStringLiteral("Chart"));
    EXPECT_EQ(back.names(), QStringList{"Caption"});
}

TEST(PropertyBag, NestedObjectsRoundTrip)
{
    TestPersistable::registerClass();
    TestPersistable inner;
    inner.name = QStringLiteral("axis");
    inner.number = 3;
    PropertyBag bag;
    bag.write("Scale", 1.25, 1.0);
    bag.writeObject("Axis", &inner);

    const PropertyBag back = PropertyBag::fromBytes(bag.toBytes());
    std::unique_ptr<QObject> object(back.readObject("Axis"));
    auto* restored = qobject_cast<TestPersistable*>(object.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name, QStringLiteral("axis"));
    EXPECT_EQ(restored->number, 3);
    EXPECT_EQ(back.read("Scale").toDouble(), 1.25);
    EXPECT_EQ(back.readObject("Missing"), nullptr);
}

TEST(PropertyBag, DamagedBytesAreRefused)
{
    PropertyBag bag;
    bag.write("A", QStringLiteral("text"));
    const QByteArray good = bag.toBytes();
    // Every cut from 1 byte to one short of the full length must throw. Cut 0 is left out because
    // empty input is a valid empty bag.
    for (int cut = 1; cut < good.size(); ++cut)
        EXPECT_THROW(PropertyBag::fromBytes(good.left(cut)), AutomationError) << cut;
    EXPECT_THROW(PropertyBag::fromBytes(good + "x"), AutomationError);
    EXPECT_TRUE(PropertyBag::fromBytes(QByteArray()).isEmpty());
}
