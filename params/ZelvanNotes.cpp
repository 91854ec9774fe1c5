/*
 * Gives Notes its stream layout of Tag, Prompt and Text. It reads the Notes fields as name, text
 * and prompt.
 */
#include "ZelvanNotes.h"

#include "AutomationTypes.h"

ZelvanNotes::ZelvanNotes(QObject* parent) : ZelvanDataObject(QStringLiteral("ZelvanNotes"), parent) {}

const StreamLayout& ZelvanNotes::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Text", VarType::BStr}},
        {}};
    return layout;
}

void ZelvanNotes::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setText(f[1]);
    setPrompt(f[2]);
}
