/*
 * Splits each Tab-led line from a LineReader into numeric field values and stops at the first
 * other line, at the end of the file or on a read failure. open or attach supplies the reader,
 * seek sets the start, and nextRow is then called until it returns false. m_outcome and
 * m_endPosition record why and where reading stopped.
 */
#include "TableRowParser.h"

#include "LineReader.h"
#include "NumberText.h"

#include <algorithm>
#include <cstring>

TableRowParser::TableRowParser(int columnCount, int flagColumn)
    : m_columnCount(columnCount), m_flagColumn(flagColumn), m_decimalPoint(NumberText::localeDecimalPoint()),
      m_values(size_t(columnCount > 0 ? columnCount : 0))
{
}

TableRowParser::~TableRowParser() = default;

bool TableRowParser::open(const QString& fileName)
{
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_ownReader = std::make_unique<LineReader>(&m_file);
    m_reader = m_ownReader.get();
    // maxRowsLeft measures from m_start, which counts from the start of the file until seek moves
    // it.
    m_start = 0;
    return true;
}

void TableRowParser::attach(LineReader& reader)
{
    m_ownReader.reset();
    m_reader = &reader;
    m_start = reader.position();
}

qint64 TableRowParser::resumePosition() const
{
    return m_outcome == Outcome::TableEnded ? LinePositions::lineStartFromMark(m_endPosition) : m_endPosition;
}

bool TableRowParser::seek(qint64 position)
{
    if (!m_reader || !m_reader->seek(position))
        return false;
    m_start = position;
    return true;
}

qint64 TableRowParser::maxRowsLeft() const
{
    if (!m_file.isOpen())
        return 0; // an attached reader: the rest of its file is not known here
    // Each row takes at least two bytes, so 100 bytes with a start of 20 give at most 80 / 2 + 1 =
    // 41 rows.
    return std::max<qint64>(0, m_file.size() - m_start) / 2 + 1;
}

int TableRowParser::flagValue(const char* begin, const char* end)
{
    int value = 0;
    for (int i = 0; i < 6; ++i)
        if (begin + i >= end || begin[i] != '.')
            value |= 1 << (5 - i);
    return value;
}

bool TableRowParser::nextRow()
{
    // Once any outcome other than Reading is set, every later call returns false without reading.
    if (m_outcome != Outcome::Reading)
        return false;
    if (!m_reader) {
        m_outcome = Outcome::ReadFailed;
        return false;
    }
    LineReader::Line line;
    if (!m_reader->next(line)) {
        m_endPosition = m_reader->position();
        m_outcome = m_reader->failed() ? Outcome::ReadFailed : Outcome::EndOfFile;
        return false;
    }
    if (line.size() == 0 || line.begin[0] != '\t') {
        m_endPosition = LinePositions::tableEndMark(line.start);
        m_outcome = Outcome::TableEnded;
        return false;
    }
    // The line as a text-mode read gives it: its line end counts as part of the last field.
    const char* p = line.begin;
    // The terminator lies inside the last field, so a flag field at the end of the line counts its
    // line-end bytes as non-"." characters.
    const char* const end = line.endWithTerminator();
    int count = 0;
    while (count < m_columnCount) {
        while (p < end && *p == '\t')
            ++p;
        if (p == end)
            break;
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', size_t(end - p)));
        const char* fieldEnd = tab ? tab : end;
        // Fields past the column count are dropped. When a row has fewer fields, the values past
        // fieldCount() still hold the previous row's numbers.
        m_values[size_t(count)] = count == m_flagColumn ? double(flagValue(p, fieldEnd))
                                                        : NumberText::cellNumber(p, fieldEnd, m_decimalPoint);
        ++count;
        p = fieldEnd;
    }
    m_count = count;
    return true;
}
