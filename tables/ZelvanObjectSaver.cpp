/*
 * Saves a Persistable object into a stream device as its class identifier followed by the object's
 * own save, and loads it back once that identifier matches. Save and Load each resolve the stream
 * object to a QIODevice through streamOf before casting the object to Persistable. Either step
 * raises an AutomationError under the saver's ProgId when it fails. Because the device is resolved
 * first, a missing stream is reported before an unsuitable object.
 */
#include "ZelvanObjectSaver.h"

#include "AutomationError.h"
#include "ByteStream.h"
#include "Persistable.h"

#include <QIODevice>
#include <QMetaProperty>
#include <QVariant>

// ProgId, PlainProgId and ClassId are defined in AnalysisObjects.cpp, before the library registers them.

namespace {

[[noreturn]] void raise(const char* member, const char* reason, qint32 number)
{
    throw AutomationError::member(QStringLiteral("ZelvanObjectSaver"), QString::fromLatin1(member),
                                  QString::fromLatin1(reason), ZelvanObjectSaver::ProgId, number);
}

Persistable* persistableOf(const char* member, QObject* object)
{
    auto* persistable = qobject_cast<Persistable*>(object);
    if (!persistable)
        raise(member, "The object cannot keep its state in a stream.", HResult::NoInterface);
    return persistable;
}

QIODevice* requireStream(const char* member, QObject* streamObject)
{
    QIODevice* device = ZelvanObjectSaver::streamOf(streamObject);
    if (!device)
        raise(member, "The stream object has no stream.", HResult::InvalidArg);
    return device;
}

} // namespace

ZelvanObjectSaver::ZelvanObjectSaver(QObject* parent) : QObject(parent) {}

QIODevice* ZelvanObjectSaver::streamOf(QObject* streamObject)
{
    if (!streamObject)
        return nullptr;
    // A device passed directly is used as it is. Otherwise the "IStream" property is read and
    // cast, which gives nullptr when the property is absent or holds no device.
    if (auto* device = qobject_cast<QIODevice*>(streamObject))
        return device;
    const int index = streamObject->metaObject()->indexOfProperty("IStream");
    if (index < 0)
        return nullptr;
    return qobject_cast<QIODevice*>(streamObject->metaObject()->property(index).read(streamObject).value<QObject*>());
}

void ZelvanObjectSaver::Save(QObject* pObject, QObject* pApcStream)
{
    ByteStream out(requireStream("Save", pApcStream));
    Persistable* persistable = persistableOf("Save", pObject);
    if (!out.writeClassId(persistable->classId()))
        raise("Save", "Unable to write the class identifier.", HResult::CantSave);
    // Passes true as clearDirty, so the object clears its dirty state once it has written itself.
    persistable->save(out, true);
}

void ZelvanObjectSaver::Load(QObject* pObject, QObject* pDisp)
{
    ByteStream in(requireStream("Load", pDisp));
    Persistable* persistable = persistableOf("Load", pObject);
    QUuid stored;
    if (!in.readClassId(stored))
        raise("Load", "Unable to read the class identifier.", HResult::Fail);
    // A record of another class is refused before load runs, so the object keeps its state; the
    // identifier has still been consumed from the stream.
    if (stored != persistable->classId())
        raise("Load", "The stored object is of another class.", HResult::Fail);
    persistable->load(in);
}

QObject* ZelvanObjectSaver::GetIStream(QObject* pDisp)
{
    // Fails with InvalidArg, as Save and Load do, when no device stands behind pDisp.
    return requireStream("GetIStream", pDisp);
}
