#pragma once
#include "MessageService.h"

#include <deque>
#include <vector>

// A message-box responder for the shell's tests: every message is recorded; the queued answers come
// first, then the first of OK, Yes, No and Cancel that the message offers.
inline MessageService::Responder queuedMessageAnswers(std::vector<MessageService::Message>& messages,
                                                      std::deque<int>& answers)
{
    return [&messages, &answers](const MessageService::Message& m) {
        messages.push_back(m);
        if (!answers.empty()) {
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        for (int b : {MessageService::Ok, MessageService::Yes, MessageService::No, MessageService::Cancel})
            if (m.buttons & b)
                return b;
        return int(MessageService::Ok);
    };
}
