/*
 * Routes a window's events to attached handlers through one event filter object per window. The
 * router is created as a direct child of the window on the first attachment, found again by its
 * object name, and deleted once its last attachment goes. Its handler lists are keyed by event
 * type, and attaching or detaching edits only the list for that type. Because the router is the
 * window's child, destroying the window destroys the router and every list with it.
 */
#include "MSubclass.h"

#include "AutomationError.h"
#include "modUtilities.h"

#include <QHash>
#include <QList>

namespace {

// The shared handling installed on every watched window.
class MessageRouter : public QObject
{
public:
    explicit MessageRouter(QObject* window) : QObject(window) { setObjectName(QStringLiteral("MSubclassRouter")); }

    // Event type, as an int, to its handlers in the order they were attached; a type with no
    // handlers left is erased, so no empty list stays.
    QHash<int, QList<ISubclass*>> handlers;

    // Sums the lists over every event type, so one handler attached for two types counts twice.
    int attachments() const
    {
        int n = 0;
        for (const QList<ISubclass*>& list : handlers)
            n += int(list.size());
        return n;
    }

protected:
    bool eventFilter(QObject* window, QEvent* event) override
    {
        const auto it = handlers.constFind(int(event->type()));
        if (it == handlers.constEnd() || it->isEmpty())
            return false;
        // A copy, as a handler may detach itself while it runs.
        const QList<ISubclass*> list = *it;
        // Ensures the window's own handling runs at most once, when the first handler asks to
        // pre-process and the last asks to post-process.
        bool ownHandlingRan = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            ISubclass* handler = list[i];
            // Only the first handler's response is read before any handler runs; later handlers'
            // responses never trigger pre-processing.
            if (i == 0 && handler->MsgResponse() == emrPreprocess) {
                window->event(event);
                ownHandlingRan = true;
            }
            handler->WindowProc(window, event);
            // Read after the last handler ran, so that handler can still change its response while
            // handling the event; with a single handler both checks apply to it.
            if (i == list.size() - 1 && handler->MsgResponse() == emrPostProcess && !ownHandlingRan) {
                window->event(event);
                ownHandlingRan = true;
            }
        }
        // The window's own handling has run here or must not run.
        return true;
    }
};

MessageRouter* routerOf(const QObject* window)
{
    // A null window gives no router; only a direct child with the router's object name counts.
    return window ? window->findChild<MessageRouter*>(QStringLiteral("MSubclassRouter"), Qt::FindDirectChildrenOnly) : nullptr;
}

[[noreturn]] void raise(qint32 number, const char* description)
{
    throw AutomationError(QLatin1String(description), modUtilities::ProgramFileName() + QStringLiteral(".WindowProc"), number);
}

} // namespace

void MSubclass::AddMessageHandler(ISubclass* handler, QObject* window, QEvent::Type message)
{
    if (!window)
        raise(ErrInvalidWindow, "Invalid window");
    MessageRouter* router = routerOf(window);
    // Duplicates are checked per event type only, so one handler may attach for several types of
    // one window.
    if (router && router->handlers.value(int(message)).contains(handler))
        raise(ErrAlreadyHandled, "Message already handled by another class");
    // The filter is installed once per window; later attachments reuse the same router.
    if (!router) {
        router = new MessageRouter(window);
        window->installEventFilter(router);
    }
    router->handlers[int(message)].append(handler);
}

void MSubclass::RemoveMessageHandler(ISubclass* handler, QObject* window, QEvent::Type message)
{
    MessageRouter* router = routerOf(window);
    if (!router)
        return;
    const auto it = router->handlers.find(int(message));
    if (it == router->handlers.end() || !it->removeOne(handler))
        return;
    if (it->isEmpty())
        router->handlers.erase(it);
    // Removes the filter and the router when no type has a handler left, so the window gets its
    // events untouched again.
    if (router->attachments() == 0) {
        window->removeEventFilter(router);
        delete router;
    }
}

int MSubclass::AttachmentCount(const QObject* window)
{
    const MessageRouter* router = routerOf(window);
    return router ? router->attachments() : 0;
}

bool MSubclass::IsOwnProcessWindow(const QObject* window)
{
    return window != nullptr;
}

bool MSubclass::IsVistaOrLater()
{
    return true;
}

bool MSubclass::IsWindows2000OrXP()
{
    return false;
}
