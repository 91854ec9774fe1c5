/*
 * Streams the real kinds as Tag, Prompt, Value and fills them from a line ordered name, value,
 * prompt.
 */
#include "ZelvanRealObject.h"

#include "AutomationTypes.h"
#include "NumberText.h"

const StreamLayout& ZelvanRealObject::streamLayout() const
{
    static const StreamLayout layout{{{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::R4}}, {}};
    return layout;
}

void ZelvanRealObject::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setValue(NumberText::parseSingle(f[1]));
    setPrompt(f[2]);
}
