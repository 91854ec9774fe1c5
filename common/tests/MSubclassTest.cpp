/*
 * Checks how MSubclass routes a window's events through ISubclass handlers. Each handler's
 * EMsgResponse decides whether it runs before, after or instead of the window's own event(). The
 * tests also cover attaching, counting and detaching per event type, and the errors for refused
 * attachments. A Window that logs "own" and a Handler that logs its name both append to the
 * fixture's one QStringList. Each send() call therefore returns the order in which the handlers
 * and the window saw a single event.
 */
#include "AutomationError.h"
#include "MSubclass.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Two distinct user-range types, so a test can show that a type with no attached handler reaches
// only the window.
const QEvent::Type Watched = QEvent::Type(QEvent::User + 1);
const QEvent::Type Other = QEvent::Type(QEvent::User + 2);

// A window that writes down its own handling of the two test events.
class Window : public QWidget
{
public:
    // Must point at a live list before either test event arrives, because event() writes through
    // it without a check; the fixture's constructor sets it.
    QStringList* log = nullptr;

protected:
    // Swallows both test events so QWidget never sees them; the "own" entry marks where the
    // window's handling fell relative to the handlers.
    bool event(QEvent* e) override
    {
        if (e->type() == Watched || e->type() == Other) {
            *log << QStringLiteral("own");
            return true;
        }
        return QWidget::event(e);
    }
};

class Handler : public ISubclass
{
public:
    Handler(QString name, EMsgResponse response, QStringList& log) : m_name(std::move(name)), m_log(log)
    {
        setMsgResponse(response);
    }
    // The tests compare only where its name lands in the log; they never look at the returned
    // value.
    qint32 WindowProc(QObject*, QEvent*) override
    {
        m_log << m_name;
        return 0;
    }

private:
    QString m_name;
    // Refers to the fixture's log, so a Handler must not outlive the fixture that created it.
    QStringList& m_log;
};

class SubclassTest : public ::testing::Test
{
protected:
    SubclassTest() { window.log = &log; }
    QStringList send(QEvent::Type type)
    {
        // Clearing first makes each returned list describe this one event only.
        log.clear();
        QEvent e(type);
        // sendEvent delivers synchronously, so the log is complete once it returns.
        QCoreApplication::sendEvent(&window, &e);
        return log;
    }
    QStringList log;
    Window window;
};

TEST_F(SubclassTest, ResponsesOrderTheWindowsOwnHandling)
{
    const struct
    {
        EMsgResponse response;
        QStringList expected;
    } cases[] = {
        {emrPostProcess, {QStringLiteral("h"), QStringLiteral("own")}},
        {emrPreprocess, {QStringLiteral("own"), QStringLiteral("h")}},
        {emrConsume, {QStringLiteral("h")}},
    };
    // For each response, the handler's entry comes before "own" with emrPostProcess and after it
    // with emrPreprocess, and with emrConsume the window never sees the event.
    for (const auto& c : cases) {
        Handler h(QStringLiteral("h"), c.response, log);
        MSubclass::AddMessageHandler(&h, &window, Watched);
        EXPECT_EQ(send(Watched), c.expected) << c.response;
        // Other has no handler, so only the window's own entry appears.
        EXPECT_EQ(send(Other), QStringList{QStringLiteral("own")});
        MSubclass::RemoveMessageHandler(&h, &window, Watched);
    }
    // After every case has detached its handler, the window alone handles the watched type again.
    EXPECT_EQ(send(Watched), QStringList{QStringLiteral("own")});
}

TEST_F(SubclassTest, FirstHandlerDecidesBeforeAndLastAfter)
{
    Handler first(QStringLiteral("first"), emrPreprocess, log);
    Handler last(QStringLiteral("last"), emrPostProcess, log);
    MSubclass::AddMessageHandler(&first, &window, Watched);
    MSubclass::AddMessageHandler(&last, &window, Watched);
    // The window comes first, then both handlers in attachment order, even though "last" was
    // attached with emrPostProcess, which alone put the handler before "own".
    EXPECT_EQ(send(Watched), (QStringList{QStringLiteral("own"), QStringLiteral("first"), QStringLiteral("last")}));
}

TEST_F(SubclassTest, AttachmentsAreCountedAndUndone)
{
    Handler h(QStringLiteral("h"), emrPostProcess, log);
    MSubclass::AddMessageHandler(&h, &window, Watched);
    MSubclass::AddMessageHandler(&h, &window, Other);
    // One handler attached to two types counts as two attachments on the window.
    EXPECT_EQ(MSubclass::AttachmentCount(&window), 2);
    MSubclass::RemoveMessageHandler(&h, &window, Watched);
    EXPECT_EQ(MSubclass::AttachmentCount(&window), 1);
    // The attachment that remains still routes Other through the handler.
    EXPECT_EQ(send(Other), (QStringList{QStringLiteral("h"), QStringLiteral("own")}));
    MSubclass::RemoveMessageHandler(&h, &window, Other);
    EXPECT_EQ(MSubclass::AttachmentCount(&window), 0);
    // Once the count reaches zero, no child object named MSubclassRouter is left on the window.
    EXPECT_EQ(window.findChildren<QObject*>(QStringLiteral("MSubclassRouter")).size(), 0);
    MSubclass::RemoveMessageHandler(&h, &window, Other); // not attached: nothing happens
}

TEST_F(SubclassTest, RefusedAttachments)
{
    Handler h(QStringLiteral("h"), emrPostProcess, log);
    try {
        MSubclass::AddMessageHandler(&h, nullptr, Watched);
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        // A null window is refused with an AutomationError whose number, description and source
        // are all checked.
        EXPECT_EQ(e.number(), -2147208421);
        EXPECT_EQ(e.description(), QStringLiteral("Invalid window"));
        EXPECT_EQ(e.source(), QStringLiteral("common_tests.WindowProc"));
    }
    MSubclass::AddMessageHandler(&h, &window, Watched);
    try {
        // Attaching the same handler to the same window and type a second time is refused.
        MSubclass::AddMessageHandler(&h, &window, Watched);
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), -2147208422);
        EXPECT_EQ(e.description(), QStringLiteral("Message already handled by another class"));
    }
    // The refused second call left the first attachment in place.
    EXPECT_EQ(MSubclass::AttachmentCount(&window), 1);
}

TEST(SystemTests, LinuxAnswers)
{
    // These queries give fixed answers here, and a freshly made QObject is reported as belonging
    // to this process.
    EXPECT_TRUE(MSubclass::IsVistaOrLater());
    EXPECT_FALSE(MSubclass::IsWindows2000OrXP());
    QObject o;
    EXPECT_TRUE(MSubclass::IsOwnProcessWindow(&o));
}

} // namespace
