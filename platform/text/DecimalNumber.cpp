/*
 * The out-of-line parts of the decimal reader: the library conversion for numbers the inline road
 * cannot round exactly, the named words for table cells, and the reader over a QStringView. The
 * text reader narrows its characters to bytes and hands them to the byte reader. That reader calls
 * convert with the unsigned number text. convert gives from_chars a copy with "." as separator,
 * and where from_chars reports the value out of range, outOfRange chooses infinity or zero.
 */
#include "DecimalNumber.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace DecimalNumber {

namespace {

// Beyond a double's range: infinity or zero, judged from the decimal magnitude of the digits.
double outOfRange(const char* p, const char* end)
{
    // The decimal position of the first significant digit: +1 for each integer digit from the
    // first nonzero one on, −1 for each zero after the point before any nonzero digit, then the
    // exponent. "0.0012e-400" gives −2 − 400, so 0; "123e400" gives 3 + 400, so infinity.
    long magnitude = 0;
    bool seenPoint = false, seenNonZero = false;
    for (; p < end; ++p) {
        if (detail::digit(*p) <= 9) {
            if (*p != '0')
                seenNonZero = true;
            if (!seenPoint && seenNonZero)
                ++magnitude;
            else if (seenPoint && !seenNonZero)
                --magnitude;
        } else if (!seenPoint && *p == '.') {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        long exponent = 0;
        for (; p < end && detail::digit(*p) <= 9; ++p)
            exponent = std::min(exponent * 10 + long(detail::digit(*p)), 100000L);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether [p, end) begins with `word` (lower-case ASCII) in any case; `whole`: and the word ends there or is
// followed by a character that is no letter or digit.
bool beginsWith(const char* p, const char* end, std::string_view word, bool whole)
{
    if (size_t(end - p) < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (lowerAscii(p[k]) != word[k])
            return false;
    if (!whole || p + word.size() == end)
        return true;
    const char next = lowerAscii(p[word.size()]);
    return !((next >= 'a' && next <= 'z') || detail::digit(next) <= 9);
}

} // namespace

double detail::namedWord(const char* p, const char* end, bool negative)
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    // "inf" as a whole word refuses "infinity", whose next character is a letter, so the longer
    // word is tried too; "-nan(ind)" passes since "(" is no letter or digit.
    if (beginsWith(p, end, "infinity", true) || beginsWith(p, end, "inf", true))
        return negative ? -Infinity : Infinity;
    return beginsWith(p, end, "nan", true) ? std::numeric_limits<double>::quiet_NaN() : 0.0;
}

double detail::windowsName(const char* p, const char* end, bool negative)
{
    // There is no whole-word test here, so whatever follows the name does not matter. Without a
    // name the text reads as the grammar reads "1.", hence ±1.
    if (beginsWith(p, end, "inf", false))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (beginsWith(p, end, "qnan", false) || beginsWith(p, end, "snan", false) || beginsWith(p, end, "ind", false))
        return std::numeric_limits<double>::quiet_NaN();
    return negative ? -1.0 : 1.0;
}

double detail::convert(const char* begin, const char* end, const char* point)
{
    std::array<char, 128> copy;
    std::string longCopy;
    const char* text = begin;
    const char* textEnd = end;
    // from_chars knows only ".", so another separator is replaced in a copy, on the stack for up
    // to 128 bytes; with "." or no separator the text is read in place.
    if (point && *point != '.') {
        const size_t length = size_t(end - begin);
        char* out = copy.data();
        if (length > copy.size()) {
            longCopy.assign(begin, end);
            out = longCopy.data();
        } else {
            std::copy(begin, end, out);
        }
        out[point - begin] = '.';
        text = out;
        textEnd = out + length;
    }
    double value = 0;
    const auto r = std::from_chars(text, textEnd, value, std::chars_format::general);
    if (r.ec == std::errc())
        return value;
    if (r.ec == std::errc::result_out_of_range)
        return outOfRange(text, textEnd);
    return 0.0;
}

double read(QStringView text, QChar decimalPoint)
{
    // The separator as one byte: itself when it is plain ASCII, else a byte no number text holds.
    const char16_t pointCode = decimalPoint.unicode();
    // Blanks, controls and everything from 0x7F up are not one printable byte; such a separator
    // maps to 0x01, which the byte reader then takes as the separator.
    const bool asciiPoint = pointCode > 0x20 && pointCode < 0x7F;
    const char point = asciiPoint ? char(pointCode) : '\x01';
    std::array<char, 128> small;
    std::vector<char> large;
    char* out = small.data();
    // Each character yields at most one byte, so a buffer of the text's length always suffices.
    if (text.size() > qsizetype(small.size())) {
        large.resize(size_t(text.size()));
        out = large.data();
    }
    qsizetype n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == pointCode)
            out[n++] = point;
        else if (u < 0x80)
            out[n++] = char(u);
        else
            break; // no character beyond ASCII belongs to a number
    }
    return read(out, out + n, point);
}

} // namespace DecimalNumber
