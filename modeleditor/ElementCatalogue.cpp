/*
 * Keeps the editor's element types in two lists, standard then plug-in, and answers look-ups by
 * type name over both as if they were one table. Both add methods apply the same placeability test
 * and a per-list capacity. FindComponentType gives the combined index, type turns that index back
 * into an entry, and param narrows it to one parameter. The Default getters each read one field of
 * that parameter through a single member-pointer template.
 */
#include "ElementCatalogue.h"

namespace {
// A type can be placed only with a non-empty name and 1 to MaxParams parameters, so a type with no
// parameters is refused.
bool placeable(const ComponentType& type)
{
    return !type.TypeName.isEmpty() && type.ParamCount() > 0 && type.ParamCount() <= ElementCatalogue::MaxParams;
}
} // namespace

bool ElementCatalogue::addStandard(const ComponentType& type)
{
    if (!placeable(type) || m_standard.size() >= StandardCount)
        return false;
    m_standard << type;
    return true;
}

bool ElementCatalogue::addPlugIn(const ComponentType& type)
{
    if (!placeable(type) || m_plugIns.size() >= PlugInRoom)
        return false;
    m_plugIns << type;
    return true;
}

// Standard entries are searched first, so a plug-in whose name equals a standard name in any
// letter case is never found, and within a list the first match wins. Example: the third plug-in
// gives 8 + 2 = 10.
int ElementCatalogue::FindComponentType(const QString& name) const
{
    for (int i = 0; i < m_standard.size(); ++i)
        if (m_standard[i].TypeName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < m_plugIns.size(); ++i)
        if (m_plugIns[i].TypeName.compare(name, Qt::CaseInsensitive) == 0)
            return StandardCount + i;
    return -1;
}

const ComponentType* ElementCatalogue::type(const QString& name) const
{
    const int i = FindComponentType(name);
    if (i < 0)
        return nullptr;
    // An index below StandardCount belongs to the standard list; otherwise StandardCount is
    // subtracted, so 10 maps to plug-in entry 2.
    return i < StandardCount ? &m_standard[i] : &m_plugIns[i - StandardCount];
}

const ElementParamDefault* ElementCatalogue::param(const QString& name, int j) const
{
    const ComponentType* t = type(name);
    // An unknown name, or j outside 0 to ParamCount - 1, gives null rather than reading out of
    // range.
    return t && j >= 0 && j < t->ParamCount() ? &t->Params[j] : nullptr;
}

template <typename T>
T ElementCatalogue::defaultOf(const QString& name, int j, T ElementParamDefault::*field) const
{
    const ElementParamDefault* p = param(name, j);
    return p ? p->*field : T{};
}

// Each getter passes a pointer to one member of ElementParamDefault, so all seven share the same
// look-up and the same fallback.
QString ElementCatalogue::DefaultParamName(const QString& name, int j) const { return defaultOf(name, j, &ElementParamDefault::Name); }
QString ElementCatalogue::DefaultUnits(const QString& name, int j) const { return defaultOf(name, j, &ElementParamDefault::Units); }
QString ElementCatalogue::DefaultNormUnits(const QString& name, int j) const { return defaultOf(name, j, &ElementParamDefault::NormUnits); }
int ElementCatalogue::DefaultLLEnabled(const QString& name, int j) const { return defaultOf(name, j, &ElementParamDefault::LLTest); }
int ElementCatalogue::DefaultULEnabled(const QString& name, int j) const { return defaultOf(name, j, &ElementParamDefault::ULTest); }
float ElementCatalogue::DefaultLLValue(const QString& name, int j) const { return defaultOf(name, j, &ElementParamDefault::LLValue); }
float ElementCatalogue::DefaultULValue(const QString& name, int j) const { return defaultOf(name, j, &ElementParamDefault::ULValue); }
