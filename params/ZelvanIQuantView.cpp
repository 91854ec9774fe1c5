#include "ZelvanIQuantView.h"

#include "ZelvanIQuant.h"

ZelvanIQuantView::ZelvanIQuantView(QWidget* parent)
    : ZelvanIntegerView(&ZelvanIQuant::staticMetaObject, "ZelvanIQuantView", 205, parent)
{
}
