/*
 * Saves and loads an object's state through one compound-storage stream; both functions use the
 * same stream name, so what save writes, load reads back.
 */
#include "StorageForm.h"

#include "CompoundStream.h"
#include "Persistable.h"

namespace {
const QString ContentsStream = QStringLiteral("Contents");
}

namespace StorageForm {

void save(Persistable& object, CompoundStorage& storage, bool sameAsLoad)
{
    // Any earlier stream of this name is replaced.
    std::unique_ptr<CompoundStream> stream = storage.createStream(ContentsStream);
    object.save(stream->values(), sameAsLoad);
}

void load(Persistable& object, const CompoundStorage& storage)
{
    std::unique_ptr<CompoundStream> stream = storage.openStream(ContentsStream);
    object.load(stream->values());
}

} // namespace StorageForm
