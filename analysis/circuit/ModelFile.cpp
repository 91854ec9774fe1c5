/*
 * Reads and rewrites circuit model files. A file holds a ParamList section of parameter lines, a
 * CheqList section of connection entries and an optional LastValues section, found in that order.
 * Parsing walks one LineReader through the sections and throws Failure at the first bad line,
 * which parse turns into an error text. withLastValues replaces or appends only the LastValues
 * section and keeps all other bytes. writeLastValues applies it to a file under a write lock and
 * replaces the file through QSaveFile.
 */
#include "ModelFile.h"

#include "FileWriteLock.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ModelFile {
namespace {

// The text as the reader sees it: lines split at line feeds, longer lines taken in pieces.
class LineReader
{
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    bool next(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        const size_t end = m_text.find('\n', m_pos);
        const size_t lineEnd = end == std::string_view::npos ? m_text.size() : end;
        // Lines longer than LinePiece come back as several pieces. The line feed is skipped only
        // after the last piece, so position() then points at the next line.
        const size_t take = std::min(lineEnd - m_pos, LinePiece);
        line = m_text.substr(m_pos, take);
        m_pos += take;
        if (m_pos == lineEnd && end != std::string_view::npos)
            ++m_pos; // the line feed
        return true;
    }

    // Position after the last line read.
    size_t position() const { return m_pos; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

bool isBlank(char c)
{
    // Line feeds are not blanks, since LineReader already split on them. '\r' is, so CRLF files
    // read the same.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool startsWith(std::string_view line, std::string_view keyword)
{
    return line.substr(0, keyword.size()) == keyword;
}

// Skips to the line that begins with the keyword and returns the count that follows it.
std::optional<int> sectionCount(LineReader& reader, std::string_view keyword, bool& found)
{
    std::string_view line;
    found = false;
    while (reader.next(line)) {
        if (!startsWith(line, keyword))
            continue;
        found = true;
        // The count is the first field after the keyword: "ParamList 3" gives 3. A missing or
        // non-numeric count returns nullopt with found still set.
        const auto f = fields(line.substr(keyword.size()));
        if (f.empty())
            return std::nullopt;
        return parseInt(f[0]);
    }
    return std::nullopt;
}

struct Failure
{
    std::string reason;
};

[[noreturn]] void refuse(std::string reason)
{
    throw Failure{std::move(reason)};
}

std::string_view nextLine(LineReader& reader, const char* section)
{
    std::string_view line;
    if (!reader.next(line))
        refuse(std::string("the file ends inside the ") + section + " section");
    return line;
}

void checkLength(std::string_view text, size_t limit, const char* what)
{
    if (text.size() > limit)
        refuse(std::string(what) + " longer than " + std::to_string(limit) + " characters: "
               + std::string(text.substr(0, 40)));
}

Param readParam(std::string_view line)
{
    const auto f = fields(line);
    Param p;
    // Items convert in order; the first that does not convert ends the scan.
    int converted = 0;
    if (f.size() > 0) {
        p.name = std::string(f[0]);
        converted = 1;
    }
    auto realAt = [&](size_t i, double& target) {
        if (converted != int(i) || i >= f.size())
            return;
        if (const auto v = parseReal(f[i])) {
            target = *v;
            ++converted;
        }
    };
    auto intAt = [&](size_t i, int& target) {
        if (converted != int(i) || i >= f.size())
            return;
        if (const auto v = parseInt(f[i])) {
            target = *v;
            ++converted;
        }
    };
    realAt(1, p.initial);
    intAt(2, p.llTest);
    realAt(3, p.llValue);
    intAt(4, p.ulTest);
    realAt(5, p.ulValue);
    // Units and normalised units are optional trailing fields, read only when all six leading
    // items converted.
    if (converted == 6 && f.size() > 6) {
        p.units = std::string(f[6]);
        ++converted;
        if (f.size() > 7) {
            p.unitsNormalized = std::string(f[7]);
            ++converted;
        }
    }
    if (converted < 6)
        refuse("unreadable parameter line: " + std::string(line.substr(0, 60)));
    checkLength(p.name, MaxParamName, "parameter name");
    checkLength(p.units, MaxUnits, "units");
    checkLength(p.unitsNormalized, MaxUnits, "units");
    if (!std::isfinite(p.initial))
        refuse("parameter " + p.name + " has no finite start value");
    // The last value starts equal to the start value; a LastValues section may overwrite it.
    p.last = p.initial;
    return p;
}

Entry readEntry(std::string_view line)
{
    const auto f = fields(line);
    Entry e;
    int converted = 0;
    if (!f.empty()) {
        e.name = std::string(f[0]);
        converted = 1;
        for (size_t i = 1; i < f.size() && i <= size_t(EntryOperands); ++i) {
            const auto v = parseInt(f[i]);
            if (!v)
                break;
            e.operands[i - 1] = *v;
            ++converted;
        }
    }
    // A full set of operands is required. A line with exactly five operands is also accepted, and
    // its remaining operands are set to zero.
    if (converted != 1 + EntryOperands && converted != 6)
        refuse("unreadable connection entry: " + std::string(line.substr(0, 60)));
    if (converted == 6)
        std::fill(e.operands.begin() + 5, e.operands.end(), 0);
    checkLength(e.name, MaxEntryName, "connection entry name");
    return e;
}

Content parseSections(std::string_view text)
{
    LineReader reader(text);
    Content content;
    bool found = false;
    // The reader only moves forward, so CheqList is searched after the parameter lines and
    // LastValues after the entries.
    const auto n = sectionCount(reader, "ParamList", found);
    if (!found)
        refuse("no \"ParamList\" section");
    if (!n || *n < 1 || *n > MaxParams)
        refuse("the parameter count is not between 1 and " + std::to_string(MaxParams));
    for (int i = 0; i < *n; ++i)
        content.params.push_back(readParam(nextLine(reader, "ParamList")));

    const auto m = sectionCount(reader, "CheqList", found);
    if (!found)
        refuse("no \"CheqList\" section");
    if (!m || *m < 1 || *m > MaxEntries)
        refuse("the connection entry count is not between 1 and " + std::to_string(MaxEntries));
    for (int i = 0; i < *m; ++i)
        content.entries.push_back(readEntry(nextLine(reader, "CheqList")));

    const auto k = sectionCount(reader, "LastValues", found);
    if (!found)
        return content;
    // A count of 0 is allowed here, unlike in the two required sections.
    if (!k || *k < 0 || *k > MaxParams)
        refuse("the last-value count is not between 0 and " + std::to_string(MaxParams));
    // Values are taken by position; the section never changes the parameter count.
    for (int i = 0; i < *k; ++i) {
        const auto f = fields(nextLine(reader, "LastValues"));
        const auto value = f.size() >= 2 ? parseReal(f[1]) : std::nullopt;
        if (!value)
            refuse("unreadable last value line");
        checkLength(f[0], MaxParamName, "parameter name");
        // Lines past the parameter count are read and checked, then ignored. A line's name
        // replaces the name of the parameter at its position.
        if (i < int(content.params.size())) {
            content.params[size_t(i)].name = std::string(f[0]);
            content.params[size_t(i)].last = *value;
        }
    }
    return content;
}

std::string lastValuesLines(const std::vector<std::pair<std::string, double>>& values)
{
    std::string out;
    char buffer[64];
    for (const auto& [name, value] : values) {
        // "%.6g" keeps six significant digits: 0.000123456789 is written as 0.000123457.
        std::snprintf(buffer, sizeof buffer, " %.6g\n", value);
        // "%g" of the C library follows LC_NUMERIC; the file always carries a point.
        for (char* c = buffer; *c; ++c)
            if (*c == ',')
                *c = '.';
        out += name;
        out += buffer;
    }
    return out;
}

} // namespace

std::optional<double> parseReal(std::string_view token)
{
    if (token.empty() || token.size() > 64)
        return std::nullopt;
    std::string copy(token);
    // A comma serves as the decimal point only when no point is present. "1,5" gives 1.5, while
    // "1,5.0" stops at the comma and is refused.
    if (copy.find('.') == std::string::npos) {
        const size_t comma = copy.find(',');
        if (comma != std::string::npos)
            copy[comma] = '.';
    }
    const char* begin = copy.data();
    // from_chars takes no leading '+', so one is skipped here.
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, copy.data() + copy.size(), value);
    if (ec != std::errc() || ptr != copy.data() + copy.size())
        return std::nullopt;
    return value;
}

std::optional<int> parseInt(std::string_view token)
{
    const char* begin = token.data();
    const char* end = token.data() + token.size();
    if (begin != end && *begin == '+')
        ++begin;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // A token that is empty, only "+", has trailing characters or overflows int gives nullopt.
    if (begin == end || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<Content> parse(std::string_view text, std::string* error)
{
    try {
        return parseSections(text);
    } catch (const Failure& f) {
        if (error)
            *error = f.reason;
        return std::nullopt;
    }
}

std::string withLastValues(std::string_view text, const std::vector<std::pair<std::string, double>>& values)
{
    LineReader reader(text);
    std::string_view line;
    size_t sectionStart = std::string_view::npos;
    size_t before = 0;
    while (reader.next(line)) {
        if (startsWith(line, "LastValues")) {
            // before holds the offset where the current line starts, so the old header line is
            // replaced too.
            sectionStart = before;
            break;
        }
        before = reader.position();
    }
    const std::string header = "LastValues " + std::to_string(values.size()) + "\n";
    if (sectionStart == std::string_view::npos) {
        std::string out(text);
        // A last line without a line feed gets one, so the new header starts a line of its own.
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        return out + header + lastValuesLines(values);
    }
    // Skip the old section's value lines.
    const auto f = fields(line.substr(10));
    // The old count is read after the 10 characters of "LastValues". An unreadable count drops no
    // value lines, and a file ending sooner stops the skip.
    const int oldCount = f.empty() ? 0 : parseInt(f[0]).value_or(0);
    for (int i = 0; i < oldCount && reader.next(line); ++i) {
    }
    return std::string(text.substr(0, sectionStart)) + header + lastValuesLines(values)
           + std::string(text.substr(reader.position()));
}

bool writeLastValues(const QString& path, const std::vector<std::pair<std::string, double>>& values)
{
    const FileWriteLock lock(path); // the editor saving the same file waits, and is not undone by this rewrite
    if (!lock.isLocked())
        return false;
    QFile in(path);
    // A file that is not writable or cannot be read is left alone, and false is returned.
    if (!QFileInfo(path).isWritable() || !in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = in.readAll();
    in.close();
    const std::string out = withLastValues(std::string_view(text.constData(), size_t(text.size())), values);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(out.data(), qint64(out.size())) != qint64(out.size())) {
        // cancelWriting discards the pending write, so a short write leaves the original file as
        // it was.
        file.cancelWriting();
        return false;
    }
    // commit puts the new content in place of the file, and its result is the outcome.
    return file.commit();
}

} // namespace ModelFile
