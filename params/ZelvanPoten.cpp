/*
 * Fills a Poten from its four line fields: name, real value, reference flag and prompt. It gives
 * Poten a stream layout of Tag, Prompt, Value and Reference, with an empty extended part.
 */
#include "ZelvanPoten.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanPoten::ZelvanPoten(QObject* parent) : ZelvanRealObject(QStringLiteral("ZelvanPoten"), parent) {}

const StreamLayout& ZelvanPoten::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::R4}, {"Reference", VarType::Bool}},
        {}};
    return layout;
}

void ZelvanPoten::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setValue(NumberText::parseSingle(f[1]));
    setReference(NumberText::parseBoolean(f[2]));
    setPrompt(f[3]);
}
