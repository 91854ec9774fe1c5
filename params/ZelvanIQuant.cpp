/*
 * Defines IQuant's construction with its default prompt and its stream layout of Tag, Prompt and
 * Value. It reads IQuant's three fields as name, integer value and prompt.
 */
#include "ZelvanIQuant.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanIQuant::ZelvanIQuant(QObject* parent) : ZelvanDataObject(QStringLiteral("ZelvanIQuant"), parent) {}

const StreamLayout& ZelvanIQuant::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::I4}},
        {}};
    return layout;
}

void ZelvanIQuant::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setValue(NumberText::parseInteger(f[1]));
    setPrompt(f[2]);
}
