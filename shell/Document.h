#pragma once
#include "DocumentWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>


// One document window as scripts see it. Each document window makes its own and binds it; the members hand
// over to the window (by member name, so that a window answers them as its own invokable members).
class Document : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString Path READ Path)
    Q_PROPERTY(QString Caption READ Name WRITE setCaption)
    Q_PROPERTY(QVariant Reloaded READ Reloaded)
    Q_PROPERTY(QVariant CurrentOverlayFile READ CurrentOverlayFile)
    Q_PROPERTY(QString Notify READ Notify WRITE setNotify)
    Q_PROPERTY(QString AnalysisTag READ AnalysisTag WRITE setAnalysisTag)
public:
    // The document window's: scripts that reach it never own it.
    explicit Document(QObject* parent = nullptr);

    QString Name() const;
    QString Path() const { return Name(); }
    void setCaption(const QString& caption);
    QVariant Reloaded() const { return delegate(QStringLiteral("Reloaded")); }
    QVariant CurrentOverlayFile() const { return delegate(QStringLiteral("CurrentOverlayFile")); }
    QString Notify() const { return delegate(QStringLiteral("Notify")).toString(); }
    void setNotify(const QString& text) { delegate(QStringLiteral("Notify"), {text}); }
    QString AnalysisTag() const { return delegate(QStringLiteral("AnalysisTag")).toString(); }
    void setAnalysisTag(const QString& tag) { delegate(QStringLiteral("AnalysisTag"), {tag}); }

    Q_INVOKABLE void Show();
    Q_INVOKABLE QObject* Menu() const;
    Q_INVOKABLE QVariant Initialized() const { return delegate(QStringLiteral("Initialized")); }
    Q_INVOKABLE QVariant Objects() const { return delegate(QStringLiteral("Objects")); }
    Q_INVOKABLE QVariant Pages() const { return delegate(QStringLiteral("Pages")); }
    Q_INVOKABLE QVariant Files() const { return delegate(QStringLiteral("colFiles")); }
    Q_INVOKABLE void Refresh() { delegate(QStringLiteral("InternalRefresh")); }
    Q_INVOKABLE QVariant Script() const { return delegate(QStringLiteral("ZelvanScript")); }
    Q_INVOKABLE void Reload() { delegate(QStringLiteral("InternalReload")); }

    // Within the program.
    void SetTheDoc(DocumentWindow* window) { m_window = window; }
    DocumentWindow* GetTheDoc() const { return m_window; }
    // Called once the window bound this object to its "ThisDocument" host item. The script host reads the
    // item's members from the object itself, so no type entry needs to be made.
    void AddNameEntry() {}
    void RaiseKeyPress(qint16& KeyCode, qint16 flags);
    void RaiseUnload() { emit Unload(); }
    void RaiseLoad() { emit Load(); }
    void RaiseResize(qint32 Width, qint32 Height) { emit Resize(Width, Height); }

signals:
    // A handler may change the key code through the holder's value.
    void KeyPress(QVariant KeyCode, qint16 flags);
    void Unload();
    void Load();
    void Resize(qint32 Width, qint32 Height);

private:
    DocumentWindow& window() const;
    // Calls the window's member of that name; a missing member or a failure is thrown (AutomationError).
    QVariant delegate(const QString& member, const QVariantList& args = {}) const;

    QPointer<DocumentWindow> m_window;
};
