// Fuzzes the scanning and formatting engines and text-to-number: the input up to its first newline is
// the format, the rest the source text; formatting answers every directive with a value of its kind.
#include "numeric/NumberText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Answers formatting directives. Integers alternate between 2147483647 (first call) and -7,
// doubles cycle through seven values including extremes, and text is always the source text. One
// counter m_count serves both integers and doubles, so their interleaving in the format shifts
// which value each directive gets.
class CyclingArguments : public NumberText::FormatArguments
{
public:
    explicit CyclingArguments(std::string_view text) : m_text(text) {}
    std::optional<std::int32_t> nextInt() override { return m_count++ % 2 ? -7 : 2147483647; }
    std::optional<double> nextDouble() override
    {
        static const double values[] = {0.0, -0.5, 1e300, 1e-300, 123.456, 3.4e38, -1e-5};
        return values[m_count++ % 7];
    }
    std::optional<std::string_view> nextText() override { return m_text; }

private:
    std::string_view m_text;
    unsigned m_count = 0;
};

// Every store returns true and discards its value, so no scanned conversion is refused.
class CountingTargets : public NumberText::ScanTargets
{
public:
    bool storeInt(std::int32_t) override { return true; }
    bool storeFloat(float) override { return true; }
    bool storeDouble(double) override { return true; }
    bool storeText(std::string_view) override { return true; }
    bool storeChars(std::string_view) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string_view format = input.substr(0, split);
    // With no newline the whole input is the format and the source is empty.
    const std::string_view source = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    // The low bit of the first byte picks ',' or '.' as the decimal character, so both settings
    // are exercised; empty input keeps '.'.
    NumberText::setDecimalCharacter(size && (data[0] & 1) ? ',' : '.');
    CountingTargets targets;
    NumberText::scanText(source, format, targets);
    CyclingArguments args(source);
    std::string out;
    NumberText::formatText(out, format, args);
    NumberText::textToDouble(source, false);
    NumberText::textToInt(source);
    return 0;
}
