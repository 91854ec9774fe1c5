/*
 * Fills a MltParam from its six line fields and gives its stream layout. In the line, the
 * selection comes before the value; in the stream, it comes after. The line order is name,
 * selection, value, prompt, selector text and selection text.
 */
#include "ZelvanMltParam.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanMltParam::ZelvanMltParam(QObject* parent) : ZelvanRealObject(QStringLiteral("ZelvanMltParam"), parent) {}

const StreamLayout& ZelvanMltParam::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::R4}, {"Selection", VarType::I4}, {"SelectorString", VarType::BStr}, {"SelectionString", VarType::BStr}},
        {}};
    return layout;
}

void ZelvanMltParam::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setSelection(NumberText::parseInteger(f[1]));
    setValue(NumberText::parseSingle(f[2]));
    setPrompt(f[3]);
    setSelectorString(f[4]);
    setSelectionString(f[5]);
}
