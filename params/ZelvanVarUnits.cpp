/*
 * Streams a VarUnits in seven fields and fills one from a six-field line, deriving Multiplier
 * instead of reading it.
 */
#include "ZelvanVarUnits.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanVarUnits::ZelvanVarUnits(QObject* parent) : ZelvanRealObject(QStringLiteral("ZelvanVarUnits"), parent) {}

const StreamLayout& ZelvanVarUnits::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::R4}, {"ValueDescription", VarType::BStr}, {"SIValue", VarType::R4}, {"SIUnits", VarType::BStr}, {"Multiplier", VarType::R4}},
        {}};
    return layout;
}

void ZelvanVarUnits::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setSIValue(NumberText::parseSingle(f[1]));
    setSIUnits(f[2]);
    setValue(NumberText::parseSingle(f[3]));
    setValueDescription(f[4]);
    setPrompt(f[5]);
    // No test for zero: a zero Value gives an infinite or not-a-number Multiplier.
    setMultiplier(siValue() / value());
}
