#include "ZelvanSelectorView.h"

#include "ZelvanSelector.h"

ZelvanSelectorView::ZelvanSelectorView(QWidget* parent)
    : ZelvanIntegerView(&ZelvanSelector::staticMetaObject, "ZelvanSelectorView", 214, parent)
{
}
