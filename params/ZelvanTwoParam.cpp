/*
 * Streams a TwoParam in seven fields and fills one from a line; the order of the line differs from
 * that of the stream.
 */
#include "ZelvanTwoParam.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanTwoParam::ZelvanTwoParam(QObject* parent) : ZelvanDataObject(QStringLiteral("ZelvanTwoParam"), parent) {}

const StreamLayout& ZelvanTwoParam::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value2", VarType::R4}, {"Value1", VarType::R4}, {"Check", VarType::Bool}, {"Value2Prompt", VarType::BStr}, {"Value1Prompt", VarType::BStr}},
        {}};
    return layout;
}

// Line order: name, check, value 1, value 2, prompt, value 1 prompt, value 2 prompt. The stream
// lists Value2 before Value1.
void ZelvanTwoParam::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setCheck(NumberText::parseBoolean(f[1]));
    setValue1(NumberText::parseSingle(f[2]));
    setValue2(NumberText::parseSingle(f[3]));
    setPrompt(f[4]);
    setValue1Prompt(f[5]);
    setValue2Prompt(f[6]);
}
