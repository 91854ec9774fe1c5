/*
 * Gives Label its stream layout of Tag, Prompt and Text. It reads Label's three fields as name,
 * text and prompt.
 */
#include "ZelvanLabel.h"

#include "AutomationTypes.h"

ZelvanLabel::ZelvanLabel(QObject* parent) : ZelvanDataObject(QStringLiteral("ZelvanLabel"), parent) {}

const StreamLayout& ZelvanLabel::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Text", VarType::BStr}},
        {}};
    return layout;
}

void ZelvanLabel::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setText(f[1]);
    setPrompt(f[2]);
}
