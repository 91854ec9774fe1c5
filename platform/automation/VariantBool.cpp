/*
 * Turns a value into the 16-bit Boolean: a bool gives -1 or 0, an integer keeps its low 16 bits
 * (65537 gives 1), a finite real is reduced modulo 65536 and rounded, and anything else goes by
 * toBool.
 */
#include "VariantBool.h"

#include <cmath>

qint16 VariantBool::toVariantBool(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (ok)
        return qint16(number);
    const double real = value.toDouble(&ok);
    if (ok && std::isfinite(real))
        return qint16(qint64(std::nearbyint(std::fmod(real, 65536.0))));
    return value.toBool() ? -1 : 0;
}
