#pragma once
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
    Q_INVOKABLE void PostInitialize(QObject*) { calls << QStringLiteral("PostInitialize"); }

    QString progId = QStringLiteral("DocumentTests.TestControl");
    QString tag;
    QString parentText;
    QObject* dataSource = nullptr;
    bool enabledValue = true;
    float top = -1, left = -1, height = -1, width = -1;
    QObject* initialized = nullptr;
    QStringList calls;
};

void registerTestControl();
