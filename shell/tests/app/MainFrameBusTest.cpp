/*
 * Tests the main window's D-Bus command service. Each test starts the shell with its bus, sends a
 * text command to the service's Execute method over a client connection of its own, and reads the
 * boolean in the reply. Bracketed verbs in either letter case are tried: [OPEN](path) opens a
 * document, and [little], [show] and [big] set the window state. Anything else, or an open that
 * fails, answers false. One test without the fixture checks that registering on a connection that
 * was never connected fails.
 */
#include "AppTestFixture.h"
#include "DocumentWindow.h"
#include "MainFrameBus.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

// These tests need a session bus: CTest runs them inside one of their own (dbus-run-session).
class MainFrameBusTest : public AppTest
{
protected:
    // The base SetUp runs first. GTEST_SKIP in SetUp skips only this test's body; a shell started
    // with true as its second argument must then have a bus object.
    void SetUp() override
    {
        AppTest::SetUp();
        if (!QDBusConnection::sessionBus().isConnected()) {
            // The variable turns a missing bus into a failure, so a run meant to have one cannot
            // pass by skipping every test.
            if (qEnvironmentVariableIsSet("ORVALIS_REQUIRE_SESSION_BUS"))
                FAIL() << "no session bus";
            GTEST_SKIP() << "no session bus";
        }
        ASSERT_TRUE(start({}, true));
        ASSERT_NE(shell->bus(), nullptr);
    }

    // Sends the command as another program does, over a connection of its own.
    QDBusMessage execute(const QString& command)
    {
        // A connection named apart from the service's own, so the call travels through the bus
        // daemon as it would from another program.
        QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
        QDBusMessage call = QDBusMessage::createMethodCall(MainFrameBus::ServiceName, MainFrameBus::ObjectPath,
                                                           QStringLiteral("com.zelvan.Orvalis.MainFrame"),
                                                           QStringLiteral("Execute"));
        call << command;
        // The service lives in this thread: the wait lets its events run.
        return client.call(call, QDBus::BlockWithGui, 60000); // far above an honest command, also on a busy machine
    }

    // An error reply fails the expectation, and its empty argument list gives an invalid value
    // whose toBool is false, so an error also counts as refused.
    bool accepted(const QString& command)
    {
        const QDBusMessage reply = execute(command);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).toBool();
    }
};

TEST_F(MainFrameBusTest, OpenTakesTheFileNameUpToTheLastParenthesis)
{
    // The name itself holds parentheses. The command ends "(2).dta)", so only taking the name up
    // to the last ")" keeps "run (2).dta" whole. The upper-case verb is accepted too.
    const QString file = dataFile(QStringLiteral("run (2).dta"));
    EXPECT_TRUE(accepted(QStringLiteral("[OPEN](") + file + QStringLiteral(")")));
    ASSERT_EQ(frame().documentWindows().size(), 1);
    EXPECT_EQ(frame().documentWindows().first()->TheFileName(), file);
}

TEST_F(MainFrameBusTest, WindowCommandsAreCarriedOut)
{
    EXPECT_TRUE(accepted(QStringLiteral("[little]")));
    EXPECT_TRUE(frame().isMinimized());
    EXPECT_TRUE(accepted(QStringLiteral("[show]")));
    EXPECT_FALSE(frame().isMinimized());
    EXPECT_TRUE(accepted(QStringLiteral("[big]")));
    EXPECT_TRUE(frame().isMaximized());
}

TEST_F(MainFrameBusTest, OtherCommandsAreRefused)
{
    // "[close]" is no known verb, and "open(/x.dta)" lacks the brackets, so both are refused
    // before any file is tried.
    EXPECT_FALSE(accepted(QStringLiteral("[close]")));
    EXPECT_FALSE(accepted(QStringLiteral("open(/x.dta)")));
    EXPECT_FALSE(accepted(QStringLiteral("[open]"))) << "an empty name is tried and does not open";
    EXPECT_TRUE(frame().documentWindows().isEmpty());
}

TEST_F(MainFrameBusTest, AnOpenThatFailsIsRefused)
{
    EXPECT_FALSE(accepted(QStringLiteral("[open](") + dir.filePath(QStringLiteral("missing.dta")) + QStringLiteral(")")));
    EXPECT_TRUE(frame().documentWindows().isEmpty());
}

TEST(MainFrameBus, WithoutABusNothingIsRegistered)
{
    // The handler would accept every command, so a false result here can come only from
    // registration failing on the unconnected connection.
    MainFrameBus bus([](const QString&) { return true; });
    EXPECT_FALSE(bus.registerOn(QDBusConnection(QStringLiteral("never-connected"))));
    EXPECT_FALSE(bus.isRegistered());
}

} // namespace
