#pragma once
#include "CompoundStorage.h"

class Persistable;

// The storage form of a persistable object: its stream form, alone, in a stream named "Contents" of a
// storage (what tables and parameter objects write when they are embedded in a storage of their own).
namespace StorageForm {

// Replaces any "Contents" stream of the storage with the object's state. With sameAsLoad the object's
// changed mark is cleared afterwards, as a save into the storage it was loaded from does.
void save(Persistable& object, CompoundStorage& storage, bool sameAsLoad);

// Reads the object's state from the storage's "Contents" stream; throws AutomationError when the stream
// is missing or the state does not load.
void load(Persistable& object, const CompoundStorage& storage);

} // namespace StorageForm
