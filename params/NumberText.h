#pragma once
#include <QLocale>
#include <QString>
#include <QtGlobal>

// How the parameter objects read the number fields of a data-file line and how their views show and
// read back numbers. Texts are read in the user's locale; "." is taken as a decimal separator as well,
// since data files may come from a machine with another locale. Reading stops at the first character
// that does not fit; a text without a leading number reads as 0. Decimal numbers are read by the same
// reader as the cells of the tables.
namespace NumberText {

// The edit and display buffers of the views hold this many characters.
constexpr int EditChars = 19;

enum class Format {
    General,  // six significant digits, exponent form below 1E-004 and from 1E+006 on
    Fixed,    // six decimals (General when that form would not fit in EditChars)
    Integer,  // a decimal integer
};

// The program's one decimal grammar (DecimalNumber): leading blanks, optional sign, digits with the
// locale's decimal separator or ".", optional exponent; "nan", "inf" and hexadecimal forms are not numbers.
double parseReal(const QString& text, const QLocale& locale = QLocale());
// parseReal rounded to the nearest single-precision value (±infinity beyond its range): the value fields
// of the data objects.
float parseSingle(const QString& text, const QLocale& locale = QLocale());
// Optional leading blanks, optional sign and decimal digits; a value beyond 32 bits saturates.
qint32 parseInteger(const QString& text);
// "0x" followed by hexadecimal digits; anything else reads as 0. Digits beyond 32 bits saturate.
qint32 parseHexMask(const QString& text);
// True exactly for "T".
bool parseBoolean(const QString& text);

QString format(double value, Format format, const QLocale& locale = QLocale());
// Reads a text as the format's kind of number (Integer: parseInteger, otherwise parseReal).
double parse(const QString& text, Format format, const QLocale& locale = QLocale());

} // namespace NumberText
