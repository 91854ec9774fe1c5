#pragma once
#include "ObjectHold.h"

#include <QHash>
#include <QVariant>

// The objects in a variant table's cells: each is held (ObjectHold) while a cell refers to it, so that an
// object a script put into a cell lives on when the script drops it. A cell whose object its C++ owner
// deleted reads as an empty object reference.
class CellObjects
{
public:
    // These cells came in (each object counts once per cell).
    void add(const QVariant* cells, size_t count);
    // Every cell goes; those in `cells` (count of them) are the table's now.
    void replace(const QVariant* cells, size_t count);
    // The cell as it may be handed out.
    QVariant out(const QVariant& cell) const;

private:
    struct Held
    {
        ObjectHold hold;
        int cells = 0;
    };
    QHash<QObject*, Held> m_held;
};
