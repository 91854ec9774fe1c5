/*
 * Maps Qt variants to automation type codes and converts values to and from text and OLE date
 * numbers. typeCodeOf decides the code, and toText and fromText use it to turn a value into text
 * and back. ByteStream uses the same code to choose how a value is stored. Dates are counted from
 * a fixed epoch: midnight UTC, 1899-12-30.
 */
#include "AutomationTypes.h"

#include <QObject>
#include <cmath>

namespace AutomationTypes {

namespace {
// UTC, so that conversions never pick up a local zone offset or a daylight-saving shift.
const QDateTime& oleEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch;
}
constexpr double MsecPerDay = 86400000.0;
} // namespace

quint16 typeCodeOf(const QVariant& value)
{
    if (!value.isValid())
        return VarType::Empty;
    // Qt's built-in type ids are checked first. The registered ErrorCode and Currency types, and
    // other QObject pointer types, cannot appear as case labels, so they are tested after the
    // switch.
    switch (value.metaType().id()) {
    case QMetaType::Nullptr: return VarType::Null;
    case QMetaType::Short: return VarType::I2;
    case QMetaType::Int: return VarType::I4;
    case QMetaType::Long: return VarType::I4;
    case QMetaType::Float: return VarType::R4;
    case QMetaType::Double: return VarType::R8;
    case QMetaType::QDateTime: return VarType::Date;
    case QMetaType::QString: return VarType::BStr;
    case QMetaType::Bool: return VarType::Bool;
    case QMetaType::SChar:
    case QMetaType::Char: return VarType::I1;
    case QMetaType::UChar: return VarType::UI1;
    case QMetaType::UShort: return VarType::UI2;
    case QMetaType::UInt: return VarType::UI4;
    case QMetaType::ULong: return VarType::UI4;
    case QMetaType::LongLong: return VarType::I8;
    case QMetaType::ULongLong: return VarType::UI8;
    case QMetaType::QObjectStar: return VarType::Dispatch;
    default: break;
    }
    if (value.metaType() == QMetaType::fromType<ErrorCode>())
        return VarType::Error;
    if (value.metaType() == QMetaType::fromType<Currency>())
        return VarType::Cy;
    if (value.metaType().flags() & QMetaType::PointerToQObject)
        return VarType::Dispatch;
    // Any other type travels as text.
    return VarType::BStr;
}

bool isObject(const QVariant& value)
{
    const quint16 t = typeCodeOf(value);
    return t == VarType::Dispatch || t == VarType::Unknown;
}

// The date and time are read as wall-clock values and relabelled UTC, dropping the value's own
// zone. So 1900-01-01 00:00 gives 172800000 ms / 86400000 = 2.0, and 1899-12-30 18:00 gives 0.75.
double toOleDate(const QDateTime& dt)
{
    const QDateTime utc(dt.date(), dt.time(), Qt::UTC);
    return double(oleEpoch().msecsTo(utc)) / MsecPerDay;
}

QDateTime fromOleDate(double value)
{
    if (!std::isfinite(value))
        return {};
    // Rounded to the nearest millisecond. The result is returned as a plain date and time without
    // the UTC spec, matching the wall-clock reading in toOleDate.
    const QDateTime utc = oleEpoch().addMSecs(qint64(std::llround(value * MsecPerDay)));
    return QDateTime(utc.date(), utc.time());
}

QString toText(const QVariant& value)
{
    switch (typeCodeOf(value)) {
    case VarType::Empty:
    case VarType::Null: return QStringLiteral("");
    case VarType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // 9 significant digits for a float and 17 for a double are enough to read back the same
    // number.
    case VarType::R4: return QString::number(value.toFloat(), 'g', 9);
    case VarType::R8: return QString::number(value.toDouble(), 'g', 17);
    case VarType::Date: return value.toDateTime().toString(Qt::ISODateWithMs);
    case VarType::Error: return QString::number(value.value<ErrorCode>().code);
    // The integer counts ten-thousandths, so 12345 prints as "1.2345".
    case VarType::Cy: return QString::number(double(value.value<Currency>().value) / 10000.0, 'g', 19);
    default: return value.toString();
    }
}

QVariant fromText(const QString& text, quint16 typeCode)
{
    bool ok = true;
    switch (typeCode) {
    case VarType::Empty: return {};
    case VarType::Null: return QVariant::fromValue(nullptr);
    case VarType::BStr: return text;
    // "true" in any case, or any nonzero integer, gives true. So "-1" is true, while "yes" fails
    // toInt, gives 0 and is false.
    case VarType::Bool: return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text.toInt() != 0;
    case VarType::I1: return QVariant::fromValue<signed char>(static_cast<signed char>(text.toInt(&ok)));
    case VarType::UI1: return QVariant::fromValue<uchar>(static_cast<uchar>(text.toUInt(&ok)));
    case VarType::I2: return QVariant::fromValue<short>(text.toShort(&ok));
    case VarType::UI2: return QVariant::fromValue<ushort>(text.toUShort(&ok));
    case VarType::I4:
    case VarType::Int: return text.toInt(&ok);
    case VarType::UI4:
    case VarType::UInt: return text.toUInt(&ok);
    case VarType::I8: return text.toLongLong(&ok);
    case VarType::UI8: return text.toULongLong(&ok);
    case VarType::R4: return text.toFloat(&ok);
    case VarType::R8: return text.toDouble(&ok);
    case VarType::Date: return QDateTime::fromString(text, Qt::ISODateWithMs);
    // Scaled and rounded back to ten-thousandths: "1.2345" becomes 12345.
    case VarType::Cy: return QVariant::fromValue(Currency{qint64(std::llround(text.toDouble(&ok) * 10000.0))});
    case VarType::Error: return QVariant::fromValue(ErrorCode{text.toInt(&ok)});
    default: return text;
    }
}

} // namespace AutomationTypes
