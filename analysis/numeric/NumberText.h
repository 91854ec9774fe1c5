#pragma once
// Number texts in the user's decimal notation: text to number, the formatting engine (printf-like) and the
// scanning engine (scanf-like) that the model files are read and written with. The decimal character is
// the first character of the user's locale's decimal separator, read once; no process-wide locale is set.
// Every writer here writes into a std::string or a destination of a stated capacity.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace NumberText {

// The library's decimal character ("." until the locale says otherwise); settable for tests.
char decimalCharacter();
void setDecimalCharacter(char c);

// The largest magnitude a scaled number may take (the largest single-precision value).
constexpr double LargestMagnitude = 3.4028234663852886e38;

// v × 10^k by the power-of-two tables, limited to ±LargestMagnitude when k is not 0.
double scaleByPowerOfTen(double v, int k);

// Text to number (latof): blanks, "-", "+", digits, decimal point (the library's character, or "." when
// forceDot), fraction, exponent; trailing characters are ignored, no digits give 0.
double textToDouble(std::string_view text, bool forceDot);

// Text to integer (latol): blanks, an optional "-", digits; 32-bit wrap-around; no digits give 0.
std::int32_t textToInt(std::string_view text);

// ASCII "A".."Z" to lower case; other bytes unchanged.
void toLowerAscii(std::span<char> text);

// ---- formatting engine ------------------------------------------------------------------------------

// Where the formatting engine takes its values from, in directive order. A missing or unsuitable value
// answers nullopt and makes the directive invalid.
class FormatArguments
{
public:
    virtual ~FormatArguments() = default;
    virtual std::optional<std::int32_t> nextInt() = 0; // also "u", "o", "x" (the same 32 bits), "c", "*"
    virtual std::optional<double> nextDouble() = 0;
    virtual std::optional<std::string_view> nextText() = 0;
};

// Appends the formatted text to out; returns the number of characters appended, or -1 at an invalid
// directive (the text formatted before it stays in out).
int formatText(std::string& out, std::string_view format, FormatArguments& args);

using FormatValue = std::variant<std::int32_t, std::uint32_t, double, std::string>;

// The typed form: the values in directive order ("d","c" and "*" take int32, "u","o","x" either integer,
// the floating conversions double, "s" string). Returns the text, or nullopt for an invalid directive or
// a value of the wrong kind.
std::optional<std::string> format(std::string_view format, const std::vector<FormatValue>& values);

// ---- scanning engine --------------------------------------------------------------------------------

// Where the scanning engine stores its fields. A store that cannot take its field (no room, no
// destination) answers false and the field fails.
class ScanTargets
{
public:
    virtual ~ScanTargets() = default;
    virtual bool storeInt(std::int32_t value) = 0;
    virtual bool storeFloat(float value) = 0;
    virtual bool storeDouble(double value) = 0;
    virtual bool storeText(std::string_view text) = 0;  // "s" and "[" (terminated by the target)
    virtual bool storeChars(std::string_view text) = 0; // "c" (no terminator)
};

// Reads fields of the source (which ends at its end or at a zero byte); returns the number of fields
// stored, or -1 when the input ends before the first field.
int scanText(std::string_view source, std::string_view format, ScanTargets& targets);

using ScanValue = std::variant<std::int32_t, float, double, std::string>;

// The typed form: the stored fields in order ("c" fields as strings).
struct ScanResult
{
    int count = 0;
    std::vector<ScanValue> values;
};
ScanResult scan(std::string_view source, std::string_view format);

} // namespace NumberText
