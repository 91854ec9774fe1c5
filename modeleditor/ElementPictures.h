#pragma once
#include <QPixmap>
#include <QString>

struct ComponentType;

// The 64 x 32 picture of an element: its bitmap from the component library, or, when it has none, a
// drawn symbol with the type name.
namespace ElementPictures {
QPixmap picture(const ComponentType& type);
QPixmap electrode(const QString& label);
QPixmap wasteBin();
} // namespace ElementPictures
