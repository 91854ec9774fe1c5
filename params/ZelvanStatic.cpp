/*
 * Streams a Static as Tag, Prompt, Text and fills one from a line of name, text and prompt;
 * setText may refuse an overlong text.
 */
#include "ZelvanStatic.h"

#include "AutomationTypes.h"

ZelvanStatic::ZelvanStatic(QObject* parent) : ZelvanDataObject(QStringLiteral("ZelvanStatic"), parent) {}

const StreamLayout& ZelvanStatic::streamLayout() const
{
    static const StreamLayout layout{
        {{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Text", VarType::BStr}},
        {}};
    return layout;
}

void ZelvanStatic::applyFields(const QStringList& f)
{
    setTag(f[0]);
    setText(f[1]);
    setPrompt(f[2]);
}
