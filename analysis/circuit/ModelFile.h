#pragma once
// The compiled sections of a model file ("ParamList", "CheqList", "LastValues") as text: reading them
// with every count, name and number checked, and rewriting the "LastValues" section.
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ModelFile {

constexpr int MaxParams = 25;
constexpr int MaxEntries = 41;
constexpr int EntryOperands = 10;
constexpr size_t MaxParamName = 31;
constexpr size_t MaxUnits = 25;
constexpr size_t MaxEntryName = 19;
constexpr size_t LinePiece = 249; // longer lines are read in pieces of this many characters

struct Param
{
    std::string name;
    double initial = 0.0;
    int llTest = 0;
    double llValue = 0.0;
    int ulTest = 0;
    double ulValue = 0.0;
    std::string units = " ";
    std::string unitsNormalized = " ";
    double last = 0.0;
};

struct Entry
{
    std::string name;
    std::array<int, EntryOperands> operands{};
};

struct Content
{
    std::vector<Param> params;
    std::vector<Entry> entries;
};

// The sections of a model file's text; a file that breaks the format or its limits gives nothing and a
// reason in error.
std::optional<Content> parse(std::string_view text, std::string* error = nullptr);

// The file's text with its "LastValues" section replaced by (or, without one, ended with) the given
// names and values; lines after the old section's value lines are kept.
std::string withLastValues(std::string_view text, const std::vector<std::pair<std::string, double>>& values);

// Rewrites a model file's "LastValues" section through a temporary file renamed over the original, so
// a failed write leaves the file as it was; other writers of the file (the model editor saving it) wait
// meanwhile (FileWriteLock). False when the file cannot be read or written, or stays locked.
bool writeLastValues(const QString& path, const std::vector<std::pair<std::string, double>>& values);

// Number fields: plain decimal or exponent form, with "." or "," as decimal separator.
std::optional<double> parseReal(std::string_view token);
std::optional<int> parseInt(std::string_view token);

} // namespace ModelFile
