/*
 * Checks ByteStream's encodings against fixed hex bytes. A text is a byte count that includes a
 * two-byte terminator, followed by UTF-16 units, and a null string is a zero count alone. Class
 * identifiers use COM byte order, and values carry a two-byte type code before their payload.
 * Objects travel as a class identifier followed by their state. Reads run both from a QBuffer and
 * from a sequential Pipe whose total length the stream cannot ask for, so the length checks are
 * tried both ways.
 */
#include "AutomationTypes.h"
#include "ByteStream.h"
#include "TestPersistable.h"
#include "TestSupport.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Runs the write against an in-memory buffer, expects it to succeed, and returns the bytes
// produced.
QByteArray written(const std::function<bool(ByteStream&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    EXPECT_TRUE(write(out));
    return bytes;
}

// Bytes read as from a pipe: their length is not known to the reader.
class Pipe : public QIODevice
{
public:
    // Being sequential, the pipe gives the stream no size to check lengths against.
    explicit Pipe(const QByteArray& bytes) : m_bytes(bytes) {}
    bool isSequential() const override { return true; }
    // QIODevice's own buffered bytes are added in, so bytes the base class has already pulled from
    // readData are still reported as available.
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        // Reads at most what remains; at the end it returns 0.
        const qint64 n = std::min(most, qint64(m_bytes.size()) - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    // Writes are refused with -1 because the pipe only reads.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// bytes is taken by value so the QBuffer can point at a mutable local copy. Both devices are
// built, but only the chosen one is opened and read.
template <typename F>
bool readFrom(QByteArray bytes, F&& read, bool sequential = false)
{
    Pipe pipe(bytes);
    QBuffer plain(&bytes);
    QIODevice& device = sequential ? static_cast<QIODevice&>(pipe) : plain;
    device.open(QIODevice::ReadOnly);
    ByteStream in(&device);
    return read(in);
}

TEST(ByteStream, TextForms)
{
    // A null string writes count 0 with no terminator, while an empty string writes count 2 for
    // the terminator alone.
    EXPECT_EQ(written([](ByteStream& s) { return s.writeText(QString()); }), TestSupport::fromHex("00000000"));
    EXPECT_EQ(written([](ByteStream& s) { return s.writeText(QStringLiteral("")); }), TestSupport::fromHex("02000000 0000"));
    EXPECT_EQ(written([](ByteStream& s) { return s.writeText(QStringLiteral("T")); }),
              TestSupport::fromHex("04000000 5400 0000"));
    EXPECT_EQ(written([](ByteStream& s) { return s.writeText(QStringLiteral("µ")); }),
              TestSupport::fromHex("04000000 B500 0000"));

    QString text = QStringLiteral("x");
    ASSERT_TRUE(readFrom(TestSupport::fromHex("00000000"), [&](ByteStream& s) { return s.readText(text); }));
    EXPECT_TRUE(text.isNull());
    // Reading keeps the difference: count 0 gives a null string and count 2 gives an empty,
    // non-null one.
    ASSERT_TRUE(readFrom(TestSupport::fromHex("02000000 0000"), [&](ByteStream& s) { return s.readText(text); }));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(text.isNull());
}

TEST(ByteStream, MalformedTextsAreRefused)
{
    const char* cases[] = {
        "01000000 00",         // count 1
        "05000000 4100420000", // odd count
        "02000020",            // 0x20000002, above the limit
        "08000000 41004200",   // count beyond the end of the bytes
        "0000F01F 41004200",   // the largest count, far beyond the end of the bytes
        "0400",                // truncated count
    };
    // Each malformed case must fail both from the buffer and from the pipe.
    for (const char* hex : cases)
        for (const bool sequential : {false, true}) {
            QString text;
            EXPECT_FALSE(readFrom(TestSupport::fromHex(hex), [&](ByteStream& s) { return s.readText(text); }, sequential))
                << hex << (sequential ? " (sequential)" : "");
        }
}

// What a writer writes is read back, from a device of known length or not: a text of more than 1 MiB too.
TEST(ByteStream, LongTextsAreReadBack)
{
    // 524289 UTF-16 units are 1048578 bytes, just over 1 MiB; with the 4-byte count and 2-byte
    // terminator, the assert expects 1048584.
    const QString text = QString(524288, u'n') + QStringLiteral("\u00b5");
    const QByteArray bytes = written([&](ByteStream& s) { return s.writeText(text); });
    ASSERT_EQ(bytes.size(), 4 + 2 * text.size() + 2);
    for (const bool sequential : {false, true}) {
        QString back;
        ASSERT_TRUE(readFrom(bytes, [&](ByteStream& s) { return s.readText(back); }, sequential));
        EXPECT_EQ(back, text);
    }
}

TEST(ByteStream, ClassIdUsesTheComByteOrder)
{
    const QUuid table("{C8780B4F-1F42-11D4-BF42-00609737B5E5}");
    // The first three fields of the identifier are stored byte-reversed and the last eight bytes
    // as they stand.
    EXPECT_EQ(written([&](ByteStream& s) { return s.writeClassId(table); }),
              TestSupport::fromHex("4F 0B 78 C8 42 1F D4 11 BF 42 00 60 97 37 B5 E5"));
    QUuid back;
    ASSERT_TRUE(readFrom(TestSupport::fromHex("4F 0B 78 C8 42 1F D4 11 BF 42 00 60 97 37 B5 E5"),
                         [&](ByteStream& s) { return s.readClassId(back); }));
    EXPECT_EQ(back, table);
}

struct ValueCase
{
    const char* name;
    QVariant value;
    const char* hex;
};

TEST(ByteStream, TypedValuesRoundTrip)
{
    // The Bool true is FFFF, that is -1. Currency 12345 is the 8-byte integer 0x3039. The date
    // 1900-01-01 12:00 is the double 2.5, because day 0 is 1899-12-30 and noon adds half a day.
    // Empty is type code 0 followed by an empty text.
    const ValueCase cases[] = {
        {"I2", QVariant::fromValue<short>(-2), "0200 FEFF"},
        {"I4", QVariant(7), "0300 07000000"},
        {"R4", QVariant(1.5f), "0400 0000C03F"},
        {"R8", QVariant(-2.0), "0500 00000000000000C0"},
        {"Bool", QVariant(true), "0B00 FFFF"},
        {"UI1", QVariant::fromValue<uchar>(200), "1100 C8"},
        {"BStr", QVariant(QStringLiteral("ab")), "0800 06000000 61006200 0000"},
        {"Error", QVariant::fromValue(ErrorCode{ParamNotFound}), "0A00 04000280"},
        {"Cy", QVariant::fromValue(Currency{12345}), "0600 3930000000000000"},
        {"Date", QVariant(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), "0700 0000000000000440"},
        {"Empty", QVariant(), "0000 02000000 0000"},
    };
    for (const ValueCase& c : cases) {
        const QByteArray bytes = written([&](ByteStream& s) { return s.writeValue(c.value); });
        // Both sides are compared as hex text so a mismatch prints readable bytes.
        EXPECT_EQ(bytes.toHex(' '), TestSupport::fromHex(c.hex).toHex(' ')) << c.name;
        QVariant back;
        ASSERT_TRUE(readFrom(bytes, [&](ByteStream& s) { return s.readValue(back); })) << c.name;
        EXPECT_EQ(back, c.value) << c.name;
        // Type codes are compared as well, because QVariant equality alone would let, say, an I2
        // come back as an I4.
        EXPECT_EQ(AutomationTypes::typeCodeOf(back), AutomationTypes::typeCodeOf(c.value)) << c.name;
    }
}

TEST(ByteStream, ExpectedTypeCodeIsEnforced)
{
    QVariant v;
    // With an expected type given, a stored I4 is refused as BStr and accepted as I4.
    EXPECT_FALSE(readFrom(TestSupport::fromHex("0300 07000000"), [&](ByteStream& s) { return s.readValue(v, VarType::BStr); }));
    EXPECT_TRUE(readFrom(TestSupport::fromHex("0300 07000000"), [&](ByteStream& s) { return s.readValue(v, VarType::I4); }));
}

TEST(ByteStream, ObjectsTravelWithTheirClassId)
{
    TestPersistable::registerClass();
    TestPersistable original;
    original.name = QStringLiteral("n");
    original.number = 42;
    const QByteArray bytes = written([&](ByteStream& s) { return s.writeValue(QVariant::fromValue<QObject*>(&original)); });

    QVariant back;
    ASSERT_TRUE(readFrom(bytes, [&](ByteStream& s) { return s.readValue(back); }));
    // The object read back belongs to the test and is deleted by the unique_ptr.
    std::unique_ptr<QObject> object(back.value<QObject*>());
    auto* restored = qobject_cast<TestPersistable*>(object.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name, QStringLiteral("n"));
    EXPECT_EQ(restored->number, 42);

    // A null object is the null class identifier alone; an unknown class cannot be skipped and fails.
    EXPECT_EQ(written([](ByteStream& s) { return s.writeObject(nullptr); }), QByteArray(16, '\0'));
    // none starts non-null so the check below shows that readObject sets it to null.
    QObject* none = reinterpret_cast<QObject*>(1);
    EXPECT_TRUE(readFrom(QByteArray(16, '\0'), [&](ByteStream& s) { return s.readObject(none); }));
    EXPECT_EQ(none, nullptr);
    // An unregistered class identifier fails, and the output is left null.
    EXPECT_FALSE(readFrom(TestSupport::fromHex("01020304 0506 0708 090A0B0C0D0E0F10 00000000"),
                          [&](ByteStream& s) { return s.readObject(none); }));
    EXPECT_EQ(none, nullptr);

    QObject plain;
    QByteArray sink;
    QBuffer buffer(&sink);
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    // A plain QObject is not Persistable, so writeObject returns false.
    EXPECT_FALSE(out.writeObject(&plain));
}

} // namespace
