#pragma once
#include "ByteStream.h"

#include <QIODevice>
#include <QVariant>
#include <memory>

struct CompoundNode;

// A stream of a compound file, seen as a random-access device with a position. Values are written and
// read one per call in the typed-value form (ByteStream), raw bytes with write() and read(). Several
// handles on one stream share its bytes, each with a position of its own. A stream of a storage opened
// read-only refuses writing.
class CompoundStream : public QIODevice
{
    Q_OBJECT
public:
    // The most bytes one stream holds (also SQLite's bound on any value of a file): a write that would take the
    // stream past it is refused whole, with the bound as its errorString().
    static constexpr qint64 MaxBytes = 512 * 1024 * 1024;

    CompoundStream(std::shared_ptr<CompoundNode> node, bool readOnly);
    ~CompoundStream() override;

    QString name() const;
    bool isSequential() const override { return false; }
    qint64 size() const override;

    qint64 position() const { return pos(); }
    bool setPosition(qint64 position) { return seek(position); }

    // One automation value per call; false (and nothing read or written past the value) on failure.
    bool writeValue(const QVariant& value) { return m_values.writeValue(value); }
    bool readValue(QVariant& value, int expectedType = -1) { return m_values.readValue(value, expectedType); }

    // The typed-value and byte-form writer over this stream, for the object saver and other writers.
    ByteStream& values() { return m_values; }

    // Cuts the stream to the given length (the position is kept within it).
    bool truncate(qint64 length);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::shared_ptr<CompoundNode> m_node;
    ByteStream m_values;
};
