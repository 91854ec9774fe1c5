/*
 * Describes how a Quant is streamed (Tag, Prompt, Value) and fills one from a line whose fields
 * are name, value and prompt.
 */
#include "ZelvanQuant.h"

#include "AutomationTypes.h"
#include "NumberText.h"

namespace {
// Narrows the parsed real to float.
float real(const QString& field) { return float(NumberText::parseReal(field)); }
} // namespace

ZelvanQuant::ZelvanQuant(QObject* parent) : ZelvanDataObject(QStringLiteral("ZelvanQuant"), parent) {}

const StreamLayout& ZelvanQuant::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::R4}},
        {}};
    return layout;
}

void ZelvanQuant::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setValue(real(f[1]));
    setPrompt(f[2]);
}
