#pragma once
#include <QString>
#include <functional>

class QWidget;

// Every message box of the programs goes through here, so that tests can read and answer them.
class MessageService
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Retry = 0x10, Abort = 0x20, Ignore = 0x40 };

    struct Message
    {
        QString text;
        QString title;
        Icon icon = Icon::None;
        int buttons = Ok; // a combination of Button values
    };
    using Responder = std::function<int(const Message&)>;

    // Shows the message and returns the button chosen (one Button value). With a responder installed the
    // responder answers instead and no window opens. With no responder and no display, the first button
    // offered in the order Ok, Yes, Retry, Ignore, No, Cancel, Abort answers.
    static int show(const QString& text, const QString& title, Icon icon = Icon::None, int buttons = Ok,
                    QWidget* parent = nullptr);

    // Installs a responder (tests); an empty one restores the real message box.
    static void setResponder(Responder responder);
};
