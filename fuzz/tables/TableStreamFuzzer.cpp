// Loads arbitrary bytes as the stream form of a float table and of a variant table; every outcome must
// be an orderly failure or a table that writes itself out again.
#include "AnalysisObjects.h"
#include "AutomationError.h"
#include "ByteStream.h"
#include "ZelvanTable.h"
#include "ZelvanVariantTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <cstdint>

namespace {

template <typename Table>
void loadAndSave(const QByteArray& bytes)
{
    QByteArray input = bytes;
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    ByteStream in(&buffer);
    Table table;
    try {
        table.load(in);
    } catch (const AutomationError&) {
        return;
    }
    QByteArray output;
    QBuffer written(&output);
    written.open(QIODevice::WriteOnly);
    ByteStream out(&written);
    try {
        table.save(out, true);
        table.Grid();
        table.ColumnTags();
    } catch (const AutomationError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    registerAnalysisObjectsClasses();
    if (size == 0)
        return 0;
    // The first byte chooses the table class, the rest is the stream.
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        loadAndSave<ZelvanVariantTable>(bytes);
    else
        loadAndSave<ZelvanTable>(bytes);
    return 0;
}
