#include "StoredText.h"

#include <QLocale>
#include <QRegularExpression>
#include <cfenv>
#include <cmath>

namespace {

std::optional<double> parseWith(QLocale locale, const QString& text)
{
    // Rejecting group separators means "1,234" is never read as 1234 in either locale.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    // Texts such as "inf" or "nan" parse but are refused here.
    if (ok && std::isfinite(v))
        return v;
    return std::nullopt;
}

} // namespace

std::optional<double> StoredText::toDouble(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The user's locale is tried first, then C. In a German locale, "2,5" reads as 2.5 directly,
    // while "2.5" fails there (the "." is a group separator) and is read by the C locale.
    if (auto v = parseWith(QLocale(), t))
        return v;
    return parseWith(QLocale::c(), t);
}

std::optional<qint32> StoredText::roundHalfEven(double value, qint32 min, qint32 max)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // nearbyint follows the current rounding mode, so forcing round-to-nearest gives ties to even
    // (2.5 -> 2, 3.5 -> 4). The caller's mode is restored before returning.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(mode);
    // The range is checked on the rounded value: 32767.4 fits int16, but 32767.5 rounds to 32768
    // and is refused.
    if (r < double(min) || r > double(max))
        return std::nullopt;
    return qint32(r);
}

std::optional<qint32> StoredText::toInteger(const QString& text, qint32 min, qint32 max)
{
    const std::optional<double> v = toDouble(text);
    if (!v)
        return std::nullopt;
    return roundHalfEven(*v, min, max);
}

std::optional<qint16> StoredText::toInt16(const QString& text)
{
    const std::optional<qint32> v = toInteger(text, -32768, 32767);
    if (!v)
        return std::nullopt;
    return qint16(*v);
}

std::optional<bool> StoredText::toBoolean(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> v = toDouble(t);
    if (!v)
        return std::nullopt;
    // Any non-zero number is true, for example "-1" or "0.5".
    return *v != 0.0;
}

QString StoredText::fromBoolean(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString StoredText::fromDouble(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

double StoredText::leadingNumber(const QString& text)
{
    QString compact = text;
    // Every blank is removed, including inner ones, so "1 2" reads as 12.
    compact.remove(QRegularExpression(QStringLiteral("[ \\t\\r\\n]")));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(compact);
    if (!m.hasMatch())
        return 0.0;
    QString digits = m.captured(0);
    digits.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}
