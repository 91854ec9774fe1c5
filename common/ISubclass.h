#pragma once
#include <QObject>

class QEvent;

// How a handler attached to a window's events (MSubclass) combines with the window's own handling.
enum EMsgResponse {
    emrConsume = 0,     // the window's own handling does not run
    emrPostProcess = 1, // the window's own handling runs after the handlers
    emrPreprocess = 2,  // the window's own handling runs before the handlers
};

// What an object implements to receive the events of one kind of one window. This base keeps
// MsgResponse as a stored value and answers every event with 0.
class ISubclass
{
public:
    virtual ~ISubclass() = default;

    virtual EMsgResponse MsgResponse() const { return m_response; }
    virtual void setMsgResponse(EMsgResponse response) { m_response = response; }
    virtual qint32 WindowProc(QObject* window, QEvent* event)
    {
        Q_UNUSED(window);
        Q_UNUSED(event);
        return 0;
    }

private:
    EMsgResponse m_response = emrConsume;
};
