/*
 * Fills a OneParam from its five line fields: name, check flag, real value, prompt and value
 * prompt, in that order. Its stream layout puts Tag and Prompt in the extended part.
 */
#include "ZelvanOneParam.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanOneParam::ZelvanOneParam(QObject* parent) : ZelvanRealObject(QStringLiteral("ZelvanOneParam"), parent) {}

const StreamLayout& ZelvanOneParam::streamLayout() const
{
    static const StreamLayout layout{
        {{"Value", VarType::R4}, {"Check", VarType::Bool}, {"ValuePrompt", VarType::BStr}},
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}}};
    return layout;
}

void ZelvanOneParam::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setCheck(NumberText::parseBoolean(f[1]));
    setValue(NumberText::parseSingle(f[2]));
    setPrompt(f[3]);
    setValuePrompt(f[4]);
}
