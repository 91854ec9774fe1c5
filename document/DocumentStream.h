#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class ByteStream;

// The values of the document stream blocks: one typed value per item. Counts are written as 32-bit integers
// and read back whole (older documents wrote none above 32,767): a count drives only reads that each take
// their own bytes, so a damaged one ends at the stream's end. The readers throw AutomationError for a value
// that is missing or of another type.
namespace DocumentStream {

bool writeCount(ByteStream& stream, int count);
bool writeText(ByteStream& stream, const QString& text);
bool writeBool(ByteStream& stream, bool value);
bool writeInt32(ByteStream& stream, qint32 value);
bool writeInt16(ByteStream& stream, qint16 value);
bool writeFloat(ByteStream& stream, float value);
// A byte array (property-bag contents): its 32-bit length, then the bytes.
bool writeBytes(ByteStream& stream, const QByteArray& bytes);

int readCount(ByteStream& stream);
QString readText(ByteStream& stream);
bool readBool(ByteStream& stream);
qint32 readInt32(ByteStream& stream);
qint16 readInt16(ByteStream& stream);
float readFloat(ByteStream& stream);
// At most 1 MiB (or maxBytes) and never beyond the stream's end.
QByteArray readBytes(ByteStream& stream);
QByteArray readBytes(ByteStream& stream, quint32 maxBytes);

// A length-framed block: its 32-bit byte count, then the bytes. A reader that fails inside a frame leaves the
// stream after the frame, so one block that cannot be read never shifts the blocks after it.
bool writeFrame(ByteStream& stream, const QByteArray& bytes);
// Throws AutomationError when the count runs past the stream's end.
QByteArray readFrame(ByteStream& stream);
// The bytes a writer puts into a fresh buffer: false from the writer (or a throw) gives false.
bool framedBytes(QByteArray& bytes, const std::function<bool(ByteStream&)>& writer);

// A frame written in place: the writer writes straight into the stream and the count is put before its bytes
// afterwards. A writer that fails (false or a throw) leaves the stream positioned where the frame began, so
// that what follows overwrites it. On a device that cannot seek the frame is built in memory first.
bool writeFramed(ByteStream& stream, const std::function<bool(ByteStream&)>& writer);
// A frame read in place: the reader reads from the frame's first byte (told where the frame ends, so that it
// reads a field a later writer appends only when the frame holds it), and the stream is then put at the frame's
// end whatever the reader did: a reader that reads less than the frame holds reads a frame of a later writer.
// False when the reader failed (a throw) or read past its frame; throws AutomationError when the frame runs past
// the stream's end.
bool readFramed(ByteStream& stream, const std::function<void(ByteStream&, qint64 end)>& reader);

} // namespace DocumentStream
