#include "NumberTextExports.h"

#include "numeric/NumberText.h"

#include <cstring>
#include <string>

namespace {

std::string_view viewOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

class VaFormatArguments : public NumberText::FormatArguments
{
public:
    explicit VaFormatArguments(va_list args) { va_copy(m_args, args); }
    ~VaFormatArguments() override { va_end(m_args); }
    std::optional<std::int32_t> nextInt() override { return va_arg(m_args, int); }
    std::optional<double> nextDouble() override { return va_arg(m_args, double); }
    std::optional<std::string_view> nextText() override
    {
        const char* text = va_arg(m_args, const char*);
        if (!text)
            return std::nullopt;
        return std::string_view(text);
    }

private:
    va_list m_args;
};

class VaScanTargets : public NumberText::ScanTargets
{
public:
    explicit VaScanTargets(va_list args) { va_copy(m_args, args); }
    ~VaScanTargets() override { va_end(m_args); }

    bool storeInt(std::int32_t value) override { return put(va_arg(m_args, int*), value); }
    bool storeFloat(float value) override { return put(va_arg(m_args, float*), value); }
    bool storeDouble(double value) override { return put(va_arg(m_args, double*), value); }
    bool storeText(std::string_view text) override { return copy(text, true); }
    bool storeChars(std::string_view text) override { return copy(text, false); }

private:
    template <typename T>
    static bool put(T* destination, T value)
    {
        if (!destination)
            return false;
        *destination = value;
        return true;
    }

    bool copy(std::string_view text, bool terminate)
    {
        char* destination = va_arg(m_args, char*);
        const size_t capacity = va_arg(m_args, size_t);
        if (!destination)
            return false;
        const size_t needed = text.size() + (terminate ? 1 : 0);
        if (needed > capacity) {
            if (terminate && capacity > 0)
                destination[0] = '\0';
            return false;
        }
        std::memcpy(destination, text.data(), text.size());
        if (terminate)
            destination[text.size()] = '\0';
        return true;
    }

    va_list m_args;
};

} // namespace

double latof(const char* text, int forceDot) { return NumberText::textToDouble(viewOf(text), forceDot != 0); }

int latol(const char* text) { return NumberText::textToInt(viewOf(text)); }

int latoi(const char* text) { return NumberText::textToInt(viewOf(text)); }

char* lstrlower(char* text)
{
    if (text)
        NumberText::toLowerAscii(std::span<char>(text, std::strlen(text)));
    return text;
}

int lvsprintf(char* destination, size_t capacity, const char* format, va_list args)
{
    if (!destination || capacity == 0)
        return -1;
    std::string out;
    VaFormatArguments values(args);
    int written = format ? NumberText::formatText(out, format, values) : -1;
    if (out.size() >= capacity) {
        out.resize(capacity - 1);
        written = -1;
    }
    std::memcpy(destination, out.data(), out.size());
    destination[out.size()] = '\0';
    return written;
}

int lsprintf(char* destination, size_t capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = lvsprintf(destination, capacity, format, args);
    va_end(args);
    return written;
}

int lvsscanf(const char* source, const char* format, va_list args)
{
    if (!source || !format)
        return -1;
    VaScanTargets targets(args);
    return NumberText::scanText(source, format, targets);
}

int lsscanf(const char* source, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int count = lvsscanf(source, format, args);
    va_end(args);
    return count;
}
