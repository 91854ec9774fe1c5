/*
 * Reads and writes the binary form of documents on a QIODevice, with every number little-endian. A
 * value is a 16-bit type code followed by its payload. Text is a 32-bit byte count, then the
 * UTF-16 code units and a two-byte terminator. An object is its 16-byte class ID followed by
 * whatever the object's own save or load writes or reads; a null class ID stands for no object.
 * Write methods return false and leave the reason in m_writeFailure through refuse, while read
 * methods just return false. takeObject throws AutomationError, which readObject turns into false.
 */
#include "ByteStream.h"

#include "AutomationError.h"
#include "AutomationTypes.h"
#include "ClassRegistry.h"
#include "Persistable.h"

#include <QObject>
#include <QtEndian>
#include <algorithm>
#include <cstring>

ByteStream::ByteStream(QIODevice* device) : m_device(device) {}

// -1 means the length is unknown: a sequential device has no size to compare against.
qint64 ByteStream::remaining() const
{
    if (m_device->isSequential())
        return -1;
    return m_device->size() - m_device->pos();
}

// Keeps the latest reason and returns false, so a writer can end with return refuse(...).
bool ByteStream::refuse(const QString& reason)
{
    m_writeFailure = reason;
    return false;
}

// A zero-length write returns before touching the device. A short write fails, with the device's
// error text as the reason or, when that is empty, a count of the bytes.
bool ByteStream::writeBytes(const char* data, qint64 size)
{
    if (size == 0)
        return true;
    if (m_device->write(data, size) == size)
        return true;
    const QString reason = m_device->errorString();
    return refuse(reason.isEmpty() ? QStringLiteral("%1 bytes could not be written").arg(size) : reason);
}

// Byte order is fixed to little-endian whatever the host's order, so documents move between
// machines unchanged.
template <typename T>
bool ByteStream::writeLE(T v)
{
    char buf[sizeof(T)];
    qToLittleEndian(v, buf);
    return writeBytes(buf, sizeof(T));
}

template <typename T>
bool ByteStream::readLE(T& v)
{
    char buf[sizeof(T)];
    if (!readBytes(buf, sizeof(T)))
        return false;
    v = qFromLittleEndian<T>(buf);
    return true;
}

// Each integer writer is the same writeLE at its own width.
bool ByteStream::writeU8(quint8 v) { return writeLE(v); }
bool ByteStream::writeI16(qint16 v) { return writeLE(v); }
bool ByteStream::writeU16(quint16 v) { return writeLE(v); }
bool ByteStream::writeI32(qint32 v) { return writeLE(v); }
bool ByteStream::writeU32(quint32 v) { return writeLE(v); }
bool ByteStream::writeI64(qint64 v) { return writeLE(v); }

// The float's bits are copied as an integer, so the exact bit pattern, including the sign of zero,
// is stored.
bool ByteStream::writeF32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return writeLE(bits);
}

bool ByteStream::writeF64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return writeLE(bits);
}

// A null string is written as count 0. A non-null one, even an empty one, gets the terminator, so
// "" has count 2 and "AB" has count 6: 4 bytes of characters and 2 zero bytes.
bool ByteStream::writeText(const QString& text)
{
    if (text.isNull())
        return writeU32(0);
    const qint64 chars = text.size();
    if (chars > MaxTextChars)
        return refuse(QStringLiteral("a text of %1 characters is longer than a document can hold (%2 at most)")
                          .arg(chars)
                          .arg(MaxTextChars));
    const quint32 count = quint32(2 * chars + 2);
    if (!writeU32(count))
        return false;
    // The buffer starts zeroed, which supplies the terminator after the characters.
    QByteArray bytes(count, '\0');
    for (qint64 i = 0; i < chars; ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return writeBytes(bytes);
}

// data1, data2 and data3 go little-endian and data4 as its 8 raw bytes, 16 bytes in all.
// readClassId reads them back in the same order.
bool ByteStream::writeClassId(const QUuid& id)
{
    return writeU32(id.data1) && writeU16(id.data2) && writeU16(id.data3)
        && writeBytes(reinterpret_cast<const char*>(id.data4), 8);
}

bool ByteStream::writeValue(const QVariant& value)
{
    return writeValueAs(value, AutomationTypes::typeCodeOf(value));
}

// The type code is written before the payload is converted, and it decides the payload's width.
bool ByteStream::writeValueAs(const QVariant& value, quint16 typeCode)
{
    if (!writeU16(typeCode))
        return false;
    switch (typeCode) {
    case VarType::I1:
    // Both one-byte codes keep only the low byte, so -1 is stored as 0xFF.
    case VarType::UI1: return writeU8(quint8(value.toInt()));
    case VarType::I2:
    case VarType::UI2: return writeU16(quint16(value.toInt()));
    // True is stored as -1 (all bits set) and false as 0. readValue accepts any nonzero value as
    // true.
    case VarType::Bool: return writeI16(value.toBool() ? -1 : 0);
    case VarType::I4:
    case VarType::Int: return writeI32(value.toInt());
    case VarType::UI4:
    case VarType::UInt: return writeU32(value.toUInt());
    case VarType::Error: return writeI32(value.value<ErrorCode>().code);
    case VarType::R4: return writeF32(value.toFloat());
    case VarType::R8: return writeF64(value.toDouble());
    case VarType::Cy: return writeI64(value.value<Currency>().value);
    case VarType::Date: return writeF64(AutomationTypes::toOleDate(value.toDateTime()));
    case VarType::I8: return writeI64(value.toLongLong());
    // Stored through the signed writer with the same bits. readValue casts them back to unsigned,
    // so large values round-trip.
    case VarType::UI8: return writeI64(qint64(value.toULongLong()));
    case VarType::Dispatch:
    case VarType::Unknown: return writeObject(value.value<QObject*>());
    case VarType::BStr: return writeText(value.toString());
    // Codes with no binary form here, Empty and Null among them, are stored as text from toText,
    // so Empty and Null carry "". readValue's default case turns the text back through fromText.
    default: return writeText(AutomationTypes::toText(value));
    }
}

// A null object writes the null class ID alone. Otherwise the object must be a Persistable: its
// class ID comes first and its save writes the rest. An AutomationError thrown by save becomes the
// write failure reason.
bool ByteStream::writeObject(QObject* object)
{
    if (!object)
        return writeClassId(QUuid());
    auto* persistable = qobject_cast<Persistable*>(object);
    if (!persistable)
        return refuse(QStringLiteral("an object of the class %1 keeps no state").arg(QString::fromLatin1(object->metaObject()->className())));
    if (!writeClassId(persistable->classId()))
        return false;
    try {
        persistable->save(*this, true);
    } catch (const AutomationError& e) {
        return refuse(e.description());
    }
    return true;
}

bool ByteStream::readBytes(char* data, qint64 size)
{
    if (size == 0)
        return true;
    // A negative count can only come from a damaged length, and it fails without reading.
    if (size < 0)
        return false;
    // Succeeds only when the device delivers every requested byte.
    return m_device->read(data, size) == size;
}

bool ByteStream::readBytes(QByteArray& out, qint64 size)
{
    // When the length is known, a count beyond what is left fails before any allocation.
    const qint64 left = remaining();
    if (size < 0 || (left >= 0 && size > left))
        return false;
    if (left >= 0) {
        out.resize(size);
        return readBytes(out.data(), size);
    }
    // A device of unknown length: the bytes are taken as they come, so that a count no device holds never
    // reserves its size.
    constexpr qint64 Chunk = 1 << 20;
    out.clear();
    // For example, 2.5 MiB from a pipe is read as 1 MiB, 1 MiB and then 0.5 MiB. The buffer grows
    // only as bytes arrive, so a false count fails at the stream's end.
    while (out.size() < size) {
        const qint64 at = out.size();
        const qint64 n = std::min(Chunk, size - at);
        out.resize(at + n);
        if (!readBytes(out.data() + at, n))
            return false;
    }
    return true;
}

bool ByteStream::readU8(quint8& v) { return readLE(v); }
bool ByteStream::readI16(qint16& v) { return readLE(v); }
bool ByteStream::readU16(quint16& v) { return readLE(v); }
bool ByteStream::readI32(qint32& v) { return readLE(v); }
bool ByteStream::readU32(quint32& v) { return readLE(v); }
bool ByteStream::readI64(qint64& v) { return readLE(v); }

bool ByteStream::readF32(float& v)
{
    quint32 bits;
    if (!readLE(bits))
        return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

bool ByteStream::readF64(double& v)
{
    quint64 bits;
    if (!readLE(bits))
        return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

// Mirrors writeText. Count 0 gives a null string; otherwise the count must be even, at least 2 and
// no more than maxBytes. Count 6 yields 6/2 − 1 = 2 characters; the last two bytes are the
// terminator, which is read but not examined.
bool ByteStream::readText(QString& text, quint32 maxBytes)
{
    quint32 count;
    if (!readU32(count))
        return false;
    if (count == 0) {
        text = QString();
        return true;
    }
    if (count == 1 || count % 2 != 0 || count > maxBytes)
        return false;
    QByteArray bytes;
    if (!readBytes(bytes, count))
        return false;
    const qsizetype chars = qsizetype(count / 2 - 1);
    QString result(chars, Qt::Uninitialized);
    for (qsizetype i = 0; i < chars; ++i)
        result[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    text = result;
    return true;
}

bool ByteStream::readClassId(QUuid& id)
{
    quint32 d1;
    quint16 d2, d3;
    uchar d4[8];
    // Reads the four parts in writeClassId's order; any short read fails the whole ID.
    if (!readU32(d1) || !readU16(d2) || !readU16(d3) || !readBytes(reinterpret_cast<char*>(d4), 8))
        return false;
    id = QUuid(d1, d2, d3, d4[0], d4[1], d4[2], d4[3], d4[4], d4[5], d4[6], d4[7]);
    return true;
}

// A negative expectedType accepts any code. Otherwise a different code fails after its two bytes
// have been consumed.
bool ByteStream::readValue(QVariant& value, int expectedType)
{
    quint16 type;
    if (!readU16(type))
        return false;
    if (expectedType >= 0 && type != expectedType)
        return false;
    switch (type) {
    case VarType::I1: { quint8 v; if (!readU8(v)) return false; value = QVariant::fromValue<signed char>(static_cast<signed char>(v)); return true; }
    case VarType::UI1: { quint8 v; if (!readU8(v)) return false; value = QVariant::fromValue<uchar>(v); return true; }
    case VarType::I2: { qint16 v; if (!readI16(v)) return false; value = QVariant::fromValue<short>(v); return true; }
    case VarType::UI2: { quint16 v; if (!readU16(v)) return false; value = QVariant::fromValue<ushort>(v); return true; }
    // Any nonzero 16-bit value counts as true, not only -1.
    case VarType::Bool: { qint16 v; if (!readI16(v)) return false; value = (v != 0); return true; }
    case VarType::I4:
    case VarType::Int: { qint32 v; if (!readI32(v)) return false; value = v; return true; }
    case VarType::UI4:
    case VarType::UInt: { quint32 v; if (!readU32(v)) return false; value = v; return true; }
    case VarType::Error: { qint32 v; if (!readI32(v)) return false; value = QVariant::fromValue(ErrorCode{v}); return true; }
    case VarType::R4: { float v; if (!readF32(v)) return false; value = v; return true; }
    case VarType::R8: { double v; if (!readF64(v)) return false; value = v; return true; }
    case VarType::Cy: { qint64 v; if (!readI64(v)) return false; value = QVariant::fromValue(Currency{v}); return true; }
    case VarType::Date: { double v; if (!readF64(v)) return false; value = AutomationTypes::fromOleDate(v); return true; }
    case VarType::I8: { qint64 v; if (!readI64(v)) return false; value = v; return true; }
    case VarType::UI8: { qint64 v; if (!readI64(v)) return false; value = quint64(v); return true; }
    case VarType::Dispatch:
    case VarType::Unknown: {
        QObject* object = nullptr;
        if (!readObject(object))
            return false;
        value = QVariant::fromValue(object);
        return true;
    }
    // Every other code, BStr included, carries text. Non-BStr codes are converted with fromText,
    // so Empty comes back as an invalid variant and Null as nullptr.
    default: {
        QString text;
        if (!readText(text))
            return false;
        value = type == VarType::BStr ? QVariant(text) : AutomationTypes::fromText(text, type);
        return true;
    }
    }
}

// Turns takeObject's exception into false with a null object, for callers that test results
// instead of catching.
bool ByteStream::readObject(QObject*& object)
{
    try {
        object = takeObject();
    } catch (const AutomationError&) {
        object = nullptr;
        return false;
    }
    return true;
}

QObject* ByteStream::takeObject()
{
    const QString source = QStringLiteral("ByteStream");
    QUuid id;
    if (!readClassId(id))
        throw AutomationError(QStringLiteral("The object's class identifier could not be read."), source);
    if (id.isNull())
        return nullptr;
    // The state of a class we cannot create has no length of its own to skip, so everything after it
    // would be read from the wrong place: refuse it.
    if (!ClassRegistry::instance().contains(id))
        throw AutomationError(QStringLiteral("The object's class %1 is not known.").arg(id.toString()), source);
    // The unique_ptr deletes the created object if load throws. release hands the object to the
    // caller only after load returns.
    std::unique_ptr<QObject> created(ClassRegistry::instance().create(id));
    auto* persistable = qobject_cast<Persistable*>(created.get());
    if (!persistable)
        throw AutomationError(QStringLiteral("The object's class %1 keeps no state.").arg(id.toString()), source);
    persistable->load(*this);
    return created.release();
}
