/*
 * Formats and parses the number fields of model files. integerField and singleField pad a value
 * into a field, and singleText chooses its digits and the locale's decimal point. parseNumber
 * tries the user's locale and then the C locale. parseSingle and looksNumeric together let a
 * reader tell a number too big for a Single from text that is not a number.
 */
#include "ModelNumbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

namespace ModelNumbers {

QString integerField(int value)
{
    return (value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value)) + QLatin1Char(' ');
}

QString singleText(float value)
{
    // Zero is handled first, so both +0 and -0 print as a plain 0.
    if (value == 0.0f)
        return QStringLiteral("0");
    char buffer[32];
    // The shortest text of at most 7 significant digits; exponent form below 1E-04 and from 1E+07 on.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::general, 7);
    // Upper case gives the E of exponents, as in 1E-05.
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer)).toUpper();
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString singleField(float value)
{
    const QString text = singleText(value);
    return (text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text) + QLatin1Char(' ');
}

int roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which by default sends halves to even: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

std::optional<double> parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    QLocale user;
    user.setNumberOptions(QLocale::RejectGroupSeparator);
    double v = user.toDouble(t, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        // The C locale accepts "." when the user's separator differs; rejecting group separators
        // keeps a text such as "1,000" from being read as one thousand.
        v = c.toDouble(t, &ok);
    }
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool looksNumeric(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+[.,]?[0-9]*|[.,][0-9]+)([eEdD][+-]?[0-9]+)?$"));
    return form.match(text.trimmed()).hasMatch();
}

std::optional<float> parseSingle(const QString& text)
{
    const std::optional<double> v = parseNumber(text);
    // Finite values beyond the largest float are refused rather than becoming infinity.
    if (!v || std::fabs(*v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*v);
}

} // namespace ModelNumbers
