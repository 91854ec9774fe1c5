// The scanning engine: scanf-like fields with the library's decimal character. A literal that does not
// match is passed over; a field that fails ends the scan.
#include "NumberText.h"

#include <climits>

namespace NumberText {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr int NoWidth = -1;

class Scanner
{
public:
    Scanner(std::string_view source, std::string_view format, ScanTargets& targets)
        : m_in(source.substr(0, source.find('\0'))), m_format(format.substr(0, format.find('\0'))),
          m_targets(targets)
    {
    }

    int run();

private:
    enum class Outcome { Stored, Failed, EndOfInput };

    bool atEnd() const { return m_pos >= m_in.size(); }
    char peek() const { return atEnd() ? '\0' : m_in[m_pos]; }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(m_in[m_pos]))
            ++m_pos;
    }

    Outcome integerField(char conversion, int width, bool store);
    Outcome floatingField(int width, bool dot, bool asDouble, bool store);
    Outcome textField(int width, bool store);
    Outcome charsField(int width, bool store);
    Outcome setField(std::string_view set, bool negate, int width, bool store);

    std::string_view m_in;
    std::string_view m_format;
    ScanTargets& m_targets;
    size_t m_pos = 0;
    int m_count = 0;
};

Scanner::Outcome Scanner::integerField(char conversion, int width, bool store)
{
    int left = width == NoWidth ? INT_MAX : width;
    bool negative = false;
    if ((conversion == 'd' || conversion == 'u') && peek() == '-' && left > 0) {
        negative = true;
        ++m_pos;
        --left;
    }
    const unsigned base = conversion == 'o' ? 8 : conversion == 'x' ? 16 : 10;
    std::uint32_t value = 0;
    int digits = 0;
    while (left > 0 && !atEnd()) {
        const int v = hexValue(peek());
        if (v < 0 || unsigned(v) >= base)
            break;
        value = value * base + unsigned(v);
        ++m_pos;
        --left;
        ++digits;
    }
    if (digits == 0)
        return Outcome::Failed;
    if (negative)
        value = 0u - value;
    if (store && !m_targets.storeInt(static_cast<std::int32_t>(value)))
        return Outcome::Failed;
    return Outcome::Stored;
}

Scanner::Outcome Scanner::floatingField(int width, bool dot, bool asDouble, bool store)
{
    const char point = dot ? '.' : decimalCharacter();
    int left = width == NoWidth ? 1000 : width;
    auto take = [&] {
        ++m_pos;
        return --left > 0;
    };
    bool negative = false;
    double whole = 0, fraction = 0;
    int fractionDigits = 0, digits = 0, exponent = 0;
    bool more = left > 0;
    if (more && (peek() == '-' || peek() == '+')) {
        negative = peek() == '-';
        if (!take())
            return Outcome::Failed;
    }
    while (more && isDigit(peek())) {
        whole = whole * 10 + (peek() - '0');
        ++digits;
        more = take();
    }
    if (more && peek() == point && point != '\0') {
        more = take();
        while (more && isDigit(peek())) {
            fraction = fraction * 10 + (peek() - '0');
            ++fractionDigits;
            ++digits;
            more = take();
        }
    }
    if (digits == 0)
        return Outcome::Failed;
    if (more && (peek() == 'e' || peek() == 'E')) {
        if (!take())
            return Outcome::Failed;
        bool negativeExponent = false;
        if (peek() == '-' || peek() == '+') {
            negativeExponent = peek() == '-';
            if (!take())
                return Outcome::Failed;
        }
        if (!isDigit(peek()))
            return Outcome::Failed;
        more = true;
        while (more && isDigit(peek())) {
            if (exponent < 100000)
                exponent = exponent * 10 + (peek() - '0');
            more = take();
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    double value = scaleByPowerOfTen(scaleByPowerOfTen(fraction, -fractionDigits) + whole, exponent);
    if (negative)
        value = -value;
    if (!store)
        return Outcome::Stored;
    const bool stored = asDouble ? m_targets.storeDouble(value) : m_targets.storeFloat(static_cast<float>(value));
    return stored ? Outcome::Stored : Outcome::Failed;
}

Scanner::Outcome Scanner::textField(int width, bool store)
{
    const size_t limit = size_t(width == NoWidth ? 65535 : width);
    const size_t start = m_pos;
    while (!atEnd() && !isBlank(peek()) && m_pos - start < limit)
        ++m_pos;
    if (store && !m_targets.storeText(m_in.substr(start, m_pos - start)))
        return Outcome::Failed;
    return atEnd() ? Outcome::EndOfInput : Outcome::Stored;
}

Scanner::Outcome Scanner::charsField(int width, bool store)
{
    const size_t count = size_t(width == NoWidth ? 1 : width);
    if (m_in.size() - m_pos < count) {
        m_pos = m_in.size();
        return Outcome::EndOfInput;
    }
    const std::string_view chars = m_in.substr(m_pos, count);
    m_pos += count;
    if (store && !m_targets.storeChars(chars))
        return Outcome::Failed;
    return Outcome::Stored;
}

Scanner::Outcome Scanner::setField(std::string_view set, bool negate, int width, bool store)
{
    if (atEnd())
        return Outcome::EndOfInput;
    const size_t limit = size_t(width == NoWidth ? 65535 : width);
    const size_t start = m_pos;
    while (!atEnd() && m_pos - start < limit && (set.find(peek()) != std::string_view::npos) != negate)
        ++m_pos;
    if (store && !m_targets.storeText(m_in.substr(start, m_pos - start)))
        return Outcome::Failed;
    return atEnd() ? Outcome::EndOfInput : Outcome::Stored;
}

int Scanner::run()
{
    const int endedEarly = -1;
    size_t f = 0;
    while (f < m_format.size()) {
        const char c = m_format[f];
        if (c == ' ' || c == '\t' || c == '\n') {
            skipBlanks();
            ++f;
            continue;
        }
        if (c != '%') {
            if (atEnd())
                return m_count;
            if (peek() == c)
                ++m_pos;
            ++f;
            continue;
        }
        ++f;
        bool store = true, dot = false, wide = false;
        if (f < m_format.size() && m_format[f] == '*') {
            store = false;
            ++f;
        }
        int width = NoWidth;
        while (f < m_format.size() && isDigit(m_format[f])) {
            width = (width == NoWidth ? 0 : width);
            if (width < 100000000)
                width = width * 10 + (m_format[f] - '0');
            ++f;
        }
        if (f < m_format.size() && m_format[f] == '$') {
            dot = true;
            ++f;
        }
        if (f < m_format.size() && (m_format[f] == 'l' || m_format[f] == 'h')) {
            wide = m_format[f] == 'l';
            ++f;
        }
        if (f >= m_format.size())
            return m_count;
        const char conversion = m_format[f++];
        if (conversion != 'c' && conversion != '[') {
            skipBlanks();
            if (atEnd())
                return m_count == 0 ? endedEarly : m_count;
        }
        Outcome outcome = Outcome::Failed;
        switch (conversion) {
        case 'd': case 'u': case 'o': case 'x':
            outcome = integerField(conversion, width, store);
            break;
        case 'e': case 'f': case 'g': case 'E': case 'G':
            outcome = floatingField(width, dot, wide, store);
            break;
        case 's':
            outcome = textField(width, store);
            break;
        case 'c':
            outcome = charsField(width, store);
            if (outcome == Outcome::EndOfInput)
                return m_count;
            break;
        case '[': {
            bool negate = false;
            if (f < m_format.size() && m_format[f] == '^') {
                negate = true;
                ++f;
            }
            const size_t close = m_format.find(']', f);
            if (close == std::string_view::npos)
                return m_count;
            const std::string_view set = m_format.substr(f, close - f);
            f = close + 1;
            if (atEnd())
                return m_count == 0 ? endedEarly : m_count;
            outcome = setField(set, negate, width, store);
            break;
        }
        case '%':
            if (peek() != '%')
                return m_count;
            ++m_pos;
            continue;
        default:
            return m_count;
        }
        if (outcome == Outcome::Failed)
            return m_count;
        if (store)
            ++m_count;
        if (outcome == Outcome::EndOfInput)
            return m_count;
    }
    return m_count;
}

class ValueTargets : public ScanTargets
{
public:
    explicit ValueTargets(std::vector<ScanValue>& values) : m_values(values) {}
    bool storeInt(std::int32_t v) override { return add(v); }
    bool storeFloat(float v) override { return add(v); }
    bool storeDouble(double v) override { return add(v); }
    bool storeText(std::string_view t) override { return add(std::string(t)); }
    bool storeChars(std::string_view t) override { return add(std::string(t)); }

private:
    // Each value is built in place as its own alternative (moving a whole variant in makes GCC 12 warn
    // about a string alternative it cannot see is never read).
    template <typename T>
    bool add(T&& v)
    {
        m_values.emplace_back(std::in_place_type<std::decay_t<T>>, std::forward<T>(v));
        return true;
    }
    std::vector<ScanValue>& m_values;
};

} // namespace

int scanText(std::string_view source, std::string_view format, ScanTargets& targets)
{
    return Scanner(source, format, targets).run();
}

ScanResult scan(std::string_view source, std::string_view format)
{
    ScanResult result;
    ValueTargets targets(result.values);
    result.count = scanText(source, format, targets);
    return result;
}

} // namespace NumberText
