/*
 * Serves the bytes of a shared CompoundNode as a random-access QIODevice: reads copy from the
 * node's data at the position QIODevice keeps, and writes overwrite or extend that data in place.
 * Each handle keeps its own position while the bytes themselves are shared.
 */
#include "CompoundStream.h"

#include "CompoundStorage.h"

#include <algorithm>
#include <cstring>
#include <limits>

CompoundStream::CompoundStream(std::shared_ptr<CompoundNode> node, bool readOnly)
    : m_node(std::move(node)), m_values(this)
{
    // Unbuffered, so QIODevice caches nothing and every read and write reaches readData and
    // writeData on the node's current bytes.
    open((readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered);
}

CompoundStream::~CompoundStream() = default;

QString CompoundStream::name() const
{
    return m_node->name;
}

qint64 CompoundStream::size() const
{
    return m_node->data.size();
}

bool CompoundStream::truncate(qint64 length)
{
    // Only shrinking is allowed; a length equal to size() succeeds and changes nothing.
    if (!isWritable() || length < 0 || length > size())
        return false;
    m_node->data.truncate(length);
    if (pos() > length)
        seek(length);
    return true;
}

qint64 CompoundStream::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 available = m_node->data.size() - at;
    if (available <= 0 || maxSize <= 0)
        return 0;
    const qint64 n = std::min(available, maxSize);
    std::memcpy(data, m_node->data.constData() + at, size_t(n));
    return n;
}

qint64 CompoundStream::writeData(const char* data, qint64 size)
{
    const qint64 at = pos();
    // Refuses a negative size, and any position whose end would overflow qsizetype, before the
    // MaxBytes check.
    if (size < 0 || at > std::numeric_limits<qsizetype>::max() - size)
        return -1;
    const qint64 end = at + size;
    if (end > MaxBytes) {
        setErrorString(QStringLiteral("the stream \"%1\" would hold %2 bytes, more than the %3 a stream of a document "
                                      "can hold")
                           .arg(m_node->name)
                           .arg(end)
                           .arg(MaxBytes));
        return -1;
    }
    if (end > m_node->data.size())
        m_node->data.resize(end, '\0'); // a gap left by a position past the end reads as zeros
    std::memcpy(m_node->data.data() + at, data, size_t(size));
    return size;
}
