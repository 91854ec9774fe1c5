#include "TableRowParser.h"

#include "LineReader.h"
#include "NumberText.h"

#include <algorithm>

TableRowParser::TableRowParser(int columnCount, int flagColumn)
    : m_columnCount(columnCount), m_flagColumn(flagColumn), m_decimalPoint(NumberText::localeDecimalPoint()),
      m_values(size_t(columnCount > 0 ? columnCount : 0))
{
}

TableRowParser::~TableRowParser() = default;

bool TableRowParser::open(const QString& fileName)
{
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_reader = std::make_unique<LineReader>(&m_file);
    return true;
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

TableRowParser::Outcome TableRowParser::readRows(const RowSink& sink)
{
    LineReader::Line line;
    for (;;) {
        if (!m_reader->next(line)) {
            m_endPosition = m_reader->position();
            return m_reader->failed() ? Outcome::ReadFailed : Outcome::EndOfFile;
        }
        if (line.size() == 0 || line.begin[0] != '\t') {
            m_endPosition = LinePositions::tableEndMark(line.start);
            return Outcome::TableEnded;
        }
        // The line as a text-mode read gives it: its line end counts as part of the last field.
        const char* p = line.begin;
        const char* const end = line.endWithTerminator();
        int count = 0;
        while (count < m_columnCount) {
            while (p < end && *p == '\t')
                ++p;
            if (p == end)
                break;
            const char* fieldEnd = p;
            while (fieldEnd < end && *fieldEnd != '\t')
                ++fieldEnd;
            m_values[size_t(count)] = count == m_flagColumn ? double(flagValue(p, fieldEnd))
                                                            : NumberText::leadingNumber(p, fieldEnd, m_decimalPoint);
            ++count;
            p = fieldEnd;
        }
        if (!sink(m_values.data(), count)) {
            m_endPosition = m_reader->position();
            return Outcome::RowRefused;
        }
    }
}
