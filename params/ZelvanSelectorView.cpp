/*
 * Builds the Selector view as an integer view on edit 214.
 */
#include "ZelvanSelectorView.h"

#include "ZelvanSelector.h"

ZelvanSelectorView::ZelvanSelectorView(QWidget* parent)
    : ZelvanIntegerView(&ZelvanSelector::staticMetaObject, 214, parent)
{
}
