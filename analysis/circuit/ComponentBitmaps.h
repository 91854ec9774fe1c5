#pragma once
#include <QByteArray>

// The pictures of the built-in elements (BMP files, 64 x 32 pixels, 16 colours) by bitmap id 209..216;
// empty for any other id.
QByteArray standardComponentBitmap(quint32 id);
