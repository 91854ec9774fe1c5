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
    MessageService::setResponder({});

    // Headless without a responder: the first offered button answers, nothing blocks.
    EXPECT_EQ(MessageService::show("x", "t", MessageService::Icon::Warning, MessageService::No | MessageService::Cancel),
              MessageService::No);
}
