#include "NumberText.h"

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

bool startsWithWord(const QString& s, qsizetype i, QLatin1StringView word)
{
    return QStringView(s).mid(i).startsWith(word, Qt::CaseInsensitive);
}

QChar decimalPoint(const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

// Order of magnitude of a digit string with the decimal point after intDigits digits, or 0 when all
// digits are zero; used to tell overflow from underflow when the exact conversion is out of range.
long long magnitude(const std::string& digits, size_t intDigits)
{
    for (size_t k = 0; k < digits.size(); ++k)
        if (digits[k] != '0')
            return k < intDigits ? (long long)(intDigits - 1 - k) : -(long long)(k - intDigits + 1);
    return 0;
}

// Appends the exponent form "E+005" (sign and at least three digits), as the views show it.
QString widenExponent(QString text)
{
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
    if (point != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString toChars(double value, std::chars_format form)
{
    char buffer[400]; // the fixed form of the largest double has 309 digits and six decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, form, 6);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

double parseReal(const QString& text, const QLocale& locale)
{
    const QChar point = decimalPoint(locale);
    qsizetype i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const double sign = negative ? -1.0 : 1.0;
    if (startsWithWord(text, i, QLatin1StringView("inf")))
        return sign * std::numeric_limits<double>::infinity();
    if (startsWithWord(text, i, QLatin1StringView("nan")))
        return std::numeric_limits<double>::quiet_NaN();

    std::string digits;
    while (i < text.size() && isDigit(text[i]))
        digits += char(text[i++].unicode());
    const size_t intDigits = digits.size();
    if (i < text.size() && (text[i] == point || text[i] == QLatin1Char('.'))) {
        qsizetype j = i + 1;
        std::string fraction;
        while (j < text.size() && isDigit(text[j]))
            fraction += char(text[j++].unicode());
        if (intDigits > 0 || !fraction.empty()) {
            digits += fraction;
            i = j;
        }
    }
    if (digits.empty())
        return 0.0;

    long long exponent = 0;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            expNegative = text[j++] == QLatin1Char('-');
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) {
                exponent = std::min(exponent * 10 + (text[j].unicode() - '0'), 1000000000LL);
                ++j;
            }
            if (expNegative)
                exponent = -exponent;
        }
    }

    std::string normalised(digits, 0, intDigits);
    if (normalised.empty())
        normalised.push_back('0');
    if (digits.size() > intDigits) {
        normalised.push_back('.');
        normalised.append(digits, intDigits, std::string::npos);
    }
    normalised.push_back('e');
    normalised.append(std::to_string(exponent));

    double value = 0.0;
    const auto result = std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = magnitude(digits, intDigits) + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc())
        value = 0.0;
    return sign * value;
}

qint32 parseInteger(const QString& text)
{
    qsizetype i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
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
        const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, double(std::numeric_limits<qint32>::min()),
                                                                      double(std::numeric_limits<qint32>::max()));
        return QString::number(qint32(clamped));
    }
    case Format::Fixed: {
        const QString fixed = toChars(value, std::chars_format::fixed);
        if (!fixed.isEmpty() && fixed.size() <= EditChars)
            return localised(fixed, locale);
        break;
    }
    case Format::General: break;
    }
    return localised(widenExponent(toChars(value, std::chars_format::general)), locale);
}

double parse(const QString& text, Format format, const QLocale& locale)
{
    return format == Format::Integer ? double(parseInteger(text)) : parseReal(text, locale);
}

} // namespace NumberText
