#include "ZelvanObject.h"

#include "AutomationTypes.h"

const StreamLayout& ZelvanObject::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Parent", VarType::BStr}}, {}};
    return layout;
}
