// Arbitrary bytes as a compound file on disk: opening it read-only either fails with an AutomationError or gives a
// tree whose streams can all be read to their end.
#include "AutomationError.h"
#include "CompoundFile.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {
void readAll(const CompoundStorage& storage)
{
    for (const QString& name : storage.streamNames())
        storage.openStream(name)->readAll();
    for (const QString& name : storage.storageNames())
        readAll(storage.openStorage(name));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_compound_file.ZData");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        auto file = CompoundFile::open(path, CompoundFile::Access::ReadOnly);
        readAll(file->root());
    } catch (const AutomationError&) {
    }
    return 0;
}
