#pragma once
#include "ParamArray.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class Script;

// A document's analysis script as scripts see it (Document.Script).
class ZelvanScript : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)
public:
    explicit ZelvanScript(QObject* parent = nullptr) : QObject(parent) {}

    void SetTheScript(Script* script) { m_script = script; }
    Script* theScript() const { return m_script; }

    // Any number of arguments: the procedure receives one argument, an array whose single element is the
    // array of the values given.
    Q_INVOKABLE void Run(const QString& ModuleName, const QString& Name, const ParamArray& Arguments);
    template <typename... Values>
    void Run(const QString& ModuleName, const QString& Name, const Values&... values)
    {
        Run(ModuleName, Name, ParamArray{QVariantList{QVariant(values)...}});
    }
    Q_INVOKABLE QString GetOption(const QString& KeyName, const QVariant& Default, bool Reloaded) const;
    Q_INVOKABLE void SetOption(const QString& KeyName, const QString& Value, bool SaveAsDefault);
    // The script's full path; empty for a new script.
    QString Name() const;

private:
    Script& script() const;

    QPointer<Script> m_script;
};
