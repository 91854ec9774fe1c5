// Arbitrary bytes as the stream of a stored script project: reading either fails with an AutomationError or gives
// a project that writes back and reads again to the same modules.
#include "AutomationError.h"
#include "CompoundFile.h"
#include "ScriptProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto file = CompoundFile::createInMemory();
    auto stream = file->root().createStorage(ScriptProjectImage::StorageName).createStream(QStringLiteral("Project"));
    stream->write(reinterpret_cast<const char*>(data), qint64(size));
    try {
        const ScriptProjectImage image = ScriptProjectImage::read(file->root());
        auto copy = CompoundFile::createInMemory();
        image.write(copy->root());
        if (ScriptProjectImage::read(copy->root()).modules != image.modules)
            std::abort();
    } catch (const AutomationError&) {
    }
    return 0;
}
