/*
 * Streams a Toggle as Tag, Prompt, Check and fills one from a line of name, boolean and prompt.
 */
#include "ZelvanToggle.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanToggle::ZelvanToggle(QObject* parent) : ZelvanDataObject(QStringLiteral("ZelvanToggle"), parent) {}

const StreamLayout& ZelvanToggle::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Check", VarType::Bool}},
        {}};
    return layout;
}

void ZelvanToggle::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setCheck(NumberText::parseBoolean(f[1]));
    setPrompt(f[2]);
}
