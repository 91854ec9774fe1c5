#pragma once
#include "ElementCatalogue.h"

#include <QString>

// Fills the editor's element table from the component library: the eight standard elements and the plug-in
// elements. Plug-in elements beyond the table's room are left out and counted in *refused.
ElementCatalogue loadElementCatalogue(int* refused = nullptr);

// The eight standard elements as the component library describes them, without pictures.
ElementCatalogue standardElementCatalogue();

// The long name each standard element's tool shows ("Resistor" for Cres); empty for other names.
QString standardElementDescription(const QString& typeName);
