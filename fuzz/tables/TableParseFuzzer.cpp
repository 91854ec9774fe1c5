// Parses arbitrary bytes as a data file from an arbitrary offset into a float table and a variant table.
#include "AutomationError.h"
#include "ZelvanTable.h"
#include "ZelvanVariantTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.dta"));
    if (size < 2)
        return 0;
    // The first two bytes give the column count (1 to 8, "Over" as the last column when the bit is set)
    // and the starting offset; the rest is the file.
    const int columns = 1 + (data[0] & 7);
    const bool over = data[0] & 8;
    const int offset = data[1] < 200 ? data[1] : -1;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data) + 2, qint64(size - 2));
    }
    QStringList tags;
    for (int c = 0; c < columns; ++c)
        tags.append(over && c == columns - 1 ? QStringLiteral("Over") : QStringLiteral("C%1").arg(c));

    ZelvanTable table;
    table.Init("F", "F", tags, tags, tags);
    ZelvanVariantTable variant;
    variant.Init("F", "F", columns, tags, tags, tags);
    try {
        const int end = table.Parse(path, offset);
        if (end < 0 || (offset >= 0 && end < offset))
            __builtin_trap();
        table.Array();
    } catch (const AutomationError&) {
    }
    try {
        variant.Parse(path, offset);
        variant.Grid();
    } catch (const AutomationError&) {
    }
    return 0;
}
