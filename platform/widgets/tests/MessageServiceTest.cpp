/*
 * Tests of MessageService and MessageRecord, driven through their static hooks. A responder set
 * with setResponder gets each shown message, and its return value becomes show()'s answer. An
 * observer set on MessageRecord sees every message, whether a responder answered it or not, until
 * it is cleared. Each test clears the hooks it set, so that they do not carry into later tests.
 */
#include "MessageRecord.h"
#include "MessageService.h"

#include <QList>
#include <gtest/gtest.h>

TEST(MessageService, ResponderSeesAndAnswersEveryMessage)
{
    QList<MessageService::Message> seen;
    MessageService::setResponder([&](const MessageService::Message& m) {
        seen << m;
        return int(MessageService::No);
    });
    EXPECT_EQ(MessageService::show("Save changes?", "Orvalis", MessageService::Icon::Question,
                                   MessageService::Yes | MessageService::No),
              MessageService::No);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].text, QStringLiteral("Save changes?"));
    EXPECT_EQ(seen[0].buttons, MessageService::Yes | MessageService::No);
    // Cleared before the test returns: the responder holds seen by reference, so later messages
    // would write into a list that no longer exists.
    MessageService::setResponder({});

    // Headless without a responder: the first offered button answers, nothing blocks.
    EXPECT_EQ(MessageService::show("x", "t", MessageService::Icon::Warning, MessageService::No | MessageService::Cancel),
              MessageService::No);
}

// The observer sees every message, answered by a responder or not; the record is one line.
TEST(MessageRecord, ObserverSeesEveryMessageAndTheRecordIsOneLine)
{
    QList<MessageService::Message> seen;
    MessageRecord::setObserver([&](const MessageService::Message& m) { seen << m; });
    MessageService::show("first", "t");
    MessageService::setResponder([](const MessageService::Message&) { return int(MessageService::Ok); });
    MessageService::show("second\r\nline", "Title");
    MessageService::setResponder({});
    MessageRecord::setObserver({});
    // Shown after the observer is cleared, so it is not counted: seen stays at two.
    MessageService::show("unseen", "t");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(MessageRecord::recordLine(seen[1]), QStringLiteral("Title: second line"));
    // With an empty title there is no "title: " prefix, and the line break becomes a single blank.
    EXPECT_EQ(MessageRecord::recordLine({QStringLiteral("a\nb"), QString()}), QStringLiteral("a b"));
    EXPECT_FALSE(MessageRecord::hasDisplay()); // the tests run offscreen
}
