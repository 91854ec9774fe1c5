/*
 * Reads and writes the number texts of parameter objects. The readers clamp or saturate
 * out-of-range values instead of failing. format renders a double with std::to_chars, widens the
 * exponent and swaps in the locale's decimal separator. parse chooses between the integer reader
 * and the decimal reader by the same Format value that format uses.
 */
#include "NumberText.h"

#include "DecimalNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace NumberText {

namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    // The six C whitespace characters count as blanks.
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

qsizetype skipBlanks(const QString& s, qsizetype i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

QChar decimalPoint(const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    // A locale with an empty decimal point falls back to '.'.
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

// Appends the exponent form "E+005" (sign and at least three digits), as the views show it.
QString widenExponent(QString text)
{
    // to_chars writes a lowercase 'e', and text without one is returned unchanged. For example,
    // "1.5e+08" becomes mantissa "1.5", sign '+' and exponent "08", padded to "1.5E+008"; "1e-05"
    // becomes "1E-005".
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text;
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QChar sign = QLatin1Char('+');
    if (!exponent.isEmpty() && (exponent.front() == QLatin1Char('+') || exponent.front() == QLatin1Char('-'))) {
        sign = exponent.front();
        exponent.remove(0, 1);
    }
    while (exponent.size() < 3)
        exponent.prepend(QLatin1Char('0'));
    return mantissa + QLatin1Char('E') + sign + exponent;
}

QString localised(QString text, const QLocale& locale)
{
    const QChar point = decimalPoint(locale);
    // For example, with ',' as the separator "2.5" becomes "2,5". to_chars only ever writes '.'.
    if (point != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString toChars(double value, std::chars_format form)
{
    char buffer[400]; // the fixed form of the largest double has 309 digits and six decimals
    // Precision 6 means six decimals in fixed form and six significant digits in general form. If
    // the buffer is too small, the result is an empty string.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, form, 6);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

double parseReal(const QString& text, const QLocale& locale)
{
    return DecimalNumber::read(QStringView(text), decimalPoint(locale));
}

float parseSingle(const QString& text, const QLocale& locale)
{
    const double value = parseReal(text, locale);
    // Near the largest float the step between values is 2^104, so half a step is 2^103. Values at
    // or beyond Max + 2^103 become infinity, and smaller overshoots are clamped to Max before the
    // cast so the conversion stays in range.
    constexpr double Max = std::numeric_limits<float>::max();
    // Beyond the largest float by half its last step or more rounds to infinity (ties to even).
    if (std::fabs(value) >= Max + 0x1p103)
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return float(std::clamp(value, -Max, Max));
}

qint32 parseInteger(const QString& text)
{
    qsizetype i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // The limit is 2^31, so the running value stops growing there. For example, "99999999999"
    // saturates to 2147483647, while "-2147483648" reads exactly as the minimum.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    // Reading stops at the first non-digit, and text with no digits reads as 0.
    while (i < text.size() && isDigit(text[i])) {
        value = std::min(value * 10 + (text[i].unicode() - '0'), limit);
        ++i;
    }
    if (negative)
        return qint32(std::max(-value, qint64(std::numeric_limits<qint32>::min())));
    return qint32(std::min(value, qint64(std::numeric_limits<qint32>::max())));
}

qint32 parseHexMask(const QString& text)
{
    // The prefix must be a lowercase "0x" at the very start; blanks and a sign are allowed only
    // after it.
    if (!text.startsWith(QLatin1String("0x")))
        return 0;
    qsizetype i = skipBlanks(text, 2);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    quint64 value = 0;
    bool any = false;
    for (int digit; i < text.size() && (digit = hexDigit(text[i])) >= 0; ++i) {
        // Digits saturate at 0xFFFFFFFF. For example, "0x-1" negates 1 and gives -1, and
        // "0xFFFFFFFF" gives -1 as well.
        value = std::min<quint64>(value * 16 + quint64(digit), 0xFFFFFFFFull);
        any = true;
    }
    if (!any)
        return 0;
    quint32 bits = quint32(value);
    if (negative)
        bits = 0u - bits;
    return qint32(bits);
}

bool parseBoolean(const QString& text) { return text == QLatin1String("T"); }

QString format(double value, Format format, const QLocale& locale)
{
    switch (format) {
    case Format::Integer: {
        // NaN becomes 0, and other values are clamped into the qint32 range, because converting an
        // out-of-range double to an integer is undefined.
        const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, double(std::numeric_limits<qint32>::min()),
                                                                      double(std::numeric_limits<qint32>::max()));
        return QString::number(qint32(clamped));
    }
    case Format::Fixed: {
        const QString fixed = toChars(value, std::chars_format::fixed);
        // A fixed form longer than EditChars falls through to General. For example, 1e15 is 23
        // characters in fixed form, so it is written "1E+015".
        if (!fixed.isEmpty() && fixed.size() <= EditChars)
            return localised(fixed, locale);
        break;
    }
    case Format::General: break;
    }
    // General form follows the %g rules with six significant digits; for example, 0.00001 gives
    // "1e-05", which becomes "1E-005".
    return localised(widenExponent(toChars(value, std::chars_format::general)), locale);
}

double parse(const QString& text, Format format, const QLocale& locale)
{
    // Integer format ignores the locale.
    return format == Format::Integer ? double(parseInteger(text)) : parseReal(text, locale);
}

} // namespace NumberText
