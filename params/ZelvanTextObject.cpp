#include "ZelvanTextObject.h"

#include "AutomationTypes.h"

const StreamLayout& ZelvanTextObject::streamLayout() const
{
    static const StreamLayout layout{{{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Text", VarType::BStr}}, {}};
    return layout;
}

void ZelvanTextObject::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setText(f[1]);
    setPrompt(f[2]);
}
