#include "ZelvanScript.h"

#include "AutomationError.h"
#include "Script.h"

Script& ZelvanScript::script() const
{
    if (!m_script)
        throw AutomationError(QStringLiteral("The document has no analysis script."), QStringLiteral("ZelvanScript"));
    return *m_script;
}

void ZelvanScript::Run(const QString& ModuleName, const QString& Name, const QVariant& a1, const QVariant& a2,
                       const QVariant& a3, const QVariant& a4, const QVariant& a5, const QVariant& a6,
                       const QVariant& a7, const QVariant& a8)
{
    QVariantList values{a1, a2, a3, a4, a5, a6, a7, a8};
    while (!values.isEmpty() && !values.back().isValid())
        values.removeLast();
    script().ExternalRun(ModuleName, Name, QVariantList{QVariant(values)});
}

QString ZelvanScript::GetOption(const QString& KeyName, const QVariant& Default, bool Reloaded) const
{
    return script().GetOption(KeyName, Default.toString(), Reloaded);
}

void ZelvanScript::SetOption(const QString& KeyName, const QString& Value, bool SaveAsDefault)
{
    script().SetOption(KeyName, Value, SaveAsDefault);
}

QString ZelvanScript::Name() const
{
    return m_script ? m_script->TheFileName() : QString();
}
