#pragma once
#include "MessageService.h"

#include <QString>
#include <functional>

// The record of the messages a program shows: what sees every message, and the form a headless run
// writes it in.
namespace MessageRecord {

// Sees every message before it is answered.
using Observer = std::function<void(const MessageService::Message&)>;
// Installs an observer; an empty one removes it.
void setObserver(Observer observer);

// False when the program runs without a display (the offscreen or minimal platform).
bool hasDisplay();

// "<title>: <text>" (the text alone without a title), line ends inside the text written as blanks so that
// the record is one line.
QString recordLine(const MessageService::Message& message);

} // namespace MessageRecord
