#pragma once
#include <QMetaType>
#include <QVariantList>

// The last parameter of a member that takes any number of arguments (VB's ParamArray): a late-bound call
// hands it every argument from its position on.
struct ParamArray
{
    QVariantList values;
    bool operator==(const ParamArray&) const = default;
};

Q_DECLARE_METATYPE(ParamArray)
