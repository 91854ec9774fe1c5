/*
 * Gives the plain parameter object its stream layout: the three base texts in order and no
 * extension fields, so it saves under FormatVersion.
 */
#include "QuilletZelvanObject.h"

#include "AutomationTypes.h"

namespace Quillet {

const StreamLayout& ZelvanObject::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Parent", VarType::BStr}}, {}};
    return layout;
}

} // namespace Quillet
