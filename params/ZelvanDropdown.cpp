/*
 * Fills a Dropdown from its four line fields: name, integer value, prompt and selector text. Its
 * stream layout puts SelectorString in the extended part, after the three base entries.
 */
#include "ZelvanDropdown.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanDropdown::ZelvanDropdown(QObject* parent) : ZelvanIntegerObject(QStringLiteral("ZelvanDropdown"), parent) {}

const StreamLayout& ZelvanDropdown::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::I4}},
        {{"SelectorString", VarType::BStr}}};
    return layout;
}

void ZelvanDropdown::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setValue(NumberText::parseInteger(f[1]));
    setPrompt(f[2]);
    setSelectorString(f[3]);
}
