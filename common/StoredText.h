#pragma once
#include <QString>
#include <optional>

// Conversions between the texts kept in the settings store and the values they stand for.
// Numbers are read in the user's locale and, failing that, with "." as the decimal point (a settings
// file may come from another machine); group separators are not accepted. Integers round halves to the
// even neighbour (7.5 -> 8, 6.5 -> 6). A Boolean is a number (true when not 0) or "True"/"False".
namespace StoredText {
std::optional<double> toDouble(const QString& text);
std::optional<qint32> toInteger(const QString& text, qint32 min, qint32 max);
std::optional<qint16> toInt16(const QString& text);
std::optional<bool> toBoolean(const QString& text);

QString fromBoolean(bool value); // "1" or "0"
QString fromDouble(double value); // up to 15 significant digits, the user's decimal separator
// The number at the start of a text, read the way a Val() reads it: blanks are skipped, "." is the
// decimal point whatever the locale, and a text that starts with no number gives 0 ("12abc" -> 12).
double leadingNumber(const QString& text);
// Half-even rounding of a double to a 32-bit range; nothing when it does not fit.
std::optional<qint32> roundHalfEven(double value, qint32 min, qint32 max);
} // namespace StoredText
