/*
 * Builds the IQuant view on the shared integer view, using edit 205.
 */
#include "ZelvanIQuantView.h"

#include "ZelvanIQuant.h"

ZelvanIQuantView::ZelvanIQuantView(QWidget* parent)
    : ZelvanIntegerView(&ZelvanIQuant::staticMetaObject, 205, parent)
{
}
