/*
 * Forwards Document.Script calls to the attached Script. Every call except Name throws
 * AutomationError when no script is attached or the attached one has been destroyed, since
 * m_script is a QPointer that then reads null.
 */
#include "ZelvanScript.h"

#include "AutomationError.h"
#include "Script.h"

Script& ZelvanScript::script() const
{
    if (!m_script)
        throw AutomationError(QStringLiteral("The document has no analysis script."), QStringLiteral("ZelvanScript"));
    return *m_script;
}

void ZelvanScript::Run(const QString& ModuleName, const QString& Name, const ParamArray& Arguments)
{
    // Example: Run("M", "P", 1, 2) hands ExternalRun a one-item list whose item is the list [1,
    // 2].
    script().ExternalRun(ModuleName, Name, QVariantList{QVariant(Arguments.values)});
}

QString ZelvanScript::GetOption(const QString& KeyName, const QVariant& Default, bool Reloaded) const
{
    // The default reaches the script as text, converted with toString.
    return script().GetOption(KeyName, Default.toString(), Reloaded);
}

void ZelvanScript::SetOption(const QString& KeyName, const QString& Value, bool SaveAsDefault)
{
    script().SetOption(KeyName, Value, SaveAsDefault);
}

QString ZelvanScript::Name() const
{
    // Empty as well when no script is attached, rather than throwing as the other members do.
    return m_script ? m_script->TheFileName() : QString();
}
