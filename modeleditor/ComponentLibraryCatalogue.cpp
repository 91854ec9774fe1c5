// The element table from the component library of the analysis library: its eight standard elements with
// their pictures, and the plug-in elements of the "Extended Components" folder.
#include "CatalogueLoader.h"
#include "ComponentLibrary.h"

namespace {

// Copies one library component into a catalogue type: its name, library path and picture carry
// over unchanged, the description is whatever the caller passes, and each parameter's enabled
// flags for the limits become 1 or 0 while the limits are narrowed to float.
ComponentType toType(const ComponentInfo& info, const QString& description)
{
    ComponentType t;
    t.TypeName = info.name;
    t.Description = description;
    t.LibraryPath = info.libraryPath;
    t.Bitmap = ComponentLibrary::componentBitmap(info);
    for (const ComponentParameterInfo& p : info.parameters)
        t.Params << ElementParamDefault{p.name,
                                        p.units,
                                        p.unitsNormalized,
                                        p.upperLimitEnabled ? 1 : 0,
                                        p.lowerLimitEnabled ? 1 : 0,
                                        float(p.upperLimit),
                                        float(p.lowerLimit)};
    return t;
}

} // namespace

// Builds the standard catalogue from the library's standard components, each described by the text
// that standardElementDescription gives for its name.
ElementCatalogue standardElementCatalogue()
{
    ElementCatalogue catalogue;
    for (const ComponentInfo& info : ComponentLibrary::standardComponents())
        catalogue.addStandard(toType(info, standardElementDescription(info.name)));
    return catalogue;
}

// Adds the user components to a copy of the standard catalogue, each described by its own name,
// and counts those addPlugIn turns down. The count is written only when refused is non-null. The
// library's list of refused libraries is stored as it stands.
ElementCatalogue loadElementCatalogue(int* refused)
{
    ElementCatalogue catalogue = standardElementCatalogue();
    int left = 0;
    for (const ComponentInfo& info : ComponentLibrary::userComponents())
        if (!catalogue.addPlugIn(toType(info, info.name)))
            ++left;
    catalogue.setRefusedLibraries(ComponentLibrary::refusedLibraries());
    if (refused)
        *refused = left;
    return catalogue;
}
