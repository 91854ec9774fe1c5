#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QUuid>
#include <QVariant>

class QObject;

// Reads and writes the byte forms that cross documents and streams, little-endian, over any QIODevice:
// fixed-width numbers, texts (a 32-bit byte count, UTF-16LE and a 16-bit zero; count 0 for an absent text),
// class identifiers (the 16-byte COM form) and typed values (a 16-bit type code, then the value).
//
// Every call reports whether it transferred exactly what it was asked to; callers turn a false into the
// message of the field they were reading. A write that fails also says why (writeFailure). Nothing is ever read
// past what the device holds.
class ByteStream
{
public:
    // The largest text byte count written and read: 512 MiB, what one stream of a document can hold, so that
    // every text a writer writes is read back. A writer refuses a longer text; a reader never reads past what
    // the device holds, whatever the count says.
    static constexpr quint32 MaxTextBytes = 0x20000000;
    // The most characters such a text holds (with its terminator): 268,435,455.
    static constexpr qint64 MaxTextChars = (qint64(MaxTextBytes) - 2) / 2;

    explicit ByteStream(QIODevice* device);

    QIODevice* device() const { return m_device; }
    qint64 pos() const { return m_device->pos(); }
    bool seek(qint64 pos) { return m_device->seek(pos); }
    bool atEnd() const { return m_device->atEnd(); }
    // Bytes left to read, or -1 for a sequential device.
    qint64 remaining() const;

    bool writeBytes(const char* data, qint64 size);
    bool writeBytes(const QByteArray& bytes) { return writeBytes(bytes.constData(), bytes.size()); }
    bool writeU8(quint8 v);
    bool writeI16(qint16 v);
    bool writeU16(quint16 v);
    bool writeI32(qint32 v);
    bool writeU32(quint32 v);
    bool writeI64(qint64 v);
    bool writeF32(float v);
    bool writeF64(double v);
    // A null QString is written as absent (byte count 0), an empty one as count 2 and the terminator; a text
    // of more than MaxTextBytes is refused.
    bool writeText(const QString& text);
    bool writeClassId(const QUuid& id);
    // The typed-value form; the type code is taken from the QVariant (see AutomationTypes::typeCodeOf).
    bool writeValue(const QVariant& value);
    // The typed-value form under an explicit type code (used for VT_BSTR texts of other types).
    bool writeValueAs(const QVariant& value, quint16 typeCode);
    // An object in the OLE object stream form: its class identifier, then its own state. A null object
    // writes the null identifier alone; an object that is not Persistable cannot be written.
    bool writeObject(QObject* object);

    // Why the last write that failed failed: a text over MaxTextBytes, an object that could not save itself (its
    // own description) or the device's reason. Writers above the stream give theirs with refuse().
    const QString& writeFailure() const { return m_writeFailure; }
    // Records why a write failed and answers false.
    bool refuse(const QString& reason);

    bool readBytes(char* data, qint64 size);
    bool readBytes(QByteArray& out, qint64 size);
    bool readU8(quint8& v);
    bool readI16(qint16& v);
    bool readU16(quint16& v);
    bool readI32(qint32& v);
    bool readU32(quint32& v);
    bool readI64(qint64& v);
    bool readF32(float& v);
    bool readF64(double& v);
    // Refuses a byte count of 1, an odd count, a count above maxBytes and a count beyond the device's end.
    bool readText(QString& text, quint32 maxBytes = MaxTextBytes);
    bool readClassId(QUuid& id);
    // Reads a typed value; with expectedType >= 0 any other stored type code is refused. Objects are
    // created through the class registry and belong to the caller; the null class identifier reads as a
    // null object, an unregistered one fails the read.
    bool readValue(QVariant& value, int expectedType = -1);
    bool readObject(QObject*& object);
    // readObject that says why it failed: throws AutomationError with the reason (the object's own failure to
    // load, or the stream's).
    QObject* takeObject();

private:
    template <typename T>
    bool writeLE(T v);
    template <typename T>
    bool readLE(T& v);

    QIODevice* m_device;
    QString m_writeFailure;
};
