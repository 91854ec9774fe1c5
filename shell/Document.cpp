/*
 * Implements the script-visible Document. It holds a guarded pointer to its window and forwards
 * most members by name through delegate, which turns a missing member or a failed call into an
 * AutomationError. Name, the caption, Show and Menu use the window directly, and the Raise methods
 * re-emit window events as signals for script handlers.
 */
#include "Document.h"

#include "AutomationError.h"
#include "DocumentWindow.h"
#include "MemberCall.h"
#include "ZelvanMenu.h"

#include <QJSEngine>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
const QString ClassName = QStringLiteral("Document");
const QString ProgId = QStringLiteral("ZelvanOrvalis.Document");

// The frame around the window when it stands in the main window's document area.
QWidget* frameOf(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return sub;
    return window;
}
} // namespace

Document::Document(QObject* parent) : QObject(parent)
{
    // CppOwnership stops the JavaScript engine from deleting this object when script references to
    // it are collected.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

DocumentWindow& Document::window() const
{
    if (!m_window)
        throw AutomationError::member(ClassName, QStringLiteral("Window"), QStringLiteral("The document has no window."),
                                      ProgId);
    return *m_window;
}

QVariant Document::delegate(const QString& member, const QVariantList& args) const
{
    const MemberCall::Result r = MemberCall::call(&window(), member, args);
    if (r.missing())
        throw AutomationError::member(ClassName, member, QStringLiteral("The document window does not offer it."), ProgId);
    if (!r.ok())
        throw r.error;
    return r.value;
}

QString Document::Name() const
{
    return window().windowTitle();
}

void Document::setCaption(const QString& caption)
{
    window().setWindowTitle(caption);
}

void Document::Show()
{
    QWidget* frame = frameOf(&window());
    // The subwindow is first made its area's active one, so the document also becomes the active
    // document.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    frame->show();
    frame->setFocus();
}

QObject* Document::Menu() const
{
    return window().Menu();
}

void Document::RaiseKeyPress(qint16& KeyCode, qint16 flags)
{
    // The key code travels inside a QVariant and is read back after emit, so a handler that
    // changes it changes the caller's KeyCode.
    QVariant code(KeyCode);
    emit KeyPress(code, flags);
    KeyCode = qint16(code.toInt());
}
