/*
 * Streams a Selector as Tag, Prompt and an integer (I4) Value, and fills one from a line of name,
 * integer and prompt.
 */
#include "ZelvanSelector.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanSelector::ZelvanSelector(QObject* parent) : ZelvanDataObject(QStringLiteral("ZelvanSelector"), parent) {}

const StreamLayout& ZelvanSelector::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::I4}},
        {}};
    return layout;
}

void ZelvanSelector::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setValue(NumberText::parseInteger(f[1]));
    setPrompt(f[2]);
}
