/*
 * Fills an AeSelect from its five line fields and gives its stream layout. The fields are read as
 * name, selection mask, toggle field, toggle caption and prompt, in that order. Each value goes
 * through its own put, so each change signal fires.
 */
#include "ZelvanAeSelect.h"

#include "AutomationTypes.h"
#include "NumberText.h"

ZelvanAeSelect::ZelvanAeSelect(QObject* parent) : ZelvanDataObject(QStringLiteral("No Description"), parent) {}

const StreamLayout& ZelvanAeSelect::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Value", VarType::I4}, {"ShowToggle", VarType::Bool}, {"Toggle", VarType::Bool}, {"TogglePrompt", VarType::BStr}},
        {}};
    return layout;
}

void ZelvanAeSelect::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setValue(NumberText::parseHexMask(f[1]));
    applyToggleField(f[2]);
    setTogglePrompt(f[3]);
    setPrompt(f[4]);
}

void ZelvanAeSelect::applyToggleField(const QString& field)
{
    // A toggle that is not offered is also put unchecked, whatever its text.
    const bool offered = field != QLatin1String("NIL");
    setToggle(offered && NumberText::parseBoolean(field));
    setShowToggle(offered);
}
