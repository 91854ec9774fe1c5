// The formatting engine: printf-like directives with the library's decimal character, its own digit
// generation (power-of-two tables, at most 16 significant digits) and three-digit exponents.
#include "NumberText.h"

#include "PowersOfTen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace NumberText {

namespace {

using PowersOfTen::Down;
using PowersOfTen::Up;

// digitsOf never returns more than this many digits; fixedForm and exponentForm write '0' for any
// position past the end of the text.
constexpr int MaxDigits = 23;
constexpr int MaxField = 65536; // widths and precisions beyond this are taken as this
// This is the count of a double's exact digits: later digit positions are written as 0, and
// roundAt does not round beyond this many decimals.
constexpr int ExactDigits = 16;

struct Directive
{
    bool left = false, plus = false, space = false, alternate = false, dot = false, zero = false;
    int width = 0;
    // The value −1 keeps "no precision" apart from an explicit 0; a '.' without digits leaves it
    // at −1.
    int precision = -1; // unset
};

// x brought into [1, 10) while the decimal exponent e counts the shift.
void normalise(double& x, int& e)
{
    if (x == 0)
        return;
    // Each table entry i accounts for a shift of 2^i in e, so the shift is assembled from its
    // binary digits, largest first.
    if (x >= 1) {
        for (int i = PowersOfTen::Count - 1; i >= 0; --i)
            if (x >= Up[size_t(i)]) {
                x *= Down[size_t(i)];
                e += 1 << i;
            }
    } else {
        for (int i = PowersOfTen::Count - 1; i >= 0; --i)
            if (x <= Down[size_t(i)]) {
                x *= Up[size_t(i)];
                e -= 1 << i;
            }
        // The scan can leave x below 1; one more factor of ten brings it into range.
        if (x < 1) {
            x *= 10;
            e -= 1;
        }
    }
}

double roundAt(double x, int decimals)
{
    if (x == 0 || decimals < 0 || decimals > ExactDigits)
        return x;
    // This is half a unit of the last kept decimal, built from the bits of decimals (0.005 for 2
    // decimals). digitsOf truncates, so adding it rounds half up.
    double half = 0.5;
    for (int i = 0; i < PowersOfTen::Count; ++i)
        if (decimals & (1 << i))
            half *= Down[size_t(i)];
    return x + half;
}

std::string digitsOf(double x, int count)
{
    std::string text;
    count = std::min(count, MaxDigits);
    for (int i = 0; i < count; ++i) {
        if (i >= ExactDigits) {
            text += '0';
            continue;
        }
        // The clamp keeps each digit in 0..9 when the repeated ×10 drifts through rounding error.
        const int digit = std::clamp(static_cast<int>(x), 0, 9);
        text += char('0' + digit);
        x = (x - digit) * 10;
    }
    return text;
}

// Digits for a fixed form of the given decimals; e becomes the number of integer digits.
std::string fixedDigits(double x, int decimals, int& e)
{
    e = 1;
    // Rounding comes before normalising because it can add an integer digit. For example, 9.996 at
    // 2 decimals becomes 10.001, giving e = 2 and digits "1000", which is written as 10.00.
    x = roundAt(x, decimals);
    normalise(x, e);
    return digitsOf(x, e + decimals);
}

// The given number of significant digits; e becomes the decimal exponent + 1.
std::string significantDigits(double x, int count, int& e)
{
    e = 1;
    normalise(x, e);
    // x is normalised first so the rounding falls count − 1 places after the leading digit, then
    // normalised again for a carry. For example, 9.96 with 2 digits becomes 10.01, so e = 2 and
    // the digits are "10".
    x = roundAt(x, count - 1);
    normalise(x, e);
    return digitsOf(x, count);
}

void stripTrailingZeros(std::string& digits)
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}

void padTo(std::string& out, int count)
{
    if (count > 0)
        out.append(size_t(count), ' ');
}

// Writes content into a field of the directive's width, spaces before or after.
void writeField(std::string& out, const std::string& content, const Directive& d)
{
    const int fill = d.width - int(content.size());
    if (!d.left)
        padTo(out, fill);
    out += content;
    if (d.left)
        padTo(out, fill);
}

char pointOf(const Directive& d) { return d.dot ? '.' : decimalCharacter(); }

// Fixed form from a digit text whose value has e integer digits; `decimals` decimals are written,
// or, when trimmed, only while digits remain.
std::string fixedForm(bool negative, const std::string& digits, int e, int decimals, const Directive& d)
{
    // n is the position of the last integer digit and is negative for values below 1. Example
    // 0.05: e = −1 and n = −2, so the output is "0", the point, one zero and then "5", giving
    // 0.05.
    const int n = e - 1;
    std::string s;
    if (negative)
        s += '-';
    size_t next = 0;
    auto take = [&] { return next < digits.size() ? digits[next++] : '0'; };
    if (n < 0)
        s += '0';
    else
        for (int i = 0; i <= n; ++i)
            s += take();
    if (decimals > 0 || d.alternate)
        s += pointOf(d);
    int written = 0;
    for (int i = 0; n < -1 && i < -n - 1 && written < decimals; ++i, ++written)
        s += '0';
    for (; written < decimals; ++written)
        s += take();
    return s;
}

std::string exponentForm(bool negative, const std::string& digits, int e, int decimals, bool capital,
                         const Directive& d)
{
    std::string s;
    if (negative)
        s += '-';
    size_t next = 0;
    auto take = [&] { return next < digits.size() ? digits[next++] : '0'; };
    s += take();
    if (!d.alternate || (decimals > 0 && next < digits.size()))
        s += pointOf(d);
    for (int i = 0; i < decimals; ++i)
        s += take();
    const int exponent = e - 1;
    s += capital ? 'E' : 'e';
    s += exponent < 0 ? '-' : '+';
    // The exponent always has three digits, with the magnitude capped at 999: an exponent of −7 is
    // written e-007.
    const int magnitude = std::min(std::abs(exponent), 999);
    s += char('0' + magnitude / 100);
    s += char('0' + magnitude / 10 % 10);
    s += char('0' + magnitude % 10);
    return s;
}

std::string generalForm(bool negative, double x, int precision, bool capital, const Directive& d)
{
    if (precision == 0)
        precision = 1;
    int e = 1;
    // One significant digit gives e = X + 1 for the exponent X. So this chooses the exponent form
    // for X < −4 or X ≥ precision, as printf's %g does.
    significantDigits(x, 1, e);
    if (e <= -4 || e > precision) {
        std::string digits = significantDigits(x, precision, e);
        int decimals = precision - 1;
        if (!d.alternate) {
            stripTrailingZeros(digits);
            decimals = std::max(0, int(digits.size()) - 1);
        }
        return exponentForm(negative, digits, e, decimals, capital, d);
    }
    // For values of 1 and above, decimals make up precision significant digits (123.456 at
    // precision 6 gives e = 3 and 3 decimals); below 1, decimals is precision itself.
    int decimals = e > 0 ? precision - e : precision;
    std::string digits = fixedDigits(x, decimals, e);
    if (!d.alternate) {
        stripTrailingZeros(digits);
        const int leadingZeros = e < 0 ? -e : 0;
        const int integerDigits = e > 0 ? e : 0;
        const int left = int(digits.size()) - integerDigits;
        // Without '#', decimals shrink to the leading zeros plus the digits left past the integer
        // part. For example, 2.5 at precision 6 gives digits "25" and one decimal, so 2.5; with no
        // digits left, the point is dropped.
        decimals = digits.empty() || left <= 0 ? 0 : std::min(decimals, leadingZeros + left);
    }
    return fixedForm(negative, digits, e, decimals, d);
}

std::string floating(double value, char conversion, const Directive& d)
{
    // Negative zero is written without a sign, while NaN and infinity keep theirs.
    const bool negative = std::signbit(value) && value != 0;
    const double x = std::fabs(value);
    if (!std::isfinite(value))
        return std::string(negative ? "-" : "") + (std::isnan(value) ? "nan" : "inf");
    int e = 1;
    switch (conversion) {
    case 'f': {
        const int decimals = d.precision < 0 ? 6 : d.precision;
        const std::string digits = fixedDigits(x, decimals, e);
        return fixedForm(negative, digits, e, decimals, d);
    }
    case 'e':
    case 'E': {
        const int decimals = d.precision < 0 ? 6 : d.precision;
        const std::string digits = significantDigits(x, decimals + 1, e);
        return exponentForm(negative, digits, e, decimals, conversion == 'E', d);
    }
    default:
        return generalForm(negative, x, d.precision < 0 ? 6 : d.precision, conversion == 'G', d);
    }
}

std::string integer(std::int32_t value, char conversion, const Directive& d)
{
    std::string prefix;
    // For u, o, x and X the 32-bit pattern is printed, so −1 with %x gives ffffffff.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (conversion == 'd') {
        if (value < 0) {
            prefix = "-";
            // The value is negated in unsigned arithmetic, so the lowest int32 yields 2147483648
            // without overflow.
            magnitude = 0u - magnitude;
        } else if (d.plus) {
            prefix = "+";
        } else if (d.space) {
            prefix = " ";
        }
    }
    const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    const char* symbols = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    // Zero with precision 0 gives no digits at all.
    if (magnitude != 0 || d.precision != 0) {
        do {
            digits.insert(digits.begin(), symbols[magnitude % base]);
            magnitude /= base;
        } while (magnitude != 0);
    }
    if (d.alternate && conversion == 'o' && (digits.empty() || digits.front() != '0'))
        digits.insert(digits.begin(), '0');
    if (d.alternate && (conversion == 'x' || conversion == 'X'))
        prefix = conversion == 'x' ? "0x" : "0X";
    // With the zero flag, the zeros fill the width less the sign or prefix: %05d of −42 gives
    // −0042. Otherwise the precision is the minimum digit count, 1 by default.
    const int minimum = d.zero && d.width > 0 ? d.width : (d.precision < 0 ? 1 : d.precision);
    const int zeros = std::max(0, minimum - int(digits.size()) - int(prefix.size()));
    return prefix + std::string(size_t(zeros), '0') + digits;
}

std::string character(std::int32_t value, const Directive& d)
{
    // Only the low byte is written; a precision above 1 adds that many spaces, less one, after it.
    std::string s(1, static_cast<char>(value & 0xFF));
    if (d.precision > 1)
        s.append(size_t(d.precision - 1), ' ');
    return s;
}

bool readNumber(std::string_view format, size_t& i, int& number)
{
    bool any = false;
    number = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        // The number is clamped at every digit so a long run cannot overflow int.
        number = std::min(number * 10 + (format[i] - '0'), MaxField);
        ++i;
        any = true;
    }
    return any;
}

} // namespace

int formatText(std::string& out, std::string_view format, FormatArguments& args)
{
    const size_t start = out.size();
    size_t i = 0;
    // On failure, the text appended before the failing directive stays in out.
    auto invalid = [&] { return -1; };
    // A NUL ends the format, as it would a C string.
    while (i < format.size() && format[i] != '\0') {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        ++i;
        Directive d;
        // Flags may come in any order and may repeat; '$' forces '.' as the point instead of
        // decimalCharacter().
        for (; i < format.size(); ++i) {
            const char c = format[i];
            if (c == '-') d.left = true;
            else if (c == '+') d.plus = true;
            else if (c == ' ') d.space = true;
            else if (c == '#') d.alternate = true;
            else if (c == '$') d.dot = true;
            else break;
        }
        if (i < format.size() && format[i] == '0') {
            d.zero = true;
            ++i;
        }
        if (i < format.size() && format[i] == '*') {
            ++i;
            const auto w = args.nextInt();
            if (!w)
                return invalid();
            // A negative '*' width means left-justified with its magnitude; the abs is taken in 64
            // bits so the lowest int32 does not overflow.
            if (*w < 0)
                d.left = true;
            d.width = int(std::min<std::int64_t>(std::abs(std::int64_t(*w)), MaxField));
        } else {
            readNumber(format, i, d.width);
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (i < format.size() && format[i] == '*') {
                ++i;
                const auto p = args.nextInt();
                if (!p)
                    return invalid();
                // A negative '*' precision counts as unset.
                d.precision = *p < 0 ? -1 : std::min(*p, MaxField);
            } else {
                int p = 0;
                if (readNumber(format, i, p))
                    d.precision = p;
            }
        }
        // One 'l' is skipped, so %ld and %lf behave as %d and %f.
        if (i < format.size() && format[i] == 'l')
            ++i;
        // A '%' at the end of the format gives NUL here, which falls into the invalid default.
        const char conversion = i < format.size() ? format[i++] : '\0';
        switch (conversion) {
        case '%':
            // '%%' writes one percent sign without any field width.
            out += '%';
            break;
        case 'c': {
            const auto v = args.nextInt();
            if (!v)
                return invalid();
            writeField(out, character(*v, d), d);
            break;
        }
        case 's': {
            const auto text = args.nextText();
            if (!text)
                return invalid();
            if (d.precision > 0 && size_t(d.precision) < text->size())
                out += text->substr(0, size_t(d.precision));
            else
                writeField(out, std::string(*text), d);
            break;
        }
        case 'd': case 'u': case 'o': case 'x': case 'X': {
            const auto v = args.nextInt();
            if (!v)
                return invalid();
            writeField(out, integer(*v, conversion, d), d);
            break;
        }
        case 'e': case 'E': case 'f': case 'g': case 'G': {
            const auto v = args.nextDouble();
            if (!v)
                return invalid();
            writeField(out, floating(*v, conversion, d), d);
            break;
        }
        default:
            return invalid();
        }
    }
    return int(out.size() - start);
}

namespace {

// Hands out the values in order, one per request, including '*' widths and precisions. A missing
// value, or one of another type, fails the request, which formatText turns into −1.
class ValueArguments : public FormatArguments
{
public:
    explicit ValueArguments(const std::vector<FormatValue>& values) : m_values(values) {}

    std::optional<std::int32_t> nextInt() override
    {
        const FormatValue* v = next();
        if (!v)
            return std::nullopt;
        if (const auto* i = std::get_if<std::int32_t>(v))
            return *i;
        // Unsigned values are reinterpreted: 4294967295 becomes −1, which %u prints back as
        // 4294967295.
        if (const auto* u = std::get_if<std::uint32_t>(v))
            return static_cast<std::int32_t>(*u);
        return std::nullopt;
    }
    std::optional<double> nextDouble() override
    {
        const FormatValue* v = next();
        if (const auto* d = v ? std::get_if<double>(v) : nullptr)
            return *d;
        return std::nullopt;
    }
    std::optional<std::string_view> nextText() override
    {
        const FormatValue* v = next();
        if (const auto* s = v ? std::get_if<std::string>(v) : nullptr)
            return std::string_view(*s);
        return std::nullopt;
    }

private:
    const FormatValue* next() { return m_next < m_values.size() ? &m_values[m_next++] : nullptr; }

    // This member is a reference, so the vector must outlive this object; format keeps the object
    // for one call only.
    const std::vector<FormatValue>& m_values;
    size_t m_next = 0;
};

} // namespace

std::optional<std::string> format(std::string_view format, const std::vector<FormatValue>& values)
{
    ValueArguments args(values);
    std::string out;
    // Any invalid directive discards the partial text and gives nullopt.
    if (formatText(out, format, args) < 0)
        return std::nullopt;
    return out;
}

} // namespace NumberText
