#pragma once
#include <QDateTime>
#include <QMetaType>
#include <QVariant>
#include <vector>

// Automation variant type codes (VT_...), as they appear in the byte forms of documents.
namespace VarType {
constexpr quint16 Empty = 0, Null = 1, I2 = 2, I4 = 3, R4 = 4, R8 = 5, Cy = 6, Date = 7, BStr = 8, Dispatch = 9,
                  Error = 10, Bool = 11, Variant = 12, Unknown = 13, Decimal = 14, I1 = 16, UI1 = 17, UI2 = 18,
                  UI4 = 19, I8 = 20, UI8 = 21, Int = 22, UInt = 23;
}

// A VT_ERROR value (an error code in a variant; DISP_E_PARAMNOTFOUND marks a missing argument).
struct ErrorCode
{
    qint32 code = 0;
    bool operator==(const ErrorCode&) const = default;
};
constexpr qint32 ParamNotFound = qint32(0x80020004);

// A VT_CY value: a 64-bit integer in units of 1/10,000.
struct Currency
{
    qint64 value = 0;
    bool operator==(const Currency&) const = default;
};

// A two-dimensional array addressed as (column, row), both from 0, as the tables hand out their cells.
template <typename T>
struct Array2D
{
    int columns = 0;
    int rows = 0;
    std::vector<T> values; // row by row

    Array2D() = default;
    Array2D(int c, int r) : columns(c), rows(r), values(size_t(c) * size_t(r)) {}
    T& at(int c, int r) { return values[size_t(r) * size_t(columns) + size_t(c)]; }
    const T& at(int c, int r) const { return values[size_t(r) * size_t(columns) + size_t(c)]; }
    bool operator==(const Array2D&) const = default;
};
using FloatArray2D = Array2D<float>;
using VariantArray2D = Array2D<QVariant>;

Q_DECLARE_METATYPE(ErrorCode)
Q_DECLARE_METATYPE(Currency)
Q_DECLARE_METATYPE(FloatArray2D)
Q_DECLARE_METATYPE(VariantArray2D)

namespace AutomationTypes {

// The type code a value travels under; an invalid QVariant is VT_EMPTY, a QObject pointer VT_DISPATCH.
quint16 typeCodeOf(const QVariant& value);

// Is this variant an object reference (VT_DISPATCH or VT_UNKNOWN)?
bool isObject(const QVariant& value);

// OLE automation dates: days since 1899-12-30, the fraction the time of day.
double toOleDate(const QDateTime& dt);
QDateTime fromOleDate(double value);

// The automation conversion of a value to text and back to a given type code (in the C locale).
QString toText(const QVariant& value);
QVariant fromText(const QString& text, quint16 typeCode);

} // namespace AutomationTypes
