#include "LineReader.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

LineReader::LineReader(QIODevice* device, qsizetype blockSize, qsizetype maxLineLength)
    : m_device(device), m_blockSize(blockSize > 0 ? blockSize : DefaultBlockSize),
      m_maxLineLength(maxLineLength > 0 ? maxLineLength : MaxLineLength)
{
    if (m_device && !m_device->isSequential())
        m_position = m_device->pos();
}

bool LineReader::seek(qint64 position)
{
    if (position < 0 || !m_device || m_device->isSequential())
        return false;
    // A position among the bytes at hand (the buffer holds the file from m_position - m_begin on) is reached
    // without reading the file again, so that readers going back to a line they have just read stay linear.
    const qint64 bufferStart = m_position - qint64(m_begin);
    if (!m_failed && position >= bufferStart && position <= bufferStart + qint64(m_end)) {
        m_begin = qsizetype(position - bufferStart);
        m_position = position;
        return true;
    }
    // Seeking past the end is allowed; reading from there finds the end at once.
    if (position > m_device->size()) {
        m_begin = m_end = 0;
        m_position = position;
        m_atEnd = true;
        m_failed = m_tooLong = false;
        return true;
    }
    if (!m_device->seek(position))
        return false;
    m_begin = m_end = 0;
    m_position = position;
    m_atEnd = false;
    m_failed = m_tooLong = false;
    return true;
}

bool LineReader::refuseLine()
{
    m_failed = m_tooLong = true;
    return false;
}

void LineReader::reserve(qsizetype size)
{
    if (size <= m_capacity)
        return;
    const qsizetype capacity = std::max(size, 2 * m_capacity);
    std::unique_ptr<char[]> buffer(new char[size_t(capacity)]);
    if (m_end > 0)
        std::memcpy(buffer.get(), m_buffer.get(), size_t(m_end));
    m_buffer = std::move(buffer);
    m_capacity = capacity;
}

bool LineReader::fill(qsizetype wanted)
{
    while (m_end - m_begin < wanted && !m_atEnd) {
        // Keep the unread bytes, move them to the front and make room for one more block (no more than
        // the rest of the file, so that small files cost small buffers).
        const qsizetype kept = m_end - m_begin;
        if (m_begin > 0) {
            if (kept > 0)
                std::memmove(m_buffer.get(), m_buffer.get() + m_begin, size_t(kept));
            m_begin = 0;
            m_end = kept;
        }
        qsizetype block = m_blockSize;
        if (!m_device->isSequential())
            block = qsizetype(std::clamp<qint64>(m_device->size() - m_device->pos() + 1, 1, m_blockSize));
        reserve(kept + block);
        const qint64 got = m_device->read(m_buffer.get() + m_end, qint64(m_capacity - m_end));
        if (got < 0) {
            m_failed = true;
            return false;
        }
        if (got == 0)
            m_atEnd = true;
        m_end += qsizetype(got);
    }
    return true;
}

bool LineReader::next(Line& line)
{
    if (m_failed || !m_device)
        return false;
    qsizetype scanned = 0; // bytes after m_begin known to hold no line end
    for (;;) {
        const char* base = m_buffer.get() + m_begin;
        const qsizetype available = m_end - m_begin;
        const char* from = base + scanned;
        const qsizetype left = available - scanned;
        const char* lf = left > 0 ? static_cast<const char*>(std::memchr(from, '\n', size_t(left))) : nullptr;
        const char* limit = lf ? lf : base + available;
        const char* cr =
            limit > from ? static_cast<const char*>(std::memchr(from, '\r', size_t(limit - from))) : nullptr;

        const char* lineEnd = nullptr;
        qsizetype endLength = 0;
        if (cr) {
            // A CR as the last byte available may be the first half of CR LF: look at one more byte.
            if (cr + 1 == base + available && !m_atEnd) {
                scanned = cr - base;
                if (!fill(available + 1))
                    return false;
                continue;
            }
            lineEnd = cr;
            endLength = (cr + 1 < base + available && cr[1] == '\n') ? 2 : 1;
        } else if (lf) {
            lineEnd = lf;
            endLength = 1;
        }

        if (lineEnd) {
            if (lineEnd - base > m_maxLineLength)
                return refuseLine();
            line.begin = base;
            line.end = lineEnd;
            line.start = m_position;
            line.terminated = true;
            const qsizetype consumed = (lineEnd - base) + endLength;
            line.next = m_position + consumed;
            m_begin += consumed;
            m_position += consumed;
            return true;
        }
        if (m_atEnd) {
            if (available == 0)
                return false;
            if (available > m_maxLineLength)
                return refuseLine();
            line.begin = base;
            line.end = base + available;
            line.start = m_position;
            line.terminated = false;
            line.next = m_position + available;
            m_begin = m_end;
            m_position += available;
            return true;
        }
        // No line end among more bytes than the longest line has: the line is refused without reading on.
        if (available > m_maxLineLength)
            return refuseLine();
        scanned = available;
        if (!fill(available + 1))
            return false;
    }
}
