#pragma once
#include "AutomationError.h"
#include "ByteStream.h"

#include <QIODevice>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QWidget>

// A control class for placement tests ("DocumentTests.TestControl") with the members a control's inner
// object answers, and a page object that reports that ProgID and records the calls it receives.
class TestControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QObject* DataSource MEMBER dataSource)
    Q_PROPERTY(bool Enabled MEMBER enabledValue)
public:
    QObject* dataSource = nullptr;
    bool enabledValue = false;
};

class TestPageObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ProgID MEMBER progId)
    Q_PROPERTY(QString Tag MEMBER tag)
    Q_PROPERTY(QString Parent MEMBER parentText)
    Q_PROPERTY(QObject* DataSource MEMBER dataSource)
    Q_PROPERTY(bool Enabled MEMBER enabledValue)
    Q_PROPERTY(float Top MEMBER top)
    Q_PROPERTY(float Left MEMBER left)
    Q_PROPERTY(float Height MEMBER height)
    Q_PROPERTY(float Width MEMBER width)
public:
    Q_INVOKABLE void SetTheForm(QObject*) { calls << QStringLiteral("SetTheForm"); }
    Q_INVOKABLE void Initialize(QObject* control)
    {
        calls << QStringLiteral("Initialize");
        initialized = control;
    }
    Q_INVOKABLE void PostInitialize(QObject*, bool reloaded = false)
    {
        calls << (reloaded ? QStringLiteral("PostInitialize reloaded") : QStringLiteral("PostInitialize"));
    }

    QString progId = QStringLiteral("DocumentTests.TestControl");
    QString tag;
    QString parentText;
    QObject* dataSource = nullptr;
    bool enabledValue = true;
    float top = -1, left = -1, height = -1, width = -1;
    QObject* initialized = nullptr;
    QStringList calls;
};

// A page object that keeps a text of its own in the document stream through WriteToStream and
// ReadFromStream; with failWrite its WriteToStream writes part of its state and then fails.
class StatePageObject : public TestPageObject
{
    Q_OBJECT
    Q_PROPERTY(bool Derived READ derived)
    Q_PROPERTY(QString SuperID READ superId)
public:
    static const QString ProgId;
    bool derived() const { return true; }
    QString superId() const { return ProgId; }
    Q_INVOKABLE void WriteToStream(QObject* stream)
    {
        ByteStream out(qobject_cast<QIODevice*>(stream));
        out.writeText(text);
        if (failWrite)
            throw AutomationError(QStringLiteral("cannot write"), ProgId);
    }
    Q_INVOKABLE void ReadFromStream(QObject* stream)
    {
        ByteStream in(qobject_cast<QIODevice*>(stream));
        if (!in.readText(text))
            throw AutomationError(QStringLiteral("cannot read"), ProgId);
        ++reads;
    }
    QString text;
    bool failWrite = false;
    int reads = 0;
};
void registerTestControl();
