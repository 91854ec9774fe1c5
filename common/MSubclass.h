#pragma once
#include "ISubclass.h"

#include <QEvent>

// Attaches handlers (ISubclass) to one kind of event of one window. An event filter on the window routes
// each attached event to its handlers: the first handler's MsgResponse decides whether the window's own
// handling runs first (emrPreprocess), the last handler's, read after it ran, whether it runs afterwards
// (emrPostProcess); it runs at most once per event, and never with emrConsume. Other events reach the
// window untouched. A handler must stay alive while it is attached; a window that is destroyed takes
// its attachments with it.
//
// Errors are AutomationErrors numbered 0x80040000 plus the code, with the source "<program>.WindowProc".
namespace MSubclass {

constexpr qint32 ErrCantSubclass = qint32(0x80040000 + 13081);   // "Can't subclass window"
constexpr qint32 ErrAlreadyHandled = qint32(0x80040000 + 13082); // "Message already handled by another class"
constexpr qint32 ErrInvalidWindow = qint32(0x80040000 + 13083);  // "Invalid window"
constexpr qint32 ErrExternalWindow = qint32(0x80040000 + 13084); // "Can't modify external window"

// Raises ErrInvalidWindow for no window, ErrAlreadyHandled (and changes nothing) when the handler is
// already attached for that window and event.
void AddMessageHandler(ISubclass* handler, QObject* window, QEvent::Type message);
// Detaches the handler; a handler that is not attached changes nothing.
void RemoveMessageHandler(ISubclass* handler, QObject* window, QEvent::Type message);

// Attachments on a window over all its events (0 when it is not watched).
int AttachmentCount(const QObject* window);

// Every window of a Qt program belongs to its own process.
bool IsOwnProcessWindow(const QObject* window);
// The file dialogs always take the modern road.
bool IsVistaOrLater();
bool IsWindows2000OrXP();

} // namespace MSubclass
