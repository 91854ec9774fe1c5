#pragma once
#include "AutomationError.h"
#include "ZelvanTable.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace TableTest {

// The description an AutomationError carries, or "" when the call did not fail.
inline QString failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AutomationError& e) {
        return e.description();
    }
    return QString();
}

// A table with columns "Pt", "T", "Vf" (units "#", "s", "V") and the given rows.
inline std::unique_ptr<ZelvanTable> sampleTable(const std::vector<std::vector<float>>& rows)
{
    auto table = std::make_unique<ZelvanTable>();
    table->Init(QStringLiteral("CURVE"), QStringLiteral("Curve"), {"Pt", "T", "Vf"}, {"Point", "Time", "Vf"},
                {"#", "s", "V"});
    for (const auto& row : rows) {
        QVariantList values;
        for (float v : row)
            values.append(v);
        table->AddRow(values);
    }
    return table;
}

inline std::unique_ptr<ZelvanTable> fiveRows()
{
    return sampleTable({{0, 0.f, -1.f}, {1, 0.5f, -2.5f}, {2, 1.f, 0.f}, {3, 1.5f, 3.f}, {4, 2.f, -4.f}});
}

} // namespace TableTest

#include "ByteStream.h"
#include "Persistable.h"

#include <QBuffer>
#include <QIODevice>

namespace TableTest {

// A device that accepts only the first `limit` bytes written to it.
class LimitedDevice : public QIODevice
{
public:
    explicit LimitedDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = std::min(size, m_limit - bytes.size());
        if (n <= 0)
            return -1;
        bytes.append(data, n);
        return n;
    }

private:
    qint64 m_limit;
};

// The bytes an object writes for its state.
inline QByteArray savedState(Persistable& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    object.save(out, true);
    return bytes;
}

// Loads bytes into an object; returns the failure's description, "" on success.
inline QString loadState(Persistable& object, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ByteStream in(&buffer);
    return failureOf([&] { object.load(in); });
}

} // namespace TableTest
