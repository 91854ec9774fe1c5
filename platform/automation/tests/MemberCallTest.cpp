/*
 * Exercises MemberCall on a Target QObject whose invokables and properties are found by name. The
 * first test covers caseless lookup, argument conversion, default parameters, fourteen arguments,
 * QObject arguments including an empty one, and reading and writing properties through get, put
 * and call. The second test separates a Missing status for unknown names from a Failed status for
 * thrown errors, wrong arity, failed conversion, a read-only put and a null target. It also checks
 * that an unknown put adds no dynamic property.
 */
#include "MemberCall.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

class Target : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double Value MEMBER value)
    Q_PROPERTY(QString ReadOnly READ readOnly)
public:
    Q_INVOKABLE int Add(int a, int b) { return a + b; }
    Q_INVOKABLE QVariant Echo(const QVariant& v) { return v; }
    // The thrown error's description and source must come back unchanged in the Failed result.
    Q_INVOKABLE void Fail() { throw AutomationError("CTarget:Fail - It failed.", "Test.Target.1"); }
    // Leaving out the second argument must use its default, so "a" gives "a!".
    Q_INVOKABLE QString Join(const QString& a, const QString& b = QStringLiteral("!")) { return a + b; }
    Q_INVOKABLE int Sum14(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j, int k, int l, int m, int n)
    {
        return a + b + c + d + e + f + g + h + i + j + k + l + m + n;
    }
    // An empty QVariant argument arrives here as a null pointer and gives "none".
    Q_INVOKABLE QString NameOf(QObject* o) { return o ? o->objectName() : QStringLiteral("none"); }
    QString readOnly() const { return QStringLiteral("fixed"); }
    double value = 0;
};

TEST(MemberCall, CallsMethodsAndProperties)
{
    Target t;
    auto r = MemberCall::call(&t, "Add", {2, 3});
    ASSERT_TRUE(r.ok()) << r.error.what();
    EXPECT_EQ(r.value.toInt(), 5);

    // The string "4" converts to 4 and 1.0 to 1, which add up to 5.
    EXPECT_EQ(MemberCall::call(&t, "add", {QStringLiteral("4"), 1.0}).value.toInt(), 5); // caseless, converted
    EXPECT_EQ(MemberCall::call(&t, "Echo", {QStringLiteral("x")}).value.toString(), QStringLiteral("x"));
    EXPECT_EQ(MemberCall::call(&t, "Join", {QStringLiteral("a")}).value.toString(), QStringLiteral("a!"));

    QVariantList fourteen;
    for (int i = 1; i <= 14; ++i)
        fourteen << i;
    // 1 + 2 + … + 14 = 14 × 15 / 2 = 105.
    EXPECT_EQ(MemberCall::call(&t, "Sum14", fourteen).value.toInt(), 105); // fits take more than ten

    QObject named;
    named.setObjectName(QStringLiteral("table"));
    EXPECT_EQ(MemberCall::call(&t, "NameOf", {QVariant::fromValue(&named)}).value.toString(), QStringLiteral("table"));
    EXPECT_EQ(MemberCall::call(&t, "NameOf", {QVariant()}).value.toString(), QStringLiteral("none"));

    ASSERT_TRUE(MemberCall::put(&t, "value", 2.5).ok());
    EXPECT_EQ(MemberCall::get(&t, "Value").value.toDouble(), 2.5);
    // Calling a property's name as if it were a method reads the property.
    EXPECT_EQ(MemberCall::call(&t, "Value").value.toDouble(), 2.5);
}

TEST(MemberCall, TellsMissingMembersFromFailures)
{
    Target t;
    EXPECT_TRUE(MemberCall::call(&t, "NoSuchThing").missing());
    EXPECT_TRUE(MemberCall::get(&t, "NoSuchThing").missing());
    EXPECT_TRUE(MemberCall::put(&t, "NoSuchThing", 1).missing());
    EXPECT_FALSE(MemberCall::has(&t, "NoSuchThing"));
    // has is caseless: "fail" finds Fail.
    EXPECT_TRUE(MemberCall::has(&t, "fail"));
    // Setting an unknown name must not create a dynamic property.
    EXPECT_FALSE(t.property("NoSuchThing").isValid());

    auto failed = MemberCall::call(&t, "Fail");
    EXPECT_EQ(failed.status, MemberCall::Status::Failed);
    EXPECT_EQ(failed.error.description(), QStringLiteral("CTarget:Fail - It failed."));
    EXPECT_EQ(failed.error.source(), QStringLiteral("Test.Target.1"));

    EXPECT_EQ(MemberCall::call(&t, "Add", {1}).status, MemberCall::Status::Failed);           // wrong arity
    EXPECT_EQ(MemberCall::call(&t, "Add", {QStringLiteral("x"), 1}).status, MemberCall::Status::Failed); // type
    EXPECT_EQ(MemberCall::put(&t, "ReadOnly", QStringLiteral("y")).status, MemberCall::Status::Failed);
    // A null target counts as a failure, not as a missing member.
    EXPECT_EQ(MemberCall::call(nullptr, "Add").status, MemberCall::Status::Failed);
}

} // namespace

#include "MemberCallTest.moc"
