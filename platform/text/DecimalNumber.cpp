#include "DecimalNumber.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace DecimalNumber {

namespace {

// Beyond a double's range: infinity or zero, judged from the decimal magnitude of the digits.
double outOfRange(const char* p, const char* end)
{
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

} // namespace

double detail::convert(const char* begin, const char* end, const char* point)
{
    std::array<char, 128> copy;
    std::string longCopy;
    const char* text = begin;
    const char* textEnd = end;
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
    const bool asciiPoint = pointCode > 0x20 && pointCode < 0x7F;
    const char point = asciiPoint ? char(pointCode) : '\x01';
    std::array<char, 128> small;
    std::vector<char> large;
    char* out = small.data();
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
