/*
 * Gives the shared integer kinds their stream layout and reads their three base fields. The line
 * order is name, value, prompt, while the stream order is Tag, Prompt, Value.
 */
#include "ZelvanIntegerObject.h"

#include "AutomationTypes.h"
#include "NumberText.h"

const StreamLayout& ZelvanIntegerObject::streamLayout() const
{
    static const StreamLayout layout{{{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::I4}}, {}};
    return layout;
}

void ZelvanIntegerObject::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setValue(NumberText::parseInteger(f[1]));
    setPrompt(f[2]);
}
