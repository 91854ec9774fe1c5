#include "ComponentBitmaps.h"

QByteArray standardComponentBitmap(quint32)
{
    return {};
}
