#include "ComponentBitmaps.h"

#include "StandardBitmaps.h"

namespace {

template <size_t N>
QByteArray bytes(const unsigned char (&data)[N])
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(N));
}

} // namespace

QByteArray standardComponentBitmap(quint32 id)
{
    switch (id) {
    case 209:
        return bytes(Bitmap209);
    case 210:
        return bytes(Bitmap210);
    case 211:
        return bytes(Bitmap211);
    case 212:
        return bytes(Bitmap212);
    case 213:
        return bytes(Bitmap213);
    case 214:
        return bytes(Bitmap214);
    case 215:
        return bytes(Bitmap215);
    case 216:
        return bytes(Bitmap216);
    default:
        return {};
    }
}
