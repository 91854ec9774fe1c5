#pragma once
#include <QVariant>

// The Boolean of automation values: True is -1, False 0.
namespace VariantBool {

// A script's Boolean as the stored 16-bit value: true is -1, false 0, numbers as given (their low 16 bits,
// a real rounded half to even first).
qint16 toVariantBool(const QVariant& value);
// Only -1 is True wherever a Boolean is read (a put of 1 is not True).
inline bool isTrue(const QVariant& value) { return toVariantBool(value) == -1; }

} // namespace VariantBool
