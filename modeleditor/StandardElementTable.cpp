// STAND-IN, built only when the analysis library is not part of the build: the standard elements written
// out here, with the names, units and default limits the component library gives, and no plug-in elements.
// Builds that include the analysis library read both from it (ComponentLibraryCatalogue.cpp).
#include "CatalogueLoader.h"

namespace {

struct StandardParam
{
    const char* name;
    const char* units;
    const char* normUnits;
    int ulTest;
    float ulValue;
    int llTest;
    float llValue;
};

const StandardParam Resistance{"R", "ohms", "ohms*cm^2", 0, 0.0f, 1, 0.0f};
const StandardParam Capacitance{"C", "F", "F/cm^2", 0, 0.0f, 1, 0.0f};
const StandardParam Inductance{"L", "H", "H*cm^2", 0, 0.0f, 1, 0.0f};
const StandardParam Warburg{"W", "S*s^(1/2)", "S*s^(1/2)/cm^2", 0, 0.0f, 0, 0.0f};
const StandardParam CpeAdmittance{"Yo", "S*s^a", "S*s^a/cm^2", 0, 0.0f, 1, 0.0f};
const StandardParam CpeExponent{"a", "", "", 1, 1.0f, 1, 0.0f};
const StandardParam DiffusionAdmittance{"Yo", "S*s^(1/2)", "S*s^(1/2)/cm^2", 0, 0.0f, 0, 0.0f};
const StandardParam DiffusionTime{"B", "sec^(1/2)", "sec^(1/2)", 0, 0.0f, 0, 0.0f};
const StandardParam RateConstant{"K", "1/s", "1/s", 0, 0.0f, 0, 0.0f};

struct StandardElement
{
    const char* name;
    std::initializer_list<const StandardParam*> params;
};

ComponentType toType(const StandardElement& e)
{
    ComponentType t;
    t.TypeName = QString::fromLatin1(e.name);
    t.Description = standardElementDescription(t.TypeName);
    for (const StandardParam* p : e.params)
        t.Params << ElementParamDefault{QString::fromLatin1(p->name), QString::fromLatin1(p->units),
                                        QString::fromLatin1(p->normUnits), p->ulTest, p->llTest, p->ulValue, p->llValue};
    return t;
}

} // namespace

ElementCatalogue standardElementCatalogue()
{
    const StandardElement elements[] = {
        {"Cres", {&Resistance}},
        {"Ccap", {&Capacitance}},
        {"Cind", {&Inductance}},
        {"Cwar", {&Warburg}},
        {"Ccpe", {&CpeAdmittance, &CpeExponent}},
        {"Ctanhyp", {&DiffusionAdmittance, &DiffusionTime}},
        {"Ccothyp", {&DiffusionAdmittance, &DiffusionTime}},
        {"Cger", {&DiffusionAdmittance, &RateConstant}},
    };
    ElementCatalogue catalogue;
    for (const StandardElement& e : elements)
        catalogue.addStandard(toType(e));
    return catalogue;
}

ElementCatalogue loadElementCatalogue(int* refused)
{
    if (refused)
        *refused = 0;
    return standardElementCatalogue();
}

