/*
 * Sends every message box through one function. An installed observer sees each message first. An
 * installed responder then answers in place of a window. Without a display, the first button
 * offered answers. Otherwise a QMessageBox is shown and its button is mapped back. The observer
 * and responder are function-local statics shared by all callers and replaced by the setters.
 */
#include "MessageService.h"
#include "MessageRecord.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

// Empty until setResponder installs one; an empty responder lets show open a real box.
MessageService::Responder& responder()
{
    static MessageService::Responder r;
    return r;
}

MessageRecord::Observer& observer()
{
    static MessageRecord::Observer o;
    return o;
}

QMessageBox::Icon boxIcon(MessageService::Icon icon)
{
    switch (icon) {
    case MessageService::Icon::Information: return QMessageBox::Information;
    case MessageService::Icon::Warning: return QMessageBox::Warning;
    case MessageService::Icon::Critical: return QMessageBox::Critical;
    case MessageService::Icon::Question: return QMessageBox::Question;
    case MessageService::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonMap
{
    MessageService::Button ours;
    QMessageBox::StandardButton theirs;
};
// Sets both the order in which buttons are added to the box and the order firstOffered searches.
constexpr ButtonMap Buttons[] = {
    {MessageService::Ok, QMessageBox::Ok},         {MessageService::Yes, QMessageBox::Yes},
    {MessageService::Retry, QMessageBox::Retry},   {MessageService::Ignore, QMessageBox::Ignore},
    {MessageService::No, QMessageBox::No},         {MessageService::Cancel, QMessageBox::Cancel},
    {MessageService::Abort, QMessageBox::Abort},
};

// For No|Cancel (8|2) the search passes Ok, Yes, Retry and Ignore and returns No. With no known
// bit set, Ok is returned.
int firstOffered(int buttons)
{
    for (const ButtonMap& b : Buttons)
        if (buttons & b.ours)
            return b.ours;
    return MessageService::Ok;
}

} // namespace

int MessageService::show(const QString& text, const QString& title, Icon icon, int buttons, QWidget* parent)
{
    if (buttons == 0)
        buttons = Ok;
    // The observer runs before the responder, so it also sees messages that a responder answers.
    if (observer())
        observer()(Message{text, title, icon, buttons});
    if (responder())
        return responder()(Message{text, title, icon, buttons});
    if (!MessageRecord::hasDisplay())
        return firstOffered(buttons);

    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, parent);
    for (const ButtonMap& b : Buttons)
        if (buttons & b.ours)
            box.addButton(b.theirs);
    const int chosen = box.exec();
    for (const ButtonMap& b : Buttons)
        if (chosen == b.theirs)
            return b.ours;
    // A result that is not one of the mapped buttons counts as Cancel when Cancel was offered,
    // otherwise as the first offered button.
    return (buttons & Cancel) ? Cancel : firstOffered(buttons);
}

bool MessageRecord::hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void MessageService::setResponder(Responder r)
{
    responder() = std::move(r);
}

void MessageRecord::setObserver(Observer o)
{
    observer() = std::move(o);
}

QString MessageRecord::recordLine(const MessageService::Message& message)
{
    QString text = message.text;
    // CR LF is replaced first so that it becomes one blank, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return message.title.isEmpty() ? text : message.title + QLatin1String(": ") + text;
}
