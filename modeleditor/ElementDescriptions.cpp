/*
 * Maps each of the eight standard element type names to the long name shown as the tip of its
 * tool.
 */
#include "CatalogueLoader.h"

#include <QList>
#include <QPair>

QString standardElementDescription(const QString& typeName)
{
    static const QList<QPair<QString, QString>> names = {
        {"Cres", "Resistor"},          {"Ccap", "Capacitor"},
        {"Cind", "Inductor"},          {"Cwar", "Infinite Warburg"},
        {"Ctanhyp", "Bounded Warburg"}, {"Ccothyp", "Porous Bounded Warburg"},
        {"Ccpe", "Constant Phase Element"}, {"Cger", "Gerischer"},
    };
    // Matching is case-sensitive, unlike the catalogue's look-ups, and an unknown name gives an
    // empty string.
    for (const auto& n : names)
        if (n.first == typeName)
            return n.second;
    return {};
}
