#include "DocumentStream.h"

#include "AutomationError.h"
#include "AutomationTypes.h"
#include "ByteStream.h"

#include <QBuffer>
#include <QVariant>
#include <limits>

namespace DocumentStream {
namespace {

QVariant readValue(ByteStream& stream, quint16 type)
{
    QVariant value;
    if (!stream.readValue(value, type))
        throw AutomationError(QStringLiteral("The document stream could not be read."), QStringLiteral("ThisDocument"));
    return value;
}

qint64 readInteger(ByteStream& stream, qint64 low, qint64 high)
{
    QVariant value;
    bool ok = stream.readValue(value);
    const qint64 number = ok ? value.toLongLong(&ok) : 0;
    if (!ok || number < low || number > high)
        throw AutomationError(QStringLiteral("The document stream could not be read."), QStringLiteral("ThisDocument"));
    return number;
}

} // namespace

bool writeCount(ByteStream& stream, int count) { return writeInt32(stream, count); }
bool writeText(ByteStream& stream, const QString& text) { return stream.writeValueAs(text, VarType::BStr); }
bool writeBool(ByteStream& stream, bool value) { return stream.writeValueAs(value, VarType::Bool); }
bool writeInt32(ByteStream& stream, qint32 value) { return stream.writeValueAs(value, VarType::I4); }
bool writeInt16(ByteStream& stream, qint16 value) { return stream.writeValueAs(QVariant::fromValue(value), VarType::I2); }
bool writeFloat(ByteStream& stream, float value) { return stream.writeValueAs(value, VarType::R4); }

int readCount(ByteStream& stream) { return int(readInteger(stream, 0, std::numeric_limits<qint32>::max())); }
QString readText(ByteStream& stream) { return readValue(stream, VarType::BStr).toString(); }
bool readBool(ByteStream& stream) { return readValue(stream, VarType::Bool).toBool(); }
qint32 readInt32(ByteStream& stream)
{
    return qint32(readInteger(stream, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}
qint16 readInt16(ByteStream& stream)
{
    return qint16(readInteger(stream, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}
bool writeBytes(ByteStream& stream, const QByteArray& bytes)
{
    return stream.writeU32(quint32(bytes.size())) && stream.writeBytes(bytes);
}

QByteArray readBytes(ByteStream& stream) { return readBytes(stream, 1u << 20); }

QByteArray readBytes(ByteStream& stream, quint32 maxBytes)
{
    quint32 size = 0;
    QByteArray bytes;
    if (!stream.readU32(size) || size > maxBytes || !stream.readBytes(bytes, size))
        throw AutomationError(QStringLiteral("The document stream could not be read."), QStringLiteral("ThisDocument"));
    return bytes;
}

float readFloat(ByteStream& stream) { return readValue(stream, VarType::R4).toFloat(); }

bool writeFrame(ByteStream& stream, const QByteArray& bytes)
{
    return stream.writeU32(quint32(bytes.size())) && stream.writeBytes(bytes);
}

QByteArray readFrame(ByteStream& stream)
{
    quint32 size = 0;
    QByteArray bytes;
    if (!stream.readU32(size) || !stream.readBytes(bytes, qint64(size)))
        throw AutomationError(QStringLiteral("The document stream could not be read."), QStringLiteral("ThisDocument"));
    return bytes;
}

bool framedBytes(QByteArray& bytes, const std::function<bool(ByteStream&)>& writer)
{
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    try {
        return writer(out);
    } catch (const AutomationError&) {
        return false;
    }
}

bool writeFramed(ByteStream& stream, const std::function<bool(ByteStream&)>& writer)
{
    if (stream.device()->isSequential()) {
        QByteArray bytes;
        return framedBytes(bytes, writer) && writeFrame(stream, bytes);
    }
    const qint64 start = stream.pos();
    if (!stream.writeU32(0))
        return false;
    bool ok = false;
    try {
        ok = writer(stream);
    } catch (const AutomationError&) {
        ok = false;
    }
    const qint64 end = stream.pos();
    const qint64 size = end - start - 4;
    if (!ok || size < 0 || size > qint64(std::numeric_limits<quint32>::max())) {
        stream.seek(start);
        return false;
    }
    return stream.seek(start) && stream.writeU32(quint32(size)) && stream.seek(end);
}

bool readFramed(ByteStream& stream, const std::function<void(ByteStream&, qint64 end)>& reader)
{
    quint32 size = 0;
    const qint64 left = stream.remaining();
    if (!stream.readU32(size) || (left >= 0 && qint64(size) > left - 4))
        throw AutomationError(QStringLiteral("The document stream could not be read."), QStringLiteral("ThisDocument"));
    const qint64 end = stream.pos() + qint64(size);
    bool ok = true;
    try {
        reader(stream, end);
        ok = stream.pos() <= end;
    } catch (const AutomationError&) {
        ok = false;
    }
    if (!stream.seek(end))
        throw AutomationError(QStringLiteral("The document stream could not be read."), QStringLiteral("ThisDocument"));
    return ok;
}

} // namespace DocumentStream
