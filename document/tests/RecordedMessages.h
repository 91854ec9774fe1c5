#pragma once
#include "MessageService.h"

#include <QStringList>

// Records the message boxes shown while it lives and answers each with OK.
struct RecordedMessages
{
    RecordedMessages()
    {
        MessageService::setResponder([this](const MessageService::Message& m) {
            texts << m.text;
            titles << m.title;
            return int(MessageService::Ok);
        });
    }
    ~RecordedMessages() { MessageService::setResponder(nullptr); }
    QStringList texts;
    QStringList titles;
};
