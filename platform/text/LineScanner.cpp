/*
 * Drives a LineReader over a QFile for the data-file readers. Each line taken is kept as raw bytes
 * and as decoded text, together with its byte positions and the running line count. It is split
 * into Tab fields, stored as start and length in the decoded text. seek and unreadLine go through
 * the reader's seek, so going back to the line just read costs no read. A refused over-long line
 * is counted once so that refusal() can name it.
 */
#include "LineScanner.h"

#include "Windows1252.h"

#include <QLocale>
#include <algorithm>

LineScanner::LineScanner() = default;
LineScanner::~LineScanner() = default;

bool LineScanner::open(const QString& path)
{
    // Closing first leaves the scanner closed when the new file cannot be opened.
    close();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    m_file = std::move(file);
    m_reader = std::make_unique<LineReader>(m_file.get());
    return true;
}

void LineScanner::close()
{
    // The reader goes before the file it reads from.
    m_reader.reset();
    m_file.reset();
    m_line.clear();
    m_bytes.clear();
    m_fields.clear();
    m_lineStart = m_nextPosition = 0;
    m_lineNumber = 0;
    m_refusalCounted = false;
}

bool LineScanner::isOpen() const { return m_file != nullptr; }
QString LineScanner::fileName() const { return m_file ? m_file->fileName() : QString(); }
qint64 LineScanner::size() const { return m_file ? m_file->size() : 0; }
bool LineScanner::failed() const { return m_reader && m_reader->failed(); }
bool LineScanner::lineTooLong() const { return m_reader && m_reader->lineTooLong(); }

QString LineScanner::tooLongText()
{
    // An English locale writes the length as 1,048,576 whatever the user's locale is.
    return QStringLiteral("longer than %1 bytes, more than any line of a data file holds")
        .arg(QLocale(QLocale::English).toString(LineReader::MaxLineLength));
}

QString LineScanner::refusal() const
{
    if (!lineTooLong())
        return QString();
    return QStringLiteral("The file '%1' could not be read: its line %2 is %3.")
        .arg(fileName(), QString::number(m_lineNumber), tooLongText());
}

void LineScanner::countRefusedLine()
{
    // The reader stays failed, so later reads come here again; the flag keeps the line from
    // counting more than once until a seek clears it.
    if (lineTooLong() && !m_refusalCounted) {
        ++m_lineNumber;
        m_refusalCounted = true;
    }
}

bool LineScanner::seek(qint64 position)
{
    if (!m_reader || !m_reader->seek(position))
        return false;
    m_refusalCounted = false;
    return true;
}

bool LineScanner::unreadLine()
{
    // A count of 0 means no line was read yet. Taking one off the count lets the re-read line
    // count once.
    if (!m_reader || m_lineNumber == 0 || !m_reader->seek(m_lineStart))
        return false;
    --m_lineNumber;
    m_refusalCounted = false;
    return true;
}

bool LineScanner::readLine()
{
    if (!m_reader)
        return false;
    LineReader::Line line;
    if (!m_reader->next(line)) {
        countRefusedLine();
        return false;
    }
    take(line);
    return true;
}

bool LineScanner::readLineSkipping(char skipped)
{
    if (!m_reader)
        return false;
    LineReader::Line line;
    for (;;) {
        if (!m_reader->next(line)) {
            countRefusedLine();
            return false;
        }
        // Empty lines are never skipped. A skipped line still moves the positions and the count,
        // so percentDone and messages follow it.
        if (line.size() == 0 || *line.begin != skipped)
            break;
        m_lineStart = line.start;
        m_nextPosition = line.next;
        ++m_lineNumber;
    }
    take(line);
    return true;
}

void LineScanner::take(const LineReader::Line& line)
{
    m_bytes = QByteArray(line.begin, line.size());
    m_line = Windows1252::decode(line.begin, line.size());
    m_lineStart = line.start;
    m_nextPosition = line.next;
    ++m_lineNumber;
    split();
}

void LineScanner::split()
{
    m_fields.clear();
    // An empty line has no fields, not one empty field.
    if (m_line.isEmpty())
        return;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = m_line.indexOf(QLatin1Char('\t'), start);
        if (tab < 0) {
            m_fields.emplace_back(start, m_line.size() - start);
            return;
        }
        m_fields.emplace_back(start, tab - start);
        start = tab + 1;
    }
}

int LineScanner::significantFieldCount() const
{
    int count = fieldCount();
    // Each trailing Tab takes one field off: "A<Tab>B<Tab><Tab>" has 4 fields and gives 2.
    for (qsizetype i = m_line.size() - 1; i >= 0 && count > 0 && m_line.at(i) == QLatin1Char('\t'); --i)
        --count;
    return count;
}

QString LineScanner::field(int number) const
{
    if (number == 0)
        return m_line;
    if (number < 0 || number > fieldCount())
        return QString();
    const auto& [start, length] = m_fields[size_t(number - 1)];
    return m_line.mid(start, length);
}

QStringList LineScanner::fields() const
{
    QStringList list;
    list.reserve(fieldCount());
    for (int i = 1; i <= fieldCount(); ++i)
        list.append(field(i));
    return list;
}

int LineScanner::percentDone() const
{
    const qint64 total = size();
    if (total <= 0)
        return 0;
    // A 200-byte file with the current line at offset 99 gives (99 + 1) × 100 / 200 = 50.
    return int(std::clamp<qint64>((m_lineStart + 1) * 100 / total, 0, 100));
}
